// The expression compiler and evaluator, and memo texts with [..] parts. Names and fields
// answer values so that evaluation gets past the lookups; errors are common::Error.

#include "engine/expr/context.h"
#include "engine/expr/error.h"
#include "engine/expr/expression.h"
#include "fuzz/fuzz_input.h"

using namespace Qt::StringLiterals;
using engine::expr::Value;

namespace {

class FuzzContext : public engine::expr::Context {
public:
    Value field(const engine::expr::FieldRef& ref) override { return Value(ref.field); }
    Value aggregate(const engine::expr::AggregateCall&) override { return Value(3); }
    bool lookup(const engine::expr::NameRef& name, Value& out) override {
        out = name.upper.size() % 2 ? Value(name.name) : Value(2.5);
        return true;
    }
    void setVariable(const QString&, const Value&) override {}
    QDateTime now() const override { return QDateTime(QDate(2026, 3, 14), QTime(9, 5, 7)); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = fuzz::utf8(data, size);
    FuzzContext ctx;
    try {
        const auto e = engine::expr::Expression::compile(text);
        (void)e.isConstant();
        (void)e.evaluate(ctx).toString();
    } catch (const common::Error&) {
    }
    try {
        const auto memo = engine::expr::MemoText::compile(text);
        (void)memo.evaluate(ctx);
    } catch (const common::Error&) {
    }
    return 0;
}
