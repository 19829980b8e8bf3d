// Memo texts: literal text with [expression] parts.

#include "engine/expr/error.h"
#include "engine/expr/expression.h"
#include "engine/expr/tests/test_context.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

using namespace engine::expr;
using engine::expr::testing::TestContext;

namespace {

// A new context for each test. The address fields hold texts, also the house number, so joining
// them involves no number formatting.
class MemoTextTest : public ::testing::Test {
protected:
    MemoTextTest() {
        ctx.fields.insert(u"FRXDBDATASET1.NAME"_s, Value(u"Novák"_s));
        ctx.fields.insert(u"FRXDBDATASET1.CENA"_s, Value(1234.5));
        ctx.fields.insert(u"DS.ENDERECO"_s, Value(u"Rua A"_s));
        ctx.fields.insert(u"DS.NUMERO"_s, Value(u"12"_s));
        ctx.variables.set(u"titul"_s, Value(u"'Tržby (12)'"_s));
        ctx.system[SystemVariable::PageN] = Value(1);
        ctx.system[SystemVariable::TotalPagesN] = Value(3);
    }
    // fmt is the memo's own format for its expressions; null prints the values in their default
    // form.
    QString eval(const QString& text, const DisplayFormat* fmt = nullptr) {
        return MemoText::compile(text).evaluate(ctx, fmt);
    }
    TestContext ctx;
};

// Text outside the brackets comes through unchanged, line breaks included. The closing bracket is
// found with regard to quotes and nesting, so the one in 'abc[x]' does not end the expression.
// Empty brackets print nothing. Without a format 1234.5 prints as 1234,5, with no thousands
// separator.
TEST_F(MemoTextTest, LiteralTextAndExpressions) {
    const struct {
        const char16_t* text;
        const char16_t* expected;
    } cases[] = {
        {u"Bez výrazů", u"Bez výrazů"},
        {u"", u""},
        {u"[frxDBDataset1.\"name\"]", u"Novák"},
        {u"Strana [Page#] z [TotalPages#]", u"Strana 1 z 3"},
        {u"[titul]", u"Tržby (12)"},
        {u"[<ds.\"ENDERECO\">+', '+<ds.\"NUMERO\">]", u"Rua A, 12"},
        {u"[Copy('abc[x]', 1, 5)]", u"abc[x"},            // brackets in quotes
        {u"[IIF([1, 2] = [1, 2], 'ano', 'ne')]", u"ano"}, // brackets nest
        {u"Cena [frxDBDataset1.\"cena\"] Kč", u"Cena 1234,5 Kč"},
        {u"a [ b", u"a [ b"}, // not closed: literal text
        {u"[]x", u"x"},
        {u"[1][2]", u"12"},
        {u"Řádek 1\r\n[titul]", u"Řádek 1\r\nTržby (12)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(eval(QString::fromUtf16(c.text)), QString::fromUtf16(c.expected))
            << QString::fromUtf16(c.text).toStdString();
}

TEST_F(MemoTextTest, PartsAreCompiledOnce) {
    const MemoText m = MemoText::compile(u"Strana [Page#] / [TotalPages#]"_s);
    // Literals and expressions share one numbering: 0 is "Strana ", 1 is Page#, 2 is " / " and 3
    // is TotalPages#. The text of an expression excludes its brackets.
    ASSERT_EQ(m.partCount(), 4);
    EXPECT_TRUE(m.isLiteral(0));
    EXPECT_EQ(m.literal(0), u"Strana "_s);
    EXPECT_FALSE(m.isLiteral(1));
    EXPECT_EQ(m.expression(1).text(), u"Page#"_s);
    EXPECT_EQ(m.literal(2), u" / "_s);
    EXPECT_TRUE(m.hasExpressions());
    EXPECT_FALSE(MemoText::compile(u"jen text"_s).hasExpressions());
}

TEST_F(MemoTextTest, DisplayFormatAppliesToEachExpression) {
    DisplayFormat f;
    f.kind = DisplayFormat::Kind::Numeric;
    f.formatStr = u"%2.2n"_s;
    // Two decimals and a no-break space between thousands; the literal text around the value is
    // not touched.
    EXPECT_EQ(eval(u"Celkem: [frxDBDataset1.\"cena\"] Kč"_s, &f), u"Celkem: 1\u00A0234,50 Kč"_s);
    // A numeric format leaves a value that is no number as it is.
    EXPECT_EQ(eval(u"[frxDBDataset1.\"name\"]"_s, &f), u"Novák"_s);
}

TEST_F(MemoTextTest, OneFormatPerExpression) {
    DisplayFormat money;
    money.kind = DisplayFormat::Kind::Numeric;
    money.formatStr = u"%2.2m"_s;
    DisplayFormat whole;
    whole.kind = DisplayFormat::Kind::Numeric;
    whole.formatStr = u"%2.0n"_s;
    const MemoText m = MemoText::compile(
        u"[frxDBDataset1.\"cena\"] / [frxDBDataset1.\"cena\"] / [frxDBDataset1.\"cena\"]"_s);
    // Counts the expressions only; partCount() would also count the two " / " literals.
    EXPECT_EQ(m.expressionCount(), 3);
    // Formats are matched to expressions by order, skipping literals, and a null entry leaves its
    // expression unformatted. Without decimals 1234.5 becomes 1235: formatting rounds this half
    // up, whereas the Round function would go to the even 1234.
    const DisplayFormat* formats[] = {nullptr, &money, &whole};
    EXPECT_EQ(m.evaluate(ctx, formats), u"1234,5 / 1\u00A0234,50 Kč / 1\u00A0235"_s);
    // With fewer formats than expressions the last one repeats, so the third value is printed with
    // money too.
    const DisplayFormat* two[] = {&whole, &money};
    EXPECT_EQ(m.evaluate(ctx, two), u"1\u00A0235 / 1\u00A0234,50 Kč / 1\u00A0234,50 Kč"_s);
}

// A display format written inside the brackets after '#' and a kind letter formats that part
// only, before the memo's own format.
TEST_F(MemoTextTest, InlineDisplayFormats) {
    ctx.fields.insert(u"DS.X"_s, Value(1234.5));
    ctx.fields.insert(u"DS.N"_s, Value(7));
    ctx.fields.insert(u"DS.B"_s, Value(true));
    const struct {
        const char16_t* text;
        const char16_t* expected;
    } cases[] = {
        {u"[Date #ddd.mm.yyyy]", u"14.03.2026"},
        {u"[Date #ddd/mm/yyyy]", u"14.03.2026"}, // '/' is the date separator
        {u"[Time #dhh:mm:ss]", u"09:05:07"},
        {u"[Date #Ddd.mm.yy]", u"14.03.26"},
        {u"[<ds.\"x\"> #n%2.2f]", u"1234.50"},
        {u"[<ds.\"x\"> #n%2,2f]", u"1234,50"},
        {u"[<ds.\"x\"> #n%10.1f]", u"    1234.5"},
        {u"[<ds.\"x\"> #n#,##0.00]", u"1\u00A0234,50"},
        {u"[<ds.\"n\"> #n#000]", u"007"},
        {u"[<ds.\"x\">*2 #N0.0]", u"2469,0"},
        {u"[<ds.\"b\"> #bNe,Ano]", u"Ano"},
        {u"[not <ds.\"b\"> #bNe,Ano]", u"Ne"},
        {u"Celkem: [<ds.\"x\"> #n%2.0f] Kč, [Date #dyyyy]", u"Celkem: 1235 Kč, 2026"},
        // no format: '#' of a name, of a character code, in quotes, in parentheses
        {u"[Page#]/[TotalPages#]", u"1/3"},
        {u"['a'#110'b']", u"anb"},
        {u"['#n' + 'x']", u"#nx"},
        {u"[Copy('abc', 1, 2) #d]", u"ab"}, // an empty date format prints the value
    };
    for (const auto& c : cases)
        EXPECT_EQ(eval(QString::fromUtf16(c.text)), QString::fromUtf16(c.expected))
            << QString::fromUtf16(c.text).toStdString();
    // the inline format wins over the memo's own
    DisplayFormat memoFormat{DisplayFormat::Kind::Numeric, u"%2.3n"_s, {}, {}};
    // The first part uses its inline format, with a dot and one decimal; the second has none and
    // falls back to the memo's three decimals.
    EXPECT_EQ(eval(u"[<ds.\"x\"> #n%2.1f] [<ds.\"x\">]"_s, &memoFormat),
              u"1234.5 1\u00A0234,500"_s);
    const MemoText m = MemoText::compile(u"[Date #ddd.mm.yyyy]"_s);
    // Indexed by part. The pointer belongs to m and is checked before the next line reads through
    // it.
    ASSERT_NE(m.inlineFormat(0), nullptr);
    EXPECT_EQ(m.inlineFormat(0)->formatStr, u"dd.mm.yyyy"_s);
    // Trimmed, so the test does not depend on the space before '#'.
    EXPECT_EQ(m.expression(0).text().trimmed(), u"Date"_s);
}

TEST_F(MemoTextTest, OtherDelimiters) {
    // With other delimiters square brackets lose their meaning, so [ne] stays literal text.
    const MemoText m = MemoText::compile(u"<%titul%> [ne]"_s, u"<%", u"%>");
    EXPECT_EQ(m.evaluate(ctx), u"Tržby (12) [ne]"_s);
}

TEST_F(MemoTextTest, AggregatesOfAllParts) {
    const MemoText m =
        MemoText::compile(u"[SUM(<ds.\"a\">, MasterData1)] / [COUNT(MasterData1)]"_s);
    // Gathers the aggregates of the separate parts in text order. The pointers are the keys under
    // which the context finds the totals, so m has to stay alive.
    const auto calls = m.aggregates();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0]->kind, AggregateKind::Sum);
    EXPECT_EQ(calls[1]->kind, AggregateKind::Count);
    ctx.aggregateValues[calls[0]] = Value(10.5);
    ctx.aggregateValues[calls[1]] = Value(3);
    EXPECT_EQ(m.evaluate(ctx), u"10,5 / 3"_s);
}

TEST_F(MemoTextTest, ErrorsCarryTheOffsetInTheMemo) {
    try {
        MemoText::compile(u"Cena: [1 + ] Kč"_s);
        FAIL();
    } catch (const Error& e) {
        // The expression starts at offset 7, after the bracket, and its text "1 + " ends 4
        // characters later: 7 + 4 = 11.
        EXPECT_EQ(e.position(), 11);
    }
    try {
        eval(u"Cena: [1 + nic] Kč"_s);
        FAIL();
    } catch (const Error& e) {
        // Errors of evaluation are shifted the same way: nic is at 4 in the expression and at 11
        // in the memo.
        EXPECT_EQ(e.position(), 11);
    }
}

} // namespace

