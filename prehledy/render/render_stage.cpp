#include "prehledy/render/render_stage.h"

#include "prehledy/base/english_rows.h"
#include "prehledy/base/program_settings.h"
#include "prehledy/base/session.h"
#include "prehledy/base/web_output.h"
#include "prehledy/render/auto_columns.h"
#include "prehledy/render/pdf_attachments.h"
#include "prehledy/render/preview_extensions.h"
#include "prehledy/render/report_actions.h"
#include "prehledy/render/template_storage.h"
#include "prehledy/render/write_back.h"
#include "prehledy/ui/texts.h"
#include "prehledy/ui/wait_cursor.h"

#include "common/codec.h"
#include "common/files.h"
#include "common/inifile.h"
#include "common/paths.h"
#include "common/site.h"
#include "common/text.h"
#include "db/query.h"
#include "engine/db_source.h"
#include "engine/graphics/objects.h"
#include "engine/preview/preview_window.h"
#include "engine/report.h"
#include "engine/template/reader.h"
#include "engine/template/values.h"
#include "engine/write_error.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>

#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace prehledy::render {
namespace {

// The person's dialog pages of a template, shown without the run's busy cursor.
struct DialogsWithoutBusyCursor : engine::dialog::DialogHost {
    engine::dialog::DialogHost* shows = nullptr;
    int show(engine::dialog::DialogRun& run) override {
        const CursorPause normal;
        return shows->show(run);
    }
};

const QString datasetName = u"frxDBDataset1"_s;
const QString defaultChartName = u"AutoGraf"_s; // the chart of "vzor_graf.fr3"

} // namespace

// The report engine objects of the process (components of the original main window): the
// report, its data set over the main query, the script functions, the editing list of the last
// run and the preview's own buttons.
struct detail::Renderer {
    explicit Renderer(Session& s) : session(s), dataset(s.mainQuery()), actions(s), writeBack(s) {
        engine::graphics::registerObjects();
        // One pass unless the template asks for two (DoublePass, or a total page count). The
        // write-back (Zapis) and its question belong to the final pass: in the measuring pass
        // it asks nothing, writes nothing and says false.
        report.setDataSource(datasetName, &dataset);
        registerFunctions(report);
        report.setFunctionHandler(
            [this](const QString& name, std::span<const engine::expr::Value> args) {
                if (report.measuring() && name == u"ZAPIS")
                    return engine::expr::Value(false);
                return actions.call(name, args);
            });
        report.setValueHandler([this](const QString&, engine::expr::Value& out) {
            return writeBack.recordKey(report, out);
        });
    }

    // The function forms, so that a template's "if Test(...)" gets the function's value.
    static void registerFunctions(engine::Report& report) {
        report.addFunction(u"function Zapis(akce, akce_id: string): boolean"_s);
        report.addFunction(u"function Test(akce, akce_id: string): boolean"_s);
    }

    Session& session;
    engine::Report report;
    engine::DbDataSource dataset;
    ReportActions actions;
    WriteBack writeBack;
    PreviewRun run; // of the last rendering, for the preview's buttons
    std::unique_ptr<PreviewExtensions> extensions;
    bool reportRendered = false; // this run wrote report_folder + "prehled.pdf"
    QString caption;             // of the preview window
    PreviewPresenter presenter;
    DialogsWithoutBusyCursor dialogs;
    // The engine's preview window of the last preview; it lives on after a non-modal preview.
    QPointer<engine::preview::PreviewWindow> window;
};

