// Data bands and groups: a data band prints once for each of its rows that passes its filter
// (and has details, unless asked to print without), with its header before the first row,
// group headers and footers where a group's value changes, its detail bands under each row,
// and its footer after the last row; totals count each printed row (not one its script hid).
//
// Invariants: `running` lists the data bands being iterated, outermost first, and each one's
// `cursor` is how many rows its source has moved past since first(), so a source moved by
// someone else (a subreport, a chart) can be put back (reposition). A footer, group footer or
// the totals it prints see the last printed row: the source steps back over the rows skipped
// since, and forward again afterwards. currentData is the band whose row Line# counts; it is
// the same after runDataBand as before. Headers that reprint on a new page are in
// reprintHeaders from their first print until their data band or group ends.

#include "engine/expr/error.h"
#include "engine/layout/layout_p.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace engine {

using expr::Value;
using layout_detail::BandState;
using layout_detail::Group;
using layout_detail::ObjState;
using layout_detail::PageState;

namespace layout_detail {

// The rows of a running data band: its source's, or `virtualRows` rows of a band without one.
struct RowCursor {
    BandState& d;
    DataSource* src;
    int virtualRows;
    int row = 0;       // rows moved past since the first
    int sinceLast = 0; // rows moved past since the last printed row

    bool atEnd() const { return src ? src->eof() : row >= virtualRows; }
    void advance() {
        if (src)
            src->next();
        ++row;
        d.cursor = row;
    }
    // Back to the last printed row when the source can step back; the steps taken.
    int backToLast() {
        int steps = 0;
        while (src && steps < sinceLast && src->prior())
            ++steps;
        d.cursor = row - steps;
        return steps;
    }
    void forward(int steps) {
        for (int i = 0; i < steps; ++i)
            src->next();
        d.cursor = row;
    }
};

} // namespace layout_detail

namespace {

bool valuesEqual(const Value& a, const Value& b) {
    if (a.type() != b.type()) {
        if (a.isNumeric() && b.isNumeric())
            return a.toDouble() == b.toDouble();
        return false;
    }
    return a == b;
}

// The rows of a data band without a data source: its RowCount; a band that holds a cross-tab
// and gives no count (a detail band placed to hold it) prints once, so that the cross-tab shows.
int virtualRows(const BandState& d) {
    if (d.band->rowCount > 0)
        return d.band->rowCount;
    return std::any_of(d.objs.begin(), d.objs.end(),
                       [](const ObjState& s) { return s.obj->cross != nullptr; })
               ? 1
               : 0;
}

} // namespace

// Whether a detail band of d has a row to print for d's current row.
bool Layout::Impl::detailHasRows(BandState& d) {
    for (BandState* det : d.details) {
        if (!det->source) {
            if (virtualRows(*det) > 0)
                return true;
            continue;
        }
        for (det->source->first(); !det->source->eof(); det->source->next())
            if (rowPasses(*det))
                return true;
    }
    return false;
}

// A row passes the band's filter and, unless the band prints rows without details, one of
// its details has a row.
bool Layout::Impl::rowPrints(BandState& d) {
    return rowPasses(d) && (d.details.empty() || d.band->printIfDetailEmpty || detailHasRows(d));
}

bool Layout::Impl::rowPasses(BandState& d) {
    if (d.filter.isEmpty())
        return true;
    try {
        return d.filter.evaluateBool(evalContext());
    } catch (const expr::Error& e) {
        warn(u"%1: filter: %2"_s.arg(d.band->name, e.text()));
        return true;
    }
}

Value Layout::Impl::evalCondition(Group& g) {
    if (g.condition.isEmpty())
        return {};
    try {
        return g.condition.evaluate(evalContext());
    } catch (const expr::Error& e) {
        warn(u"%1: group condition: %2"_s.arg(g.header->band->name, e.text()));
        return {};
    }
}

