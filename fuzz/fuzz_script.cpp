// The script compiler and interpreter: compile, run the main block and call every routine, with
// a small loop bound so that no input runs for long.

#include "engine/expr/context.h"
#include "engine/script/script.h"
#include "fuzz/fuzz_input.h"

#include <vector>

using engine::expr::Value;

namespace {

// Names and members answer with objects whose text is the path so far, so reading b of a gives
// "a.b" and scripts get past their lookups; writes are dropped.
class FuzzContext : public engine::expr::Context {
public:
    Value field(const engine::expr::FieldRef& ref) override { return Value(ref.field); }
    bool lookup(const engine::expr::NameRef& name, Value& out) override {
        out = Value::object(name.name);
        return true;
    }
    void setVariable(const QString&, const Value&) override {}
    Value getMember(const Value& object, const QString& name) override {
        return Value::object(object.stringValue() + u'.' + name);
    }
    void setMember(const Value&, const QString&, const Value&) override {}
    bool callMethod(const Value&, const QString&, std::span<const Value>, Value& out) override {
        out = Value();
        return true;
    }
    // A fixed clock keeps a run repeatable for the same input.
    QDateTime now() const override { return QDateTime(QDate(2026, 3, 14), QTime(9, 5, 7)); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::script::Script script;
    try {
        script = engine::script::Script::compile(fuzz::utf8(data, size));
    } catch (const common::Error&) {
        return 0;
    }
    // Set after the assignment above, which replaces the whole script object, and before anything
    // runs.
    script.setIterationLimit(64);
    FuzzContext ctx;
    try {
        script.runMain(ctx);
    } catch (const common::Error&) {
    }
    for (const QString& name : script.routines()) {
        const int count = script.parameterCount(name);
        // A negative count gives no arguments and a count above 8 is cut to 8, so a routine with
        // 12 parameters is called with 8.
        std::vector<Value> args(count < 0 ? 0 : std::min(count, 8), Value(1));
        // Caught inside the loop, so an error in one routine does not keep the later ones from
        // being called.
        try {
            (void)script.call(name, args, ctx);
        } catch (const common::Error&) {
        }
    }
    return 0;
}