namespace {

using detail::Renderer;

// Gives every template object "Memo" + field 1 of an editing line the hand cursor.
void markEditableMemos(engine::Report& report, const QStringList& lines) {
    for (const QString& line : lines) {
        if (engine::ReportObject* o = report.findObject(u"Memo"_s + line.section(u'|', 0, 0)))
            o->cursor = -21;
    }
}

// The columns of the query, for the default templates' column markers.
QList<AutoColumn> queryColumns(const db::Query& query) {
    QList<AutoColumn> columns;
    for (int i = 0; i < query.fieldCount(); ++i) {
        const db::Field& f = query.field(i);
        AutoColumn c;
        c.name = f.name;
        c.numeric = f.kind == db::FieldKind::Integer || f.kind == db::FieldKind::Float ||
                    f.kind == db::FieldKind::Decimal;
        switch (f.kind) {
        case db::FieldKind::Date:
            c.characters = 10;
            break;
        case db::FieldKind::DateTime:
            c.characters = 19;
            break;
        case db::FieldKind::Time:
            c.characters = 8;
            break;
        case db::FieldKind::LongText:
            c.characters = 40;
            break;
        case db::FieldKind::Binary:
        case db::FieldKind::Other:
            c.binary = true;
            c.characters = 4;
            break;
        default: {
            // Lengths are in bytes of the connection's character set (one per character).
            const int length = int(std::min<unsigned long>(f.length, 40));
            c.characters = c.numeric ? std::max(length, 6) : std::max(length, 4);
        }
        }
        columns << c;
    }
    return columns;
}

// The values of the main query as the default templates print them (up to a limit of rows):
// the columns are sized by them. The query keeps its current row.
void noteQueryValues(db::Query& query, QList<AutoColumn>& columns) {
    constexpr qint64 measuredRows = 20000;
    const qint64 at = query.recNo();
    const engine::expr::FormatSettings& fs = engine::expr::FormatSettings::defaults();
    qint64 n = 0;
    for (query.first(); !query.eof() && n < measuredRows; query.next(), ++n)
        for (qsizetype i = 0; i < columns.size(); ++i)
            if (!columns[i].binary && !query.isNull(int(i)))
                noteValue(columns[i],
                          engine::expr::Value::fromVariant(query.value(int(i))).toString(fs));
    if (at > 0)
        query.setRecNo(at);
    else
        query.first();
}

// Loads a template; with Pages::Append the pages prepared so far stay for the next preparation
// to add to. A missing file gives an empty report.
void loadTemplate(Renderer& r, const QString& path, engine::Report::Pages pages) {
    if (pages == engine::Report::Pages::Replace) {
        r.report.loadFromFile(path);
    } else {
        QFile f(path);
        if (f.open(QIODevice::ReadOnly)) {
            engine::checkTemplateSize(f.size(), path);
            r.report.loadFromData(f.readAll(), QFileInfo(path).absolutePath());
        } else
            r.report.reportTemplate() = engine::Template();
        if (!f.isOpen())
            r.report.dialogs() = {};
        r.report.setFileName(path);
    }
    if (db::Query& query = r.session.mainQuery();
        query.isOpen() && hasAutoColumns(r.report.reportTemplate())) {
        QList<AutoColumn> columns = queryColumns(query);
        noteQueryValues(query, columns);
        expandAutoColumns(r.report.reportTemplate(), datasetName, columns);
    }
}

// The page limit of one preparation: prehledy.INI [Engine] MaxPages (a guard against
// templates that never end; a web run must not hang).
int maxPages() {
    const int pages = common::IniFile(ownSettingsPath())
                          .intValue(u"Engine"_s, u"MaxPages"_s, engine::Report::DefaultMaxPages);
    return pages > 0 ? pages : engine::Report::DefaultMaxPages;
}

// The other bounds of the engine from prehledy.INI [Engine]: TemplateMB, ScriptMemoryMB,
// PictureMegapixels and PageCacheMB; a key that is missing or not a positive number keeps the
// engine's default.
void applyEngineLimits(engine::Report& report) {
    const common::IniFile ini(ownSettingsPath());
    const auto positive = [&ini](const QString& key) -> qint64 {
        bool ok = false;
        const qint64 v = ini.value(u"Engine"_s, key).trimmed().toLongLong(&ok);
        return ok && v > 0 && v < (qint64(1) << 30) ? v : 0;
    };
    if (const qint64 mb = positive(u"TemplateMB"_s))
        engine::setTemplateSizeLimit(mb << 20);
    if (const qint64 mb = positive(u"ScriptMemoryMB"_s))
        engine::expr::setScriptMemoryLimit(mb << 20);
    if (const qint64 mega = positive(u"PictureMegapixels"_s))
        engine::setPicturePixelLimit(mega * 1'000'000);
    const qint64 cache = positive(u"PageCacheMB"_s);
    report.pages().setSpillLimit(cache ? cache << 20 : engine::PreparedPages::DefaultSpillLimit);
}

// Prepares the report. What the engine found and did not render (objects, script and
// expression errors) goes into the statement trace, monitor.log, one line each, also when the
// preparation fails: a report that lost its script still delivers, but the log tells.
bool prepareReport(Renderer& r, engine::Report::Pages pages = engine::Report::Pages::Replace) {
    auto logWarnings = [&r] {
        for (const QString& w : r.report.warnings())
            r.session.trace().record(db::StatementTrace::Kind::Error, u"warning report: "_s + w);
    };
    // The catalogue follows the preparation: the records read of the main query and the
    // pages made; "Storno" there stops it at the next page.
    Session& s = r.session;
    const QString stage = texts::stageReport.pick(s.options().english);
    r.report.setProgress([&s, stage](int pages) {
        const db::Query& q = s.mainQuery();
        return s.runProgress(stage, q.isOpen() ? q.recNo() : 0, q.isOpen() ? q.rowCount() : 0,
                             pages);
    });
    const auto done = [&] {
        r.report.setProgress({});
        s.hideProgress();
        logWarnings();
    };
    try {
        const bool prepared = r.report.prepare(pages);
        done();
        return prepared;
    } catch (...) {
        done();
        throw;
    }
}

void setTitles(engine::Report& report, const RunContext& x) {
    report.setVariable(u"titul"_s, engine::expr::textConstant(x.report_caption));
    report.setVariable(u"podtitul"_s, engine::expr::textConstant(x.condition_summary));
}

engine::PdfOptions pdfOptions(const RunContext& x) {
    engine::PdfOptions o;
    o.title = x.report_caption;
    o.author = o.subject = o.creator = u"Kalvor05"_s;
    o.backgrounds = true;
    return o;
}

// The engine's write error in the run's words: "Nelze zapsat soubor", the file and why (for
// HTML the file may be a picture beside the page).
TemplateFileError cannotWrite(const engine::WriteError& error) {
    return TemplateFileError(
        u"Nelze zapsat soubor "_s + error.place().file + u": "_s + error.reason(), error.place());
}

void exportReportPdf(Renderer& r, const RunContext& x) {
    const QString path = x.report_folder + u"prehled.pdf"_s;
    Session& s = r.session;
    engine::PdfOptions options = pdfOptions(x);
    const int pages = r.report.pages().count();
    const QString stage = texts::stagePdf.pick(s.options().english);
    options.progress = [&s, stage, pages](int page) {
        return s.runProgress(stage, page, pages, -1);
    };
    bool written = false;
    try {
        written = r.report.exportPdf(path, options);
    } catch (const engine::WriteError& error) {
        s.hideProgress();
        throw cannotWrite(error);
    }
    s.hideProgress();
    r.reportRendered = written;
}

void webOutput(Renderer& r, const RunContext& x) {
    const StartOptions& o = r.session.options();
    const QString target = webOutputPath(o);
    try {
        if (o.webPdf()) {
            r.report.exportPdf(target, pdfOptions(x));
        } else {
            engine::HtmlOptions h;
            h.title = x.report_caption;
            h.backgrounds = false;
            h.centered = false;
            r.report.exportHtml(target, h);
        }
    } catch (const engine::WriteError& error) {
        throw cannotWrite(error);
    }
}

// The engine's preview window with the program's buttons and the write-back of clicks.
void decorate(Renderer& r, engine::preview::PreviewWindow& window, const PreviewRequest& request) {
    if (request.extensions) {
        r.extensions = std::make_unique<PreviewExtensions>(r.session.interaction(), r.run);
        window.onPreview = [&r](engine::preview::PreviewWindow& w) { r.extensions->addButtons(w); };
    }
    if (request.editing)
        window.onClickObject = [&r](engine::preview::ClickEvent& event) {
            r.writeBack.click(event);
        };
}

void present(Renderer& r, const PreviewRequest& request) {
    // A modal preview is worked in: the run's busy cursor would hide the hand over the values.
    std::optional<CursorPause> normal;
    if (request.modal)
        normal.emplace();
    if (r.presenter) {
        r.presenter(r.report, request);
        return;
    }
    // One window at a time: the guard keeps a run from starting while it shows.
    delete r.window;
    r.window = new engine::preview::PreviewWindow(r.report);
    r.window->setAttribute(Qt::WA_DeleteOnClose);
    r.window->setWindowTitle(r.caption);
    decorate(r, *r.window, request);
    r.window->showPreview(request.modal, request.maximized);
}

// The outputs of a run for one report (report_id set).
void oneReportOutputs(Renderer& r, const RunContext& x) {
    const StartOptions& o = r.session.options();
    if (o.report_id.isEmpty())
        return; // PDF column mode of an interactive run: the merge opens the file
    if (o.param_mode) {
        if (o.preview_mode)
            present(r, {.modal = true});
        else
            r.session.openFile(x.report_folder + u"prehled.pdf"_s);
    } else {
        present(r, {.modal = true});
    }
}

void graphReport(Renderer& r, RunContext& x, bool pdfColumnMode, WaitCursor& wait) {
    Session& c = r.session;
    const StartOptions& o = c.options();
    if (!prepareReport(r) && r.report.dialogCancelled()) {
        wait.end();
        return;
    }

    // The graph data: "pripr_graf.sql" run and "dotaz_graf.sql" opened, as written at the start.
    try {
        c.processor().setScript(common::readCp1250File(x.report_folder + u"pripr_graf.sql"_s));
        c.processor().execute();
        db::Query& query = c.mainQuery();
        query.close();
        query.setSql(common::readCp1250File(x.report_folder + u"dotaz_graf.sql"_s));
        query.open();
        // English mode: what the graph query reads of the main table loses its diacritics too.
        if (o.english)
            rewriteWithoutDiacritics(query, x.main_table);
    } catch (...) {
        wait.end();
        throw;
    }
    loadTemplate(r, x.report_folder + u"sesta_graf.fr3"_s, engine::Report::Pages::Append);
    setTitles(r.report, x);
    // The default graph template charts the fields "X" and "Y": the first two columns.
    if (r.report.reportTemplate().findObject(defaultChartName))
        r.dataset.setFieldAliases({{u"X"_s, 0}, {u"Y"_s, 1}});
    const bool prepared = prepareReport(r, engine::Report::Pages::Append);
    r.dataset.setFieldAliases({});
    wait.end();
    if (!prepared)
        return;
    if (o.web_mode) {
        webOutput(r, x);
        return;
    }
    exportReportPdf(r, x);
    if (!r.reportRendered)
        return; // the person stopped the run while the file was written
    if (!pdfColumnMode && o.report_id.isEmpty())
        present(r, {.modal = false});
    else if (o.unattended)
        present(r, {.modal = true});
}

void plainReport(Renderer& r, RunContext& x, bool pdfColumnMode, WaitCursor& wait) {
    Session& c = r.session;
    const StartOptions& o = c.options();
    r.writeBack.setEditingList(
        common::splitLines(common::readCp1250File(x.report_folder + u"editace.dat"_s)));
    const bool editing = r.writeBack.editing();
    if (editing)
        markEditableMemos(r.report, r.writeBack.editingList());
    r.run = {x.report_title, x.report_folder, pdfOptions(x), o.english, editing};
    const bool prepared = prepareReport(r);
    wait.end();
    if (!prepared)
        return;
    if (o.web_mode) {
        webOutput(r, x);
        return;
    }
    exportReportPdf(r, x);
    if (!r.reportRendered)
        return; // the person stopped the run while the file was written
    if (!x.pdf_path.isEmpty()) {
        // The copy is the definition's own business: a failure to write it is not reported,
        // a Windows path that names no folder here is (and nothing is made of it).
        const QString source = x.report_folder + u"prehled.pdf"_s;
        QString target;
        try {
            target = outsidePath(x.pdf_path, o.english);
        } catch (const common::Error& e) {
            c.trace().record(db::StatementTrace::Kind::Error, e.text());
            c.showError(e.text());
        }
        // A path naming the report's own file needs no copy (and must not lose it).
        if (!target.isEmpty() &&
            QFileInfo(target).canonicalFilePath() != QFileInfo(source).canonicalFilePath()) {
            common::createFolder(QFileInfo(target).absolutePath());
            QFile::remove(target);
            common::copyFile(source, target);
        }
    }
    if (pdfColumnMode || !o.report_id.isEmpty()) {
        oneReportOutputs(r, x);
        return;
    }
    present(r, {.modal = editing, .extensions = true, .editing = editing});
    if (editing) // the modal preview has been closed: the file gets the edited values
        exportReportPdf(r, x);
    if (!r.reportRendered)
        return; // the person stopped the run while the file was written
}

} // namespace