void Layout::Impl::printGroupHeader(Group& g) {
    Band& b = *g.header->band;
    if (b.startNewPage && curY > contentTop + 0.01)
        newPage();
    if (b.keepTogether)
        startKeeping(g.header);
    printChain(g.header);
    if (b.reprintOnNewPage)
        reprintHeaders.push_back(g.header);
}

void Layout::Impl::printGroupFooter(Group& g) {
    auto it = std::find(reprintHeaders.begin(), reprintHeaders.end(), g.header);
    if (it != reprintHeaders.end())
        reprintHeaders.erase(it);
    if (g.footer)
        printChain(g.footer);
    stopKeeping(g.header);
}

void Layout::Impl::runDataBand(BandState& d) {
    DataSource* src = d.source;
    RowCursor rows{d, src, src ? -1 : virtualRows(d)};
    if (!src && rows.virtualRows <= 0)
        return;
    BandState* outerData = currentData;
    currentData = &d;
    d.cursor = 0;
    d.column = 0; // band columns start a new line
    if (src)
        src->first();
    running.push_back(&d);
    struct Pop {
        std::vector<BandState*>& v;
        ~Pop() { v.pop_back(); }
    } pop{running};
    while (!rows.atEnd() && !rowPrints(d))
        rows.advance();
    if (rows.atEnd()) {
        currentData = outerData;
        return;
    }
    // KeepHeader: the header stays with the first row and its details.
    const bool keepingHeader = d.band->keepHeader && d.header && startKeeping(d.header);
    if (d.header) {
        printChain(d.header);
        if (d.header->band->reprintOnNewPage)
            reprintHeaders.push_back(d.header);
    }
    Keep lastRow; // where the last row began, for KeepFooter
    for (auto& g : d.groups) {
        g.value = evalCondition(g);
        printGroupHeader(g);
    }
    d.line = 0;
    bool first = true;
    while (!rows.atEnd()) {
        printRow(d, first, keepingHeader, lastRow);
        first = false;
        rows.advance();
        rows.sinceLast = 1;
        while (!rows.atEnd() && !rowPrints(d)) {
            rows.advance();
            ++rows.sinceLast;
        }
        if (rows.atEnd())
            break;
        breakGroups(d, rows);
    }
    closeDataBand(d, rows, lastRow);
    currentData = outerData;
}

// One row of a data band with its details; `lastRow` becomes where it began (KeepFooter).
void Layout::Impl::printRow(BandState& d, bool first, bool keepingHeader, Keep& lastRow) {
    checkCancel();
    ++d.line;
    currentData = &d;
    if (d.band->startNewPage && !first && curY > contentTop + 0.01)
        newPage();
    // Counted after the row is placed, so a footer printed at a page break before
    // this row does not include it.
    if (d.band->keepFooter)
        lastRow = keepHere(d.footer);
    const bool keeping = d.band->keepTogether && startKeeping(&d);
    // A row the script hid (Visible := False) is not counted in the totals.
    if (printChain(&d))
        accumulate(&d);
    for (BandState* det : d.details)
        runDataBand(*det);
    if (keeping)
        stopKeeping(&d);
    if (keepingHeader)
        stopKeeping(d.header);
    currentData = &d;
}

// Before the next printed row: when the value of a group changed, the footers of that group
// and the groups inside it print (with the last printed row), then their headers again.
void Layout::Impl::breakGroups(BandState& d, RowCursor& rows) {
    if (d.groups.empty())
        return;
    int changed = -1;
    for (size_t k = 0; k < d.groups.size(); ++k)
        if (!valuesEqual(evalCondition(d.groups[k]), d.groups[k].value)) {
            changed = int(k);
            break;
        }
    if (changed < 0)
        return;
    const int steps = rows.backToLast();
    for (int k = int(d.groups.size()) - 1; k >= changed; --k)
        printGroupFooter(d.groups[size_t(k)]);
    rows.forward(steps);
    for (size_t k = size_t(changed); k < d.groups.size(); ++k) {
        d.groups[k].value = evalCondition(d.groups[k]);
        printGroupHeader(d.groups[k]);
    }
}

