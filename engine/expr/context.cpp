/*
 * Gives the default answers of an evaluation context, which a derived context overrides where it
 * has something to offer. Lookups that may go on elsewhere return false and leave the result
 * untouched; requests that need an answer throw an Error. It also translates system variable names
 * both ways through one table and hands out the ids by which cached slots are matched to their
 * context.
 */
#include "engine/expr/context.h"

#include "engine/expr/error.h"
#include "engine/expr/format.h"

#include <atomic>

using namespace Qt::StringLiterals;

namespace engine::expr {

namespace {

// Ids start at 1 because a fresh SlotCache has owner 0 and must match no context. They are not
// reused, so a slot left by a destroyed context cannot match a later one; the counter is atomic so
// that contexts may be created in several threads.
quint64 nextContextId() {
    static std::atomic<quint64> counter{0};
    return ++counter;
}

struct SystemName {
    const char16_t* name;
    SystemVariable var;
};

constexpr SystemName systemNames[] = {
    {u"Date", SystemVariable::Date},
    {u"Time", SystemVariable::Time},
    {u"Page", SystemVariable::Page},
    {u"Page#", SystemVariable::PageN},
    {u"TotalPages", SystemVariable::TotalPages},
    {u"TotalPages#", SystemVariable::TotalPagesN},
    {u"Line", SystemVariable::Line},
    {u"Line#", SystemVariable::LineN},
    {u"CopyName#", SystemVariable::CopyName},
    {u"Value", SystemVariable::Value},
};

} // namespace

QString systemVariableName(SystemVariable v) {
    for (const SystemName& s : systemNames)
        if (s.var == v)
            return QString::fromUtf16(s.name);
    return {};
}

// The whole name has to match, so "page#" gives PageN and "page" gives Page. When nothing matches,
// out keeps its value.
bool systemVariableFromName(QStringView name, SystemVariable& out) {
    for (const SystemName& s : systemNames) {
        if (name.compare(QStringView(s.name), Qt::CaseInsensitive) == 0) {
            out = s.var;
            return true;
        }
    }
    return false;
}

Context::Context() : m_id(nextContextId()) {}

Context::~Context() = default;

// Slots stored under the old id stay where they are and simply no longer match, so no expression
// has to be visited.
void Context::renewId() {
    m_id = nextContextId();
}

Value Context::field(const FieldRef& ref) {
    throw Error(u"Unknown dataset field %1.\"%2\""_s.arg(ref.dataset, ref.field), ref.position);
}

Value Context::systemVariable(SystemVariable v) {
    // now() is virtual, so a context that fixes the clock fixes Date and Time with it.
    const QDateTime t = now();
    switch (v) {
    case SystemVariable::Date:
        return Value::fromDate(t.date());
    case SystemVariable::Time:
        return Value::fromTime(t.time());
    default:
        break;
    }
    // No position is known here; the evaluator adds it.
    throw Error(u"The system variable %1 is not available here"_s.arg(systemVariableName(v)));
}

Value Context::aggregate(const AggregateCall& call) {
    throw Error(u"Aggregates are not available here"_s, call.position);
}

bool Context::lookup(const NameRef&, Value&) {
    return false;
}

bool Context::callFunction(const FunctionRef&, std::span<const Value>, Value&) {
    return false;
}

void Context::setVariable(const QString& name, const Value&) {
    throw Error(u"Variables cannot be set here (%1)"_s.arg(name));
}

// Host objects are named in the message by their string value, as in "Memo1.Foo".
Value Context::getMember(const Value& object, const QString& name) {
    throw Error(u"Unknown property %1.%2"_s.arg(object.stringValue(), name));
}

void Context::setMember(const Value& object, const QString& name, const Value&) {
    throw Error(u"Cannot set property %1.%2"_s.arg(object.stringValue(), name));
}

bool Context::callMethod(const Value&, const QString&, std::span<const Value>, Value&) {
    return false;
}

Value Context::getIndexed(const Value& object, std::span<const Value>) {
    throw Error(u"%1 cannot be indexed"_s.arg(object.stringValue()));
}

void Context::setIndexed(const Value& object, std::span<const Value>, const Value&) {
    throw Error(u"%1 cannot be indexed"_s.arg(object.stringValue()));
}

// The result is a reference, so an override must return settings that outlive the call.
const FormatSettings& Context::formatSettings() const {
    return FormatSettings::defaults();
}

QDateTime Context::now() const {
    return QDateTime::currentDateTime();
}

} // namespace engine::expr