RenderStage::RenderStage(Session& session) : r_(std::make_unique<Renderer>(session)) {}

RenderStage::~RenderStage() = default;

engine::Report& RenderStage::report() {
    return r_->report;
}

void RenderStage::setPreviewPresenter(PreviewPresenter presenter) {
    r_->presenter = std::move(presenter);
}

bool RenderStage::previewShowing() const {
    return r_->window && r_->window->isVisible();
}

void writeTemplateFiles(const db::Query& definitionRow, const RunContext& context) {
    if (definitionRow.isEmpty())
        return;
    zblobu(definitionRow, context.report_folder + u"sesta.fr3"_s);
    zblobu2(definitionRow, context.report_folder + u"sesta_graf.fr3"_s);
}

void RenderStage::prepareReportObject(RunContext&) {
    Renderer& r = *r_;
    r.report.clear();
    r.reportRendered = false;
    r.report.addFunction(u"procedure Zapis(akce, akce_id: string)"_s);
    r.report.addFunction(u"procedure Test(akce, akce_id: string)"_s);
    // The procedure forms replace the function forms; registered again, the functions give
    // their values to templates that test them.
    Renderer::registerFunctions(r.report);
}

void RenderStage::decoratePreview(engine::preview::PreviewWindow& window,
                                  const PreviewRequest& request) {
    decorate(*r_, window, request);
}

