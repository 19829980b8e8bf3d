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

Value Layout::Impl::field(const expr::FieldRef& ref) {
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
        throw expr::Error(u"dataset %1 is not available"_s.arg(ref.dataset));
    if (slot == -3)
        throw expr::Error(u"dataset %1 has no field %2"_s.arg(ref.dataset, ref.field));
    DataSource* src = sourceList[size_t(slot >> 16)];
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

QDateTime Layout::Impl::now() const {
    return env.now.isValid() ? env.now : QDateTime::currentDateTime();
}

Value Layout::Impl::aggregate(const expr::AggregateCall& call) {
    if (call.slot < 0 || call.slot >= int(accumulators.size()))
        throw expr::Error(u"aggregate is not available here"_s);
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

bool Layout::Impl::lookup(const expr::NameRef& name, Value& out) {
    if (env.variables && env.variables->evaluate(name.name, evalContext(), out))
        return true;
    if (objectsByName.contains(name.upper) || bandsByName.contains(name.upper)) {
        out = Value::object(objectsByName.contains(name.upper)
                                ? objectsByName.value(name.upper)->name
                                : bandsByName.value(name.upper)->band->name);
        return true;
    }
    if (name.upper == u"ENGINE" || name.upper == u"REPORT") {
        out = Value::object(name.upper == u"ENGINE" ? u"Engine"_s : u"Report"_s);
        return true;
    }
    if (sourceIndex.contains(name.upper)) {
        out = Value::object(u"DataSet:"_s + name.upper);
        return true;
    }
    if (env.dialogs && dialog::isDialogObject(*env.dialogs, name.name)) {
        out = Value::object(name.name);
        return true;
    }
    if (env.getValue && env.getValue(name.name, out))
        return true;
    return chartConstant(name.upper, out);
}

bool Layout::Impl::callFunction(const expr::FunctionRef& fn, std::span<const Value> args,
                                Value& out) {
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
        if (n == u"VISIBLE")
            return Value(b->band->visible);
        if (n == u"HEIGHT")
            return Value(b->band->height);
        if (n == u"TOP")
            return Value(b->band->top);
        if (n == u"NAME")
            return Value(b->band->name);
        throw expr::Error(u"property %1 of %2 is not supported"_s.arg(name, obj));
    }
    Value out;
    if (dialog::DialogPage* page = env.dialogs ? env.dialogs->findPage(obj) : nullptr;
        page && n == u"SHOWMODAL")
        return Value(showDialog(*page));
    if (env.dialogs && dialog::getMember(*env.dialogs, obj, name, out))
        return out;
    throw expr::Error(u"unknown object %1"_s.arg(obj));
}

// Engine.<n>; NewPage breaks the page when read as well as when called.
Value Layout::Impl::engineMember(const QString& n, const QString& name) {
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
        src->first();
        return {};
    }
    if (n == u"NEXT") {
        src->next();
        return {};
    }
    throw expr::Error(u"dataset property %1 is not supported"_s.arg(name));
}

// Property <n> of an object (`sub` empty) or of its Font, Memo/Lines, Frame or Fill; false when
// there is no such property.
bool Layout::Impl::objectMember(ReportObject* o, const QString& sub, const QString& n,
                                const QString& name, Value& out) {
    if (chartMember(o, sub, n, name, out))
        return true;
    if (sub == u"FONT") {
        if (n == u"COLOR")
            out = Value(colorToInt(o->font.color));
        else if (n == u"STYLE")
            out = Value(o->font.style);
        else if (n == u"HEIGHT")
            out = Value(o->font.height);
        else if (n == u"SIZE")
            out = Value(int(std::lround(o->font.pixelSize() * 72.0 / 96.0)));
        else if (n == u"NAME")
            out = Value(o->font.name);
        else
            return false;
        return true;
    }
    if (sub == u"MEMO" || sub == u"LINES") {
        if (n == u"TEXT")
            out = Value(o->text);
        else if (n == u"COUNT")
            out = Value(int(o->text.split(QLatin1Char('\n')).size()));
        else if (n == u"CLEAR") {
            setText(o, QString());
            out = Value();
        } else
            return false;
        return true;
    }
    if (sub.isEmpty()) {
        if (n == u"TEXT")
            out = Value(o->text);
        else if (n == u"MEMO" || n == u"LINES" || n == u"FONT" || n == u"FRAME" || n == u"FILL")
            out = Value::object(o->name + u"."_s + name);
        else if (n == u"VISIBLE")
            out = Value(o->visible);
        else if (n == u"TAG")
            out = Value(o->tag);
        else if (n == u"CURSOR")
            out = Value(o->cursor);
        else if (n == u"COLOR")
            out = Value(colorToInt(o->fill));
        else if (n == u"LEFT")
            out = Value(o->left);
        else if (n == u"TOP")
            out = Value(o->top);
        else if (n == u"WIDTH")
            out = Value(o->width);
        else if (n == u"HEIGHT")
            out = Value(o->height);
        else if (n == u"NAME")
            out = Value(o->name);
        else if (n == u"VALUE")
            out = currentValue;
        else if (n == u"CHECKED")
            out = Value(o->checked);
        else if (n == u"DATAFIELD")
            out = Value(o->dataField);
        else
            return false;
        return true;
    }
    if (sub == u"FRAME") {
        if (n == u"TYP")
            out = Value(o->frame.sides);
        else if (n == u"WIDTH")
            out = Value(o->frame.width);
        else if (n == u"COLOR")
            out = Value(colorToInt(o->frame.color));
        else
            return false;
        return true;
    }
    if (sub == u"FILL" && n == u"BACKCOLOR") {
        out = Value(colorToInt(o->fill));
        return true;
    }
    return false;
}

