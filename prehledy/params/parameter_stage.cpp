/*
 * Moves a report's parameter values between the report folder, the def_ini table and the
 * connection-free condition logic. The adapters wrap a database connection as the callables which
 * that logic takes. Initial values can be changed by copyFromLinkedReports before buildEntries
 * turns them into the entries. From these come the script saved as hotov.sql and, in one shared
 * line format, the remembered values of iniho.ini and def_ini. A failed write or query leaves as
 * an exception, so the steps after it do not run.
 */
#include "prehledy/params/parameter_stage.h"

#include "common/codec.h"
#include "db/connection.h"
#include "db/query.h"
#include "prehledy/params/param_error.h"
#include "prehledy/ui/interaction.h"

#include <QDebug>

using namespace Qt::StringLiterals;

namespace params {

namespace {

// A file of the report folder that later steps read: a failed write ends the run, so that no
// step goes on with what an earlier run left.
void writeFile(const QString& path, const QString& text) {
    if (!common::writeCp1250File(path, text))
        throw ParameterError(u"Soubor %1 nelze zapsat"_s.arg(path),
                             u"Cannot write the file %1"_s.arg(path));
}

} // namespace

// The callable captures the connection by reference, so it must not outlive the connection; the
// same holds for the two adapters below.
Lookup connectionLookup(db::Connection& connection) {
    return [&connection](const QString& sql) -> std::optional<QString> {
        db::Query q(connection, sql);
        q.open();
        if (q.isEmpty() || q.fieldCount() == 0)
            return std::nullopt;
        const QString value = q.text(0);
        // A NULL column becomes an empty, non-null string, which keeps "row found without a value"
        // apart from the nullopt of "no row".
        return value.isNull() ? QString(u""_s) : value;
    };
}

ListQuery connectionListQuery(db::Connection& connection) {
    return [&connection](const QString& sql) {
        db::Query q(connection, sql);
        q.open();
        QStringList values;
        if (q.fieldCount() == 0)
            return values;
        for (q.first(); !q.eof(); q.next())
            values << q.text(0);
        return values;
    };
}

Quote connectionQuote(db::Connection& connection) {
    return [&connection](const QString& value) { return connection.quote(value); };
}

void copyFromLinkedReports(ParameterSupport& support, db::Connection& connection,
                           const QString& pcNumber, prehledy::Interaction& interaction) {
    if (!support.hasLinks)
        return;
    if (!interaction.attended()) {
        qInfo().noquote() << u"Values of linked reports are not copied: nobody can answer \""_s +
                                 copyQuestion + u"\""_s;
        return;
    }
    const bool take =
        interaction.question({copyQuestion, u"Prehledy"_s, u"převzít"_s, u"storno"_s});
    if (!take)
        return;
    const Lookup lookup = connectionLookup(connection);
    // The copy replaces initialLines, so it has to come before buildEntries, which takes its
    // initial values from them.
    support.initialLines = copyLinkedValues(support.linkLines, support.initialLines,
                                            connection.quote(pcNumber), lookup);
}

ParameterEntries buildEntries(const ParameterSupport& support, bool english,
                              db::Connection& connection) {
    return ParameterEntries(support, english, connectionListQuery(connection));
}

QString collateParameters(const ParameterEntries& entries, const QString& preparationScript,
                          const HostPlaceholders& host, db::Connection& connection,
                          const QString& reportFolder,
                          const std::function<void(const QString& script)>& runScript) {
    // The conditions are built first: if an entry is refused with an exception, hotov.sql is not
    // touched and nothing is run.
    const Conditions c = buildConditions(entries, preparationScript, host,
                                         connectionQuote(connection), connectionLookup(connection));
    // Saved before it is run, so the file holds the failing script when runScript throws.
    writeFile(reportFolder + u"hotov.sql"_s, c.script);
    runScript(c.script);
    return c.summary;
}

namespace {

QString rememberedText(const QStringList& lines) {
    QString text;
    // Every line gets its own line end, the last one too: "a;0;1" and "b;0;" give
    // "a;0;1\r\nb;0;\r\n", and no lines give an empty text.
    for (const QString& line : lines)
        text += line + u"\r\n"_s;
    return text;
}

} // namespace

void keepTypedValues(const ParameterEntries& entries, const QString& reportFolder) {
    writeFile(reportFolder + u"iniho.ini"_s, rememberedText(entries.rememberedLines()));
}

QStringList saveRememberedValues(const ParameterEntries& entries, db::Connection& connection,
                                 const QString& reportFolder, int definitionId,
                                 const QString& pcNumber) {
    const QStringList lines = entries.rememberedLines();
    const QString text = rememberedText(lines);
    // The file goes first: when it cannot be written, the exception leaves def_ini as it was.
    writeFile(reportFolder + u"iniho.ini"_s, text);

    const QString id = QString::number(definitionId);
    const QString pc = connection.quote(pcNumber);
    // A null answer means that this PC has no row for the definition yet and leads to the insert;
    // otherwise the id found selects the row to update.
    const QString existing = connection.queryValue(u"select id from def_ini where pcp = \""_s + pc +
                                                   u"\" and idp = "_s + id);
    // The lines are escaped like every outside value: a remembered value with a double quote
    // is stored instead of breaking the statement.
    if (existing.isNull())
        connection.execute(u"insert into def_ini set  pcp = \""_s + pc + u"\", idp = "_s + id +
                           u", iniho = \""_s + connection.quote(text) + u"\""_s);
    else
        connection.execute(u"update def_ini set iniho = \""_s + connection.quote(text) +
                           u"\" where id = "_s + existing);
    return lines;
}

void fillWebRememberedValues(db::Connection& connection, const QString& reportFolder,
                             int definitionId, const QString& webPc, bool ignorePc) {
    QString sql = u"select iniho from def_ini where idp = "_s + QString::number(definitionId);
    if (!ignorePc)
        sql += u" and pcp = \""_s + connection.quote(webPc) + u"\""_s;
    // Written even when nothing is remembered, so that values left by an earlier run do not show
    // up as initial values of this one.
    writeFile(reportFolder + u"iniho.ini"_s, connection.queryValue(sql));
}

} // namespace params
