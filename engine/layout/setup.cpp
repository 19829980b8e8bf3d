// Set-up: turns the template copy into the states the passes run over, once, before the first
// pass.
//
// Before: Impl holds the template copy and the environment, nothing else. After: every page has
// a PageState whose BandStates point into the template copy (which keeps its shape from here
// on); headers, footers, groups and details hang on their data band; child bands on the band
// naming them; memo texts, highlight, check box, group and filter expressions are compiled (a
// text that does not compile is reported and printed as written); every aggregate call has an
// accumulator slot; the script is compiled, or reported and left out. Nothing here prints or
// moves a data source. Problems of the template become warnings, not exceptions.

#include "engine/expr/error.h"
#include "engine/layout/layout_p.h"

#include "engine/template/values.h"
#include <QRegularExpression>

#include <QSet>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace engine {

using layout_detail::BandPairing;
using layout_detail::BandState;
using layout_detail::Group;
using layout_detail::ObjState;
using layout_detail::PageState;

DataSource* Layout::Impl::resolveSource(const QString& name) {
    if (name.isEmpty())
        return nullptr;
    auto it = sourceIndex.constFind(name.toUpper());
    return it == sourceIndex.cend() ? nullptr : sourceList[size_t(*it)];
}

void Layout::Impl::setupSources() {
    for (auto it = env.sources.cbegin(); it != env.sources.cend(); ++it) {
        sourceIndex.insert(it.key().toUpper(), int(sourceList.size()));
        sourceList.push_back(it.value());
    }
    // A template names a dataset by its user name and by its component name.
    for (const auto& d : tpl.datasets) {
        int idx = -1;
        if (sourceIndex.contains(d.dataSetName.toUpper()))
            idx = sourceIndex.value(d.dataSetName.toUpper());
        else if (sourceIndex.contains(d.dataSet.toUpper()))
            idx = sourceIndex.value(d.dataSet.toUpper());
        if (idx >= 0) {
            sourceIndex.insert(d.dataSetName.toUpper(), idx);
            sourceIndex.insert(d.dataSet.toUpper(), idx);
        }
    }
}

void Layout::Impl::compileObject(ObjState& s, const QString& where) {
    ReportObject& o = *s.obj;
    objectsByName.insert(o.name.toUpper(), &o);
    objStates.insert(o.name.toUpper(), &s);
    if (o.kind == ObjectKind::Memo || o.kind == ObjectKind::SysMemo) {
        compileMemo(s, where);
    } else if (o.kind == ObjectKind::CheckBox && !o.expression.isEmpty()) {
        try {
            s.checkExpression = expr::Expression::compile(o.expression);
        } catch (const expr::Error& e) {
            warn(u"%1: %2: expression error: %3"_s.arg(where, o.name, e.text()));
        }
    }
}

expr::DisplayFormat layout_detail::displayFormatOf(const ReportObject& o) {
    expr::DisplayFormat f;
    f.kind = expr::DisplayFormat::Kind(int(o.format.kind));
    f.formatStr = o.format.formatStr;
    if (!o.format.decimalSeparator.isEmpty())
        f.decimalSeparator = o.format.decimalSeparator[0];
    return f;
}

// A memo's text with its [expressions], its display format and its highlight conditions.
void Layout::Impl::compileMemo(ObjState& s, const QString& where) {
    const ReportObject& o = *s.obj;
    try {
        if (o.allowExpressions) {
            QString open = u"["_s, close = u"]"_s;
            QStringList delims = o.exprDelimiters.split(QLatin1Char(','));
            if (delims.size() == 2 && !delims[0].isEmpty() && !delims[1].isEmpty()) {
                open = delims[0];
                close = delims[1];
            }
            s.memo = expr::MemoText::compile(o.text, open, close);
            s.singleExpr = s.memo.partCount() == 1 && !s.memo.isLiteral(0);
        }
        s.compiled = true;
        s.original = s.memo;
        s.originalCompiled = true;
        s.originalText = o.text;
    } catch (const expr::Error& e) {
        warn(u"%1: %2: expression error: %3"_s.arg(where, o.name, e.text()));
    }
    s.format = layout_detail::displayFormatOf(o);
    for (const auto& h : o.highlights) {
        try {
            s.highlightConditions.push_back(expr::Expression::compile(h.condition));
        } catch (const expr::Error& e) {
            s.highlightConditions.push_back(expr::Expression());
            warn(u"%1: %2: highlight condition error: %3"_s.arg(where, o.name, e.text()));
        }
    }
}

