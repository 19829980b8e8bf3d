#pragma once
// Running a compiled script: statements, routine calls, "with", errors and the step budget.
// Internal to the script module.

#include "engine/expr/context.h"
#include "engine/script/detail/program.h"

#include <QSet>
#include <span>

namespace engine::script::detail {

struct State {
    std::vector<expr::Value> globals;
    bool initialised = false;
    qint64 iterationLimit = 1000000;
    int depth = 0;
    // Steps (loop turns and routine calls) of the current outermost call, bounded so that
    // nested loops and recursion end too; once stopped, no except block takes the error.
    qint64 steps = 0;
    bool stopped = false;
    // Bytes that the variables hold (globals and the locals of running routines), bounded by
    // expr::scriptMemoryLimit(); reaching the bound stops the script like the step limit.
    qint64 heldBytes = 0;
    qint64 stepLimit() const { return iterationLimit * 10; }
    // Inside "with": object and member names (upper-cased) the object refused while a later
    // with object or the outer meaning took the name. They are not asked again: a refusal
    // costs an exception, and designer-made handlers run "with Memo1, Engine do" on every row.
    QSet<QString> notMembers;
};

// Sets the global variables to their initial values.
void initGlobals(const Program& p, State& st, expr::Context& ctx);
// Runs the main block.
void runMain(const Program& p, State& st, expr::Context& ctx);
// Runs a top-level routine with its arguments; its result (Null for procedures).
expr::Value callRoutine(const Program& p, State& st, expr::Context& ctx, int index,
                        std::span<const expr::Value> args);

} // namespace engine::script::detail
