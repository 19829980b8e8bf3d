// Report variables and user function signatures.

#include "engine/expr/error.h"
#include "engine/expr/tests/test_context.h"
#include "engine/expr/userfunctions.h"
#include "engine/expr/variables.h"

#include <gtest/gtest.h>

using namespace engine::expr;
using engine::expr::testing::TestContext;

namespace {

TEST(VariablesTest, TextValuesAreExpressions) {
    TestContext ctx;
    ctx.variables.set(u"titul"_qs, Value(u"'Tržby (12)'"_qs));
    ctx.variables.set(u"soucet"_qs, Value(u"1 + 2"_qs));
    ctx.variables.set(u"dvojity"_qs, Value(u"<soucet> * 2"_qs));
    ctx.variables.set(u"cislo"_qs, Value(2.5));
    ctx.variables.set(u"prazdna"_qs, Value(u""_qs));
    Value v;
    ASSERT_TRUE(ctx.variables.evaluate(u"TITUL"_qs, ctx, v));
    EXPECT_EQ(v, Value(u"Tržby (12)"_qs));
    ASSERT_TRUE(ctx.variables.evaluate(u"dvojity"_qs, ctx, v));
    EXPECT_EQ(v, Value(6));
    ASSERT_TRUE(ctx.variables.evaluate(u"cislo"_qs, ctx, v));
    EXPECT_EQ(v, Value(2.5));
    ASSERT_TRUE(ctx.variables.evaluate(u"prazdna"_qs, ctx, v));
    EXPECT_EQ(v, Value());
    EXPECT_FALSE(ctx.variables.evaluate(u"nic"_qs, ctx, v));
    // replacing a value recompiles it
    ctx.variables.set(u"Titul"_qs, Value(u"'jiný'"_qs));
    ASSERT_TRUE(ctx.variables.evaluate(u"titul"_qs, ctx, v));
    EXPECT_EQ(v, Value(u"jiný"_qs));
    EXPECT_EQ(ctx.variables.raw(u"titul"_qs), Value(u"'jiný'"_qs));
    EXPECT_EQ(ctx.variables.names(),
              (QStringList{u"titul"_qs, u"soucet"_qs, u"dvojity"_qs, u"cislo"_qs, u"prazdna"_qs}));
    ctx.variables.remove(u"cislo"_qs);
    EXPECT_FALSE(ctx.variables.contains(u"cislo"_qs));
}

TEST(VariablesTest, ErrorsNameTheVariable) {
    TestContext ctx;
    ctx.variables.set(u"kruh"_qs, Value(u"<kruh> + 1"_qs));
    ctx.variables.set(u"spatne"_qs, Value(u"Tržby (12)"_qs)); // not quoted: not an expression
    Value v;
    try {
        ctx.variables.evaluate(u"kruh"_qs, ctx, v);
        FAIL();
    } catch (const Error& e) {
        EXPECT_TRUE(e.text().contains(u"kruh"_qs)) << e.what();
    }
    try {
        ctx.variables.evaluate(u"spatne"_qs, ctx, v);
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(e.where(), u"variable spatne"_qs) << e.what();
    }
    // after an error the variable can be evaluated again (no stale "busy" state)
    ctx.variables.set(u"kruh"_qs, Value(u"5"_qs));
    ASSERT_TRUE(ctx.variables.evaluate(u"kruh"_qs, ctx, v));
    EXPECT_EQ(v, Value(5));
}

TEST(UserFunctionsTest, Signatures) {
    const UserFunction f = parseSignature(u"function Zapis(akce, akce_id: string): boolean"_qs);
    EXPECT_EQ(f.name, u"Zapis"_qs);
    EXPECT_EQ(f.upper, u"ZAPIS"_qs);
    EXPECT_EQ(f.parameters, (QStringList{u"akce"_qs, u"akce_id"_qs}));
    EXPECT_EQ(f.parameterTypes, (QStringList{u"string"_qs, u"string"_qs}));
    EXPECT_TRUE(f.isFunction);
    EXPECT_EQ(f.resultType, u"boolean"_qs);
    const UserFunction p = parseSignature(u"procedure Test(a: integer; var b: string);"_qs);
    EXPECT_FALSE(p.isFunction);
    EXPECT_EQ(p.parameters.size(), 2);
    EXPECT_TRUE(parseSignature(u"function Ted: TDateTime"_qs).parameters.isEmpty());
    EXPECT_THROW(parseSignature(u"Zapis(a)"_qs), Error);
    EXPECT_THROW(parseSignature(u"function Zapis(a: string)"_qs), Error); // no result type
    EXPECT_THROW(parseSignature(u"procedure Zapis(a: string) x"_qs), Error);
}

} // namespace