void Layout::Impl::setupPage(ReportPage& page) {
    auto st = std::make_unique<PageState>();
    PageState& p = *st;
    p.page = &page;
    setPageGeometry(p);
    createBandStates(p);
    pairBands(p, linkChildBands(p));
    if (!page.dataSetName.isEmpty())
        warn(u"%1: a page over a dataset is printed once"_s.arg(page.name));
    pageStates.push_back(std::move(st));
}

// Paper size and margins in pixels; a landscape page puts the longer side across.
void Layout::Impl::setPageGeometry(PageState& p) {
    const ReportPage& page = *p.page;
    double w = page.paperWidth, h = page.paperHeight;
    if (page.landscape && w < h)
        std::swap(w, h);
    p.width = w * PixelsPerMm;
    p.height = h * PixelsPerMm;
    p.left = page.leftMargin * PixelsPerMm;
    p.top = page.topMargin * PixelsPerMm;
    p.right = page.rightMargin * PixelsPerMm;
    p.bottom = page.bottomMargin * PixelsPerMm;
}

// A state for every band, from the top of the page down, and for every page object, with
// their objects compiled.
void Layout::Impl::createBandStates(PageState& p) {
    ReportPage& page = *p.page;
    std::vector<Band*> sorted;
    for (auto& b : page.bands)
        sorted.push_back(&b);
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Band* a, const Band* b) { return a->top < b->top; });
    for (Band* b : sorted) {
        if (b->vertical) {
            // Vertical bands do not print down the page; their data bands go across.
            if (b->kind == BandKind::MasterData || b->kind == BandKind::DetailData)
                p.verticalBands.push_back(b);
            continue;
        }
        auto bs = std::make_unique<BandState>();
        bs->band = b;
        for (auto& o : b->objects) {
            ObjState s;
            s.obj = &o;
            bs->objs.push_back(std::move(s));
            // The cells of a table print as the band's own memos, after the table.
            if (o.tableCells)
                for (auto& cell : *o.tableCells) {
                    ObjState c;
                    c.obj = &cell;
                    bs->objs.push_back(std::move(c));
                }
        }
        for (auto& s : bs->objs)
            compileObject(s, page.name + u"/"_s + b->name);
        bandsByName.insert(b->name.toUpper(), bs.get());
        p.bands.push_back(std::move(bs));
    }
    for (auto& o : page.objects) {
        ObjState s;
        s.obj = &o;
        p.pageObjects.push_back(std::move(s));
        if (o.tableCells)
            for (auto& cell : *o.tableCells) {
                ObjState c;
                c.obj = &cell;
                p.pageObjects.push_back(std::move(c));
            }
    }
    for (auto& s : p.pageObjects)
        compileObject(s, page.name);
}

// Child bands hang on the band that names them and are not placed on their own; returns them.
QSet<BandState*> Layout::Impl::linkChildBands(PageState& p) {
    QSet<BandState*> children;
    for (auto& bs : p.bands) {
        if (bs->band->childName.isEmpty())
            continue;
        BandState* c = bandsByName.value(bs->band->childName.toUpper());
        if (c && c != bs.get()) {
            bs->child = c;
            children.insert(c);
        } else {
            warn(u"%1/%2: child band %3 does not exist"_s.arg(p.page->name, bs->band->name,
                                                              bs->band->childName));
        }
    }
    return children;
}

