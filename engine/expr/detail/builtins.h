#pragma once
// Built-in functions and constants of expressions and scripts. Internal to expr and script.

#include "engine/expr/context.h"
#include "engine/expr/value.h"

#include <span>

namespace engine::expr::detail {

using BuiltinFn = Value (*)(std::span<const Value> args, Context& ctx);

struct Builtin {
    const char16_t* name;
    int minArgs;
    int maxArgs; // -1: any
    BuiltinFn fn;
    bool pure; // same arguments give the same result (no clock, no context)
};

// Index of the function (upper-cased name), -1 when it is not built in.
int findBuiltin(QStringView upperName);
const Builtin& builtin(int id);

// True, False, Null, nil, colours (clRed...), font styles (fsBold...), alignments,
// modal results (mrOk...).
bool findConstant(QStringView upperName, Value& out);

} // namespace engine::expr::detail
