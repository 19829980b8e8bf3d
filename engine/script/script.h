#pragma once
// The event handlers of a template: a small interpreter of the Pascal script in ScriptText.

#include "engine/expr/context.h"
#include "engine/expr/error.h"
#include "engine/expr/references.h"
#include "engine/expr/value.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <span>
#include <vector>

namespace engine::script {

namespace detail {
struct Program;
struct State;
} // namespace detail

// The Pascal of report scripts: "program", "uses" of units (a quoted file is refused), var,
// const (typed, arrays as (a, b)) and type sections (aliases, enumerations), procedures and
// functions with value, var, const and default parameters, nested and forward routines, local
// sections, the main begin..end. block. Statements: := (also to s[i], a[i, j], properties),
// if, case (lists, ranges a..b, else), for to/downto (also over characters), while, repeat,
// with, try/except (on E: Exception do, else) and try/finally, raise, exit (exit(value)),
// break, continue, calls. Types: numbers, texts, Booleans, dates, static arrays
// array[a..b] of T (several dimensions), dynamic arrays (SetLength, Length, High, Low), sets
// (set of T, [1, 3..5], ['a'..'z'], in, Include, Exclude); records and classes are not
// supported. Expressions as in engine/expr/expression.h (fields <ds."x">, variables <Line#>,
// Set/Get, user functions, aggregates) with the script library (detail/rtl.h); properties and
// methods of host objects through the context (Memo1.Font.Color := clRed,
// Engine.ShowBand(Child1)); constants clRed.., fsBold.., mrOk...
//
// A Script holds the compiled program (shared by copies) and its own global variables.
class Script {
public:
    Script();                    // empty: no routines; the main block does nothing
    Script(const Script& other); // shares the program, copies the global variables
    Script& operator=(const Script& other);
    Script(Script&&) noexcept;
    Script& operator=(Script&&) noexcept;
    ~Script();

    // Throws expr::Error with the line (1-based) and the position in the line.
    static Script compile(const QString& source);

    bool isEmpty() const;
    // Routine names are case-insensitive.
    bool hasRoutine(const QString& name) const;
    bool isFunction(const QString& name) const;
    int parameterCount(const QString& name) const; // -1 when there is no such routine
    QStringList routines() const;                  // names as written, in source order

    // What the script names as written, without running it: the fields of data sets it
    // writes as literals and the calls of functions it does not define (positions are offsets
    // in the source; lineOf gives their 1-based line).
    expr::References references() const;
    int lineOf(int position) const;

    // Sets the global variables to their initial values and runs the main block.
    // Call it once when the report starts.
    void runMain(expr::Context& ctx);

    // Runs a routine (an event handler with its Sender, a function called from a memo).
    // Throws expr::Error naming the routine and the line; an error raised by the context or
    // by a nested call keeps the innermost routine and line.
    expr::Value call(const QString& name, std::span<const expr::Value> args, expr::Context& ctx);

    // Global variables of the script (for memos that print them).
    bool global(const QString& name, expr::Value& out) const;
    bool setGlobal(const QString& name, const expr::Value& value);

    // Every loop (for, while, repeat) stops with an error after this many iterations of one
    // run of that loop; nested routine calls are limited to 200 levels.
    void setIterationLimit(qint64 limit);
    qint64 iterationLimit() const;

private:
    std::shared_ptr<const detail::Program> m_program;
    std::shared_ptr<detail::State> m_state;
};

// A context for memo expressions of a report with a script: names resolve to the script's
// global variables first, functions to the script's functions; everything else goes to the
// host context. Keeps references; both must outlive it.
class ScriptScope : public expr::Context {
public:
    ScriptScope(Script& script, expr::Context& host);

    expr::Value field(const expr::FieldRef& ref) override;
    expr::Value systemVariable(expr::SystemVariable v) override;
    expr::Value aggregate(const expr::AggregateCall& call) override;
    bool lookup(const expr::NameRef& name, expr::Value& out) override;
    bool callFunction(const expr::FunctionRef& fn, std::span<const expr::Value> args,
                      expr::Value& out) override;
    void setVariable(const QString& name, const expr::Value& value) override;
    expr::Value getMember(const expr::Value& object, const QString& name) override;
    void setMember(const expr::Value& object, const QString& name,
                   const expr::Value& value) override;
    bool callMethod(const expr::Value& object, const QString& name,
                    std::span<const expr::Value> args, expr::Value& out) override;
    expr::Value getIndexed(const expr::Value& object, std::span<const expr::Value> index) override;
    void setIndexed(const expr::Value& object, std::span<const expr::Value> index,
                    const expr::Value& value) override;
    const expr::FormatSettings& formatSettings() const override;
    QDateTime now() const override;

private:
    Script& m_script;
    expr::Context& m_host;
};

} // namespace engine::script
