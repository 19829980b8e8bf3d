/*
 * Takes a report from template bytes through layout to prepared pages and their export. Loading
 * fills the template, the dialogs and the warning lists. prepare() then hands the report's
 * variables, functions, dialogs and flags to a Layout, which writes into m_pages, and the exports
 * and the pages file work from m_pages alone. The Layout is kept after a successful run because
 * objectEvent() needs it; loads and clear() drop it before they replace the template it was built
 * from.
 */
#include "engine/report.h"

#include "engine/pages/text.h"

#include "engine/layout/layout.h"
#include "engine/pages/pagesfile.h"
#include "engine/template/reader.h"
#include "engine/template/writer.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace engine {

// Empty names and repeats stay in the list; loadFromData() filters them. Memos of a cross-tab are
// listed under the cross-tab's name, so one with three memos gives three entries with the same
// object.
QList<FontUse> templateFonts(const Template& report, const dialog::Dialogs& dialogs) {
    QList<FontUse> uses;
    // The lambda receives itself as `self` because it cannot name itself; the recursion reaches
    // tables nested in table cells.
    const auto object = [&uses](const ReportObject& o, const auto& self) -> void {
        if (o.kind == ObjectKind::Memo || o.kind == ObjectKind::SysMemo)
            uses.append({o.font.name, o.name});
        if (o.tableCells)
            for (const ReportObject& cell : *o.tableCells)
                self(cell, self);
        if (o.cross)
            for (const auto* memos :
                 {&o.cross->cellMemos, &o.cross->cellHeaderMemos, &o.cross->columnMemos,
                  &o.cross->columnTotalMemos, &o.cross->cornerMemos, &o.cross->rowMemos,
                  &o.cross->rowTotalMemos})
                for (const ReportObject& memo : *memos)
                    uses.append({memo.font.name, o.name});
    };
    for (const ReportPage& page : report.pages) {
        for (const ReportObject& o : page.objects)
            object(o, object);
        for (const Band& band : page.bands) {
            // A band's font is read from its raw attributes, so a band without Font.Name adds no
            // entry.
            for (const auto& [key, value] : band.attributes)
                if (key == u"Font.Name")
                    uses.append({value, band.name});
            for (const ReportObject& o : band.objects)
                object(o, object);
        }
    }
    for (const dialog::DialogPage& page : dialogs.pages) {
        uses.append({page.font.name, page.name});
        for (const dialog::Control& c : page.controls)
            uses.append({c.font.name, c.name});
    }
    return uses;
}

Report::Report() = default;
Report::~Report() = default;

void Report::clear() {
    m_layout.reset();
    m_template = Template();
    m_fileName.clear();
    m_loadWarnings.clear();
    m_warnings.clear();
    m_readWarnings.clear();
    m_variables.clear();
    m_pages.clear();
    m_dialogs = {};
}

// All state is emptied before the file is opened, so a failed open, or an exception from the size
// check or the reader, leaves an empty report that already has the new file name.
void Report::loadFromFile(const QString& path) {
    // The prepared pages stay: a second template may be prepared and appended to them.
    m_layout.reset();
    m_template = Template();
    m_dialogs = {};
    m_loadWarnings.clear();
    m_warnings.clear();
    m_readWarnings.clear();
    m_variables.clear();
    m_fileName = path;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return;
    // The size is checked before readAll() brings the whole file into memory.
    checkTemplateSize(f.size(), path);
    loadFromData(f.readAll(), QFileInfo(path).absolutePath());
}

void Report::loadFromData(const QByteArray& bytes, const QString& baseFolder) {
    // Parsing comes before any member changes: if it throws, a direct call leaves the earlier
    // template and its layout in place.
    ReadResult r = readTemplate(bytes, baseFolder);
    m_layout.reset();
    m_template = std::move(r.report);
    m_dialogs = dialog::Dialogs::fromTemplate(m_template, &r.warnings);
    // This copy must come after the dialogs have added their warnings and before the font lines
    // below, which readWarnings() leaves out.
    m_readWarnings = r.warnings;
    // Fonts that are neither installed nor in the font map print in a stand-in.
    QSet<QString> fonts;
    for (const FontUse& use : templateFonts(m_template, m_dialogs))
        if (!use.font.isEmpty() && !fonts.contains(use.font)) {
            // Each name is looked up once: a missing font used by three memos gives one warning.
            fonts.insert(use.font);
            if (const FontAnswer answer = fontAnswer(use.font); answer.kind == FontAnswer::StandIn)
                r.warnings << u"font %1 is not installed; %2 prints in its place"_s.arg(
                    use.font, answer.family);
        }
    m_loadWarnings = r.warnings;
    m_warnings = r.warnings;
    m_variables.clear();
}