// With an error handler a failing part prints as nothing and the rest of the text stays; a part
// that did not compile is kept (BadExpressions::Keep) and fails the same way.
TEST_F(MemoTextTest, FailingPartsPrintAsNothingWithAnErrorHandler) {
    // The literals around a failed part stay, so the second row keeps both spaces between its
    // slashes. The third row fails once in compiling and once in evaluating; the handler hears of
    // both.
    const struct {
        const char16_t* text;
        const char16_t* expected;
        int errors;
    } cases[] = {
        {u"Total: [nosuchname]", u"Total: ", 1},
        {u"[titul] / [1 div 0] / [Page#]", u"Tržby (12) /  / 1", 1},
        {u"A [Copy(] B [nosuch] C", u"A  B  C", 2},
        {u"[nosuch]", u"", 1},
        {u"Bez chyb [Page#]", u"Bez chyb 1", 0},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        const MemoText m = MemoText::compile(text, u"[", u"]", MemoText::BadExpressions::Keep);
        QStringList errors;
        // The empty braces pass no formats; the handler only collects the messages.
        const QString out = m.evaluate(ctx, {}, [&](const Error& e) { errors << e.text(); });
        EXPECT_EQ(out, QString::fromUtf16(c.expected)) << text.toStdString();
        EXPECT_EQ(errors.size(), c.errors) << text.toStdString();
        // without a handler the first error leaves evaluate()
        if (c.errors) {
            EXPECT_THROW(m.evaluate(ctx), Error) << text.toStdString();
        }
    }
    // Unless Keep is asked for, a part that does not compile makes compile() itself throw.
    EXPECT_THROW(MemoText::compile(u"A [Copy(] B"_s), Error);
}
