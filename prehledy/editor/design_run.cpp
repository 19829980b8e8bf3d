#include "prehledy/editor/design_run.h"

#include "prehledy/base/session.h"
#include "prehledy/editor/definition_editor.h"
#include "prehledy/render/template_storage.h"
#include "prehledy/ui/not_available.h"
#include "prehledy/ui/texts.h"
#include "prehledy/ui/wait_cursor.h"

#include "common/codec.h"
#include "db/query.h"
#include "engine/expr/variables.h"

using namespace Qt::StringLiterals;

namespace prehledy::editor {
namespace {

const QString definitionTable = u"def_prehledy"_s;

// The editor over the run's definition; what it stored, and the definition's graf value as it
// was shown.
struct EditorOutcome {
    int result = NothingStored;
    QString graph;
};

EditorOutcome editDefinition(Session& session, const RunContext& x) {
    DefinitionEditor window(session.mainConnection(),
                            [&session](const QString& text) { session.showError(text); });
    window.setSkin(editorSkin(session.host()));
    window.openDefinition(x.definition_id);
    EditorOutcome out{NothingStored, window.record().text(u"graf"_s)};
    window.exec();
    window.closeDefinition();
    out.result = window.editorResult();
    return out;
}

// Asks whether the edited template goes back into the definition; stores it on "uložit".
void offerStore(Session& session, const RunContext& x, const QString& question, const QString& file,
                void (*store)(db::Connection&, const QString&, const db::Query&, const QString&)) {
    const bool yes = session.interaction().question(
        {question, texts::captionPrehledy, u"uložit"_s, u"storno"_s, /*stopIcon=*/true});
    if (!yes)
        return;
    db::Connection& main = session.mainConnection();
    // The designer may have been open for long: a connection the server dropped meanwhile is
    // opened again before the template is stored.
    main.ensureOpen();
    db::Query row(main, u"select * from "_s + definitionTable + u" where id = "_s +
                            QString::number(x.definition_id));
    row.open();
    store(main, definitionTable, row, file);
}

// The designer over the run's data: the main query as the template's data set, the title and
// the condition summary as rendering gives them.
DesignRequest designRequest(Session& session, const RunContext& x, const QString& path) {
    DesignRequest request;
    request.templatePath = path;
    request.queries = {{u"frxDBDataset1"_s, &session.mainQuery()}};
    request.variables = {{u"titul"_s, engine::expr::textConstant(x.report_caption)},
                         {u"podtitul"_s, engine::expr::textConstant(x.condition_summary)}};
    return request;
}

} // namespace

bool designRun(Session& session, RunContext& x) {
    // Nobody can edit in web mode or without a person: no window may wait there.
    if (session.options().web_mode || !session.interaction().attended())
        throw NotAvailable(u"návrhář sestavy (report designer)"_s);
    const bool folderMode = session.options().folder_mode;

    bool graph = x.graph;
    if (x.definition_id != 0) {
        const EditorOutcome edited = editDefinition(session, x);
        if (edited.result == DefinitionStored || edited.result == CloneStored) {
            session.interaction().message(
                edited.result == DefinitionStored ? u"Opakujte výběr upravené sestavy!"_s
                                                  : u"Vyberte nově uloženou sestavu!"_s,
                texts::captionPrehledyDiacritics, MessageIcon::Information);
            return false;
        }
        // The design run takes only "A" for a graph report (rendering takes all but "N").
        graph = edited.graph == u"A"_s;
    }

    // Changes made in the editor take effect in a later run: the files of this run stay.
    const QString mainTemplate = x.report_folder + u"sesta.fr3"_s;
    session.interaction().designTemplate(designRequest(session, x, mainTemplate));
    if (!folderMode)
        offerStore(session, x, u"Uložit upravenou sestavu na SQL?"_s, mainTemplate,
                   &render::doblobu);

    if (!graph)
        return true;

    {
        WaitCursor wait;
        session.processor().setScript(
            common::readCp1250File(x.report_folder + u"pripr_graf.sql"_s));
        session.processor().execute();
        db::Query& query = session.mainQuery();
        query.close();
        query.setSql(common::readCp1250File(x.report_folder + u"dotaz_graf.sql"_s));
        query.open();
    }
    const QString graphTemplate = x.report_folder + u"sesta_graf.fr3"_s;
    session.interaction().designTemplate(designRequest(session, x, graphTemplate));
    if (!folderMode)
        offerStore(session, x, u"Uložit upravený graf na SQL?"_s, graphTemplate, &render::doblobu2);
    session.design_request = false;
    return true;
}

} // namespace prehledy::editor