void Layout::Impl::setText(ReportObject* o, const QString& text) {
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
        throw expr::Error(u"property %1 of %2 cannot be set"_s.arg(name, obj));
    }
    if (env.dialogs && dialog::setMember(*env.dialogs, obj, name, value))
        return;
    throw expr::Error(u"unknown object %1"_s.arg(obj));
}

// Sets property <n> of an object or of its Font, Memo/Lines, Frame or Fill; false when there is
// no such property to set (an unknown Font property throws).
bool Layout::Impl::setObjectMember(ReportObject* o, const QString& sub, const QString& n,
                                   const QString& name, const Value& value) {
    if (setChartMember(o, sub, name, value))
        return true;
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
            throw expr::Error(u"property Font.%1 is not supported"_s.arg(name));
        return true;
    }
    if (sub == u"MEMO" || sub == u"LINES") {
        if (n != u"TEXT")
            return false;
        setText(o, value.toString());
        return true;
    }
    if (sub == u"FRAME") {
        if (n == u"TYP")
            o->frame.sides = int(value.toSetMask());
        else if (n == u"WIDTH")
            o->frame.width = value.toDouble();
        else if (n == u"COLOR")
            o->frame.color = colorFromInt(value.toInt());
        else
            return false;
        return true;
    }
    if (sub == u"FILL") {
        if (n != u"BACKCOLOR")
            return false;
        o->fill = colorFromInt(value.toInt());
        return true;
    }
    if (!sub.isEmpty())
        return false;
    if (n == u"TEXT" || n == u"MEMO")
        setText(o, value.toString());
    else if (n == u"VISIBLE")
        o->visible = value.toBool();
    else if (n == u"TAG")
        o->tag = int(value.toInt());
    else if (n == u"CURSOR")
        o->cursor = int(value.toInt());
    else if (n == u"COLOR")
        o->fill = colorFromInt(value.toInt());
    else if (n == u"LEFT")
        o->left = value.toDouble();
    else if (n == u"TOP")
        o->top = value.toDouble();
    else if (n == u"WIDTH")
        o->width = value.toDouble();
    else if (n == u"HEIGHT")
        o->height = value.toDouble();
    else if (n == u"CHECKED")
        o->checked = value.toBool();
    else if (n == u"HALIGN")
        o->hAlign = HAlign(std::clamp<int>(int(value.toInt()), 0, 3));
    else
        return false;
    return true;
}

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
    if (env.dialogs && !objectsByName.contains(base) && !bandsByName.contains(base)) {
        if (dialog::DialogPage* page = env.dialogs->findPage(obj);
            page && n == u"SHOWMODAL" && args.empty()) {
            out = Value(showDialog(*page));
            return true;
        }
        if (dialog::callMethod(*env.dialogs, obj, name, args, out))
            return true;
    }
    if (obj.startsWith(u"DataSet:") || !obj.contains(QLatin1Char('.'))) {
        if (args.empty()) {
            out = getMember(object, name);
            return true;
        }
        return false;
    }
    const QString sub = obj.mid(obj.indexOf(QLatin1Char('.')) + 1).toUpper();
    if (ReportObject* o = objectsByName.value(base)) {
        if ((sub == u"MEMO" || sub == u"LINES") && n == u"ADD" && args.size() == 1) {
            const QString line = args[0].toString();
            expr::checkTextSize(o->text.size() + 1 + line.size());
            setText(o, o->text.isEmpty() ? line : o->text + u"\n"_s + line);
            return true;
        }
        if ((sub == u"MEMO" || sub == u"LINES") && n == u"CLEAR") {
            setText(o, QString());
            return true;
        }
    }
    return false;
}

Value Layout::Impl::getIndexed(const Value& object, std::span<const Value> index) {
    if (object.stringValue() == u"Report.Variables" && index.size() == 1 && env.variables) {
        Value out;
        if (env.variables->evaluate(index[0].toString(), evalContext(), out))
            return out;
        return {};
    }
    bool chart = false;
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
    dialog::DialogRun run(page, [this](const QString& routine, const QString& sender) {
        callHandler(routine, sender);
    });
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
    for (dialog::DialogPage& page : env.dialogs->pages)
        if (page.visible && showDialog(page) != dialog::mrOk)
            throw layout_detail::Cancelled();
}

} // namespace engine
