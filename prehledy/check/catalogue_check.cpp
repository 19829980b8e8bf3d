/*
 * Runs the catalogue check one definition at a time and gathers the findings into a single result.
 * The driver first fetches the selected identifiers, then reads and checks each definition before
 * moving on to the next. Within a definition the checks run in a fixed order, because the script
 * check delivers query columns, and the template check object names, that later checks take as
 * input. All of them share one context, and each runs behind a guard that turns an exception into
 * a finding, so one failing check doesn't hide what the others find.
 */
#include "prehledy/check/catalogue_check.h"

#include "prehledy/check/param_check.h"
#include "prehledy/check/sql_check.h"
#include "prehledy/check/template_check.h"

#include "common/error.h"
#include "db/error.h"

#include <QDateTime>
#include <QElapsedTimer>

using namespace Qt::StringLiterals;

namespace check {

namespace {

// Runs one check; what it throws becomes a finding (a lost connection ends the whole check).
template <typename Check>
void guarded(const QString& where, CheckContext& context, Findings& findings, Check&& check) {
    try {
        check();
    } catch (const db::Error& error) {
        // A broken connection is rethrown and leaves checkDefinition and checkCatalogue too,
        // because the remaining checks share that connection. Any other database error stays a
        // finding of this one check.
        if (error.connectionLost() || error.connectionFailed())
            throw;
        findings.error(kind::definition, where,
                       context.tr(u"Kontrola skončila chybou: "_s, u"The check stopped: "_s) +
                           error.wording(context.english));
    } catch (const common::Error& error) {
        findings.error(kind::definition, where,
                       context.tr(u"Kontrola skončila chybou: "_s, u"The check stopped: "_s) +
                           error.wording(context.english));
    } catch (const std::exception& error) {
        findings.error(kind::definition, where,
                       context.tr(u"Kontrola skončila chybou: "_s, u"The check stopped: "_s) +
                           QString::fromLocal8Bit(error.what()));
    }
}

} // namespace

DefinitionResult checkDefinition(const Definition& definition, CheckContext& context) {
    DefinitionResult result;
    result.id = definition.id;
    result.title = definition.title;
    Findings findings(result.findings);
    // The scripts first: the tables they make, with the columns learned, serve the checks of
    // the parameters' lists, the editing list and the XML templates.
    context.madeColumns.clear();
    // Declared outside the guarded call, so that when the script check throws, the later checks
    // still run with the default value.
    QueryColumns columns;
    guarded(u"sql"_s, context, findings,
            [&] { columns = checkScripts(definition, context, findings); });
    guarded(u"param"_s, context, findings, [&] { checkParameters(definition, context, findings); });
    TemplateFacts facts;
    guarded(u"sesta"_s, context, findings,
            [&] { facts = checkTemplates(definition, columns, context, findings); });
    // Needs the results of both the script and the template check, so it can't move above either.
    // If the template check threw, objectNames keeps its default.
    guarded(u"editace"_s, context, findings,
            [&] { checkEditingList(definition, facts.objectNames, columns, context, findings); });
    guarded(u"cesty"_s, context, findings,
            [&] { checkOutputPaths(definition, context, findings); });
    guarded(u"xml"_s, context, findings, [&] { checkXmlTemplates(definition, context, findings); });
    return result;
}

CheckResult checkCatalogue(CheckContext& context, const Selection& selection,
                           const Progress& progress) {
    QElapsedTimer timer;
    timer.start();
    CheckResult result;
    result.database = context.schema.database();
    result.server = context.connection.queryValue(u"select version()"_s);
    result.checkedAt = QDateTime::currentDateTime().toString(u"yyyy-MM-dd hh:mm:ss"_s);
    // One definition in memory at a time: a catalogue's templates may take far more than the
    // definitions' texts.
    const QList<qint64> ids =
        definitionIds(context.connection, context.definitionsTable, selection);
    int done = 0;
    for (const qint64 id : ids) {
        const QList<Definition> one =
            readDefinitions(context.connection, context.definitionsTable, Selection{id, 0});
        // Counted before the skip, so the number stays the position in ids: with three identifiers
        // and the second deleted meanwhile, progress hears 1 of 3 and then 3 of 3.
        ++done;
        if (one.isEmpty()) // deleted meanwhile
            continue;
        result.definitions.append(checkDefinition(one.first(), context));
        if (progress)
            progress(done, int(ids.size()), one.first().title);
    }
    result.milliseconds = timer.elapsed();
    return result;
}

} // namespace check
