/*
 * Holds what the person enters for each parameter of a report, from the lines of the support files
 * to the lines that are remembered. The ParameterEntries constructor makes one row per non-empty
 * parameter line and gives it operators, list items and initial values. applyLocks sets the
 * enabled flags of the rows, and reset and takeOption obey them. anyMissing and missingLabels both
 * rely on isMissing, and rememberedLines writes rows in the same "key;operator;value" form that
 * applyLine reads.
 */
#include "prehledy/params/entries.h"

#include "common/text.h"
#include "prehledy/params/param_error.h"
#include "prehledy/params/support_files.h"

using namespace Qt::StringLiterals;

namespace params {

using common::field;

namespace {

const QString dateFormat = u"dd.MM.yyyy"_s;

int wholeNumber(const QString& text, bool* ok) {
    return text.trimmed().toInt(ok);
}

// Which controls an initial value line may set: all of them (building the rows), or only the
// enabled ones (a reset leaves locked controls alone).
enum class Controls { All, EnabledOnly };

// An initial value line into the row (when building and on reset).
void applyLine(ParameterEntry& e, const QString& line, Controls controls) {
    const bool respectEnabled = controls == Controls::EnabledOnly;
    bool ok = false;
    // Example: "sklad;1;5" chooses the second operator of the row and puts "5" into its text.
    const QString opText = field(line, 1, u';');
    const int op = wholeNumber(opText, &ok);
    // An empty operator field is no number either, so a line without an operator position throws.
    if (!ok)
        throw ParameterError(
            u"'%1' není platné celé číslo (pozice operátoru v řádku %2)"_s.arg(opText, line),
            u"'%1' is not a valid integer value (%2)"_s.arg(opText, line));
    // A position outside the list is ignored: the row keeps the operator it has.
    if ((!respectEnabled || e.operatorEnabled) && op >= 0 && op < e.operators.size())
        e.operatorIndex = op;
    const QString value = field(line, 2, u';');
    // For a list the value is a position, not a text. With three items "2" picks the last, "7"
    // picks nothing (-1), and a value that is no number picks the first.
    if (e.hasValueList()) {
        if (!respectEnabled || e.listEnabled) {
            const int pos = wholeNumber(value, &ok);
            const int p = ok ? pos : 0;
            e.listPosition = p >= 0 && p < e.listItems.size() ? p : -1;
        }
    } else if (e.hasDateField()) {
        // Dates have no enabled flag: the line sets them on a reset too.
        e.dateText = value;
    } else if (!respectEnabled || e.textEnabled) {
        e.text = value;
    }
}

} // namespace

QDate zeroDate() {
    return QDate(1899, 12, 30);
}

// Gives an invalid date for an empty or unreadable text; callers test isValid().
QDate entryDate(const QString& text) {
    return QDate::fromString(text.trimmed(), u"d.M.yyyy"_s);
}

bool ParameterEntry::hasTextField() const {
    return !hasValueList() && !hasDateField();
}

// operatorIndex counts within the operators this row shows, while the result is the number that
// operatorName and isSetOperator take: with operators {0, 6, 10} and index 1 it is 6. Without a
// valid choice it is -1.
int ParameterEntry::operatorPosition() const {
    return operatorIndex >= 0 && operatorIndex < operators.size() ? operators[operatorIndex] : -1;
}

QString ParameterEntry::operatorText(bool english) const {
    return operatorName(operatorPosition(), english);
}

QString ParameterEntry::listText() const {
    return listPosition >= 0 && listPosition < listItems.size() ? listItems[listPosition]
                                                                : QString();
}

// Never returns an invalid date, so a caller cannot tell an empty entry from the zero date here;
// isMissing tests dateText itself for that reason.
QDate ParameterEntry::date() const {
    const QDate d = entryDate(dateText);
    return d.isValid() ? d : zeroDate();
}

// Gives a list by its position and the others by their text, matching what applyLine expects in
// the third field.
QString ParameterEntry::rememberedValue() const {
    if (hasValueList())
        return QString::number(listPosition);
    if (hasDateField())
        return dateText;
    return text;
}

// Calls listQuery once for each T row, so building the rows can read the database. An initial line
// with a bad operator position throws out of the constructor.
ParameterEntries::ParameterEntries(const ParameterSupport& support, bool english_,
                                   const ListQuery& listQuery)
    : english(english_) {
    for (const QString& line : support.parameterLines) {
        if (line.isEmpty())
            continue;
        ParameterEntry e;
        e.definition = ParameterDefinition::parse(line);
        const QString& key = e.definition.key;
        const OptionalFlag flag = optionalFlag(support.optionalLines, key);
        e.optional = flag.optional;
        e.hasDefault = flag.hasDefault;
        e.defaultText = flag.defaultText;
        e.locked = isLocked(support.lockedLines, key);
        e.operators = shownOperators(e.type(), allowedOperators(support.allowedLines, key));
        // The first operator is preselected; -1 means that the row shows none.
        e.operatorIndex = e.operators.isEmpty() ? -1 : 0;
        if (e.type() == ParamType::V) {
            // Shown items and values belong together by position: with source "A,B" and source2
            // "1,2", picking "B" stands for "2".
            e.listItems = e.definition.source.split(u',');
            e.valueTexts = e.definition.source2.split(u',');
        } else if (e.type() == ParamType::T) {
            // The source of a T parameter reads "table,column"; the items are that column's
            // values.
            e.listItems = listQuery(u"select "_s + field(e.definition.source, 1, u',') +
                                    u" from "_s + field(e.definition.source, 0, u','));
        }
        e.listPosition = e.listItems.isEmpty() ? -1 : 0;
        e.initialLine = firstLineOfKey(support.initialLines, key, u';');
        // Has to come after operators and listItems are filled, because applyLine checks its
        // positions against their sizes and would ignore or drop them on empty lists.
        if (e.initialLine)
            applyLine(e, *e.initialLine, Controls::All);
        rows << e;
    }
}

// Sets locked controls too, unlike reset.
void ParameterEntries::applyInitialLine(ParameterEntry& entry, const QString& line) {
    applyLine(entry, line, Controls::All);
}

void ParameterEntries::applyLocks() {
    for (ParameterEntry& e : rows) {
        if (!e.locked) {
            e.operatorEnabled = e.textEnabled = e.listEnabled = true;
            continue;
        }
        // In a locked row a control stays open only while it holds its neutral state: text "0",
        // the first operator, the first list item. So this has to run after the initial values are
        // in. A locked row with "sklad;0;5" keeps its operator open and its text closed.
        e.textEnabled = e.text == u"0";
        e.operatorEnabled = e.operatorIndex == 0;
        // Both sides are empty for a row without items, which leaves the list enabled.
        e.listEnabled = e.listText() == e.listItems.value(0);
    }
}

// Clears first and applies the initial line afterwards, so its values win, also over today's date.
// Without an initial line the operator and the list position stay as they are.
void ParameterEntries::reset(ParameterEntry& entry, const QDate& today) {
    if (entry.hasTextField() && entry.textEnabled)
        entry.text.clear();
    if (entry.hasDateField())
        entry.dateText = today.toString(dateFormat);
    if (entry.initialLine)
        applyLine(entry, *entry.initialLine, Controls::EnabledOnly);
}

void ParameterEntries::takeOption(ParameterEntry& entry, const QString& value) {
    if (!entry.hasTextField() || !entry.textEnabled)
        return;
    // With a set operator the option is added, so "1" and then "2" give "1,2"; with other
    // operators it replaces the text.
    if (isSetOperator(entry.operatorPosition()) && !entry.text.isEmpty())
        entry.text += u',' + value;
    else
        entry.text = value;
}

bool ParameterEntries::isMissing(const ParameterEntry& e) {
    // A date is needed unless optional and empty: a text that is no date would silently
    // become the zero date and drop the condition.
    if (e.hasDateField())
        return !entryDate(e.dateText).isValid() && !(e.optional && e.dateText.trimmed().isEmpty());
    // Stands after the date test because an optional date is still reported when it holds a text
    // that is no date.
    if (e.optional)
        return false;
    // Covers both no choice (-1) and a chosen item whose text is empty.
    if (e.hasValueList())
        return e.listText().isEmpty();
    // An S entry may stay empty even when it is not optional; it then compares with the empty
    // text.
    return e.text.isEmpty() && e.type() != ParamType::S;
}

bool ParameterEntries::anyMissing() const {
    for (const ParameterEntry& e : rows)
        if (isMissing(e))
            return true;
    return false;
}

QStringList ParameterEntries::missingLabels() const {
    QStringList labels;
    for (const ParameterEntry& e : rows)
        if (isMissing(e))
            labels << e.definition.label;
    return labels;
}

// Writes the row's own operatorIndex, not the operator position, because applyLine reads it back
// as an index into the operators shown.
QStringList ParameterEntries::rememberedLines() const {
    QStringList lines;
    for (const ParameterEntry& e : rows)
        if (e.definition.isRemembered())
            lines << e.definition.key + u';' + QString::number(e.operatorIndex) + u';' +
                         e.rememberedValue();
    return lines;
}

QString operatorHint(const QString& operatorText, bool english) {
    // The first match wins, so a name with "VARIANT" gets this hint whatever other words it
    // contains. This word is looked for in both languages, the ones below by language.
    if (operatorText.contains(u"VARIANT"))
        return english ? u"Search: from left - insert ^ first position\nfrom right - "
                         "insert $ last position\nohterwise search anywhere\nmore "
                         "variants separated by commas!"_s
                       : u"Hledání: zleva - vložit ^ na začátek\nzprava - vložit $ "
                         "na konec\njinak hledání kdekoli\nvarianty oddělit čárkou"_s;
    if (operatorText.contains(english ? u"CONTAINS" : u"OBSAHUJE"))
        return english ? u"One char. on position: _\nany numbers of char.: %\nonly "
                         "one variant!"_s
                       : u"Jeden znak na pozici: _\nlibovolný počet znaků: %\njen "
                         "jedna varianta"_s;
    if (operatorText.contains(english ? u"IN SET" : u"PATŘÍ DO"))
        return english ? u"List of variants\nseparated by commas!"_s
                       : u"Seznam výskytů\nvarianty oddělit čárkou"_s;
    return {};
}

} // namespace params
