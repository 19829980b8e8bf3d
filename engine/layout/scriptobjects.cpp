// The names and members that expressions and the script see: fields of the data sources,
// system variables, totals, report variables, and the objects Engine, Report, datasets,
// objects and bands with their properties, the dialog pages and their controls (Impl as
// expr::Context), event handlers, and the showing of the dialog pages before the passes.
//
// Objects are passed around as Value::object names ("Memo1", "Memo1.Font", "DataSet:ORDERS",
// "Engine"); a member is looked up by name on every call. Setting a property changes the
// template copy (restored before the final pass, see layout.cpp); a text set by the script is
// compiled again here. Reading never moves a data source, except the dataset methods First and
// Next that a script calls on purpose. Unknown names and properties throw expr::Error, which
// the handler that asked reports as a warning (runHandler).

#include "engine/dialog/properties.h"
#include "engine/expr/error.h"
#include "engine/layout/layout_p.h"
#include "engine/template/values.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace engine {

using expr::Value;
using layout_detail::Accumulator;
using layout_detail::BandState;
using layout_detail::ObjState;

// A handler gets one argument, the sender's name as an object value. missingHandlers lets each
// absent routine be reported only once, with the first sender that asked for it, so a handler tied
// to a band of a thousand rows gives one warning. When no script was compiled, every handler takes
// this path. An expr::Error from the script ends here as a warning, so the layout goes on after a
// failed handler.
void Layout::Impl::callHandler(const QString& handler, const QString& sender) {
    if (!script || !script->hasRoutine(handler)) {
        if (!missingHandlers.contains(handler)) {
            missingHandlers.insert(handler);
            warn(u"%1: event handler %2 is not defined in the script"_s.arg(sender, handler));
        }
        return;
    }
    try {
        Value arg = Value::object(sender);
        script->call(handler, std::span<const Value>(&arg, 1), *scope);
    } catch (const expr::Error& e) {
        warn(u"%1: script error in %2: %3"_s.arg(sender, handler, e.text()));
    }
}

// Finds the source and column of a field reference once and caches them as a slot, so later rows
// skip the name search. The failures are cached too: -2 stands for an unknown dataset and -3 for
// an unknown field, and both throw again on each read.
Value Layout::Impl::field(const expr::FieldRef& ref) {
    int slot = -1;
    if (!cachedSlot(ref, slot)) {
        slot = -2;
        auto it = sourceIndex.constFind(ref.dataset.toUpper());
        if (it != sourceIndex.cend()) {
            int f = sourceList[size_t(*it)]->fieldIndex(ref.field);
            // Packs both indexes into one int, the source above bit 16 and the field below it.
            // Source 2 with field 5 gives 131077, and the code below gets back 131077 >> 16 = 2
            // and 131077 & 0xFFFF = 5. A field index must stay below 65536, and the slot must not
            // turn negative, because negative values mark the failures.
            if (f >= 0)
                slot = (*it << 16) | f;
            else
                slot = -3;
        }
        cacheSlot(ref, slot);
    }
    if (slot == -2)
        throw expr::Error(u"dataset %1 is not available"_s.arg(ref.dataset));
    if (slot == -3)
        throw expr::Error(u"dataset %1 has no field %2"_s.arg(ref.dataset, ref.field));
    DataSource* src = sourceList[size_t(slot >> 16)];
    // Past the last row there is no current record, so the field reads as an empty value instead
    // of an error.
    if (src->eof())
        return {};
    return Value::fromVariant(src->value(slot & 0xFFFF));
}

Value Layout::Impl::systemVariable(expr::SystemVariable v) {
    switch (v) {
    case expr::SystemVariable::Page:
    case expr::SystemVariable::PageN:
        return Value(pageNo);
    case expr::SystemVariable::TotalPages:
    case expr::SystemVariable::TotalPagesN:
        // Until the final pass the total may still be growing, so the larger of the two numbers
        // keeps the total from falling below the current page: on page 4 with a stored total of 0
        // it gives 4.
        return Value(finalPass ? totalPages : std::max(pageNo, totalPages));
    case expr::SystemVariable::Line:
    case expr::SystemVariable::LineN:
        // Outside a data band there is no current row, and the line number reads as 0.
        return Value(currentData ? currentData->line : 0);
    case expr::SystemVariable::CopyName:
        return Value(QString());
    case expr::SystemVariable::Value:
        return currentValue;
    default:
        return expr::Context::systemVariable(v);
    }
}