// After the last row: group footers, innermost first, and the band's footer, with the last
// printed row; the header stops reprinting.
void Layout::Impl::closeDataBand(BandState& d, RowCursor& rows, const Keep& lastRow) {
    const int steps = rows.backToLast();
    // KeepFooter: the footers go with the last row when they do not fit below it.
    const bool keepingFooter =
        d.band->keepFooter && d.footer && !keep.owner && lastRow.page == area;
    if (keepingFooter)
        keep = lastRow;
    for (int k = int(d.groups.size()) - 1; k >= 0; --k)
        printGroupFooter(d.groups[size_t(k)]);
    if (d.header) {
        auto it = std::find(reprintHeaders.begin(), reprintHeaders.end(), d.header);
        if (it != reprintHeaders.end())
            reprintHeaders.erase(it);
    }
    if (d.footer)
        printChain(d.footer);
    if (keepingFooter)
        stopKeeping(d.footer);
    rows.forward(steps);
}

// The pages that subreports of a band print, below their place in the band; what follows
// the band goes below the longer of the two.
void Layout::Impl::printSubreports(BandState& bs, double bandTop) {
    for (const ObjState& s : bs.objs) {
        const ReportObject& o = *s.obj;
        if (o.kind != ObjectKind::Subreport || !o.visible)
            continue;
        PageState* sub = subPageStates.value(o.subPage.toUpper());
        if (!sub || subDepth > 8) {
            warn(u"%1: page %2 of the subreport is not available"_s.arg(o.name, o.subPage));
            continue;
        }
        const double bandBottom = curY;
        const int page = area;
        const double x = subX;
        BandState* outer = currentData;
        ++subDepth;
        subX += bs.band->left + o.left;
        curY = bandTop + o.top;
        if (sub->title)
            printChain(sub->title);
        for (BandState* m : sub->masters)
            runDataBand(*m);
        if (sub->summary)
            printChain(sub->summary);
        // A subreport over a data set that an outer band is running leaves it on its row.
        std::vector<DataSource*> used;
        for (const auto& band : sub->bands)
            if (band->source)
                used.push_back(band->source);
        reposition(used);
        --subDepth;
        subX = x;
        currentData = outer;
        if (area == page)
            curY = std::max(curY, bandBottom);
    }
}

void Layout::Impl::accumulate(BandState* dataBand) {
    for (auto& a : accumulators) {
        if (a.dataBand != dataBand)
            continue;
        ++a.count;
        if (!a.call->argument)
            continue;
        Value v;
        try {
            v = a.call->argument->evaluate(evalContext());
        } catch (const expr::Error& e) {
            warn(u"aggregate error: %1"_s.arg(e.text()));
            continue;
        }
        if (v.isNull())
            continue;
        if (a.call->kind == expr::AggregateKind::Min || a.call->kind == expr::AggregateKind::Max) {
            double d = 0;
            try {
                d = v.toDouble();
            } catch (const expr::Error&) {
                continue;
            }
            if (!a.any || (a.call->kind == expr::AggregateKind::Min ? d < a.min.toDouble()
                                                                    : d > a.max.toDouble())) {
                if (a.call->kind == expr::AggregateKind::Min)
                    a.min = v;
                else
                    a.max = v;
            }
            a.any = true;
            continue;
        }
        try {
            if (v.type() != expr::ValueType::Int && v.type() != expr::ValueType::Bool)
                a.integral = false;
            a.sum += v.toDouble();
            a.any = true;
        } catch (const expr::Error&) {
        }
    }
}

void Layout::Impl::resetAccumulators(BandState* owner) {
    for (auto& a : accumulators)
        if (a.owner == owner && !a.call->runningTotal())
            a.reset();
}

} // namespace engine
