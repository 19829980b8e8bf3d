// Pagination: where built bands go. Bands print top down from curY; a band that does not fit
// below curY breaks the page (or the page column) first, one taller than a page is split.
//
// Invariants: while a page is open (pageOpen), `cur` collects its items in paper coordinates,
// curY is the top of the next band, bottomLimit is the lowest y a band may reach (the page
// footer's and column footer's room kept free) and contentTop the top of the content (below
// page header, column header and reprinted headers). `area` counts pages and page columns
// begun, so a position remembered with its area can tell whether it is still on the same page
// and column. A kept block (Impl::keep) that began below the top moves whole to the next page
// with its items, reprinted headers and page totals. Only the final pass adds pages to `out`;
// the measuring pass moves curY the same way and drops the items. newPage() does not nest:
// bands printed while a page breaks (footers, headers) never break it again.

#include "engine/layout/layout_p.h"
#include "engine/template/values.h"

#include <algorithm>
#include <cmath>

namespace engine {

using layout_detail::Accumulator;
using layout_detail::BandState;
using layout_detail::BuiltBand;
using layout_detail::Cancelled;
using layout_detail::ObjState;

void Layout::Impl::place(BuiltBand& built, double y, double dx) {
    if (!finalPass)
        return;
    for (auto& it : built.items) {
        it.x += ps->left + subX + dx;
        it.y += y;
        cur.items.push_back(std::move(it));
    }
}

void Layout::Impl::afterPrint(BandState& bs) {
    for (ObjState& s : bs.objs)
        runHandler(s.obj->onAfterPrint, s.obj->name);
    runHandler(bs.band->onAfterPrint, bs.band->name);
}

bool Layout::Impl::isPageBand(const BandState& bs) const {
    auto k = bs.band->kind;
    return k == BandKind::PageHeader || k == BandKind::PageFooter || k == BandKind::Overlay ||
           k == BandKind::ColumnFooter;
}

// Prints a band and its chain of child bands at the current position, breaking the page
// first when the band does not fit. True when the first band printed (it was visible after its
// OnBeforePrint).
bool Layout::Impl::printChain(BandState* bs) {
    bool first = true, printed = false;
    // Child links that lead back are dropped when reading; a template built otherwise stops here.
    size_t links = 0;
    for (; bs; first = false) {
        checkCancel();
        if (++links > size_t(bandsByName.size()) + 1) {
            warn(u"%1: child bands lead back to it; the chain stops"_s.arg(bs->band->name));
            break;
        }
        Band& b = *bs->band;
        runHandler(b.onBeforePrint, b.name);
        if (!b.visible) {
            if (b.printChildIfInvisible) {
                bs = bs->child;
                continue;
            }
            break;
        }
        printed = printed || first;
        BuiltBand built = buildBand(*bs, !finalPass);
        if (printCell(*bs, built)) {
            bs = bs->child;
            continue;
        }
        double need = built.height;
        if (b.keepChild && bs->child && bs->child->band->visible)
            need += bs->child->band->height;
        // Below the top of the page and too tall for the rest of it.
        auto breaks = [&] { return curY + need > bottomLimit + 0.01 && curY > contentTop + 0.01; };
        if (!isPageBand(*bs) && !b.allowSplit && breaks()) {
            newPage(true);
            // A block kept together came along and leaves too little room: break again
            // (the block stays where it went).
            if (breaks())
                newPage(true);
        }
        // Page headers, footers and the title span the page; the rest goes in the column.
        const bool spans = isPageBand(*bs) || b.kind == BandKind::ReportTitle;
        // A band that does not fit even on an empty page (or one that may split) prints what
        // fits and goes on on the next page, so that nothing runs off the paper.
        while (!isPageBand(*bs) && built.height > bottomLimit - curY + 0.01 &&
               (b.allowSplit || curY <= contentTop + 0.01) && bottomLimit - curY > 1) {
            BuiltBand rest = splitBand(built, bottomLimit - curY);
            if (rest.items.empty()) {
                // Only empty room below the cut (a band drawn taller than its objects): the
                // band ends at the page's bottom instead of filling pages with nothing.
                built.height = bottomLimit - curY;
                break;
            }
            place(built, curY, spans ? 0 : columnX());
            newPage(true);
            built = std::move(rest);
        }
        place(built, curY, spans ? 0 : columnX());
        const double bandTop = curY;
        if (b.columns > 1) {
            // The first cell of a line of band columns.
            bs->column = 1;
            bs->lineTop = curY;
            bs->lineHeight = built.height;
            bs->linePage = area;
        }
        curY += built.height;
        printSubreports(*bs, bandTop);
        afterPrint(*bs);
        resetAccumulators(bs);
        bs = bs->child;
    }
    return printed;
}

// A data band with columns prints its rows across, then down: a row after the first of a
// line goes beside the one before while nothing else printed below them and it fits.
bool Layout::Impl::printCell(BandState& bs, BuiltBand& built) {
    const Band& b = *bs.band;
    if (b.columns <= 1 || bs.column <= 0 || bs.column >= b.columns || bs.linePage != area ||
        std::abs(curY - (bs.lineTop + bs.lineHeight)) > 0.01 ||
        bs.lineTop + built.height > bottomLimit + 0.01)
        return false;
    const double pitch = (b.columnWidth > 0 ? b.columnWidth : b.width / b.columns) + b.columnGap;
    place(built, bs.lineTop, bs.column * pitch + columnX());
    bs.lineHeight = std::max(bs.lineHeight, built.height);
    curY = bs.lineTop + bs.lineHeight;
    bs.column = (bs.column + 1) % b.columns;
    afterPrint(bs);
    resetAccumulators(&bs);
    return true;
}

void Layout::Impl::startPage() {
    if (env.maxPages > 0 && pagesStarted >= env.maxPages)
        throw PageLimitError(env.maxPages);
    ++pageNo;
    ++pagesStarted;
    ++area;
    pageColumn = 0;
    cur = PreparedPage();
    cur.width = ps->width;
    cur.height = ps->height;
    pageOpen = true;
    curY = ps->top;
    bottomLimit = ps->page->endlessHeight ? MaxLength * 10 : ps->height - ps->bottom;
    if (ps->pageFooter && ps->pageFooter->band->visible)
        bottomLimit -= ps->pageFooter->band->height;
    if (ps->columnFooter && ps->columnFooter->band->visible)
        bottomLimit -= ps->columnFooter->band->height;
    contentTop = curY;
    double title = 0; // height of the report title on this page
    runHandler(ps->page->onBeforePrint, ps->page->name);
    if (titlePending && ps->page->titleBeforeHeader && ps->title) {
        titlePending = false;
        const double y = curY;
        printChain(ps->title);
        title = curY - y;
    }
    if (ps->pageHeader && (pageNo > 1 || ps->pageHeader->band->printOnFirstPage))
        printChain(ps->pageHeader);
    if (titlePending && ps->title) {
        titlePending = false;
        const double y = curY;
        printChain(ps->title);
        title = curY - y;
    }
    columnStart = curY;
    if (ps->columnHeader)
        printChain(ps->columnHeader);
    for (BandState* h : reprintHeaders)
        printChain(h);
    contentTop = curY;
    keepTop = curY - title;
}

// A report page with PrintOnPreviousPage goes on below what the page before it printed: its
// title and column header follow at curY, its page footer's room is kept free and its footer
// (not the one of the page before) ends the sheet. When too little room is left, its bands break to
// a page of its own.
void Layout::Impl::continueSheet() {
    runHandler(ps->page->onBeforePrint, ps->page->name);
    double limit = ps->height - ps->bottom;
    if (ps->pageFooter && ps->pageFooter->band->visible)
        limit -= ps->pageFooter->band->height;
    if (ps->columnFooter && ps->columnFooter->band->visible)
        limit -= ps->columnFooter->band->height;
    bottomLimit = limit;
    if (ps->title) {
        titlePending = false;
        printChain(ps->title);
    }
    if (ps->columnHeader)
        printChain(ps->columnHeader);
}

// Page columns fill down, then across: the next column of the page starts at the top of
// the first, below its column header.
bool Layout::Impl::nextColumn() {
    const int columns = ps->page->columns;
    if (columns <= 1 || pageColumn + 1 >= columns)
        return false;
    ++pageColumn;
    ++area;
    curY = columnStart;
    if (ps->columnHeader)
        printChain(ps->columnHeader);
    for (BandState* h : reprintHeaders)
        printChain(h);
    contentTop = keepTop = curY;
    return true;
}

double Layout::Impl::columnX() const {
    const int columns = ps->page->columns;
    if (columns <= 1 || pageColumn == 0)
        return 0;
    const double width = ps->page->columnWidth > 0 ? ps->page->columnWidth * PixelsPerMm
                                                   : (ps->width - ps->left - ps->right) / columns;
    return pageColumn * width;
}

void Layout::Impl::finishPage(bool last) {
    if (!pageOpen)
        return;
    pageOpen = false;
    if (ps->columnFooter) {
        if (!ps->page->endlessHeight)
            curY = std::max(curY, bottomLimit);
        printChain(ps->columnFooter);
    }
    if (ps->pageFooter) {
        Band& fb = *ps->pageFooter->band;
        bool print = (pageNo > 1 || fb.printOnFirstPage) && (!last || fb.printOnLastPage);
        if (print) {
            // A page that grows ends below its last band, no higher than the paper's bottom.
            if (ps->page->endlessHeight)
                cur.height = std::max(ps->height, curY + fb.height + ps->bottom);
            curY = cur.height - ps->bottom - fb.height;
            printChain(ps->pageFooter);
        }
    }
    if (ps->overlay) {
        curY = ps->top + ps->overlay->band->top;
        printChain(ps->overlay);
    }
    if (ps->page->endlessHeight)
        cur.height = std::max(cur.height, curY + ps->bottom);
    printPageObjects();
    runHandler(ps->page->onAfterPrint, ps->page->name);
    if (finalPass) {
        // Page items are in paper coordinates: shift band items by the left margin.
        out->add(std::move(cur));
        if (env.progress && !env.progress(out->count()))
            throw Cancelled();
    }
    cur = PreparedPage();
}

// Objects placed on the page itself, outside any band, relative to the top left margin.
void Layout::Impl::printPageObjects() {
    for (ObjState& s : ps->pageObjects) {
        ReportObject& o = *s.obj;
        if (!o.visible || o.kind == ObjectKind::Unsupported || o.kind == ObjectKind::Subreport)
            continue;
        BandState tmp;
        Band band;
        band.height = 0;
        tmp.band = &band;
        tmp.objs.push_back(s);
        BuiltBand built = buildBand(tmp, !finalPass);
        for (auto& it : built.items) {
            it.x += ps->left;
            it.y += ps->top;
        }
        if (finalPass)
            for (auto& it : built.items)
                cur.items.push_back(std::move(it));
    }
}

// A new page; with `orColumn` (a band that does not fit) the next page column when the page
// has one left.
void Layout::Impl::newPage(bool orColumn) {
    if (inPageBreak)
        return;
    inPageBreak = true;
    BandState* keepData = currentData;
    // A block kept together that began below the top of this page moves whole to the next.
    const bool moving = keep.owner && keep.page == area && keep.y > keepTop + 0.01;
    std::vector<PageItem> moved;
    double movedHeight = 0;
    if (moving) {
        movedHeight = curY - keep.y;
        if (keep.item < cur.items.size()) {
            moved.assign(std::make_move_iterator(cur.items.begin() + qsizetype(keep.item)),
                         std::make_move_iterator(cur.items.end()));
            cur.items.erase(cur.items.begin() + qsizetype(keep.item), cur.items.end());
        }
        curY = keep.y;
    }
    // Headers that began inside the moved block come with it, not printed again.
    std::vector<BandState*> inside;
    if (moving && keep.headers < reprintHeaders.size()) {
        inside.assign(reprintHeaders.begin() + qsizetype(keep.headers), reprintHeaders.end());
        reprintHeaders.resize(keep.headers);
    }
    const double x = columnX();
    // The page totals of the old page leave out the moved block; the new page counts it.
    std::vector<std::pair<size_t, Accumulator>> withBlock;
    if (moving) {
        for (const auto& [i, before] : keep.pageTotals) {
            withBlock.emplace_back(i, accumulators[i]);
            accumulators[i] = before;
        }
    }
    // Page bands and the headers printed again belong to the page, not to a subreport.
    const double sub = subX;
    subX = 0;
    if (!orColumn || !nextColumn()) {
        finishPage(false);
        startPage();
    }
    subX = sub;
    reprintHeaders.insert(reprintHeaders.end(), inside.begin(), inside.end());
    if (moving) {
        for (size_t k = 0; k < withBlock.size(); ++k) {
            const Accumulator& before = keep.pageTotals[k].second;
            const Accumulator& after = withBlock[k].second;
            Accumulator& now = accumulators[withBlock[k].first];
            now.sum += after.sum - before.sum;
            now.count += after.count - before.count;
            if (after.count > before.count) {
                now.any = now.any || after.any;
                now.integral = now.integral && after.integral;
                now.min = after.min; // the block's own extremes are not kept apart
                now.max = after.max;
            }
        }
        keep.pageTotals.clear();
        const double dy = curY - keep.y, dx = columnX() - x;
        keep.item = cur.items.size();
        keep.y = curY;
        keep.page = area;
        for (PageItem& it : moved) {
            it.x += dx;
            it.y += dy;
            cur.items.push_back(std::move(it));
        }
        curY += movedHeight;
    }
    currentData = keepData;
    inPageBreak = false;
}

// A kept block starting here.
Layout::Impl::Keep Layout::Impl::keepHere(const void* owner) {
    Keep k{owner, cur.items.size(), curY, area, reprintHeaders.size(), {}};
    for (size_t i = 0; i < accumulators.size(); ++i) {
        const Accumulator& a = accumulators[i];
        if (!a.call->runningTotal() && a.owner &&
            (a.owner == ps->pageFooter || a.owner == ps->columnFooter))
            k.pageTotals.emplace_back(i, a);
    }
    return k;
}

// Starts keeping what prints from here on together (when no outer block is kept already);
// true when this call started it.
bool Layout::Impl::startKeeping(const void* owner) {
    if (keep.owner)
        return false;
    keep = keepHere(owner);
    return true;
}

void Layout::Impl::stopKeeping(const void* owner) {
    if (keep.owner == owner)
        keep.owner = nullptr;
}

} // namespace engine
