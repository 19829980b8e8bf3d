/*
 * Answers what an evaluated expression asks of its surroundings, from containers that a test fills
 * beforehand, and records the calls so that the test can check them afterwards. Names are tried as
 * variables, then as objects, then in the host's answers, and what is not found in the end goes
 * back to the caller or to the base class. Field references are resolved once to a slot in a
 * private key list, and later reads go through that slot to the current value. Keys that are
 * upper-cased before a search must be stored in upper case.
 */
#pragma once
// A small evaluation context for the expression and script tests: fields, variables, system
// variables, aggregates, user functions and objects with properties, all in maps.

#include "engine/expr/context.h"
#include "engine/expr/format.h"
#include "engine/expr/userfunctions.h"
#include "engine/expr/variables.h"

#include <QHash>
#include <QStringList>
#include <map>

namespace engine::expr::testing {

using namespace Qt::StringLiterals;

class TestContext : public Context {
public:
    QHash<QString, Value> fields;     // "DS.FIELD" upper-cased
    Variables variables;              // report variables
    QHash<QString, Value> onGetValue; // what the host's value callback answers (upper-cased)
    std::map<SystemVariable, Value> system;
    std::map<const AggregateCall*, Value> aggregateValues;
    // In the order asked, with repeats, so a test can check both order and number.
    std::vector<const AggregateCall*> aggregatesAsked;
    UserFunctions userFunctions;
    QStringList calls; // "ZAPIS(a,b)" for each user function call
    // The answer to every user function call, whichever function it is.
    Value userResult = Value(true);
    QHash<QString, Value> properties; // "MEMO1.FONT.COLOR" upper-cased
    QStringList objects;              // names that are objects (upper-cased)
    QStringList methodCalls;          // "Engine.NewPage()" / "Engine.ShowBand(Child1)"
    int fieldLookups = 0;             // name lookups (not counting cached ones)
    QDateTime clock = QDateTime(QDate(2026, 3, 14), QTime(9, 5, 7));

    // Finds the field's slot, from the cache or by name, and then reads the value. The slot is a
    // position in keys and not a copy of the value, so a test may change a field between two
    // evaluations.
    Value field(const FieldRef& ref) override {
        int slot = -1;
        if (!cachedSlot(ref, slot)) {
            ++fieldLookups;
            const QString key = (ref.dataset + u'.' + ref.field).toUpper();
            slot = fields.contains(key) ? static_cast<int>(keys.indexOf(key)) : -1;
            // Reached for an existing field that has no slot yet. A second reference to a field
            // already in keys shares its slot but still counts as a lookup.
            if (slot < 0 && fields.contains(key)) {
                keys.append(key);
                slot = static_cast<int>(keys.size()) - 1;
            }
            cacheSlot(ref, slot);
        }
        if (slot < 0)
            return Context::field(ref);
        return fields.value(keys[slot]);
    }
    Value systemVariable(SystemVariable v) override {
        const auto it = system.find(v);
        if (it != system.end())
            return it->second;
        return Context::systemVariable(v);
    }
    // The call is recorded before the search, so it appears in the list even when no value was set
    // for it. The result is then 0.
    Value aggregate(const AggregateCall& call) override {
        aggregatesAsked.push_back(&call);
        const auto it = aggregateValues.find(&call);
        return it == aggregateValues.end() ? Value(0) : it->second;
    }
    // The order decides when a name exists twice: a variable hides an object, and an object hides
    // the host's answer. False means that nobody knows the name.
    bool lookup(const NameRef& name, Value& out) override {
        if (variables.evaluate(name, *this, out))
            return true;
        if (objects.contains(name.upper)) {
            out = Value::object(name.name);
            return true;
        }
        const auto it = onGetValue.constFind(name.upper);
        if (it != onGetValue.constEnd()) {
            out = it.value();
            return true;
        }
        return false;
    }
    bool callFunction(const FunctionRef& fn, std::span<const Value> args, Value& out) override {
        // UserFunctions runs the callback for a declared function. The callback notes the
        // arguments as text, so a number and the text of that number look the same in calls.
        return userFunctions.call(
            fn, args,
            [this](const QString& upper, std::span<const Value> a) {
                QStringList parts;
                for (const Value& v : a)
                    parts.append(v.toString());
                calls.append(upper + u'(' + parts.join(u',') + u')');
                return userResult;
            },
            out);
    }
    void setVariable(const QString& name, const Value& value) override {
        variables.set(name, value);
    }
    // A sub-object is returned as an object with a longer path: Font of Memo1 becomes
    // "Memo1.Font", and asking that for Color finds the key MEMO1.FONT.COLOR.
    Value getMember(const Value& object, const QString& name) override {
        const QString key = (object.stringValue() + u'.' + name).toUpper();
        const auto it = properties.constFind(key);
        if (it != properties.constEnd())
            return it.value();
        if (subObjects.contains(name.toUpper()))
            return Value::object(object.stringValue() + u'.' + name);
        return Context::getMember(object, name);
    }
    void setMember(const Value& object, const QString& name, const Value& value) override {
        const QString key = (object.stringValue() + u'.' + name).toUpper();
        // A property must already be in the map to be set without asking the base class.
        if (!properties.contains(key))
            Context::setMember(object, name, value);
        properties.insert(key, value);
    }
    // Every call is recorded, but only those on Engine count as handled. Object arguments are
    // noted by name, others by their text, and the result is Null.
    bool callMethod(const Value& object, const QString& name, std::span<const Value> args,
                    Value& out) override {
        QStringList parts;
        for (const Value& v : args)
            parts.append(v.type() == ValueType::Object ? v.stringValue() : v.toString());
        methodCalls.append(object.stringValue() + u'.' + name + u'(' + parts.join(u',') + u')');
        out = Value();
        return object.stringValue().compare(u"Engine"_s, Qt::CaseInsensitive) == 0;
    }
    // The clock stands still, so expressions with dates and times give the same result on each
    // run.
    QDateTime now() const override { return clock; }

    QStringList subObjects{u"FONT"_s, u"MEMO"_s, u"FRAME"_s};

private:
    // Only ever appended to, which keeps the slots cached in field references valid.
    QStringList keys;
};

} // namespace engine::expr::testing
