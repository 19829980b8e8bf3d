#pragma once
// Library functions of report scripts that expressions of memos do not have (Odd, Succ,
// IncDay, LeftStr, ...). Internal to the script module.

#include "engine/expr/context.h"
#include "engine/expr/value.h"

#include <QStringView>
#include <span>

namespace engine::script::detail {

using RtlFn = expr::Value (*)(std::span<const expr::Value> args, expr::Context& ctx);

struct RtlFunction {
    const char16_t* name; // upper-case
    int minArgs;
    int maxArgs;
    RtlFn fn;
};

// Index of the function (upper-cased name), -1 when the script library has none.
int findRtl(QStringView upperName);
const RtlFunction& rtl(int id);

} // namespace engine::script::detail
