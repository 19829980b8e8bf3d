#pragma once
// Condition building: each parameter's entry becomes a value text V (for #key#) and a
// condition tail C (for %key%) that are put into the preparation script, then the PC, dealer
// and centre placeholders of the host; the condition summary is built alongside.
//
// Values from outside (typed or picked texts, values read from lookup tables) are escaped by
// the given quote function inside the double quotes the statement already has; the wildcards
// % _ ^ $ and the "," of sets keep their meaning. N and L values must read as numbers.
// Placeholders are looked for only in the text the report author wrote, never inside a value
// that was put in, so a typed value cannot bring in a later parameter's text.

#include "prehledy/params/entries.h"

#include <QString>

#include <functional>
#include <optional>

namespace params {

// The connection's escaping of a text for use inside a double-quoted SQL string.
using Quote = std::function<QString(const QString&)>;
// Runs the query it is given and returns the first column of the first row; nothing when the
// query returns no row.
using Lookup = std::function<std::optional<QString>(const QString& sql)>;

struct HostPlaceholders {
    QString pc;     // "%_pc_%"
    QString dealer; // "%_dealer_%"
    QString centre; // "%_stredisko_%"
};

// The operator text turned into its SQL form (" LIKE", " NOT IN", "=" ...).
QString sqlOperator(const QString& operatorText, bool english);

// The number an N or L entry's text stands for: N with every "," as ".", L up to its first ","
// and of that up to its first ".". Other types: the text as it is.
QString numberText(ParamType type, const QString& text);
// Whether that number reads as its type needs (N a number, L a whole number); an empty text
// does (it compares with the empty text). Other types always do.
bool isNumberValue(ParamType type, const QString& number);

// V and C of one row. Throws ParameterError for an N or L value that is not a number.
struct RowCondition {
    QString value;     // V
    QString condition; // C
    // C with the value as it was typed or read (not escaped): what condition_summary shows.
    QString shownCondition;
};
RowCondition rowCondition(const ParameterEntry& entry, bool english, const Quote& quote,
                          const Lookup& lookup);

struct Conditions {
    QString script;  // the preparation script with every placeholder filled in
    QString summary; // condition_summary
};
Conditions buildConditions(const ParameterEntries& entries, const QString& preparationScript,
                           const HostPlaceholders& host, const Quote& quote, const Lookup& lookup);

} // namespace params
