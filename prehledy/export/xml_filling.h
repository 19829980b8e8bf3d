#pragma once
// The text rules of the XML export: which table a template line names, how a row's values and
// the parameters' values fill the placeholders, and XML escaping of the inserted values. Plain
// text functions; the stage brings the database.

#include "prehledy/base/run_context.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace prehledy::exports {

// Text with blanks and control characters removed at both ends.
QString trimBlanksAndControls(const QString& text);

// The table prefix that a template text names: the text is cut at every "=", and of each piece
// only its first "%...%" placeholder counts; its part before the first "_" is a prefix. The
// first prefix found is the candidate; a later, different prefix (case-sensitive) makes the
// result empty. Whether such a table exists is for the caller to test.
QString tablePrefixOf(const QString& text);

// "&", "<", ">", '"' and "'" as XML entities.
QString escapeXml(const QString& value);

// One row of a table: the field names in column order and their texts (NULL as empty).
struct RowValues {
    QStringList names;
    QStringList values;
};

// Replaces every "%name%" (letter case ignored) by the field's value, escaped, in column order.
QString fillFields(const QString& text, const RowValues& row);

// Removes every occurrence of prefix + "_" (letter case ignored).
QString removePrefix(const QString& text, const QString& prefix);

using XmlParameter = ExportParameter;

// The value put in for a parameter: "D" the date as "yyyy-mm-dd" in double quotes, "S" the
// text in double quotes, "N" with "," turned into ".", "L" the text up to its first "," and of
// that up to its first "."; the text inside is escaped, the quotes are not. Other types have no
// value: nullopt. An unreadable date throws ExportError.
std::optional<QString> parameterValue(const XmlParameter& parameter);

// Replaces every "%key%" (letter case ignored) by the parameter's value; parameters without a
// value leave their placeholders alone.
QString fillParameters(const QString& text, const QList<XmlParameter>& parameters);

// The lines of a template as one text, each line ended by CR LF.
QString joinedWithLineEnds(const QStringList& lines);

} // namespace prehledy::exports
