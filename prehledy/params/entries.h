#pragma once
// The entries of a run's parameters: per parameter row the operator (its index within the list
// the dialog shows), the text, the list position and the date. The dialog edits them; the
// conditions, the remembered values and the XML export read them. Without a dialog they hold the
// initial values.

#include "prehledy/params/param_language.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace params {

struct ParameterEntry {
    ParameterDefinition definition;
    bool optional = false;
    bool hasDefault = false;
    QString defaultText;
    bool locked = false;
    std::optional<QString> initialLine; // first line of "iniho.ini" with this key

    QList<int> operators;   // positions of the full list that the operator list shows
    int operatorIndex = -1; // index within operators; -1 shows no operator
    QString text;           // text field (S, N, L and unknown letters)
    QStringList listItems;  // value list (V: field 3, T: the table's column)
    int listPosition = -1;  // -1 shows no entry
    QStringList valueTexts; // V: field 4, the values used in conditions
    QString dateText;       // D: the date field's text, "dd.MM.yyyy" or empty

    // Controls enabled (the locks switch them off when the dialog is shown).
    bool operatorEnabled = true;
    bool textEnabled = true;
    bool listEnabled = true;

    ParamType type() const { return definition.type; }
    bool hasTextField() const;
    bool hasValueList() const { return type() == ParamType::V || type() == ParamType::T; }
    bool hasDateField() const { return type() == ParamType::D; }

    // Position in the full list (0..11) of the operator shown, -1 for none.
    int operatorPosition() const;
    QString operatorText(bool english) const;
    QString listText() const;
    // The date of the date field; an empty or unreadable text is the date value zero.
    QDate date() const;

    // The value part of a remembered line: the text, the date text or the list position.
    QString rememberedValue() const;
};

// The date value zero of the desktop's date fields.
QDate zeroDate();

// The date a date field takes from a text: day and month with one or two digits, a four-digit
// year ("1.2.2024", "01.02.2024"); invalid when the text is no such date.
QDate entryDate(const QString& text);

struct ParameterSupport;

// Lines of T value lists: runs the query it is given and returns the first column of every row.
using ListQuery = std::function<QStringList(const QString& sql)>;

class ParameterEntries {
public:
    ParameterEntries() = default;
    // One row per line of "param.dat" (empty lines skipped), initial values applied.
    ParameterEntries(const ParameterSupport& support, bool english, const ListQuery& listQuery);

    QList<ParameterEntry> rows;
    bool english = false;

    // Sets the row's operator and entry from an initial value line (key;operator;value).
    // Throws ParameterError when the operator position is not a whole number.
    static void applyInitialLine(ParameterEntry& entry, const QString& line);

    // The locks of the shown dialog: a locked text field stays enabled only with the text "0",
    // an operator list only when it shows its first item, a value list only when it shows its
    // first entry; date fields never lock.
    void applyLocks();

    // "X": the row gets back the values it opened with (today's date for a date field).
    static void reset(ParameterEntry& entry, const QDate& today);

    // A value picked from the option list: appended with "," for a set operator, otherwise it
    // replaces the text. Nothing when the text field is disabled.
    static void takeOption(ParameterEntry& entry, const QString& value);

    // A mandatory entry that is empty (text of a non-S row, value list without text, date).
    static bool isMissing(const ParameterEntry& entry);
    bool anyMissing() const;
    // The labels of the mandatory entries left empty, in their order.
    QStringList missingLabels() const;

    // "key;operator;value" per parameter of a known type, in order.
    QStringList rememberedLines() const;
};

// The hint of the text field for the row's operator ("" when none applies).
QString operatorHint(const QString& operatorText, bool english);

} // namespace params
