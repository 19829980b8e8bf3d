/*
 * Works on template text alone: finds which table a text names, chooses how the body is filled,
 * and puts row and parameter values into the "%...%" placeholders. xmlMode relies on namedTable,
 * which takes the prefix from tablePrefixOf and asks the caller's tableExists about it. fillFields
 * looks for "%" + field name + "%", so a text that writes "%zak_jmeno%" has to pass through
 * removePrefix first. The functions share no state; a parameter date that cannot be read is
 * reported by ExportError.
 */
#include "prehledy/export/xml_filling.h"

#include "prehledy/export/export_error.h"

#include "common/text.h"

#include <QDate>

using namespace Qt::StringLiterals;

namespace prehledy::exports {

// Cuts code units up to U+0020; a no-break space lies above that and stays. A text of blanks alone
// gives an empty result, because begin stops at end.
QString trimBlanksAndControls(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin).unicode() <= u' ')
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= u' ')
        --end;
    return text.mid(begin, end - begin);
}

QString tablePrefixOf(const QString& text) {
    QString candidate;
    // Example: <a x="%zak_jmeno%" y="%zak_cislo%"/> is cut into three pieces; the first has no
    // "%", the other two both give "zak", which is the result.
    for (const QString& piece : trimBlanksAndControls(text).split(u'=')) {
        const qsizetype open = piece.indexOf(u'%');
        if (open < 0)
            continue;
        const qsizetype close = piece.indexOf(u'%', open + 1);
        // Without a closing "%" the rest of the piece counts as the name.
        const QString name =
            close < 0 ? piece.mid(open + 1) : piece.mid(open + 1, close - open - 1);
        const qsizetype underscore = name.indexOf(u'_');
        if (underscore < 0)
            continue;
        const QString prefix = name.left(underscore);
        // An empty prefix, as from "%_x%", leaves the candidate open when it comes first; after
        // "zak" it counts as a different prefix and empties the result.
        if (candidate.isEmpty())
            candidate = prefix;
        else if (prefix != candidate)
            return QString();
    }
    return candidate;
}

QString namedTable(const QString& text, const TableExists& tableExists) {
    const QString prefix = tablePrefixOf(text);
    return prefix.isEmpty() || !tableExists(prefix) ? QString() : prefix;
}

XmlMode xmlMode(const QString& firstBodyLine, const QString& xmlTable,
                const TableExists& tableExists) {
    const QString line = trimBlanksAndControls(firstBodyLine);
    // The table test stands last, so tableExists is asked only about a line that has the form of a
    // closed tag.
    if (line.startsWith(u'<') && line.endsWith(u"/>"_s) && !namedTable(line, tableExists).isEmpty())
        return XmlMode::Prefix;
    return xmlTable.isEmpty() ? XmlMode::DefinitionError : XmlMode::Table;
}

QString escapeXml(const QString& value) {
    // & < > and the double quote, the characters XML forbids as U+FFFD; the apostrophe is
    // added for attributes in single quotes.
    return common::escapeXmlText(value).replace(u'\'', u"&apos;"_s);
}

QString fillFields(const QString& text, const RowValues& row) {
    QString out = text;
    for (qsizetype i = 0; i < row.names.size(); ++i)
        out =
            common::replaceAll(out, u'%' + row.names.at(i) + u'%', escapeXml(row.values.value(i)));
    return out;
}

QString removePrefix(const QString& text, const QString& prefix) {
    return common::replaceAll(text, prefix + u'_', QString());
}

bool parameterHasValue(const QString& type) {
    return type == u"D" || type == u"S" || type == u"N" || type == u"L";
}

std::optional<QString> parameterValue(const XmlParameter& parameter) {
    if (!parameterHasValue(parameter.type))
        return std::nullopt;
    const QString& text = parameter.text;
    if (parameter.type == u"D") {
        const QDate date = QDate::fromString(text.trimmed(), u"d.M.yyyy"_s);
        if (!date.isValid())
            throw ExportError(
                {u"'%1' není platné datum (parametr %2)"_s.arg(text, parameter.key),
                 u"'%1' is not a valid date (parameter %2)"_s.arg(text, parameter.key)});
        return u'"' + date.toString(u"yyyy-MM-dd"_s) + u'"';
    }
    if (parameter.type == u"S")
        return u'"' + escapeXml(text) + u'"';
    // "1250,5" becomes "1250.5"; no quotes are added.
    if (parameter.type == u"N")
        return escapeXml(QString(text).replace(u',', u'.'));
    // "12,5" gives "12", and "1.250,7" gives first "1.250", then "1".
    if (parameter.type == u"L")
        return escapeXml(text.section(u',', 0, 0).section(u'.', 0, 0));
    return std::nullopt;
}

QString fillParameters(const QString& text, const QList<XmlParameter>& parameters) {
    QString out = text;
    for (const XmlParameter& p : parameters)
        if (const std::optional<QString> value = parameterValue(p))
            out = common::replaceAll(out, u'%' + p.key + u'%', *value);
    return out;
}

QString joinedWithLineEnds(const QStringList& lines) {
    QString out;
    for (const QString& line : lines)
        out += line + u"\r\n"_s;
    return out;
}

} // namespace prehledy::exports
