// Layout and its passes: set-up once, the script's main block once, then one pass over every
// page of the report, or two when the report prints the total page count or the template or
// the host asks for two (the first only measures).
//
// The script's global variables live across the passes, as report authors expect: a sum taken
// under `if not Engine.FinalPass` in the first pass prints in the second.
//
// Before a pass: the set-up states exist and the template copy is as the main block left it
// (the measuring pass may have changed it through the script; restoreTemplate puts back what
// the script may set, and the texts it compiled). A pass starts with no page open, no kept
// block, no reprinted headers and zeroed totals, runs OnStartReport, prints each visible page
// that is not a subreport's, and ends with its last page finished. Only the final pass adds
// pages to the caller's PreparedPages; a cancel leaves the pages added so far. A pass that
// begins more than env.maxPages pages stops with PageLimitError.

#include "engine/layout/layout.h"

#include "engine/expr/error.h"
#include "engine/layout/layout_p.h"

using namespace Qt::StringLiterals;

namespace engine {

using layout_detail::BandState;
using layout_detail::Cancelled;
using layout_detail::ObjState;

void Layout::Impl::runPass() {
    pageNo = 0;
    pagesStarted = 0;
    reprintHeaders.clear();
    keep = Keep();
    currentData = nullptr;
    crossValues.clear();
    for (auto& a : accumulators)
        a.reset();
    runHandler(tpl.onStartReport, u"Report"_s);
    std::vector<PageState*> printed;
    for (auto& p : pageStates)
        if (p->page->visible && !subPageStates.contains(p->page->name.toUpper()))
            printed.push_back(p.get());
    for (size_t i = 0; i < printed.size(); ++i) {
        ps = printed[i];
        titlePending = true;
        if (pageOpen)
            continueSheet();
        else
            startPage();
        for (BandState* m : ps->masters)
            runDataBand(*m);
        currentData = nullptr;
        if (ps->summary)
            printChain(ps->summary);
        // The next page goes on on this one's free space: the sheet stays open.
        if (i + 1 < printed.size() && printed[i + 1]->page->printOnPreviousPage) {
            printPageObjects();
            runHandler(ps->page->onAfterPrint, ps->page->name);
            continue;
        }
        finishPage(true);
    }
    runHandler(tpl.onStopReport, u"Report"_s);
}

void Layout::Impl::runMain() {
    if (!script)
        return;
    try {
        script->runMain(*scope);
    } catch (const expr::Error& e) {
        warn(u"script error in the main block: %1"_s.arg(e.text()));
    }
}

bool Layout::Impl::usesTotalPages() const {
    if (tpl.doublePass || env.doublePass)
        return true;
    auto check = [](const ReportObject& o) {
        return o.text.contains(u"TotalPages"_s, Qt::CaseInsensitive);
    };
    for (const auto& p : tpl.pages) {
        for (const auto& o : p.objects)
            if (check(o))
                return true;
        for (const auto& b : p.bands)
            for (const auto& o : b.objects)
                if (check(o))
                    return true;
    }
    return tpl.scriptText.contains(u"TotalPages"_s, Qt::CaseInsensitive);
}

bool Layout::Impl::run(PreparedPages& pages) {
    out = &pages;
    setupSources();
    for (auto& p : tpl.pages)
        setupPage(p);
    setupSubreports();
    setupAggregates();
    setupScript();
    const bool twoPasses = usesTotalPages();
    try {
        finalPass = !twoPasses;
        runMain();
        runDialogs(); // the dialog pages, once before the passes (scriptobjects.cpp)
        const Template pristine = tpl;
        if (twoPasses) {
            if (env.measuring)
                *env.measuring = true;
            runPass();
            if (env.measuring)
                *env.measuring = false;
            totalPages = pagesStarted;
            // The final pass starts from the template as written and from the first rows, as
            // the first pass did: the data bands left their sources at the end.
            restoreTemplate(pristine);
            for (DataSource* source : sourceList)
                source->first();
        }
        finalPass = true;
        runPass();
        detachSources();
    } catch (const Cancelled&) {
        if (env.measuring)
            *env.measuring = false;
        return false;
    } catch (...) {
        if (env.measuring)
            *env.measuring = false;
        throw;
    }
    return true;
}

PageLimitError::PageLimitError(int maxPages)
    : common::Error(
          u"the report makes more than %1 pages; preparation was stopped at the page limit"_s.arg(
              maxPages)),
      maxPages_(maxPages) {}

void Layout::Impl::restoreTemplate(const Template& pristine) {
    for (size_t i = 0; i < tpl.pages.size(); ++i) {
        auto& dst = tpl.pages[i];
        const auto& src = pristine.pages[i];
        for (size_t k = 0; k < dst.bands.size(); ++k) {
            Band& b = dst.bands[k];
            const Band& sb = src.bands[k];
            // Every property as it was; the objects (which the band states point to) stay.
            std::vector<ReportObject> objects = std::move(b.objects);
            const QString child = b.childName;
            b = sb;
            b.objects = std::move(objects);
            if (b.childName != child)
                if (BandState* bs = bandsByName.value(b.name.toUpper())) {
                    BandState* c = bandsByName.value(b.childName.toUpper());
                    bs->child = c != bs ? c : nullptr;
                }
            for (size_t j = 0; j < b.objects.size(); ++j)
                restoreObject(b.objects[j], sb.objects[j]);
        }
        for (size_t j = 0; j < dst.objects.size(); ++j)
            restoreObject(dst.objects[j], src.objects[j]);
    }
}

void Layout::Impl::restoreObject(ReportObject& o, const ReportObject& s) {
    if (o.text != s.text) {
        ObjState* st = objStates.value(o.name.toUpper());
        if (st && st->originalText == s.text) {
            o.text = s.text;
            st->memo = st->original;
            st->compiled = st->originalCompiled;
            st->singleExpr = st->compiled && st->memo.partCount() == 1 && !st->memo.isLiteral(0);
        } else {
            setText(&o, s.text); // the text the main block set
        }
    }
    // Every other property as it was (what the script may set: properties.cpp).
    o = s;
    refreshFormat(o);
}

Layout::Layout(const Template& report, LayoutEnvironment env)
    : d(std::make_unique<Impl>(report, std::move(env))) {}

Layout::~Layout() = default;
Layout::Layout(Layout&&) noexcept = default;
Layout& Layout::operator=(Layout&&) noexcept = default;

bool Layout::run(PreparedPages& pages) {
    return d->run(pages);
}

QStringList Layout::warnings() const {
    return d->warningList;
}

bool Layout::objectEvent(ObjectEvent event, PreparedPages& pages, PageItem& item) {
    return d->objectEvent(event, pages, item);
}

} // namespace engine