ReportActions& RenderStage::actions() {
    return r_->actions;
}

PreviewExtensions* RenderStage::extensions() {
    return r_->extensions.get();
}

bool RenderStage::renderReport(RunContext& x) {
    Renderer& r = *r_;
    Session& session = r.session;
    db::Query& query = session.mainQuery();
    query.first();
    r.reportRendered = false;
    const bool pdfColumnMode = query.fieldIndex(u"PDF"_s) >= 0;

    WaitCursor wait;
    r.report.clear();
    r.writeBack.setEditingList({}); // a graph report has none; a plain one loads its own
    r.caption = x.report_caption;
    r.report.setMaxPages(maxPages());
    applyEngineLimits(r.report);
    const StartOptions& o = session.options();
    const bool person = !o.web_mode && !o.unattended && session.interaction().attended();
    r.dialogs.shows = person ? session.interaction().reportDialogs() : nullptr;
    r.report.setDialogHost(r.dialogs.shows ? &r.dialogs : nullptr);
    loadTemplate(r, x.report_folder + u"sesta.fr3"_s, engine::Report::Pages::Replace);
    common::createFolder(common::programPath(u"pdf"_s));
    setTitles(r.report, x);
    if (x.graph)
        graphReport(r, x, pdfColumnMode, wait);
    else
        plainReport(r, x, pdfColumnMode, wait);
    // A dialog page of the template cancelled, or "Storno" of the progress.
    return !r.report.dialogCancelled() && !session.cancelRequested();
}

void RenderStage::mergePdfAttachments(RunContext& x) {
    Renderer& r = *r_;
    render::mergePdfAttachments(r.session.mainQuery(), x.report_folder, r.reportRendered);
    if (r.session.options().report_id.isEmpty())
        r.session.openFile(x.report_folder + u"prehled.pdf"_s);
}

void RenderStage::showEmptyPreview() {
    Renderer& r = *r_;
    r.report.clear();
    r.caption = texts::emptySelection.pick(r.session.options().english);
    r.report.loadFromFile(common::dataFile(u"prazdny_vystup.fr3"_s));
    if (r.report.prepare())
        present(r, {.modal = true});
}

} // namespace prehledy::render
