/*
 * Reads rows of the catalogue table into memory and answers questions about their columns. A row's
 * columns are stored under lower-cased names and looked up the same way, so callers may use any
 * letter case. One select builder serves both the full read and the identifiers-only read, which
 * keeps their filter and order the same. The parameter support texts are then drawn from a
 * definition already read, with no further query.
 */
#include "prehledy/check/definition.h"

#include "prehledy/params/param_language.h"

#include "common/codec.h"
#include "db/query.h"

using namespace Qt::StringLiterals;

namespace check {

bool Definition::isNull(const QString& column) const {
    // A missing column and a stored NULL give the same answer here; has() tells them apart.
    const auto it = columns.constFind(column.toLower());
    return it == columns.constEnd() || it->null;
}

QString Definition::text(const QString& column) const {
    const auto it = columns.constFind(column.toLower());
    return it == columns.constEnd() ? QString() : it->text;
}

QByteArray Definition::bytes(const QString& column) const {
    const auto it = columns.constFind(column.toLower());
    return it == columns.constEnd() ? QByteArray() : it->bytes;
}

QStringList Definition::lines(const QString& column) const {
    return common::splitLines(text(column));
}

// Exactly "N" turns the chart off. NULL, a missing column and a lower-case "n" all count as a
// chart report.
bool isGraphReport(const Definition& definition) {
    return definition.text(u"graf"_s) != u"N";
}

namespace {

// "select COLUMNS from TABLE where ... order by id" for the selection.
QString selectionSql(const QString& columns, const QString& table, const Selection& selection) {
    QString sql = u"select "_s + columns + u" from "_s + table;
    // The identifier wins over the group, and it is tested for presence, not value, so an
    // identifier of 0 still filters. With neither given, there is no where clause and the whole
    // table is selected.
    if (selection.id)
        sql += u" where id = "_s + QString::number(*selection.id);
    else if (selection.group != 0)
        sql += u" where index_skupiny = "_s + QString::number(selection.group);
    return sql + u" order by id"_s;
}

} // namespace

// Selects the id column alone, so listing a large catalogue doesn't load its templates.
QList<qint64> definitionIds(db::Connection& connection, const QString& table,
                            const Selection& selection) {
    db::Query query(connection, selectionSql(u"id"_s, table, selection));
    query.open();
    QList<qint64> ids;
    ids.reserve(int(query.rowCount()));
    for (query.first(); !query.eof(); query.next())
        ids.append(query.text(0).toLongLong());
    return ids;
}

QList<Definition> readDefinitions(db::Connection& connection, const QString& table,
                                  const Selection& selection) {
    db::Query query(connection, selectionSql(u"*"_s, table, selection));
    query.open();
    QList<Definition> result;
    result.reserve(int(query.rowCount()));
    const QStringList names = query.fieldNames();
    for (query.first(); !query.eof(); query.next()) {
        Definition d;
        for (int i = 0; i < names.size(); ++i) {
            Definition::Column c;
            c.null = query.isNull(i);
            // For NULL both values stay empty, which is what text() and bytes() then return. An
            // empty stored text looks the same there and differs only in the null flag.
            if (!c.null) {
                c.bytes = query.bytes(i);
                c.text = query.text(i);
            }
            d.columns.insert(names[i].toLower(), c);
        }
        d.id = d.text(u"id"_s).toLongLong();
        d.title = d.text(u"titul"_s).trimmed();
        result.append(std::move(d));
    }
    return result;
}

params::ParameterSupport parameterSupport(const Definition& definition, const QDate& today) {
    params::ParameterSupport s;
    // The text is expanded as a whole and split afterwards, so lines that come from a generated
    // list become entries of their own.
    s.parameterLines =
        common::splitLines(params::expandParamText(definition.text(u"param"_s), today));
    s.initialLines = definition.lines(u"iniho"_s);
    s.optionalLines = definition.lines(u"nepovin_param"_s);
    s.lockedLines = definition.lines(u"zamceny_param"_s);
    s.allowedLines = definition.lines(u"povol_operator"_s);
    const QString links = definition.text(u"kopie_ini_hodnot"_s);
    s.linkLines = common::splitLines(links);
    // Taken from the raw text, not from the number of lines: a column holding just a line break
    // still counts as having links.
    s.hasLinks = !links.isEmpty();
    return s;
}

} // namespace check
