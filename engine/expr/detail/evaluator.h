#pragma once
// Evaluation of compiled expressions. Internal to expr and script.

#include "engine/expr/detail/ast.h"

#include <span>

namespace engine::expr::detail {

class Evaluator;

// The script's side of an evaluation: calls of its routines.
class ScriptHooks {
public:
    virtual ~ScriptHooks() = default;
    virtual Value callRoutine(const Node& call, Evaluator& ev) = 0;
};

// Variables of the running script routine.
struct Frame {
    Value* locals = nullptr;
    Value* globals = nullptr;
    ScriptHooks* hooks = nullptr;
};

class Evaluator {
public:
    Evaluator(const Program& p, Context& ctx, Frame* frame = nullptr)
        : m_p(p), m_ctx(ctx), m_frame(frame) {}

    Value eval(int node);
    // The variable slot a node names (Local/Global), nullptr otherwise.
    Value* slot(int node) const;
    const Program& program() const { return m_p; }
    Context& context() const { return m_ctx; }
    Frame* frame() const { return m_frame; }

private:
    Value evalNode(const Node& n);
    const Program& m_p;
    Context& m_ctx;
    Frame* m_frame;
};

Value unary(UnOp op, const Value& a);
Value binary(BinOp op, const Value& a, const Value& b);
// Pascal '=' with the conversions of the language (numbers and numeric texts, dates).
bool valuesEqual(const Value& a, const Value& b);
// -1, 0, 1; Null is below every value.
int compareValues(const Value& a, const Value& b);

} // namespace engine::expr::detail
