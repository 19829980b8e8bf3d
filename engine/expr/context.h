#pragma once
// What an expression asks of its surroundings while it is evaluated.

#include "engine/expr/value.h"

#include <QDateTime>
#include <QString>
#include <span>

namespace engine::expr {

struct FormatSettings;
class Expression;
class Context;

// A place in a compiled expression where a context may remember its own lookup (a column
// index, a variable slot), so that a name is looked up once per context and not once per row.
// Use Context::cachedSlot()/cacheSlot(); the expression itself never reads or writes it.
// Compiled expressions are used by one thread at a time.
struct SlotCache {
    mutable int slot = -1;
    mutable quint64 owner = 0;
};

// A dataset field: <ds."name">, ds."name". Names keep the letter case of the template.
struct FieldRef : SlotCache {
    QString dataset;
    QString field;
    int position = 0; // in the expression text
};

// A name that is not a system variable, a function or a local of the script: report
// variables, host objects (Memo1, Engine, a dataset), values the host answers (OnGetValue).
struct NameRef : SlotCache {
    QString name;  // as written
    QString upper; // upper-cased once at compile time
    int position = 0;
};

// A function that is not built in: registered user functions (Zapis, Test), script functions.
struct FunctionRef : SlotCache {
    QString name;
    QString upper;
    int position = 0;
};

enum class SystemVariable {
    Date,        // Date: the report's date (Value::DateTime with no time)
    Time,        // Time: the time of day (DateTime with no date part)
    Page,        // Page
    PageN,       // Page#
    TotalPages,  // TotalPages
    TotalPagesN, // TotalPages#
    Line,        // Line
    LineN,       // Line#: number of the current row of the data band, from 1
    CopyName,    // CopyName#
    Value,       // Value: the value of the memo being highlighted or formatted
};
// The names as written in templates ("Page#"); lookup is case-insensitive.
QString systemVariableName(SystemVariable v);
bool systemVariableFromName(QStringView name, SystemVariable& out);

enum class AggregateKind { Sum, Avg, Min, Max, Count };

// One aggregate call of an expression: SUM(<ds."x">, MasterData1), COUNT(MasterData1),
// SUM(<ds."x">, MasterData2, 1). The layout finds them with Expression::aggregates() or
// MemoText::aggregates(), evaluates argument() for each row of the band it accumulates and
// answers Context::aggregate() with the result. The object lives as long as the compiled
// expression (shared by copies); its address identifies the call, and `slot` is free for the
// layout to store its accumulator number.
struct AggregateCall {
    AggregateKind kind = AggregateKind::Sum;
    const Expression* argument = nullptr; // null for COUNT(Band)
    QString band;  // data band name as written; empty when the call names none
    int flags = 0; // as written: 1 counts rows of invisible bands too, 2 keeps a running total
    int position = 0;
    mutable int slot = -1;

    bool countsInvisibleRows() const { return flags & 1; }
    bool runningTotal() const { return flags & 2; } // not reset by its band's footer
};

// The surroundings of an evaluation. The engine derives one context for a report run; tests
// derive small ones. Every method has a default (an error, or "not known") so that a context
// implements only what it offers. Methods may throw Error; the evaluator adds the position.
//
// How an identifier in an expression is resolved:
//   1. system variables by name (Page#, Line#, Date, ...) -> systemVariable()
//   2. ds."field" and <ds."field"> -> field()
//   3. built-in functions and constants (IIF, FormatFloat, True, clRed, ...)
//   4. in a script: locals, parameters, globals, routines of the script
//   5. any other name -> lookup(): the engine answers report variables (see Variables),
//      host objects and finally the host's OnGetValue; false makes it an error
//   6. any other function -> callFunction(): registered user functions (see
//      UserFunctions); false makes it an error "Unknown function".
class Context {
public:
    Context();
    virtual ~Context();
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    virtual Value field(const FieldRef& ref);
    virtual Value systemVariable(SystemVariable v); // default: Date, Time from now(); others throw
    virtual Value aggregate(const AggregateCall& call);
    virtual bool lookup(const NameRef& name, Value& out);
    virtual bool callFunction(const FunctionRef& fn, std::span<const Value> args, Value& out);

    // Set('name', value) of scripts and expressions; Get('name') goes through lookup().
    virtual void setVariable(const QString& name, const Value& value);

    // Host objects (Value::object). Sub-objects such as Font or Memo are objects too; a natural
    // answer is Value::object(object.stringValue() + "." + name). Pascal does not tell a
    // parameterless method from a property: getMember() also runs such methods (Engine.NewPage
    // written as a statement arrives as callMethod with no arguments).
    virtual Value getMember(const Value& object, const QString& name);
    virtual void setMember(const Value& object, const QString& name, const Value& value);
    virtual bool callMethod(const Value& object, const QString& name, std::span<const Value> args,
                            Value& out);
    // object[index] (e.g. Report.Variables['x']).
    virtual Value getIndexed(const Value& object, std::span<const Value> index);
    virtual void setIndexed(const Value& object, std::span<const Value> index, const Value& value);

    virtual const FormatSettings& formatSettings() const; // default: FormatSettings::defaults()
    virtual QDateTime now() const;                        // clock of Date, Time, Now

    // Per-context caching of lookups in compiled expressions (see SlotCache).
    bool cachedSlot(const SlotCache& c, int& slot) const {
        if (c.owner != m_id)
            return false;
        slot = c.slot;
        return true;
    }
    void cacheSlot(const SlotCache& c, int slot) const {
        c.slot = slot;
        c.owner = m_id;
    }
    // Forget every slot cached by this context (e.g. when its datasets change).
    void renewId();

private:
    quint64 m_id;
};

} // namespace engine::expr
