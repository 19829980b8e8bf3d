#pragma once
// The editing list of a definition ("editace.dat"): which memos of the template may be edited
// in the preview, and where an edited value is written. One line per memo, fields split at '|':
// memo name (without "Memo"), table, key field of the main query, column, key column of the
// table, value type ('T' when the line has fewer than six fields), option source.

#include <QString>
#include <QStringList>

#include <optional>

namespace prehledy::render {

struct EditingLine {
    QString memo;      // the template object "Memo" + memo is editable
    QString table;     // where the value goes; empty: the preview changes, nothing is written
    QString keyField;  // column of the main query holding the record key
    QString column;    // column of the table receiving the value
    QString keyColumn; // key column of the table, compared with the record key
    QChar type = u'T'; // value editor's type
    QString optionSource;
    bool hasOptionSource = false; // the line has a seventh field
};

EditingLine parseEditingLine(const QString& line);

// True when the lines hold nothing but blanks and line breaks.
bool editingListEmpty(const QStringList& lines);

// An object name with every "Memo" removed (in any letter case), as editing lines name it.
QString memoKey(const QString& objectName);

// What the value editor gets for a clicked object: the type of the last matching line, the
// option source of the first type 'V' line that has one (the search stops there).
struct EditorSetting {
    QChar type = u'T';
    QString optionSource;
};
EditorSetting editorSetting(const QStringList& lines, const QString& objectName);

// The first line whose memo equals memoKey(objectName) exactly (letter case counts).
std::optional<EditingLine> firstEditingLine(const QStringList& lines, const QString& objectName);

} // namespace prehledy::render