// A date set in the environment fixes the clock for the whole run; without one, each call reads
// the system time anew.
QDateTime Layout::Impl::now() const {
    return env.now.isValid() ? env.now : QDateTime::currentDateTime();
}

// Reads the running figures that belong to this call. The slot is handed out by setupAggregates,
// so a call in a text that was compiled later has none and is refused here.
Value Layout::Impl::aggregate(const expr::AggregateCall& call) {
    if (call.slot < 0 || call.slot >= int(accumulators.size()))
        throw expr::Error(u"aggregate is not available here"_s);
    const Accumulator& a = accumulators[size_t(call.slot)];
    switch (call.kind) {
    case expr::AggregateKind::Sum:
        // The rounding drops any fraction left by floating-point adding and makes the result an
        // integer: 2.9999999 becomes 3.
        return a.integral ? Value(qint64(std::llround(a.sum))) : Value(a.sum);
    case expr::AggregateKind::Count:
        return Value(a.count);
    case expr::AggregateKind::Avg:
        // With no rows counted the average is 0, which avoids dividing by zero. A sum of 7 over 2
        // rows gives 3.5.
        return a.count ? Value(a.sum / double(a.count)) : Value(0);
    case expr::AggregateKind::Min:
        return a.any ? a.min : Value(0);
    case expr::AggregateKind::Max:
        return a.any ? a.max : Value(0);
    }
    return {};
}

// The order of the tests decides who wins when a name is used twice: report variables hide objects
// and bands, these hide Engine, Report and the datasets, and so on down to the built-in constants.
// Moving a test changes what existing reports print.
bool Layout::Impl::lookup(const expr::NameRef& name, Value& out) {
    if (env.variables && env.variables->evaluate(name.name, evalContext(), out))
        return true;
    if (objectsByName.contains(name.upper) || bandsByName.contains(name.upper)) {
        // The value carries the name as the template spells it, whatever case the expression used.
        // An object wins over a band of the same name.
        out = Value::object(objectsByName.contains(name.upper)
                                ? objectsByName.value(name.upper)->name
                                : bandsByName.value(name.upper)->band->name);
        return true;
    }
    if (name.upper == u"ENGINE" || name.upper == u"REPORT") {
        // getMember, setMember and callMethod compare these names case-sensitively, so the
        // spelling has to be exactly this one.
        out = Value::object(name.upper == u"ENGINE" ? u"Engine"_s : u"Report"_s);
        return true;
    }
    if (sourceIndex.contains(name.upper)) {
        // The prefix keeps a dataset apart from an object or control of the same name when the
        // members are looked up.
        out = Value::object(u"DataSet:"_s + name.upper);
        return true;
    }
    if (env.dialogs && dialog::isDialogObject(*env.dialogs, name.name)) {
        out = Value::object(name.name);
        return true;
    }
    // The host is asked only after the report's own names, so it cannot replace one of them.
    if (env.getValue && env.getValue(name.name, out))
        return true;
    return objectConstant(name.upper, out) || chartConstant(name.upper, out);
}

bool Layout::Impl::callFunction(const expr::FunctionRef& fn, std::span<const Value> args,
                                Value& out) {
    // Both the function table and its handler are needed; otherwise false tells the caller that
    // the function was not handled here.
    if (env.functions && env.functionHandler)
        return env.functions->call(fn, args, env.functionHandler, out);
    return false;
}

void Layout::Impl::setVariable(const QString& name, const Value& value) {
    if (env.variables)
        env.variables->set(name, value);
}

Value Layout::Impl::getMember(const Value& object, const QString& name) {
    const QString obj = object.stringValue();
    const QString n = name.toUpper();
    if (obj == u"Engine")
        return engineMember(n, name);
    if (obj == u"Report") {
        if (n == u"VARIABLES")
            return Value::object(u"Report.Variables"_s);
        if (n == u"ENGINE")
            return Value::object(u"Engine"_s);
        throw expr::Error(u"Report.%1 is not supported"_s.arg(name));
    }
    if (obj.startsWith(u"DataSet:"))
        return dataSetMember(obj.mid(8), n, name);
    // Splits at the first dot: "Memo1.Font" becomes base MEMO1 and sub FONT, while "Memo1" leaves
    // sub empty.
    const qsizetype dot = obj.indexOf(QLatin1Char('.'));
    const QString base = (dot < 0 ? obj : obj.left(dot)).toUpper();
    const QString sub = dot < 0 ? QString() : obj.mid(dot + 1).toUpper();
    if (ReportObject* o = objectsByName.value(base)) {
        Value out;
        if (objectMember(o, sub, n, name, out))
            return out;
        throw expr::Error(u"property %1 of %2 is not supported"_s.arg(name, obj));
    }
    if (BandState* b = bandsByName.value(base)) {
        Value out;
        if (bandMember(*b, n, out))
            return out;
        throw expr::Error(u"property %1 of %2 is not supported"_s.arg(name, obj));
    }
    Value out;
    // Reading ShowModal without parentheses opens the page, just as calling it does. This has to
    // come before the general dialog lookup, which would otherwise be asked for the name.
    if (dialog::DialogPage* page = env.dialogs ? env.dialogs->findPage(obj) : nullptr;
        page && n == u"SHOWMODAL")
        return Value(showDialog(*page));
    if (env.dialogs && dialog::getMember(*env.dialogs, obj, name, out))
        return out;
    throw expr::Error(u"unknown object %1"_s.arg(obj));
}

