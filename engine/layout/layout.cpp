#include "engine/layout/layout.h"

#include "engine/expr/context.h"
#include "engine/expr/error.h"
#include "engine/expr/expression.h"
#include "engine/expr/format.h"
#include "engine/pages/custom.h"
#include "engine/pages/text.h"
#include "engine/script/script.h"
#include "engine/template/values.h"

#include <QSet>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

namespace engine {

namespace {

using expr::Value;

struct ObjState {
    ReportObject* obj = nullptr;
    expr::MemoText memo;
    bool compiled = false;
    bool singleExpr = false; // the text is one [expression] and nothing else
    // The text as compiled from the template: its aggregates are counted, so it stays alive
    // while the script sets other texts, and a new pass goes back to it.
    expr::MemoText original;
    bool originalCompiled = false;
    expr::DisplayFormat format;
    std::vector<expr::Expression> highlightConditions;
    expr::Expression checkExpression;
    // the style of the last item, reused while the look stays the same
    int style = -1;
    ItemStyle styleValue;
};

struct BandState;

struct Group {
    BandState* header = nullptr;
    BandState* footer = nullptr;
    expr::Expression condition;
    Value value;
};

struct BandState {
    Band* band = nullptr;
    std::vector<ObjState> objs;
    BandState* child = nullptr;
    // data bands
    BandState* header = nullptr;
    BandState* footer = nullptr;
    std::vector<Group> groups; // outermost first
    std::vector<BandState*> details;
    DataSource* source = nullptr;
    expr::Expression filter;
    int line = 0;
    int cursor = 0; // rows the source has moved past since first()
    // band columns: the next cell of the current line, its top, height and page
    int column = 0;
    double lineTop = 0, lineHeight = 0;
    int linePage = 0;
    BandState* owner = nullptr; // for headers, footers and group bands: their data band
};

struct Accumulator {
    const expr::AggregateCall* call = nullptr;
    BandState* dataBand = nullptr;
    BandState* owner = nullptr;
    double sum = 0;
    qint64 count = 0;
    Value min, max;
    bool any = false;
    bool integral = true;

    void reset() {
        sum = 0;
        count = 0;
        min = max = Value();
        any = false;
        integral = true;
    }
};

struct PageState {
    ReportPage* page = nullptr;
    std::vector<std::unique_ptr<BandState>> bands;
    std::vector<BandState*> masters; // top-level data bands in order
    BandState* title = nullptr;
    BandState* summary = nullptr;
    BandState* pageHeader = nullptr;
    BandState* pageFooter = nullptr;
    BandState* columnHeader = nullptr;
    BandState* columnFooter = nullptr;
    BandState* overlay = nullptr;
    std::vector<ObjState> pageObjects;
    double width = 0, height = 0; // px
    double left = 0, top = 0, right = 0, bottom = 0;
};

struct BuiltBand {
    double height = 0;
    std::vector<PageItem> items; // y relative to the band top
};

class Cancelled {};

bool valuesEqual(const Value& a, const Value& b) {
    if (a.type() != b.type()) {
        if (a.isNumeric() && b.isNumeric())
            return a.toDouble() == b.toDouble();
        return false;
    }
    return a == b;
}

} // namespace

struct Layout::Impl : public expr::Context {
    Template tpl;
    LayoutEnvironment env;
    QStringList warningList;
    QSet<QString> warned;

    std::vector<std::unique_ptr<PageState>> pageStates;
    std::vector<DataSource*> sourceList;
    QHash<QString, int> sourceIndex;             // upper name -> index in sourceList
    QHash<QString, BandState*> bandsByName;      // upper
    QHash<QString, ReportObject*> objectsByName; // upper
    QHash<QString, ObjState*> objStates;         // upper
    std::vector<Accumulator> accumulators;
    std::vector<BandState*> running;          // data bands being iterated, outermost first
    QHash<QString, PageState*> subPageStates; // upper page name -> pages that subreports print
    double subX = 0;                          // left of the subreport being printed
    int subDepth = 0;
    // The block kept on one page (KeepTogether): who keeps it, its first item and top.
    struct Keep {
        const void* owner = nullptr;
        size_t item = 0;
        double y = 0;
        int page = 0;
        size_t headers = 0; // reprinted headers before the block; later ones move with it
        // page totals (page and column footer aggregates) as they were before the block
        std::vector<std::pair<size_t, Accumulator>> pageTotals;
    } keep;

    // A kept block starting here.
    Keep keepHere(const void* owner) {
        Keep k{owner, cur.items.size(), curY, area, reprintHeaders.size(), {}};
        for (size_t i = 0; i < accumulators.size(); ++i) {
            const Accumulator& a = accumulators[i];
            if (!(a.call->flags & 2) && a.owner &&
                (a.owner == ps->pageFooter || a.owner == ps->columnFooter))
                k.pageTotals.emplace_back(i, a);
        }
        return k;
    }

    std::optional<script::Script> script;
    std::unique_ptr<script::ScriptScope> scope;
    QSet<QString> missingHandlers;

    // run state
    PreparedPages* out = nullptr;
    bool finalPass = true;
    int totalPages = 0;
    int pageNo = 0;
    int pagesStarted = 0;
    int area = 0;       // counts pages and page columns begun: where a position belongs
    int pageColumn = 0; // page columns: the column being filled, and where columns begin
    double columnStart = 0;
    PageState* ps = nullptr;
    PreparedPage cur;
    bool pageOpen = false;
    double curY = 0;
    double contentTop = 0; // curY after page header and reprinted headers
    double keepTop = 0;    // the same without the report title: the top a new page gives
    double bottomLimit = 0;
    BandState* currentData = nullptr;
    std::vector<BandState*> reprintHeaders;
    const ReportObject* currentMemo = nullptr;
    Value currentValue;
    bool inPageBreak = false;
    bool titlePending = false;

    Impl(const Template& t, LayoutEnvironment e) : tpl(t), env(std::move(e)) {}

    void warn(const QString& text) {
        if (!warned.contains(text)) {
            warned.insert(text);
            warningList << text;
        }
    }

    expr::Context& evalContext() { return scope ? static_cast<expr::Context&>(*scope) : *this; }

    // ---- setup ---------------------------------------------------------------------------

    DataSource* resolveSource(const QString& name) {
        if (name.isEmpty())
            return nullptr;
        auto it = sourceIndex.constFind(name.toUpper());
        return it == sourceIndex.cend() ? nullptr : sourceList[size_t(*it)];
    }

