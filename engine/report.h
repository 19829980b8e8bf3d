#pragma once
// The report as a host uses it: load a template, give it data sources, variables and
// functions, prepare its pages, export them, save and load the pages file.
//
//   engine::Report r;
//   r.loadFromFile(folder + u"sesta.fr3"_s);      // a missing file leaves an empty report
//   r.setVariable(u"titul"_s, u"'Tržby'"_s);        // an expression: text in apostrophes
//   r.setDataSource(u"frxDBDataset1"_s, &source);  // not owned, never closed
//   if (r.prepare()) r.exportPdf(folder + u"prehled.pdf"_s, pdfOptions);
//
// Text measurement uses Qt's fonts: a QGuiApplication (offscreen is enough) must exist while
// a report is prepared or exported.

#include "engine/dialog/dialog_run.h"
#include "engine/export/htmlexport.h"
#include "engine/export/pdfexport.h"
#include "engine/expr/userfunctions.h"
#include "engine/expr/variables.h"
#include "engine/layout/datasource.h"
#include "engine/layout/layout.h"
#include "engine/pages/prepared.h"
#include "engine/template/model.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

namespace engine {

using namespace Qt::StringLiterals;

// A font a template names and the object (band, dialog page or control) that names it.
struct FontUse {
    QString font;
    QString object;
};
// Every font the template uses, in file order, one entry per object: memos (also in tables
// and cross-tabs), bands that give their objects a font, dialog pages and their controls.
QList<FontUse> templateFonts(const Template& report, const dialog::Dialogs& dialogs);

class Report {
public:
    Report();
    ~Report();
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;

    // Empty template, no variables, no pages. Data sources, functions, the double pass and the
    // page limit stay.
    void clear();
    // Loads a template (variables are reset, prepared pages stay). A missing file leaves the
    // report empty and is no error; a file that is not a template throws TemplateError. What the
    // template uses and the engine does not render is listed in warnings().
    void loadFromFile(const QString& path);
    void loadFromData(const QByteArray& bytes, const QString& baseFolder = {});
    bool saveToFile(const QString& path) const;
    const QString& fileName() const { return m_fileName; }
    void setFileName(const QString& path) { m_fileName = path; }

    Template& reportTemplate() { return m_template; }
    // An object (or band) of the template by name, ignoring letter case; nullptr when absent.
    ReportObject* findObject(const QString& name);

    // The template's dialog pages with their controls' values: what a run showed and the
    // person entered stays here until the next load.
    dialog::Dialogs& dialogs() { return m_dialogs; }
    // Who shows the dialog pages before the pages are prepared (not owned; nullptr: nobody,
    // the controls keep their stored values). A page closed with anything but OK cancels the
    // preparation: prepare() returns false. Kept by clear().
    void setDialogHost(dialog::DialogHost* host) { m_dialogHost = host; }
    dialog::DialogHost* dialogHost() const { return m_dialogHost; }
    // The last prepare() returned false because a dialog page was closed without OK.
    bool dialogCancelled() const { return m_dialogCancelled; }

    // Sets a report variable to an expression (created when the template lacks it).
    void setVariable(const QString& name, const QString& expression);
    // The variable's value as last set: by the host, the template, or the script while the
    // pages were prepared (Report.Variables['x'] := ...); an expression text stays as written.
    QString variable(const QString& name) const;
    // The value a variable holds now, as set (a script's Set included, also while the pages
    // are prepared); Null when absent.
    expr::Value variableValue(const QString& name) const { return m_variables.raw(name); }

    // Functions templates may call; the handler answers them (upper-cased name, arguments).
    void addFunction(const QString& signature, const QString& category = {},
                     const QString& description = {});
    void setFunctionHandler(expr::UserFunctions::Handler handler);
    // Answers names that neither the template nor the engine knows.
    void setValueHandler(std::function<bool(const QString& name, expr::Value& out)> handler);

    void setDataSource(const QString& name, DataSource* source);
    void removeDataSource(const QString& name);

    // Whether a preparation replaces the prepared pages or adds its pages after them.
    enum class Pages { Replace, Append };
    // Prepares the pages. False when cancelled (by the progress callback or cancel()). Errors
    // of host functions and PageLimitError (engine/layout/layout.h) leave this call; warnings()
    // then lists what was found until the error, and the pages made so far stay, as after a
    // cancel.
    bool prepare(Pages pages = Pages::Replace);
    // Two passes for every template, as if it asked for them (EngineOptions.DoublePass).
    void setDoublePass(bool on) { m_doublePass = on; }
    // True while prepare() runs the first of two passes, which only measures: a host function
    // that writes data or asks the person (write-back) should do nothing then, so that it acts
    // once, in the final pass. The script's main block and the dialog pages run outside it.
    bool measuring() const { return m_measuring; }
    // The most pages one preparation may make (0: no limit); a template that never ends stops
    // with PageLimitError instead of filling the disk.
    void setMaxPages(int pages) { m_maxPages = pages; }
    int maxPages() const { return m_maxPages; }
    static constexpr int DefaultMaxPages = 200000;
    void setProgress(std::function<bool(int pages)> progress) { m_progress = std::move(progress); }
    void cancel() { m_cancel = true; }
    // The date and time the report prints as Date and Time (default: the current time).
    void setReportTime(const QDateTime& when) { m_now = when; }

    // An event of a page object in the preview (a click, a double click): the object's handler
    // runs in the script of the last preparation and what it changes goes to `item`
    // (Layout::objectEvent); true when the item changed. Nothing runs before a preparation or
    // after the template was loaded again.
    bool objectEvent(Layout::ObjectEvent event, PageItem& item);

    PreparedPages& pages() { return m_pages; }
    const PreparedPages& pages() const { return m_pages; }
    // Read, layout and script problems of the last load and prepare, one line each.
    QStringList warnings() const { return m_warnings; }
    // What the last load found that the engine does not render (dialog controls, objects,
    // values), without the fonts printed in a stand-in: templateFonts() and fontAnswer() tell
    // those.
    const QStringList& readWarnings() const { return m_readWarnings; }

    // A file that cannot be written throws WriteError (engine/write_error.h): the file and the
    // reason. exportPdf is false only when its progress callback cancelled.
    bool exportPdf(const QString& path, const PdfOptions& options = {}) const;
    void exportHtml(const QString& path, const HtmlOptions& options = {}) const;
    void savePreparedPages(const QString& path) const;
    // A missing or unreadable file is no error: the pages stay as they are and false is returned.
    bool loadPreparedPages(const QString& path);

private:
    Template m_template;
    QString m_fileName;
    QStringList m_loadWarnings, m_warnings, m_readWarnings;
    QHash<QString, DataSource*> m_sources;
    expr::Variables m_variables;
    expr::UserFunctions m_functions;
    expr::UserFunctions::Handler m_functionHandler;
    std::function<bool(const QString&, expr::Value&)> m_valueHandler;
    std::function<bool(int)> m_progress;
    std::atomic<bool> m_cancel{false};
    QDateTime m_now;
    PreparedPages m_pages;
    // The last preparation, kept for the events of the preview (its script and its objects).
    std::unique_ptr<Layout> m_layout;
    dialog::Dialogs m_dialogs;
    dialog::DialogHost* m_dialogHost = nullptr;
    bool m_dialogCancelled = false;
    bool m_doublePass = false;
    bool m_measuring = false;
    int m_maxPages = DefaultMaxPages;
};

} // namespace engine