// Engine.<n>; NewPage breaks the page when read as well as when called.
Value Layout::Impl::engineMember(const QString& n, const QString& name) {
    // The script counts from the top margin, while curY counts from the paper's edge: curY 150
    // with a top margin of 40 reads as 110. Before a page is set up there is no margin to take
    // off.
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
    throw expr::Error(u"Engine.%1 is not supported"_s.arg(name));
}

Value Layout::Impl::dataSetMember(const QString& dataSet, const QString& n, const QString& name) {
    DataSource* src = resolveSource(dataSet);
    if (!src)
        throw expr::Error(u"no dataset %1"_s.arg(dataSet));
    if (n == u"EOF")
        return Value(src->eof());
    if (n == u"RECORDCOUNT")
        return Value(src->recordCount());
    if (n == u"FIRST") {
        // This moves the same source object that the bands and field() read, so the expressions
        // that follow see the new row.
        src->first();
        return {};
    }
    if (n == u"NEXT") {
        src->next();
        return {};
    }
    throw expr::Error(u"dataset property %1 is not supported"_s.arg(name));
}

void Layout::Impl::setText(ReportObject* o, const QString& text) {
    o->text = text;
    // A text set by the script is printed as it is written, with its [expressions].
    ObjState* s = objStates.value(o->name.toUpper());
    if (s && o->allowExpressions) {
        try {
            s->memo = expr::MemoText::compile(text);
            // True only for a text that is one expression and nothing else: "[Total]" has one part
            // that is not literal, "Sum: [Total]" has two parts.
            s->singleExpr = s->memo.partCount() == 1 && !s->memo.isLiteral(0);
            s->compiled = true;
            // Slots were given out before the first pass, so a new aggregate has no accumulator,
            // and aggregate() will throw when it is evaluated.
            for (const expr::AggregateCall* call : s->memo.aggregates())
                if (call->slot < 0)
                    warn(
                        u"%1: aggregates in text set by the script are not counted"_s.arg(o->name));
        } catch (const expr::Error& e) {
            s->compiled = false;
            warn(u"%1: expression error: %2"_s.arg(o->name, e.text()));
        }
    }
}

void Layout::Impl::setMember(const Value& object, const QString& name, const Value& value) {
    const QString obj = object.stringValue();
    const QString n = name.toUpper();
    if (obj == u"Engine") {
        if (n == u"CURY") {
            // The reverse of reading CurY: setting 110 with a top margin of 40 stores 150.
            curY = value.toDouble() + (ps ? ps->top : 0);
            return;
        }
        throw expr::Error(u"Engine.%1 cannot be set"_s.arg(name));
    }
    const qsizetype dot = obj.indexOf(QLatin1Char('.'));
    const QString base = (dot < 0 ? obj : obj.left(dot)).toUpper();
    const QString sub = dot < 0 ? QString() : obj.mid(dot + 1).toUpper();
    if (ReportObject* o = objectsByName.value(base)) {
        if (setObjectMember(o, sub, n, name, value))
            return;
        throw expr::Error(u"property %1 of %2 cannot be set"_s.arg(name, obj));
    }
    if (BandState* b = bandsByName.value(base)) {
        if (setBandMember(*b, n, value))
            return;
        throw expr::Error(u"property %1 of %2 cannot be set"_s.arg(name, obj));
    }
    if (env.dialogs && dialog::setMember(*env.dialogs, obj, name, value))
        return;
    throw expr::Error(u"unknown object %1"_s.arg(obj));
}