    void setupSources() {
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

    void compileObject(ObjState& s, const QString& where) {
        ReportObject& o = *s.obj;
        objectsByName.insert(o.name.toUpper(), &o);
        objStates.insert(o.name.toUpper(), &s);
        if (o.kind == ObjectKind::Memo || o.kind == ObjectKind::SysMemo) {
            try {
                if (o.allowExpressions) {
                    QString open = u"["_qs, close = u"]"_qs;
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
            } catch (const expr::Error& e) {
                warn(QStringLiteral("%1: %2: expression error: %3").arg(where, o.name, e.text()));
            }
            s.format.kind = expr::DisplayFormat::Kind(int(o.format.kind));
            s.format.formatStr = o.format.formatStr;
            if (!o.format.decimalSeparator.isEmpty())
                s.format.decimalSeparator = o.format.decimalSeparator[0];
            for (const auto& h : o.highlights) {
                try {
                    s.highlightConditions.push_back(expr::Expression::compile(h.condition));
                } catch (const expr::Error& e) {
                    s.highlightConditions.push_back(expr::Expression());
                    warn(QStringLiteral("%1: %2: highlight condition error: %3")
                             .arg(where, o.name, e.text()));
                }
            }
        } else if (o.kind == ObjectKind::CheckBox && !o.expression.isEmpty()) {
            try {
                s.checkExpression = expr::Expression::compile(o.expression);
            } catch (const expr::Error& e) {
                warn(QStringLiteral("%1: %2: expression error: %3").arg(where, o.name, e.text()));
            }
        }
    }

    void setupPage(ReportPage& page) {
        auto st = std::make_unique<PageState>();
        PageState& p = *st;
        p.page = &page;
        double w = page.paperWidth, h = page.paperHeight;
        if (page.landscape && w < h)
            std::swap(w, h);
        p.width = w * PixelsPerMm;
        p.height = h * PixelsPerMm;
        p.left = page.leftMargin * PixelsPerMm;
        p.top = page.topMargin * PixelsPerMm;
        p.right = page.rightMargin * PixelsPerMm;
        p.bottom = page.bottomMargin * PixelsPerMm;

        std::vector<Band*> sorted;
        for (auto& b : page.bands)
            sorted.push_back(&b);
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const Band* a, const Band* b) { return a->top < b->top; });
        QHash<Band*, BandState*> stateOf;
        for (Band* b : sorted) {
            auto bs = std::make_unique<BandState>();
            bs->band = b;
            for (auto& o : b->objects) {
                ObjState s;
                s.obj = &o;
                bs->objs.push_back(std::move(s));
            }
            for (auto& s : bs->objs)
                compileObject(s, page.name + u"/"_qs + b->name);
            bandsByName.insert(b->name.toUpper(), bs.get());
            stateOf.insert(b, bs.get());
            p.bands.push_back(std::move(bs));
        }
        for (auto& o : page.objects) {
            ObjState s;
            s.obj = &o;
            p.pageObjects.push_back(std::move(s));
        }
        for (auto& s : p.pageObjects)
            compileObject(s, page.name);

        // Child bands hang on the band that names them and are not placed on their own.
        QSet<BandState*> children;
        for (auto& bs : p.bands) {
            if (bs->band->childName.isEmpty())
                continue;
            BandState* c = bandsByName.value(bs->band->childName.toUpper());
            if (c && c != bs.get()) {
                bs->child = c;
                children.insert(c);
            } else {
                warn(QStringLiteral("%1/%2: child band %3 does not exist")
                         .arg(page.name, bs->band->name, bs->band->childName));
            }
        }

        // Headers, groups, data bands and footers pair up by their order on the page.
        std::vector<BandState*> stack; // open data bands, outermost first
        std::vector<BandState*> pendingGroups;
        BandState* pendingHeader = nullptr;
        for (auto& up : p.bands) {
            BandState* bs = up.get();
            Band& b = *bs->band;
            if (children.contains(bs)) {
                if (b.kind != BandKind::Child)
                    warn(QStringLiteral("%1/%2 is used as a child band").arg(page.name, b.name));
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
                pendingHeader = bs;
                break;
            case BandKind::GroupHeader: {
                pendingGroups.push_back(bs);
                break;
            }
            case BandKind::Child:
                warn(QStringLiteral("%1/%2: child band that no band names is not printed")
                         .arg(page.name, b.name));
                break;
            case BandKind::Footer: {
                BandState* target = nullptr;
                for (auto it = stack.rbegin(); it != stack.rend(); ++it)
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
                    warn(QStringLiteral("%1/%2: footer without a data band is not printed")
                             .arg(page.name, b.name));
                }
                break;
            }
            case BandKind::GroupFooter: {
                BandState* target = nullptr;
                Group* group = nullptr;
                for (auto it = stack.rbegin(); it != stack.rend() && !group; ++it)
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
                    warn(QStringLiteral("%1/%2: group footer without a group header is not printed")
                             .arg(page.name, b.name));
                }
                break;
            }
            default: {
                int level = dataBandLevel(b.kind);
                if (level <= 0)
                    break;
                while (!stack.empty() && dataBandLevel(stack.back()->band->kind) >= level)
                    stack.pop_back();
                if (level > 1 && stack.empty())
                    warn(QStringLiteral(
                             "%1/%2: detail band without a master band is printed as a master")
                             .arg(page.name, b.name));
                if (stack.empty())
                    p.masters.push_back(bs);
                else
                    stack.back()->details.push_back(bs);
                if (pendingHeader) {
                    bs->header = pendingHeader;
                    pendingHeader->owner = bs;
                    pendingHeader = nullptr;
                }
                for (BandState* g : pendingGroups) {
                    Group grp;
                    grp.header = g;
                    g->owner = bs;
                    try {
                        grp.condition = expr::Expression::compile(g->band->condition);
                    } catch (const expr::Error& e) {
                        warn(QStringLiteral("%1/%2: group condition error: %3")
                                 .arg(page.name, g->band->name, e.text()));
                    }
                    bs->groups.push_back(std::move(grp));
                }
                pendingGroups.clear();
                bs->source = resolveSource(b.dataSetName);
                if (!bs->source && !b.dataSetName.isEmpty())
                    warn(QStringLiteral(
                             "%1/%2: dataset %3 is not available; the band prints no rows")
                             .arg(page.name, b.name, b.dataSetName));
                if (!b.filter.isEmpty()) {
                    try {
                        bs->filter = expr::Expression::compile(b.filter);
                    } catch (const expr::Error& e) {
                        warn(QStringLiteral("%1/%2: filter error: %3")
                                 .arg(page.name, b.name, e.text()));
                    }
                }
                stack.push_back(bs);
                break;
            }
            }
        }
        if (pendingHeader)
            warn(QStringLiteral("%1/%2: header without a data band is not printed")
                     .arg(page.name, pendingHeader->band->name));
        for (BandState* g : pendingGroups)
            warn(QStringLiteral("%1/%2: group header without a data band is not printed")
                     .arg(page.name, g->band->name));
        if (!page.dataSetName.isEmpty())
            warn(QStringLiteral("%1: a page over a dataset is printed once").arg(page.name));
        pageStates.push_back(std::move(st));
    }

    BandState* defaultAggregateBand(PageState& p, BandState* owner) {
        if (owner && owner->owner)
            return owner->owner;
        return p.masters.empty() ? nullptr : p.masters.front();
    }

    void setupSubreports() {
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

    void setupAggregates() {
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
                        warn(QStringLiteral("%1: aggregate over %2: no such data band")
                                 .arg(s.obj->name,
                                      call->band.isEmpty() ? u"(none)"_qs : call->band));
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

    void setupScript() {
        if (tpl.scriptText.trimmed().isEmpty() || tpl.scriptLanguage != u"PascalScript")
            return;
        try {
            script = script::Script::compile(tpl.scriptText);
            scope = std::make_unique<script::ScriptScope>(*script, *this);
        } catch (const expr::Error& e) {
            warn(QStringLiteral("script error: %1; the script is not run").arg(e.text()));
            script.reset();
        }
    }

    // ---- handlers ----------------------------------------------------------------------------

    void runHandler(const QString& handler, const QString& sender) {
        if (handler.isEmpty())
            return;
        if (!script || !script->hasRoutine(handler)) {
            if (!missingHandlers.contains(handler)) {
                missingHandlers.insert(handler);
                warn(QStringLiteral("%1: event handler %2 is not defined in the script")
                         .arg(sender, handler));
            }
            return;
        }
        try {
            Value arg = Value::object(sender);
            script->call(handler, std::span<const Value>(&arg, 1), *scope);
        } catch (const expr::Error& e) {
            warn(QStringLiteral("%1: script error in %2: %3").arg(sender, handler, e.text()));
        }
    }

    // ---- context -------------------------------------------------------------------------------

    Value field(const expr::FieldRef& ref) override {
        int slot = -1;
        if (!cachedSlot(ref, slot)) {
            slot = -2;
            auto it = sourceIndex.constFind(ref.dataset.toUpper());
            if (it != sourceIndex.cend()) {
                int f = sourceList[size_t(*it)]->fieldIndex(ref.field);
                if (f >= 0)
                    slot = (*it << 16) | f;
                else
                    slot = -3;
            }
            cacheSlot(ref, slot);
        }
        if (slot == -2)
            throw expr::Error(QStringLiteral("dataset %1 is not available").arg(ref.dataset));
        if (slot == -3)
            throw expr::Error(
                QStringLiteral("dataset %1 has no field %2").arg(ref.dataset, ref.field));
        DataSource* src = sourceList[size_t(slot >> 16)];
        if (src->eof())
            return {};
        return Value::fromVariant(src->value(slot & 0xFFFF));
    }

    Value systemVariable(expr::SystemVariable v) override {
        switch (v) {
        case expr::SystemVariable::Page:
        case expr::SystemVariable::PageN:
            return Value(pageNo);
        case expr::SystemVariable::TotalPages:
        case expr::SystemVariable::TotalPagesN:
            return Value(finalPass ? totalPages : std::max(pageNo, totalPages));
        case expr::SystemVariable::Line:
        case expr::SystemVariable::LineN:
            return Value(currentData ? currentData->line : 0);
        case expr::SystemVariable::CopyName:
            return Value(QString());
        case expr::SystemVariable::Value:
            return currentValue;
        default:
            return expr::Context::systemVariable(v);
        }
    }

    QDateTime now() const override {
        return env.now.isValid() ? env.now : QDateTime::currentDateTime();
    }

    Value aggregate(const expr::AggregateCall& call) override {
        if (call.slot < 0 || call.slot >= int(accumulators.size()))
            throw expr::Error(QStringLiteral("aggregate is not available here"));
        const Accumulator& a = accumulators[size_t(call.slot)];
        switch (call.kind) {
        case expr::AggregateKind::Sum:
            return a.integral ? Value(qint64(std::llround(a.sum))) : Value(a.sum);
        case expr::AggregateKind::Count:
            return Value(a.count);
        case expr::AggregateKind::Avg:
            return a.count ? Value(a.sum / double(a.count)) : Value(0);
        case expr::AggregateKind::Min:
            return a.any ? a.min : Value(0);
        case expr::AggregateKind::Max:
            return a.any ? a.max : Value(0);
        }
        return {};
    }

    void accumulate(BandState* dataBand) {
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
                warn(QStringLiteral("aggregate error: %1").arg(e.text()));
                continue;
            }
            if (v.isNull())
                continue;
            if (a.call->kind == expr::AggregateKind::Min ||
                a.call->kind == expr::AggregateKind::Max) {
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

    void resetAccumulators(BandState* owner) {
        for (auto& a : accumulators)
            if (a.owner == owner && !(a.call->flags & 2))
                a.reset();
    }

    bool lookup(const expr::NameRef& name, Value& out) override {
        if (env.variables && env.variables->evaluate(name.name, evalContext(), out))
            return true;
        if (objectsByName.contains(name.upper) || bandsByName.contains(name.upper)) {
            out = Value::object(objectsByName.contains(name.upper)
                                    ? objectsByName.value(name.upper)->name
                                    : bandsByName.value(name.upper)->band->name);
            return true;
        }
        if (name.upper == u"ENGINE" || name.upper == u"REPORT") {
            out = Value::object(name.upper == u"ENGINE" ? u"Engine"_qs : u"Report"_qs);
            return true;
        }
        if (sourceIndex.contains(name.upper)) {
            out = Value::object(u"DataSet:"_qs + name.upper);
            return true;
        }
        if (env.getValue && env.getValue(name.name, out))
            return true;
        return false;
    }

    bool callFunction(const expr::FunctionRef& fn, std::span<const Value> args,
                      Value& out) override {
        if (env.functions && env.functionHandler)
            return env.functions->call(fn, args, env.functionHandler, out);
        return false;
    }

    void setVariable(const QString& name, const Value& value) override {
        if (env.variables)
            env.variables->set(name, value);
    }

    static QString upperOf(const Value& v) { return v.stringValue().toUpper(); }

    Value getMember(const Value& object, const QString& name) override {
        const QString obj = object.stringValue();
        const QString n = name.toUpper();
        if (obj == u"Engine") {
            if (n == u"CURY")
                return Value(curY - (ps ? ps->top : 0));
            if (n == u"FREESPACE")
                return Value(bottomLimit - curY);
            if (n == u"PAGEHEIGHT")
                return Value(ps ? ps->height - ps->top - ps->bottom : 0.0);
            if (n == u"PAGEWIDTH")
                return Value(ps ? ps->width - ps->left - ps->right : 0.0);
            if (n == u"FINALPASS")
                return Value(finalPass);
            if (n == u"DOUBLEPASS")
                return Value(true);
            if (n == u"TOTALPAGES")
                return Value(totalPages);
            if (n == u"NEWPAGE") {
                scriptNewPage();
                return {};
            }
            throw expr::Error(QStringLiteral("Engine.%1 is not supported").arg(name));
        }
        if (obj == u"Report") {
            if (n == u"VARIABLES")
                return Value::object(u"Report.Variables"_qs);
            if (n == u"ENGINE")
                return Value::object(u"Engine"_qs);
            throw expr::Error(QStringLiteral("Report.%1 is not supported").arg(name));
        }
        if (obj.startsWith(u"DataSet:")) {
            DataSource* src = resolveSource(obj.mid(8));
            if (!src)
                throw expr::Error(QStringLiteral("no dataset %1").arg(obj.mid(8)));
            if (n == u"EOF")
                return Value(src->eof());
            if (n == u"RECORDCOUNT")
                return Value(src->recordCount());
            if (n == u"FIRST") {
                src->first();
                return {};
            }
            if (n == u"NEXT") {
                src->next();
                return {};
            }
            throw expr::Error(QStringLiteral("dataset property %1 is not supported").arg(name));
        }
        const qsizetype dot = obj.indexOf(QLatin1Char('.'));
        const QString base = (dot < 0 ? obj : obj.left(dot)).toUpper();
        const QString sub = dot < 0 ? QString() : obj.mid(dot + 1).toUpper();
        if (ReportObject* o = objectsByName.value(base)) {
            if (sub == u"FONT") {
                if (n == u"COLOR")
                    return Value(colorToInt(o->font.color));
                if (n == u"STYLE")
                    return Value(o->font.style);
                if (n == u"HEIGHT")
                    return Value(o->font.height);
                if (n == u"SIZE")
                    return Value(int(std::lround(o->font.pixelSize() * 72.0 / 96.0)));
                if (n == u"NAME")
                    return Value(o->font.name);
            } else if (sub == u"MEMO" || sub == u"LINES") {
                if (n == u"TEXT")
                    return Value(o->text);
                if (n == u"COUNT")
                    return Value(int(o->text.split(QLatin1Char('\n')).size()));
                if (n == u"CLEAR") {
                    setText(o, QString());
                    return {};
                }
            } else if (sub.isEmpty()) {
                if (n == u"TEXT")
                    return Value(o->text);
                if (n == u"MEMO" || n == u"LINES" || n == u"FONT" || n == u"FRAME" || n == u"FILL")
                    return Value::object(o->name + u"."_qs + name);
                if (n == u"VISIBLE")
                    return Value(o->visible);
                if (n == u"TAG")
                    return Value(o->tag);
                if (n == u"CURSOR")
                    return Value(o->cursor);
                if (n == u"COLOR")
                    return Value(colorToInt(o->fill));
                if (n == u"LEFT")
                    return Value(o->left);
                if (n == u"TOP")
                    return Value(o->top);
                if (n == u"WIDTH")
                    return Value(o->width);
                if (n == u"HEIGHT")
                    return Value(o->height);
                if (n == u"NAME")
                    return Value(o->name);
                if (n == u"VALUE")
                    return currentValue;
                if (n == u"CHECKED")
                    return Value(o->checked);
                if (n == u"DATAFIELD")
                    return Value(o->dataField);
            } else if (sub == u"FRAME") {
                if (n == u"TYP")
                    return Value(o->frame.sides);
                if (n == u"WIDTH")
                    return Value(o->frame.width);
                if (n == u"COLOR")
                    return Value(colorToInt(o->frame.color));
            } else if (sub == u"FILL") {
                if (n == u"BACKCOLOR")
                    return Value(colorToInt(o->fill));
            }
            throw expr::Error(QStringLiteral("property %1 of %2 is not supported").arg(name, obj));
        }
        if (BandState* b = bandsByName.value(base)) {
            if (n == u"VISIBLE")
                return Value(b->band->visible);
            if (n == u"HEIGHT")
                return Value(b->band->height);
            if (n == u"TOP")
                return Value(b->band->top);
            if (n == u"NAME")
                return Value(b->band->name);
            throw expr::Error(QStringLiteral("property %1 of %2 is not supported").arg(name, obj));
        }
        throw expr::Error(QStringLiteral("unknown object %1").arg(obj));
    }

    void setText(ReportObject* o, const QString& text) {
        o->text = text;
        // A text set by the script is printed as it is written, with its [expressions].
        ObjState* s = objStates.value(o->name.toUpper());
        if (s && o->allowExpressions) {
            try {
                s->memo = expr::MemoText::compile(text);
                s->singleExpr = s->memo.partCount() == 1 && !s->memo.isLiteral(0);
                s->compiled = true;
                for (const expr::AggregateCall* call : s->memo.aggregates())
                    if (call->slot < 0)
                        warn(QStringLiteral(
                                 "%1: aggregates in text set by the script are not counted")
                                 .arg(o->name));
            } catch (const expr::Error& e) {
                s->compiled = false;
                warn(QStringLiteral("%1: expression error: %2").arg(o->name, e.text()));
            }
        }
    }

    void setMember(const Value& object, const QString& name, const Value& value) override {
        const QString obj = object.stringValue();
        const QString n = name.toUpper();
        if (obj == u"Engine") {
            if (n == u"CURY") {
                curY = value.toDouble() + (ps ? ps->top : 0);
                return;
            }
            throw expr::Error(QStringLiteral("Engine.%1 cannot be set").arg(name));
        }
        const qsizetype dot = obj.indexOf(QLatin1Char('.'));
        const QString base = (dot < 0 ? obj : obj.left(dot)).toUpper();
        const QString sub = dot < 0 ? QString() : obj.mid(dot + 1).toUpper();
        if (ReportObject* o = objectsByName.value(base)) {
            if (sub == u"FONT") {
                if (n == u"COLOR")
                    o->font.color = colorFromInt(value.toInt());
                else if (n == u"STYLE")
                    o->font.style = int(value.toSetMask());
                else if (n == u"HEIGHT")
                    o->font.height = int(value.toInt());
                else if (n == u"SIZE")
                    o->font.height = -int(std::lround(value.toDouble() * 96.0 / 72.0));
                else if (n == u"NAME")
                    o->font.name = value.toString();
                else
                    throw expr::Error(
                        QStringLiteral("property Font.%1 is not supported").arg(name));
                return;
            }
            if (sub == u"MEMO" || sub == u"LINES") {
                if (n == u"TEXT") {
                    setText(o, value.toString());
                    return;
                }
            } else if (sub == u"FRAME") {
                if (n == u"TYP") {
                    o->frame.sides = int(value.toSetMask());
                    return;
                }
                if (n == u"WIDTH") {
                    o->frame.width = value.toDouble();
                    return;
                }
                if (n == u"COLOR") {
                    o->frame.color = colorFromInt(value.toInt());
                    return;
                }
            } else if (sub == u"FILL") {
                if (n == u"BACKCOLOR") {
                    o->fill = colorFromInt(value.toInt());
                    return;
                }
            } else if (sub.isEmpty()) {
                if (n == u"TEXT" || n == u"MEMO") {
                    setText(o, value.toString());
                    return;
                }
                if (n == u"VISIBLE") {
                    o->visible = value.toBool();
                    return;
                }
                if (n == u"TAG") {
                    o->tag = int(value.toInt());
                    return;
                }
                if (n == u"CURSOR") {
                    o->cursor = int(value.toInt());
                    return;
                }
                if (n == u"COLOR") {
                    o->fill = colorFromInt(value.toInt());
                    return;
                }
                if (n == u"LEFT") {
                    o->left = value.toDouble();
                    return;
                }
                if (n == u"TOP") {
                    o->top = value.toDouble();
                    return;
                }
                if (n == u"WIDTH") {
                    o->width = value.toDouble();
                    return;
                }
                if (n == u"HEIGHT") {
                    o->height = value.toDouble();
                    return;
                }
                if (n == u"CHECKED") {
                    o->checked = value.toBool();
                    return;
                }
                if (n == u"HALIGN") {
                    o->hAlign = HAlign(std::clamp<int>(int(value.toInt()), 0, 3));
                    return;
                }
            }
            throw expr::Error(QStringLiteral("property %1 of %2 cannot be set").arg(name, obj));
        }
        if (BandState* b = bandsByName.value(base)) {
            if (n == u"VISIBLE") {
                b->band->visible = value.toBool();
                return;
            }
            if (n == u"HEIGHT") {
                b->band->height = value.toDouble();
                return;
            }
            if (n == u"STARTNEWPAGE") {
                b->band->startNewPage = value.toBool();
                return;
            }
            throw expr::Error(QStringLiteral("property %1 of %2 cannot be set").arg(name, obj));
        }
        throw expr::Error(QStringLiteral("unknown object %1").arg(obj));
    }

    bool callMethod(const Value& object, const QString& name, std::span<const Value> args,
                    Value& out) override {
        const QString obj = object.stringValue();
        const QString n = name.toUpper();
        if (obj == u"Engine") {
            if (n == u"NEWPAGE") {
                scriptNewPage();
                return true;
            }
            if (n == u"SHOWBAND" && args.size() == 1) {
                BandState* b = bandsByName.value(args[0].stringValue().toUpper());
                if (!b)
                    throw expr::Error(
                        QStringLiteral("Engine.ShowBand: no band %1").arg(args[0].stringValue()));
                printChain(b);
                return true;
            }
            if (n == u"NEWCOLUMN") {
                scriptNewPage();
                return true;
            }
            return false;
        }
        if (obj.startsWith(u"DataSet:") || !obj.contains(QLatin1Char('.'))) {
            if (args.empty()) {
                out = getMember(object, name);
                return true;
            }
            return false;
        }
        const QString base = obj.left(obj.indexOf(QLatin1Char('.'))).toUpper();
        const QString sub = obj.mid(obj.indexOf(QLatin1Char('.')) + 1).toUpper();
        if (ReportObject* o = objectsByName.value(base)) {
            if ((sub == u"MEMO" || sub == u"LINES") && n == u"ADD" && args.size() == 1) {
                setText(o, o->text.isEmpty() ? args[0].toString()
                                             : o->text + u"\n"_qs + args[0].toString());
                return true;
            }
            if ((sub == u"MEMO" || sub == u"LINES") && n == u"CLEAR") {
                setText(o, QString());
                return true;
            }
        }
        return false;
    }

    Value getIndexed(const Value& object, std::span<const Value> index) override {
        if (object.stringValue() == u"Report.Variables" && index.size() == 1 && env.variables) {
            Value out;
            if (env.variables->evaluate(index[0].toString(), evalContext(), out))
                return out;
            return {};
        }
        return expr::Context::getIndexed(object, index);
    }

    void setIndexed(const Value& object, std::span<const Value> index,
                    const Value& value) override {
        if (object.stringValue() == u"Report.Variables" && index.size() == 1 && env.variables) {
            env.variables->set(index[0].toString(), value);
            return;
        }
        expr::Context::setIndexed(object, index, value);
    }

    // ---- building bands ---------------------------------------------------------------------

    int styleFor(ObjState& os, const FontSpec& font, const QColor& fill) {
        const ReportObject& o = *os.obj;
        ItemStyle s;
        s.font = font;
        s.frame = o.frame;
        s.fill = fill;
        s.hAlign = o.hAlign;
        s.vAlign = o.vAlign;
        s.wordWrap = o.wordWrap;
        s.rotation = o.rotation;
        s.gapX = o.gapX;
        s.gapY = o.gapY;
        s.lineSpacing = o.lineSpacing;
        s.htmlTags = o.allowHtmlTags;
        s.shape = o.shape;
        s.checkStyle = o.checkStyle;
        s.checkColor = o.checkColor;
        s.keepAspectRatio = o.keepAspectRatio;
        s.stretched = o.stretched;
        s.center = o.center;
        // The script may change any of these between rows: the whole look is compared.
        if (os.style >= 0 && stylesOwner == out && s == os.styleValue)
            return os.style;
        os.style = out->style(s);
        os.styleValue = s;
        stylesOwner = out;
        return os.style;
    }
    const PreparedPages* stylesOwner = nullptr;

    QString memoText(ObjState& s, bool& ok) {
        ReportObject& o = *s.obj;
        ok = true;
        currentMemo = &o;
        currentValue = Value();
        if (!o.allowExpressions || !s.compiled)
            return o.text;
        try {
            const expr::DisplayFormat* fmt = s.format.isPlain() ? nullptr : &s.format;
            if (s.singleExpr) {
                currentValue = s.memo.expression(0).evaluate(evalContext());
                if (o.hideZeros && currentValue.isNumeric() && currentValue.toDouble() == 0)
                    return QString();
                return expr::formatValue(currentValue, fmt, formatSettings());
            }
            QString text = s.memo.evaluate(evalContext(), fmt);
            currentValue = Value(text);
            return text;
        } catch (const expr::Error& e) {
            ok = false;
            warn(QStringLiteral("%1: %2").arg(o.name, e.text()));
            return QString();
        }
    }

    // The picture a picture object takes from a blob field of the current row; its own
    // picture when the field is NULL or holds no image.
    QByteArray fieldPicture(const ReportObject& o) {
        DataSource* src = resolveSource(o.dataSetName);
        const int field = src ? src->fieldIndex(o.dataField) : -1;
        if (field < 0) {
            warn(QStringLiteral("%1: field %2.%3 is not available")
                     .arg(o.name, o.dataSetName, o.dataField));
            return o.imageData;
        }
        const QVariant value = src->value(field);
        if (value.isNull())
            return o.imageData;
        const QByteArray image = imageBytes(value.toByteArray());
        if (image.isEmpty())
            warn(QStringLiteral("%1: field %2 holds no picture in a known format")
                     .arg(o.name, o.dataField));
        return image.isEmpty() ? o.imageData : image;
    }

    // The payload of a barcode or chart. A source that a running data band iterates is put
    // back on its row afterwards, since the handler may read it from the first row.
    QByteArray prepareCustom(const CustomObjectHandler& handler, const ReportObject& o) {
        std::vector<DataSource*> handedOut;
        CustomObjectContext ctx;
        ctx.source = [&](const QString& name) {
            DataSource* src = resolveSource(name);
            if (src)
                handedOut.push_back(src);
            return src;
        };
        ctx.evaluate = [&](const QString& text) {
            try {
                return expr::Expression::compile(text)
                    .evaluate(evalContext())
                    .toString(formatSettings());
            } catch (const expr::Error& e) {
                warn(QStringLiteral("%1: %2").arg(o.name, e.text()));
                return QString();
            }
        };
        ctx.field = [&](const QString& dataSet, const QString& name) {
            expr::FieldRef ref;
            ref.dataset = dataSet;
            ref.field = name;
            try {
                return field(ref).toString(formatSettings());
            } catch (const expr::Error& e) {
                warn(QStringLiteral("%1: %2").arg(o.name, e.text()));
                return QString();
            }
        };
        ctx.warn = [&](const QString& text) { warn(o.name + u": "_qs + text); };
        QByteArray payload = handler.prepare ? handler.prepare(o, ctx) : QByteArray();
        reposition(handedOut);
        return payload;
    }

    // Puts the sources among `moved` that running data bands iterate back on their rows.
    void reposition(const std::vector<DataSource*>& moved) {
        for (BandState* b : running) {
            if (!b->source || std::find(moved.begin(), moved.end(), b->source) == moved.end())
                continue;
            b->source->first();
            for (int i = 0; i < b->cursor && !b->source->eof(); ++i)
                b->source->next();
        }
    }

    // Items of a band at y = 0, with the band's height after stretching.
    BuiltBand buildBand(BandState& bs, bool measureOnly) {
        Band& b = *bs.band;
        BuiltBand built;
        built.height = b.height;
        if (measureOnly && !b.stretched) {
            // Only the height counts here; handlers still run, they may change what follows.
            for (ObjState& s : bs.objs) {
                runHandler(s.obj->onBeforePrint, s.obj->name);
                runHandler(s.obj->onAfterData, s.obj->name);
            }
            return built;
        }
        struct Pending {
            ObjState* s;
            PageItem item;
            double designBottom;
            double grow = 0;
        };
        std::vector<Pending> pending;
        pending.reserve(bs.objs.size());
        for (ObjState& s : bs.objs) {
            ReportObject& o = *s.obj;
            runHandler(o.onBeforePrint, o.name);
            if (!o.visible || o.kind == ObjectKind::Unsupported || o.kind == ObjectKind::Subreport)
                continue;
            Pending p{&s, PageItem(), o.top + o.height};
            PageItem& it = p.item;
            it.name = o.name;
            it.tag = o.tag;
            it.cursor = o.cursor;
            it.x = b.left + o.left;
            it.y = o.top;
            it.w = o.width;
            it.h = o.height;
            switch (o.kind) {
            case ObjectKind::Memo:
            case ObjectKind::SysMemo: {
                it.kind = ItemKind::Text;
                bool stretches =
                    b.stretched && o.stretchMode == StretchMode::ActualHeight && o.rotation == 0;
                if (measureOnly && !stretches) {
                    runHandler(o.onAfterData, o.name);
                    break;
                }
                bool ok = true;
                it.text = memoText(s, ok);
                runHandler(o.onAfterData, o.name);
                FontSpec font = o.font;
                QColor fill = o.fill;
                // Highlights count when measuring too: their font style changes the lines.
                {
                    for (size_t i = 0; i < s.highlightConditions.size(); ++i) {
                        if (s.highlightConditions[i].isEmpty())
                            continue;
                        bool on = false;
                        try {
                            on = s.highlightConditions[i].evaluateBool(evalContext());
                        } catch (const expr::Error& e) {
                            warn(QStringLiteral("%1: highlight: %2").arg(o.name, e.text()));
                        }
                        if (on) {
                            const Highlight& h = o.highlights[i];
                            if (h.fontColor.isValid())
                                font.color = h.fontColor;
                            if (h.fillColor.isValid())
                                fill = h.fillColor;
                            if (h.fontStyle >= 0)
                                font.style = h.fontStyle;
                            break;
                        }
                    }
                    it.style = styleFor(s, font, fill);
                }
                if (stretches) {
                    double inner = o.width - 2 * o.gapX;
                    double need = 0;
                    const double frame = o.frame.sides ? o.frame.width : 0;
                    if (o.allowHtmlTags) {
                        RichLines lines = breakRichText(parseHtmlTags(it.text, font), inner,
                                                        o.wordWrap, o.lineSpacing);
                        if (!lines.lines.empty())
                            need =
                                double(lines.lines.size()) * lines.lineHeight + o.gapY * 2 + frame;
                    } else {
                        TextLines lines =
                            breakText(it.text, font, inner, o.wordWrap, o.lineSpacing);
                        need = memoTextHeight(lines, o.gapY, frame);
                    }
                    p.grow = need - o.height;
                    it.h = std::max(0.0, need);
                }
                break;
            }
            case ObjectKind::Line:
                it.kind = ItemKind::Line;
                if (!measureOnly)
                    it.style = styleFor(s, o.font, QColor());
                break;
            case ObjectKind::Shape:
                it.kind = ItemKind::Shape;
                if (!measureOnly)
                    it.style = styleFor(s, o.font, o.fill);
                break;
            case ObjectKind::Picture:
                it.kind = ItemKind::Picture;
                it.image = o.dataField.isEmpty() ? o.imageData : fieldPicture(o);
                if (!measureOnly)
                    it.style = styleFor(s, o.font, o.fill);
                break;
            case ObjectKind::CheckBox: {
                it.kind = ItemKind::CheckBox;
                bool checked = o.checked;
                if (!measureOnly) {
                    try {
                        if (!s.checkExpression.isEmpty())
                            checked = s.checkExpression.evaluateBool(evalContext());
                        else if (!o.dataField.isEmpty() && !o.dataSetName.isEmpty()) {
                            expr::FieldRef ref;
                            ref.dataset = o.dataSetName;
                            ref.field = o.dataField;
                            checked = field(ref).toBool();
                        }
                    } catch (const expr::Error& e) {
                        warn(QStringLiteral("%1: %2").arg(o.name, e.text()));
                    }
                    it.style = styleFor(s, o.font, o.fill);
                }
                it.checked = checked;
                break;
            }
            case ObjectKind::Custom: {
                const CustomObjectHandler* handler = customObject(o.className);
                if (!handler) {
                    warn(QStringLiteral("%1 %2 is not rendered").arg(o.className, o.name));
                    continue;
                }
                it.kind = ItemKind::Custom;
                it.customClass = o.className;
                if (!measureOnly) {
                    it.image = prepareCustom(*handler, o);
                    it.style = styleFor(s, o.font, o.fill);
                }
                break;
            }
            case ObjectKind::Subreport:
            case ObjectKind::Unsupported:
                break;
            }
            pending.push_back(std::move(p));
        }
        if (b.stretched) {
            // Objects below a grown object move down by its growth.
            for (auto& p : pending) {
                double shift = 0;
                for (auto& q : pending)
                    if (&q != &p && q.grow > 0 && p.s->obj->top >= q.designBottom - 0.01)
                        shift = std::max(shift, q.grow);
                p.item.y += shift;
            }
            double bottom = b.height;
            for (auto& p : pending)
                if (p.s->obj->stretchMode == StretchMode::ActualHeight || p.grow != 0)
                    bottom = std::max(bottom, p.item.y + p.item.h);
                else
                    bottom = std::max(bottom, std::min(p.item.y + p.item.h, p.item.y + p.item.h));
            built.height = bottom;
            for (auto& p : pending)
                if (p.s->obj->stretchMode == StretchMode::MaxHeight)
                    p.item.h = std::max(p.item.h, built.height - p.item.y);
        }
        built.items.reserve(pending.size());
        for (auto& p : pending)
            built.items.push_back(std::move(p.item));
        return built;
    }

    void place(BuiltBand& built, double y, double dx = 0) {
        if (!finalPass)
            return;
        for (auto& it : built.items) {
            it.x += ps->left + subX + dx;
            it.y += y;
            cur.items.push_back(std::move(it));
        }
    }

    void afterPrint(BandState& bs) {
        for (ObjState& s : bs.objs)
            runHandler(s.obj->onAfterPrint, s.obj->name);
        runHandler(bs.band->onAfterPrint, bs.band->name);
    }

    bool isPageBand(const BandState& bs) const {
        auto k = bs.band->kind;
        return k == BandKind::PageHeader || k == BandKind::PageFooter || k == BandKind::Overlay ||
               k == BandKind::ColumnFooter;
    }

    // Prints a band and its chain of child bands at the current position, breaking the page
    // first when the band does not fit.
    void printChain(BandState* bs) {
        while (bs) {
            checkCancel();
            Band& b = *bs->band;
            runHandler(b.onBeforePrint, b.name);
            if (!b.visible) {
                if (b.printChildIfInvisible) {
                    bs = bs->child;
                    continue;
                }
                return;
            }
            BuiltBand built = buildBand(*bs, !finalPass);
            if (printCell(*bs, built)) {
                bs = bs->child;
                continue;
            }
            double need = built.height;
            if (b.keepChild && bs->child && bs->child->band->visible)
                need += bs->child->band->height;
            // Below the top of the page and too tall for the rest of it.
            auto breaks = [&] {
                return curY + need > bottomLimit + 0.01 && curY > contentTop + 0.01;
            };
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
    }

    // The pages that subreports of a band print, below their place in the band; what follows
    // the band goes below the longer of the two.
    void printSubreports(BandState& bs, double bandTop) {
        for (const ObjState& s : bs.objs) {
            const ReportObject& o = *s.obj;
            if (o.kind != ObjectKind::Subreport || !o.visible)
                continue;
            PageState* sub = subPageStates.value(o.subPage.toUpper());
            if (!sub || subDepth > 8) {
                warn(QStringLiteral("%1: page %2 of the subreport is not available")
                         .arg(o.name, o.subPage));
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

    // Cuts a band at `limit` (from its top): items above stay, items below go to the returned
    // rest (from its top), memo texts across the cut keep the lines that fit and pass the others
    // on; other items across it go on whole.
    BuiltBand splitBand(BuiltBand& built, double limit) {
        BuiltBand rest;
        std::vector<PageItem> stay;
        // A split text needs its gap again on the next page: what lies below it moves down.
        std::vector<std::pair<double, double>> grown; // (bottom in the rest, growth)
        for (PageItem& it : built.items) {
            const double bottom = it.y + it.h;
            if (bottom <= limit + 0.01) {
                stay.push_back(std::move(it));
                continue;
            }
            if (it.y >= limit - 0.01) {
                it.y -= limit;
                rest.items.push_back(std::move(it));
                continue;
            }
            const ItemStyle& st = out->styleAt(it.style);
            if (it.kind == ItemKind::Text && !st.htmlTags && st.rotation == 0 &&
                !it.text.isEmpty()) {
                TextLines lines =
                    breakText(it.text, st.font, it.w - 2 * st.gapX, st.wordWrap, st.lineSpacing);
                const qsizetype fit =
                    qsizetype(std::floor((limit - it.y - st.gapY + 0.01) / lines.lineHeight));
                if (fit >= lines.lines.size()) {
                    it.h = limit - it.y; // only the space under the text is cut
                    stay.push_back(std::move(it));
                    continue;
                }
                if (fit > 0) {
                    PageItem next = it;
                    it.text = lines.lines.mid(0, fit).join(QLatin1Char('\n'));
                    it.h = limit - it.y;
                    next.text = lines.lines.mid(fit).join(QLatin1Char('\n'));
                    next.y = 0;
                    next.h =
                        std::max(bottom - limit,
                                 double(lines.lines.size() - fit) * lines.lineHeight + 2 * st.gapY);
                    if (next.h > bottom - limit + 0.01)
                        grown.emplace_back(bottom - limit, next.h - (bottom - limit));
                    stay.push_back(std::move(it));
                    rest.items.push_back(std::move(next));
                    continue;
                }
            }
            if (it.y <= 0.01) {
                // Already at the top of the piece: moving it on would never end.
                stay.push_back(std::move(it));
                continue;
            }
            it.y = 0;
            rest.items.push_back(std::move(it));
        }
        built.items = std::move(stay);
        double growth = 0;
        for (const auto& g : grown)
            growth = std::max(growth, g.second);
        for (PageItem& it : rest.items) {
            double shift = 0;
            for (const auto& [at, by] : grown)
                if (it.y >= at - 0.01)
                    shift = std::max(shift, by);
            it.y += shift;
        }
        rest.height = built.height - limit + growth;
        for (const PageItem& it : rest.items)
            rest.height = std::max(rest.height, it.y + it.h);
        built.height = limit;
        return rest;
    }

    // A data band with columns prints its rows across, then down: a row after the first of a
    // line goes beside the one before while nothing else printed below them and it fits.
    bool printCell(BandState& bs, BuiltBand& built) {
        const Band& b = *bs.band;
        if (b.columns <= 1 || bs.column <= 0 || bs.column >= b.columns || bs.linePage != area ||
            std::abs(curY - (bs.lineTop + bs.lineHeight)) > 0.01 ||
            bs.lineTop + built.height > bottomLimit + 0.01)
            return false;
        const double pitch =
            (b.columnWidth > 0 ? b.columnWidth : b.width / b.columns) + b.columnGap;
        place(built, bs.lineTop, bs.column * pitch + columnX());
        bs.lineHeight = std::max(bs.lineHeight, built.height);
        curY = bs.lineTop + bs.lineHeight;
        bs.column = (bs.column + 1) % b.columns;
        afterPrint(bs);
        resetAccumulators(&bs);
        return true;
    }

    // ---- pages -----------------------------------------------------------------------------

    void checkCancel() {
        if (env.cancel && env.cancel->load())
            throw Cancelled();
    }

    void startPage() {
        ++pageNo;
        ++pagesStarted;
        ++area;
        pageColumn = 0;
        cur = PreparedPage();
        cur.width = ps->width;
        cur.height = ps->height;
        pageOpen = true;
        curY = ps->top;
        bottomLimit = ps->height - ps->bottom;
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

    // Page columns fill down, then across: the next column of the page starts at the top of
    // the first, below its column header.
    bool nextColumn() {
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

    double columnX() const {
        const int columns = ps->page->columns;
        if (columns <= 1 || pageColumn == 0)
            return 0;
        const double width = ps->page->columnWidth > 0
                                 ? ps->page->columnWidth * PixelsPerMm
                                 : (ps->width - ps->left - ps->right) / columns;
        return pageColumn * width;
    }

    void finishPage(bool last) {
        if (!pageOpen)
            return;
        pageOpen = false;
        if (ps->columnFooter) {
            curY = std::max(curY, bottomLimit);
            printChain(ps->columnFooter);
        }
        if (ps->pageFooter) {
            Band& fb = *ps->pageFooter->band;
            bool print = (pageNo > 1 || fb.printOnFirstPage) && (!last || fb.printOnLastPage);
            if (print) {
                curY = ps->height - ps->bottom - fb.height;
                printChain(ps->pageFooter);
            }
        }
        if (ps->overlay) {
            curY = ps->top + ps->overlay->band->top;
            printChain(ps->overlay);
        }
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
        runHandler(ps->page->onAfterPrint, ps->page->name);
        if (finalPass) {
            // Page items are in paper coordinates: shift band items by the left margin.
            out->add(std::move(cur));
            if (env.progress && !env.progress(out->count()))
                throw Cancelled();
        }
        cur = PreparedPage();
    }

    // A new page; with `orColumn` (a band that does not fit) the next page column when the page
    // has one left.
    void newPage(bool orColumn = false) {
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

    // Starts keeping what prints from here on together (when no outer block is kept already);
    // true when this call started it.
    bool startKeeping(const void* owner) {
        if (keep.owner)
            return false;
        keep = keepHere(owner);
        return true;
    }
    void stopKeeping(const void* owner) {
        if (keep.owner == owner)
            keep.owner = nullptr;
    }

    void scriptNewPage() { newPage(); }

    // ---- data ------------------------------------------------------------------------------

    // Whether a detail band of d has a row to print for d's current row.
    bool detailHasRows(BandState& d) {
        for (BandState* det : d.details) {
            if (!det->source) {
                if (det->band->rowCount > 0)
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
    bool rowPrints(BandState& d) {
        return rowPasses(d) &&
               (d.details.empty() || d.band->printIfDetailEmpty || detailHasRows(d));
    }

    bool rowPasses(BandState& d) {
        if (d.filter.isEmpty())
            return true;
        try {
            return d.filter.evaluateBool(evalContext());
        } catch (const expr::Error& e) {
            warn(QStringLiteral("%1: filter: %2").arg(d.band->name, e.text()));
            return true;
        }
    }

    Value evalCondition(Group& g) {
        if (g.condition.isEmpty())
            return {};
        try {
            return g.condition.evaluate(evalContext());
        } catch (const expr::Error& e) {
            warn(QStringLiteral("%1: group condition: %2").arg(g.header->band->name, e.text()));
            return {};
        }
    }

    void printGroupHeader(Group& g) {
        Band& b = *g.header->band;
        if (b.startNewPage && curY > contentTop + 0.01)
            newPage();
        if (b.keepTogether)
            startKeeping(g.header);
        printChain(g.header);
        if (b.reprintOnNewPage)
            reprintHeaders.push_back(g.header);
    }

    void printGroupFooter(Group& g) {
        auto it = std::find(reprintHeaders.begin(), reprintHeaders.end(), g.header);
        if (it != reprintHeaders.end())
            reprintHeaders.erase(it);
        if (g.footer)
            printChain(g.footer);
        stopKeeping(g.header);
    }

    void runDataBand(BandState& d) {
        DataSource* src = d.source;
        int virtualRows = src ? -1 : d.band->rowCount;
        if (!src && virtualRows <= 0)
            return;
        int row = 0;
        auto atEnd = [&] { return src ? src->eof() : row >= virtualRows; };
        auto advance = [&] {
            if (src)
                src->next();
            ++row;
            d.cursor = row;
        };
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
        while (!atEnd() && !rowPrints(d))
            advance();
        if (atEnd()) {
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
        // Footers print with the last printed row: the source steps back over the rows skipped
        // since (filtered out, or without details), when it can, and forward again after.
        int sinceLast = 0;
        auto backToLast = [&] {
            int steps = 0;
            while (src && steps < sinceLast && src->prior())
                ++steps;
            d.cursor = row - steps;
            return steps;
        };
        auto forward = [&](int steps) {
            for (int i = 0; i < steps; ++i)
                src->next();
            d.cursor = row;
        };
        while (!atEnd()) {
            checkCancel();
            ++d.line;
            currentData = &d;
            if (d.band->startNewPage && !first && curY > contentTop + 0.01)
                newPage();
            first = false;
            // Counted after the row is placed, so a footer printed at a page break before
            // this row does not include it.
            if (d.band->keepFooter)
                lastRow = keepHere(d.footer);
            const bool keeping = d.band->keepTogether && startKeeping(&d);
            printChain(&d);
            accumulate(&d);
            for (BandState* det : d.details)
                runDataBand(*det);
            if (keeping)
                stopKeeping(&d);
            if (keepingHeader)
                stopKeeping(d.header);
            currentData = &d;
            advance();
            sinceLast = 1;
            while (!atEnd() && !rowPrints(d)) {
                advance();
                ++sinceLast;
            }
            if (atEnd())
                break;
            if (!d.groups.empty()) {
                int changed = -1;
                for (size_t k = 0; k < d.groups.size(); ++k)
                    if (!valuesEqual(evalCondition(d.groups[k]), d.groups[k].value)) {
                        changed = int(k);
                        break;
                    }
                if (changed >= 0) {
                    const int steps = backToLast();
                    for (int k = int(d.groups.size()) - 1; k >= changed; --k)
                        printGroupFooter(d.groups[size_t(k)]);
                    forward(steps);
                    for (size_t k = size_t(changed); k < d.groups.size(); ++k) {
                        d.groups[k].value = evalCondition(d.groups[k]);
                        printGroupHeader(d.groups[k]);
                    }
                }
            }
        }
        const int steps = backToLast();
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
        forward(steps);
        currentData = outerData;
    }

    // ---- passes ----------------------------------------------------------------------------

    void runPass() {
        pageNo = 0;
        pagesStarted = 0;
        reprintHeaders.clear();
        keep = Keep();
        currentData = nullptr;
        for (auto& a : accumulators)
            a.reset();
        if (script) {
            try {
                script->runMain(*scope);
            } catch (const expr::Error& e) {
                warn(QStringLiteral("script error in the main block: %1").arg(e.text()));
            }
        }
        runHandler(tpl.onStartReport, u"Report"_qs);
        for (auto& p : pageStates) {
            if (!p->page->visible || subPageStates.contains(p->page->name.toUpper()))
                continue;
            ps = p.get();
            titlePending = true;
            startPage();
            for (BandState* m : ps->masters)
                runDataBand(*m);
            currentData = nullptr;
            if (ps->summary)
                printChain(ps->summary);
            finishPage(true);
        }
        runHandler(tpl.onStopReport, u"Report"_qs);
    }

    bool usesTotalPages() const {
        if (tpl.doublePass)
            return true;
        auto check = [](const ReportObject& o) {
            return o.text.contains(u"TotalPages"_qs, Qt::CaseInsensitive);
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
        return tpl.scriptText.contains(u"TotalPages"_qs, Qt::CaseInsensitive);
    }

    bool run(PreparedPages& pages) {
        out = &pages;
        setupSources();
        for (auto& p : tpl.pages)
            setupPage(p);
        setupSubreports();
        setupAggregates();
        setupScript();
        const Template pristine = tpl;
        try {
            if (usesTotalPages()) {
                finalPass = false;
                runPass();
                totalPages = pagesStarted;
                // The final pass starts from the template as written.
                restoreTemplate(pristine);
            }
            finalPass = true;
            runPass();
        } catch (const Cancelled&) {
            return false;
        }
        return true;
    }

    void restoreTemplate(const Template& pristine) {
        for (size_t i = 0; i < tpl.pages.size(); ++i) {
            auto& dst = tpl.pages[i];
            const auto& src = pristine.pages[i];
            for (size_t k = 0; k < dst.bands.size(); ++k) {
                Band& b = dst.bands[k];
                const Band& sb = src.bands[k];
                b.visible = sb.visible;
                b.height = sb.height;
                b.startNewPage = sb.startNewPage;
                for (size_t j = 0; j < b.objects.size(); ++j)
                    restoreObject(b.objects[j], sb.objects[j]);
            }
            for (size_t j = 0; j < dst.objects.size(); ++j)
                restoreObject(dst.objects[j], src.objects[j]);
        }
    }

    void restoreObject(ReportObject& o, const ReportObject& s) {
        if (o.text != s.text) {
            o.text = s.text;
            if (ObjState* st = objStates.value(o.name.toUpper())) {
                st->memo = st->original;
                st->compiled = st->originalCompiled;
                st->singleExpr =
                    st->compiled && st->memo.partCount() == 1 && !st->memo.isLiteral(0);
            }
        }
        o.visible = s.visible;
        o.font = s.font;
        o.fill = s.fill;
        o.frame = s.frame;
        o.tag = s.tag;
        o.cursor = s.cursor;
        o.left = s.left;
        o.top = s.top;
        o.width = s.width;
        o.height = s.height;
        o.checked = s.checked;
        o.hAlign = s.hAlign;
        o.vAlign = s.vAlign;
        o.wordWrap = s.wordWrap;
        o.rotation = s.rotation;
    }
};

Layout::Layout(const Template& report, LayoutEnvironment env)
    : d(new Impl(report, std::move(env))) {}

Layout::~Layout() {
    delete d;
}

bool Layout::run(PreparedPages& pages) {
    return d->run(pages);
}

QStringList Layout::warnings() const {
    return d->warningList;
}

} // namespace engine