// Headers, groups, data bands and footers pair up by their order on the page.
void Layout::Impl::pairBands(PageState& p, const QSet<BandState*>& children) {
    const QString& pageName = p.page->name;
    BandPairing pairing;
    for (auto& up : p.bands) {
        BandState* bs = up.get();
        Band& b = *bs->band;
        if (children.contains(bs)) {
            if (b.kind != BandKind::Child)
                warn(u"%1/%2 is used as a child band"_s.arg(pageName, b.name));
            continue;
        }
        switch (b.kind) {
        case BandKind::ReportTitle:
            p.title = bs;
            break;
        case BandKind::ReportSummary:
            p.summary = bs;
            break;
        case BandKind::PageHeader:
            p.pageHeader = bs;
            break;
        case BandKind::PageFooter:
            p.pageFooter = bs;
            break;
        case BandKind::ColumnHeader:
            p.columnHeader = bs;
            break;
        case BandKind::ColumnFooter:
            p.columnFooter = bs;
            break;
        case BandKind::Overlay:
            p.overlay = bs;
            break;
        case BandKind::Header:
            pairing.pendingHeader = bs;
            break;
        case BandKind::GroupHeader:
            pairing.pendingGroups.push_back(bs);
            break;
        case BandKind::Child:
            // The script may attach it (Band.Child := Child1) or show it (Engine.ShowBand).
            if (!tpl.scriptText.contains(
                    QRegularExpression(u"\\b"_s + QRegularExpression::escape(b.name) + u"\\b"_s,
                                       QRegularExpression::CaseInsensitiveOption)))
                warn(
                    u"%1/%2: child band that no band names is not printed"_s.arg(pageName, b.name));
            break;
        case BandKind::Footer:
            attachFooter(p, pairing, bs);
            break;
        case BandKind::GroupFooter:
            attachGroupFooter(p, pairing, bs);
            break;
        default: {
            const int level = dataBandLevel(b.kind);
            if (level > 0)
                openDataBand(p, pairing, bs, level);
            break;
        }
        }
    }
    if (pairing.pendingHeader)
        warn(u"%1/%2: header without a data band is not printed"_s.arg(
            pageName, pairing.pendingHeader->band->name));
    for (BandState* g : pairing.pendingGroups)
        warn(u"%1/%2: group header without a data band is not printed"_s.arg(pageName,
                                                                             g->band->name));
}

// A footer belongs to the innermost open data band that has none yet.
void Layout::Impl::attachFooter(PageState& p, BandPairing& pairing, BandState* bs) {
    BandState* target = nullptr;
    for (auto it = pairing.stack.rbegin(); it != pairing.stack.rend(); ++it)
        if (!(*it)->footer) {
            bool groupsOpen = false;
            for (auto& g : (*it)->groups)
                if (!g.footer && false)
                    groupsOpen = true;
            if (!groupsOpen) {
                target = *it;
                break;
            }
        }
    if (target) {
        target->footer = bs;
        bs->owner = target;
    } else {
        warn(u"%1/%2: footer without a data band is not printed"_s.arg(p.page->name,
                                                                       bs->band->name));
    }
}

// A group footer closes the innermost group of the open data bands that has no footer yet.
void Layout::Impl::attachGroupFooter(PageState& p, BandPairing& pairing, BandState* bs) {
    BandState* target = nullptr;
    Group* group = nullptr;
    for (auto it = pairing.stack.rbegin(); it != pairing.stack.rend() && !group; ++it)
        for (auto g = (*it)->groups.rbegin(); g != (*it)->groups.rend(); ++g)
            if (!g->footer) {
                group = &*g;
                target = *it;
                break;
            }
    if (group) {
        group->footer = bs;
        bs->owner = target;
    } else {
        warn(u"%1/%2: group footer without a group header is not printed"_s.arg(p.page->name,
                                                                                bs->band->name));
    }
}