bool Report::saveToFile(const QString& path) const {
    return writeTemplateFile(m_template, path);
}

ReportObject* Report::findObject(const QString& name) {
    return m_template.findObject(name);
}

void Report::setVariable(const QString& name, const QString& expression) {
    // Written to both places: the template, so that saveToFile() includes it, and m_variables,
    // where prepare() finds the name and does not overwrite it.
    m_template.setVariable(name, expression);
    m_variables.set(name, expr::Value(expression));
}

QString Report::variable(const QString& name) const {
    if (m_variables.contains(name))
        return m_variables.raw(name).toString();
    // Reached after a load and before prepare(), while m_variables lacks the template's values. An
    // unknown name gives a null string.
    const VariableDef* v = m_template.findVariable(name);
    return v ? v->value : QString();
}

void Report::addFunction(const QString& signature, const QString& category,
                         const QString& description) {
    m_functions.add(signature, category, description);
}

void Report::setFunctionHandler(expr::UserFunctions::Handler handler) {
    m_functionHandler = std::move(handler);
}

void Report::setValueHandler(std::function<bool(const QString&, expr::Value&)> handler) {
    m_valueHandler = std::move(handler);
}

void Report::setDataSource(const QString& name, DataSource* source) {
    m_sources.insert(name, source);
}

void Report::removeDataSource(const QString& name) {
    // prepare() copies the table of sources, so a removal counts from the next preparation.
    m_sources.remove(name);
}

bool Report::prepare(Pages pages) {
    // A cancel() made before this point is forgotten.
    m_cancel = false;
    if (pages == Pages::Replace)
        m_pages.clear();
    // Template variables first; values the host set since loading stay.
    for (const auto& v : m_template.variables)
        if (!v.category && !m_variables.contains(v.name))
            m_variables.set(v.name, expr::Value(v.value));
    LayoutEnvironment env;
    env.sources = m_sources;
    // Variables, functions, dialogs and the cancel and measuring flags go by pointer, so both
    // sides see changes during the run; the handlers and limits are copies.
    env.variables = &m_variables;
    env.functions = &m_functions;
    env.functionHandler = m_functionHandler;
    env.getValue = m_valueHandler;
    env.progress = m_progress;
    env.cancel = &m_cancel;
    env.now = m_now;
    env.doublePass = m_doublePass;
    env.measuring = &m_measuring;
    env.maxPages = m_maxPages;
    env.dialogs = &m_dialogs;
    env.dialogHost = m_dialogHost;
    // Without this the old layout would live until the new one is built, both pointing at the same
    // members.
    m_layout.reset();
    m_layout = std::make_unique<Layout>(m_template, env);
    Layout& layout = *m_layout;
    // The warnings are kept also when an error ends the preparation: they may tell why.
    auto keepWarnings = [&] {
        // Starting again from the load's warnings keeps runs from piling up: load A, first run B,
        // second run C ends as A, C.
        m_warnings = m_loadWarnings;
        for (const QString& w : layout.warnings())
            if (!m_warnings.contains(w))
                m_warnings << w;
    };
    m_dialogCancelled = false;
    try {
        const bool ok = layout.run(m_pages);
        // Must precede the reset below, since the lambda reads the layout through a reference.
        keepWarnings();
        // A run stopped by cancel() or the progress callback does not count as a dialog cancel
        // when each page ended with mrOk or was never answered (mrNone).
        for (const auto& page : m_dialogs.pages)
            if (!ok && page.modalResult != dialog::mrNone && page.modalResult != dialog::mrOk)
                m_dialogCancelled = true;
        if (!ok)
            m_layout.reset(); // a preparation cut short keeps no script for the preview
        return ok;
    } catch (...) {
        keepWarnings();
        m_layout.reset();
        throw;
    }
}

bool Report::exportPdf(const QString& path, const PdfOptions& options) const {
    // The qualifier is needed: inside the class the plain name finds this member, not the free
    // function.
    return engine::exportPdf(m_pages, path, options);
}

void Report::exportHtml(const QString& path, const HtmlOptions& options) const {
    engine::exportHtml(m_pages, path, options);
}

void Report::savePreparedPages(const QString& path) const {
    savePagesFile(m_pages, path);
}

bool Report::loadPreparedPages(const QString& path) {
    return loadPagesFile(path, m_pages);
}

bool Report::objectEvent(Layout::ObjectEvent event, PageItem& item) {
    if (!m_layout)
        return false;
    const bool changed = m_layout->objectEvent(event, m_pages, item);
    // The same warning from repeated clicks is listed once.
    for (const QString& w : m_layout->warnings())
        if (!m_warnings.contains(w))
            m_warnings << w;
    return changed;
}

} // namespace engine
