#pragma once
// Preparing pages: runs a template's bands over its data sources and appends the resulting
// pages. Bands print in the usual order (title, page header, column header, headers, groups,
// data with details, footers, summary, page footer); memos and bands stretch; pages break;
// a report that prints the total page count is laid out twice.

#include "common/error.h"
#include "engine/dialog/dialog_run.h"
#include "engine/expr/userfunctions.h"
#include "engine/expr/value.h"
#include "engine/expr/variables.h"
#include "engine/layout/datasource.h"
#include "engine/pages/prepared.h"
#include "engine/template/model.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>

namespace engine {

struct LayoutEnvironment {
    // Data sources by the name templates use (DataSetName or DataSet of the template's list),
    // compared ignoring letter case. Not owned.
    QHash<QString, DataSource*> sources;
    expr::Variables* variables = nullptr; // report variables; not owned
    const expr::UserFunctions* functions = nullptr;
    expr::UserFunctions::Handler functionHandler;
    // Values of names nothing else knows (the host's answer); false: not known.
    std::function<bool(const QString& name, expr::Value& out)> getValue;
    // Called after each finished page of the final pass with the number of pages so far;
    // false cancels the preparation.
    std::function<bool(int pages)> progress;
    const std::atomic<bool>* cancel = nullptr;
    QDateTime now; // the report's date and time; invalid: the current time
    // Two passes even when the template does not ask for them (the first only measures).
    bool doublePass = false;
    // Kept true while the first of two passes runs, false otherwise (the script's main block
    // and the dialog pages run once, outside it). Not owned.
    bool* measuring = nullptr;
    // The most pages one pass may make; beyond it the run stops with PageLimitError. 0: no limit.
    int maxPages = 0;
    // The template's dialog pages (values read and set by scripts) and who shows them before
    // the pages are prepared; no host: no window, the stored values stay. Not owned.
    dialog::Dialogs* dialogs = nullptr;
    dialog::DialogHost* dialogHost = nullptr;
};

// A preparation that would make more pages than LayoutEnvironment::maxPages (a template that
// never ends, such as a band of absurd height or data without end).
class PageLimitError : public common::Error {
public:
    explicit PageLimitError(int maxPages);
    int maxPages() const { return maxPages_; }

private:
    int maxPages_;
};

// Not copyable (it holds the script's state and data source positions); movable, and a
// moved-from Layout may only be destroyed or assigned to.
class Layout {
public:
    // The template is copied: event handlers change the copy, never the caller's template.
    Layout(const Template& report, LayoutEnvironment env);
    ~Layout();
    Layout(const Layout&) = delete;
    Layout& operator=(const Layout&) = delete;
    Layout(Layout&&) noexcept;
    Layout& operator=(Layout&&) noexcept;

    // Appends the prepared pages to `pages`. False when cancelled (pages added so far stay).
    // Script, expression and data problems are reported in warnings(); errors that a host
    // function throws and PageLimitError leave this call (warnings() still tells what was
    // found until then).
    bool run(PreparedPages& pages);

    QStringList warnings() const;

    // An event of a page object in the preview: the object's handler (OnPreviewClick and
    // OnClick for a click, OnDblClick and OnPreviewDblClick for a double click) runs in the
    // report's script with the object as Sender, the object's Text and Value being what the
    // item shows. What the handler changes on the object (its text, colour or font) goes to
    // `item`, not to the template; true when the item changed. After run() only: the data
    // sources are no longer read (their fields are not available), the script's variables
    // are as the final pass left them. Errors of the handler are added to warnings().
    enum class ObjectEvent { Click, DoubleClick };
    bool objectEvent(ObjectEvent event, PreparedPages& pages, PageItem& item);

private:
    struct Impl; // layout_p.h
    std::unique_ptr<Impl> d;
};

} // namespace engine
