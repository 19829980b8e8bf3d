#pragma once
// The text rules of the XML export: which table a template line names, how a row's values and
// the parameters' values fill the placeholders, and XML escaping of the inserted values. Plain
// text functions; the stage brings the database.

#include "prehledy/base/run_context.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace prehledy::exports {

using namespace Qt::StringLiterals;

// Text with blanks and control characters removed at both ends.
QString trimBlanksAndControls(const QString& text);

// The table prefix that a template text names: the text is cut at every "=", and of each piece
// only its first "%...%" placeholder counts; its part before the first "_" is a prefix. The
// first prefix found is the candidate; a later, different prefix (case-sensitive) makes the
// result empty. Whether such a table exists is for the caller to test.
QString tablePrefixOf(const QString& text);

// Whether a table of that name is there (the stage asks the server, the catalogue check its
// list of tables).
using TableExists = std::function<bool(const QString& table)>;

// The table a template text names: its prefix (tablePrefixOf) when that table exists, else
// empty. tableExists is asked only for a prefix that is not empty.
QString namedTable(const QString& text, const TableExists& tableExists);

// How the stage fills the body. Prefix: the body's first line (blanks and control characters
// removed at both ends) begins with "<", ends with "/>" and names an existing table; every
// body line is then filled from the table it names. Table: otherwise, when xml_table is not
// empty; the whole body is filled from that table. DefinitionError: neither; the file holds
// only definitionErrorLine.
enum class XmlMode { Prefix, Table, DefinitionError };
XmlMode xmlMode(const QString& firstBodyLine, const QString& xmlTable,
                const TableExists& tableExists);
inline const QString definitionErrorLine = u"Chyba definice pro vystup XML!! (prefix?)"_s;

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

// Whether a parameter of the type (its letter) gets a value: "D", "S", "N" and "L" do; the
// placeholders of other types stay in the text.
bool parameterHasValue(const QString& type);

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
