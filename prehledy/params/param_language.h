#pragma once
// The little languages of a report's parameter texts: the parameter lines ("param.dat"), the
// generated year and season lists, the initial values ("iniho.ini"), the optional, locked and
// allowed-operator lines and the links to other reports' values. Plain logic, no database.

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace params {

enum class ParamType { S, N, L, D, V, T, Other };

// One line of "param.dat": label;key;type;source;source2.
struct ParameterDefinition {
    QString line;
    QString label;   // field 0
    QString key;     // field 1
    QString letter;  // field 2 as written
    QString source;  // field 3
    QString source2; // field 4
    int fields = 0;  // number of fields of the line
    ParamType type = ParamType::Other;

    static ParameterDefinition parse(const QString& line);
    // A text parameter whose line has exactly five fields gets the option-list button.
    bool hasOptionButton() const { return type == ParamType::S && fields == 5; }
    // Types whose values are remembered (every letter but the unknown ones).
    bool isRemembered() const { return type != ParamType::Other; }
};

// The full operator list: positions 0 to 11.
constexpr int operatorCount = 12;
QString operatorName(int position, bool english);
// Positions 7 and 10 ("IN SET", "NOT IN SET"); 8 and 11 ("VARIANT", "NOT VARIANT").
bool isSetOperator(int position);
bool isVariantOperator(int position);
// How many leading positions of the full list a type offers: 12 for S and V, 1 for L, 6 else.
int offeredOperatorCount(ParamType type);

// The season switch of "..\vexa05\vkalvor.ini", [Tservisni] suiCheckBox4_Checked.
enum class SeasonKind {
    HalfYear,      // "False" or no file
    WholeYear,     // "True": whole-year seasons, always half 1
    WholeYearAsIs, // any other value: whole-year seasons keeping the current half
};
SeasonKind seasonKindOf(const QString& switchValue);
SeasonKind readSeasonSwitch();

// Entries of the generated lists for the given day (throws nothing).
QStringList yearList(const QDate& today, int count);
QStringList seasonList(const QDate& today, int count, SeasonKind kind);

// Expands "%rok|N%" and then "%sezona|N%" in field 3 of every line: the line becomes
// label;key;type;list;list. Throws ParameterError when N is not a whole number.
QStringList expandGeneratedLists(const QStringList& paramLines, const QDate& today,
                                 SeasonKind seasons);
// The same over the text of the `param` column, reading the season switch of the program
// folder; the result is the text of "param.dat" (lines joined with CR LF).
QString expandParamText(const QString& paramText, const QDate& today);

// First line of lines whose field 0 (split by sep) equals key exactly.
std::optional<QString> firstLineOfKey(const QStringList& lines, const QString& key, QChar sep);

// "nepov_param.dat": optional with the default text (field 1 when the line has two fields).
struct OptionalFlag {
    bool optional = false;
    bool hasDefault = false;
    QString defaultText;
};
OptionalFlag optionalFlag(const QStringList& optionalLines, const QString& key);

// "zamceny_param.dat": the whole line is the key.
bool isLocked(const QStringList& lockedLines, const QString& key);

// "pov_opera.dat": the 12 flags of the first line that contains the key and whose field 0 is
// as long as the key; all true when no line applies.
QList<bool> allowedOperators(const QStringList& allowedLines, const QString& key);

// Positions of the full list that the operator list of a parameter shows, in order.
QList<int> shownOperators(ParamType type, const QList<bool>& allowed);

// Copy of values from linked reports ("kopie_ini_hodnot.txt", fields by ","). fetchIniho runs
// the query of the text it is given and returns the `iniho` text of the first row, or nothing.
using FetchIniho = std::function<std::optional<QString>(const QString& sql)>;
// The query for one link line; pcNumberQuoted is the PC number already escaped for SQL.
QString linkQuery(const QString& linkLine, const QString& pcNumberQuoted);
QStringList copyLinkedValues(const QStringList& linkLines, QStringList initialLines,
                             const QString& pcNumberQuoted, const FetchIniho& fetchIniho);

} // namespace params
