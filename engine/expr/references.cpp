/*
 * Flattens a compiled program into the lists of fields and host function calls it names, without
 * evaluating it. collectReferences() reads the program's tables and appends to the caller's lists,
 * so one References can gather several programs. The referencesOf() overloads start from an empty
 * result and skip expressions that hold no program.
 */
#include "engine/expr/references.h"

#include "engine/expr/detail/ast.h"
#include "engine/expr/expression.h"

namespace engine::expr {

void collectReferences(const detail::Program& program, References& out) {
    for (const FieldRef& f : program.fields)
        out.fields.push_back({f.dataset, f.field, f.position});
    for (const detail::Node& n : program.nodes) {
        // The checks come before the cast: a negative ref would become a huge index.
        if (n.op != detail::Op::UserCall || n.ref < 0 || size_t(n.ref) >= program.functions.size())
            continue;
        const FunctionRef& f = program.functions[size_t(n.ref)];
        CallUse call{f.name, f.position, {}};
        for (int i = 0; i < n.argc; ++i) {
            const detail::Node& a = program.nodes[size_t(program.args[size_t(n.firstArg + i)])];
            // Computed arguments still take a slot, so indexes match the call's argument order.
            if (a.op == detail::Op::Const)
                call.arguments.emplace_back(a.value);
            else
                call.arguments.emplace_back(std::nullopt);
        }
        out.calls.push_back(std::move(call));
    }
    // Aggregate arguments are compiled as programs of their own, hence the recursion.
    for (const Expression& argument : program.aggregateArguments)
        if (argument.program())
            collectReferences(*argument.program(), out);
}

References referencesOf(const Expression& expression) {
    References out;
    if (expression.program())
        collectReferences(*expression.program(), out);
    return out;
}

References referencesOf(const MemoText& text) {
    References out;
    for (int i = 0; i < text.partCount(); ++i)
        if (!text.isLiteral(i) && text.expression(i).program())
            collectReferences(*text.expression(i).program(), out);
    return out;
}

} // namespace engine::expr
