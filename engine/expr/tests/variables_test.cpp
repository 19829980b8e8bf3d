// Report variables and user function signatures.

#include "engine/expr/error.h"
#include "engine/expr/tests/test_context.h"
#include "engine/expr/userfunctions.h"
#include "engine/expr/variables.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

using namespace engine::expr;
using engine::expr::testing::TestContext;

namespace {

TEST(VariablesTest, TextValuesAreExpressions) {
    TestContext ctx;
    // A String value is compiled as an expression, so literal text needs its own quotes inside the
    // C++ string.
    ctx.variables.set(u"titul"_s, Value(u"'Tržby (12)'"_s));
    ctx.variables.set(u"soucet"_s, Value(u"1 + 2"_s));
    // The reference yields the finished value of soucet: (1 + 2) * 2 is 6. Pasting its text in
    // would give 1 + 2 * 2, which is 5.
    ctx.variables.set(u"dvojity"_s, Value(u"<soucet> * 2"_s));
    ctx.variables.set(u"cislo"_s, Value(2.5));
    ctx.variables.set(u"prazdna"_s, Value(u""_s));
    Value v;
    // The variable was set as "titul"; the lookup ignores case.
    ASSERT_TRUE(ctx.variables.evaluate(u"TITUL"_s, ctx, v));
    EXPECT_EQ(v, Value(u"Tržby (12)"_s));
    ASSERT_TRUE(ctx.variables.evaluate(u"dvojity"_s, ctx, v));
    EXPECT_EQ(v, Value(6));
    ASSERT_TRUE(ctx.variables.evaluate(u"cislo"_s, ctx, v));
    EXPECT_EQ(v, Value(2.5));
    ASSERT_TRUE(ctx.variables.evaluate(u"prazdna"_s, ctx, v));
    EXPECT_EQ(v, Value());
    // An unknown name is reported by the return value, not by an Error.
    EXPECT_FALSE(ctx.variables.evaluate(u"nic"_s, ctx, v));
    // replacing a value recompiles it
    ctx.variables.set(u"Titul"_s, Value(u"'jiný'"_s));
    ASSERT_TRUE(ctx.variables.evaluate(u"titul"_s, ctx, v));
    EXPECT_EQ(v, Value(u"jiný"_s));
    // raw gives back the stored source text with its quotes, where evaluate gives the text without
    // them.
    EXPECT_EQ(ctx.variables.raw(u"titul"_s), Value(u"'jiný'"_s));
    // Names keep the order and spelling of their first set: the later set of "Titul" neither moves
    // nor respells the entry.
    EXPECT_EQ(ctx.variables.names(),
              (QStringList{u"titul"_s, u"soucet"_s, u"dvojity"_s, u"cislo"_s, u"prazdna"_s}));
    ctx.variables.remove(u"cislo"_s);
    EXPECT_FALSE(ctx.variables.contains(u"cislo"_s));
}

TEST(VariablesTest, ErrorsNameTheVariable) {
    TestContext ctx;
    ctx.variables.set(u"kruh"_s, Value(u"<kruh> + 1"_s));
    ctx.variables.set(u"spatne"_s, Value(u"Tržby (12)"_s)); // not quoted: not an expression
    Value v;
    try {
        ctx.variables.evaluate(u"kruh"_s, ctx, v);
        // Reached only when nothing was thrown; without it a missing Error would let the test
        // pass.
        FAIL();
    } catch (const Error& e) {
        EXPECT_TRUE(e.text().contains(u"kruh"_s)) << e.what();
    }
    try {
        ctx.variables.evaluate(u"spatne"_s, ctx, v);
        FAIL();
    } catch (const Error& e) {
        // The location comes from evaluate, which adds the variable's name to an Error that has no
        // location yet.
        EXPECT_EQ(e.where(), u"variable spatne"_s) << e.what();
    }
    // after an error the variable can be evaluated again (no stale "busy" state)
    ctx.variables.set(u"kruh"_s, Value(u"5"_s));
    // set does not touch the busy flag, so this succeeds only because the failed evaluation
    // cleared it.
    ASSERT_TRUE(ctx.variables.evaluate(u"kruh"_s, ctx, v));
    EXPECT_EQ(v, Value(5));
}

TEST(UserFunctionsTest, Signatures) {
    const UserFunction f = parseSignature(u"function Zapis(akce, akce_id: string): boolean"_s);
    EXPECT_EQ(f.name, u"Zapis"_s);
    EXPECT_EQ(f.upper, u"ZAPIS"_s);
    EXPECT_EQ(f.parameters, (QStringList{u"akce"_s, u"akce_id"_s}));
    // Names separated by commas share the type that follows them, and it is stored once for each
    // name to keep both lists the same length.
    EXPECT_EQ(f.parameterTypes, (QStringList{u"string"_s, u"string"_s}));
    EXPECT_TRUE(f.isFunction);
    EXPECT_EQ(f.resultType, u"boolean"_s);
    // The word var is skipped and not recorded, and a closing semicolon is accepted.
    const UserFunction p = parseSignature(u"procedure Test(a: integer; var b: string);"_s);
    EXPECT_FALSE(p.isFunction);
    EXPECT_EQ(p.parameters.size(), 2);
    // The parentheses may be left out when there are no parameters.
    EXPECT_TRUE(parseSignature(u"function Ted: TDateTime"_s).parameters.isEmpty());
    EXPECT_THROW(parseSignature(u"Zapis(a)"_s), Error);
    EXPECT_THROW(parseSignature(u"function Zapis(a: string)"_s), Error); // no result type
    // Text left over after a complete signature is an error rather than being ignored.
    EXPECT_THROW(parseSignature(u"procedure Zapis(a: string) x"_s), Error);
}

} // namespace