// Returns false when no object here knows the method, and throws when the method is known but
// cannot be carried out.
bool Layout::Impl::callMethod(const Value& object, const QString& name, std::span<const Value> args,
                              Value& out) {
    const QString obj = object.stringValue();
    const QString n = name.toUpper();
    if (obj == u"Engine") {
        if (n == u"NEWPAGE") {
            scriptNewPage();
            return true;
        }
        if (n == u"SHOWBAND" && args.size() == 1) {
            if (inObjectEvent)
                throw expr::Error(u"Engine.ShowBand: the pages are prepared already"_s);
            BandState* b = bandsByName.value(args[0].stringValue().toUpper());
            if (!b)
                throw expr::Error(u"Engine.ShowBand: no band %1"_s.arg(args[0].stringValue()));
            printChain(b);
            return true;
        }
        if (n == u"NEWCOLUMN") {
            scriptNewPage();
            return true;
        }
        return false;
    }
    if (callChartMethod(obj, n, args) || callCrossMethod(obj, n, args))
        return true;
    const QString base = obj.section(QLatin1Char('.'), 0, 0).toUpper();
    // Dialog controls are asked only when no report object or band has the name, so the report's
    // own objects win.
    if (env.dialogs && !objectsByName.contains(base) && !bandsByName.contains(base)) {
        if (dialog::DialogPage* page = env.dialogs->findPage(obj);
            page && n == u"SHOWMODAL" && args.empty()) {
            out = Value(showDialog(*page));
            return true;
        }
        if (dialog::callMethod(*env.dialogs, obj, name, args, out))
            return true;
    }
    const QString sub = obj.contains(QLatin1Char('.'))
                            ? obj.mid(obj.indexOf(QLatin1Char('.')) + 1).toUpper()
                            : QString();
    if (ReportObject* o = obj.startsWith(u"DataSet:") ? nullptr : objectsByName.value(base);
        o && callObjectMethod(o, sub, n, args, out))
        return true;
    if (obj.startsWith(u"DataSet:") || !obj.contains(QLatin1Char('.'))) {
        // A call without arguments is treated as reading the member, which is how First() and
        // Next() reach dataSetMember. An unknown name therefore throws from getMember instead of
        // returning false.
        if (args.empty()) {
            out = getMember(object, name);
            return true;
        }
        return false;
    }
    return false;
}

Value Layout::Impl::getIndexed(const Value& object, std::span<const Value> index) {
    if (object.stringValue() == u"Report.Variables" && index.size() == 1 && env.variables) {
        Value out;
        // A variable that does not exist reads as an empty value, not as an error.
        if (env.variables->evaluate(index[0].toString(), evalContext(), out))
            return out;
        return {};
    }
    bool chart = false;
    // The flag, not the value, tells whether the object was a chart's, because an empty item can
    // be a proper answer.
    if (Value item = chartItem(object, index, chart); chart)
        return item;
    Value out;
    if (env.dialogs && dialog::getIndexed(*env.dialogs, object.stringValue(), index, out))
        return out;
    return expr::Context::getIndexed(object, index);
}

void Layout::Impl::setIndexed(const Value& object, std::span<const Value> index,
                              const Value& value) {
    if (object.stringValue() == u"Report.Variables" && index.size() == 1 && env.variables) {
        env.variables->set(index[0].toString(), value);
        return;
    }
    expr::Context::setIndexed(object, index, value);
}

// Shows a dialog page through the host and returns its modal result; without a host the
// page is taken as confirmed with its stored values (a run without a person).
int Layout::Impl::showDialog(dialog::DialogPage& page) {
    if (!env.dialogHost)
        return dialog::mrOk;
    // Events of the page run through callHandler, so a script error during the dialog becomes a
    // warning and the page stays in use.
    dialog::DialogRun run(page, [this](const QString& routine, const QString& sender) {
        callHandler(routine, sender);
    });
    // Activation comes first because the page may be closed by it already; the host is then not
    // asked to show it, and the result of the run counts.
    run.activate();
    const int result = run.closed() ? run.result() : env.dialogHost->show(run);
    // A host that closed the page without a result cancelled it.
    page.modalResult = result == dialog::mrNone ? int(dialog::mrCancel) : result;
    return page.modalResult;
}

// The visible dialog pages in file order, before the pages are prepared. A page closed with
// anything but OK cancels the preparation.
void Layout::Impl::runDialogs() {
    if (!env.dialogs)
        return;
    // Visibility is read when a page's turn comes, so a change made while an earlier page was open
    // still counts. The first page not confirmed throws, and the later ones are not shown.
    for (dialog::DialogPage& page : env.dialogs->pages)
        if (page.visible && showDialog(page) != dialog::mrOk)
            throw layout_detail::Cancelled();
}

} // namespace engine
