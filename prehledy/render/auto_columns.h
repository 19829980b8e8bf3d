#pragma once
// Columns of whatever the main query holds, for the delivered default templates. A template
// marks a header cell with a memo named "AutoHlavicka" and a value cell with a memo named
// "AutoHodnota"; before the report is prepared each marker is replaced, in its band, by one
// memo per column of the data set: the headers show the column names, the values the fields.
// Column widths come from what the header and the values need in the markers' fonts: numbers,
// dates, codes and other texts of up to 20 characters print whole on one line, longer texts
// share the rest of the markers' width and wrap between words, never inside one: a column is at
// least as wide as the longest word of its values (an e-mail address, a long code). Numbers are
// aligned right. A portrait page too narrow for the columns is turned to landscape; when even
// that is too narrow, every column gives up the same share. Measuring needs a QGuiApplication.

#include "engine/template/model.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

namespace prehledy::render {

struct AutoColumn {
    AutoColumn() = default;
    AutoColumn(QString name_, int characters_, bool numeric_ = false, bool binary_ = false)
        : name(std::move(name_)), characters(characters_), numeric(numeric_), binary(binary_) {}

    QString name;
    int characters = 10; // the most characters a value has (the column's declared length)
    bool numeric = false;
    bool binary = false; // blobs (PDF attachments, pictures): the header only, an empty cell
    // The longest values as they print and the longest words in them (a few of each, by
    // characters; noteValue). Empty: the widths come from `characters` alone.
    QStringList longestValues, longestWords;
    int longestValue = 0; // characters of the longest value noted
};

// Notes a value of the column as it prints, for its width.
void noteValue(AutoColumn& column, const QString& text);

// Whether `report` has column markers.
bool hasAutoColumns(const engine::Template& report);

// Replaces the markers of `report`; false when it has none (the template is left as it is).
bool expandAutoColumns(engine::Template& report, const QString& dataSetName,
                       const QList<AutoColumn>& columns);

} // namespace prehledy::render