// A data band of `level` (1 master, 2 detail, ...) closes the open bands of its level and
// deeper, hangs under the one above, takes the header and group headers seen since the last
// data band, and gets its source and filter.
void Layout::Impl::openDataBand(PageState& p, BandPairing& pairing, BandState* bs, int level) {
    const QString& pageName = p.page->name;
    Band& b = *bs->band;
    auto& stack = pairing.stack;
    while (!stack.empty() && dataBandLevel(stack.back()->band->kind) >= level)
        stack.pop_back();
    if (level > 1 && stack.empty())
        warn(u"%1/%2: detail band without a master band is printed as a master"_s.arg(pageName,
                                                                                      b.name));
    if (stack.empty())
        p.masters.push_back(bs);
    else
        stack.back()->details.push_back(bs);
    if (pairing.pendingHeader) {
        bs->header = pairing.pendingHeader;
        pairing.pendingHeader->owner = bs;
        pairing.pendingHeader = nullptr;
    }
    for (BandState* g : pairing.pendingGroups) {
        Group grp;
        grp.header = g;
        g->owner = bs;
        try {
            grp.condition = expr::Expression::compile(g->band->condition);
        } catch (const expr::Error& e) {
            warn(u"%1/%2: group condition error: %3"_s.arg(pageName, g->band->name, e.text()));
        }
        bs->groups.push_back(std::move(grp));
    }
    pairing.pendingGroups.clear();
    bs->source = resolveSource(b.dataSetName);
    if (!bs->source && !b.dataSetName.isEmpty())
        warn(u"%1/%2: dataset %3 is not available; the band prints no rows"_s.arg(pageName, b.name,
                                                                                  b.dataSetName));
    if (!b.filter.isEmpty()) {
        try {
            bs->filter = expr::Expression::compile(b.filter);
        } catch (const expr::Error& e) {
            warn(u"%1/%2: filter error: %3"_s.arg(pageName, b.name, e.text()));
        }
    }
    stack.push_back(bs);
}

BandState* Layout::Impl::defaultAggregateBand(PageState& p, BandState* owner) {
    if (owner && owner->owner)
        return owner->owner;
    return p.masters.empty() ? nullptr : p.masters.front();
}

void Layout::Impl::setupSubreports() {
    QHash<QString, PageState*> byName;
    for (auto& p : pageStates)
        byName.insert(p->page->name.toUpper(), p.get());
    for (auto& p : pageStates)
        for (auto& b : p->bands)
            for (const ObjState& s : b->objs)
                if (s.obj->kind == ObjectKind::Subreport &&
                    byName.contains(s.obj->subPage.toUpper()))
                    subPageStates.insert(s.obj->subPage.toUpper(),
                                         byName.value(s.obj->subPage.toUpper()));
}

void Layout::Impl::setupAggregates() {
    for (auto& p : pageStates) {
        auto collect = [&](BandState* owner, ObjState& s) {
            if (!s.compiled)
                return;
            for (const expr::AggregateCall* call : s.memo.aggregates()) {
                Accumulator a;
                a.call = call;
                a.owner = owner;
                if (!call->band.isEmpty())
                    a.dataBand = bandsByName.value(call->band.toUpper());
                else
                    a.dataBand = defaultAggregateBand(*p, owner);
                if (!a.dataBand || !isDataBand(a.dataBand->band->kind)) {
                    warn(u"%1: aggregate over %2: no such data band"_s.arg(
                        s.obj->name, call->band.isEmpty() ? u"(none)"_s : call->band));
                    a.dataBand = nullptr;
                }
                call->slot = int(accumulators.size());
                accumulators.push_back(a);
            }
        };
        for (auto& b : p->bands)
            for (auto& s : b->objs)
                collect(b.get(), s);
        for (auto& s : p->pageObjects)
            collect(nullptr, s);
    }
}

void Layout::Impl::setupScript() {
    if (tpl.scriptText.trimmed().isEmpty() || tpl.scriptLanguage != u"PascalScript")
        return;
    try {
        script = script::Script::compile(tpl.scriptText);
        scope = std::make_unique<script::ScriptScope>(*script, *this);
    } catch (const expr::Error& e) {
        warn(u"script error: %1; the script is not run"_s.arg(e.text()));
        script.reset();
    }
}

} // namespace engine
