// Expressions: operators and precedence, values, functions, fields, variables, system
// variables, aggregates, errors with positions.

#include "engine/expr/error.h"
#include "engine/expr/expression.h"
#include "engine/expr/tests/test_context.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

using namespace engine::expr;
using engine::expr::testing::TestContext;

namespace {

// One table row. The result is compared with Value's own operator==, which wants the same type as
// well as the same content: an expected Value(3) does not match a float 3.0.
struct Case {
    const char16_t* text;
    Value expected;
};

// googletest builds a new fixture for each test, so fields, variables and recorded calls of one
// test do not leak into the next. Field keys are upper-case here while the expressions spell them
// in mixed case.
class ExpressionTest : public ::testing::Test {
protected:
    ExpressionTest() {
        ctx.fields.insert(u"FRXDBDATASET1.NAME"_s, Value(u"Novák"_s));
        ctx.fields.insert(u"FRXDBDATASET1.CENA"_s, Value(1234.5));
        ctx.fields.insert(u"FRXDBDATASET1.KS"_s, Value(3));
        // A field that exists but holds Null. It differs from a missing field, which is an error
        // (see <ds."nic"> further down).
        ctx.fields.insert(u"FRXDBDATASET1.PRAZDNE"_s, Value());
        ctx.fields.insert(u"FRXDBDATASET1.DATUM"_s, Value::fromDate(QDate(2026, 1, 31)));
        ctx.fields.insert(u"DS.LENGTH (CM)"_s, Value(12));
        // The stored text has its own quotes inside: a text variable holds an expression, and
        // reading titul gives Tržby (12) without them.
        ctx.variables.set(u"titul"_s, Value(u"'Tržby (12)'"_s));
        ctx.variables.set(u"podtitul"_s, Value(u"'Období: 1.1.2026 - 31.1.2026'"_s));
        ctx.variables.set(u"pocet"_s, Value(7));
        ctx.system[SystemVariable::PageN] = Value(2);
        ctx.system[SystemVariable::TotalPagesN] = Value(5);
        ctx.system[SystemVariable::LineN] = Value(4);
        ctx.system[SystemVariable::Page] = Value(2);
    }
    // Compiles anew on each call but evaluates against the shared ctx, so variables set by one
    // call are seen by the next. Tests about caching hold on to an Expression instead.
    Value eval(const QString& text) { return Expression::compile(text).evaluate(ctx); }
    TestContext ctx;
};

// Covers result types as much as results: "7 / 2" is the float 3.5 while "7 div 2" is the integer
// 3. mod takes the sign of the dividend: -7 div 3 truncates to -2, which leaves -1. "6 and 3" is
// 110 and 011 in binary, giving 010, that is 2. Adding 1 to the largest 64-bit integer moves to a
// float instead of wrapping round.
TEST_F(ExpressionTest, OperatorsAndPrecedence) {
    const Case cases[] = {
        {u"1 + 2 * 3", Value(7)},
        {u"(1 + 2) * 3", Value(9)},
        {u"7 / 2", Value(3.5)},
        {u"7 div 2", Value(3)},
        {u"7 mod 3", Value(1)},
        {u"-7 mod 3", Value(-1)},
        {u"2 - 3 - 4", Value(-5)},
        {u"-2 * -3", Value(6)},
        {u"1.5 + 1", Value(2.5)},
        {u"$FF", Value(255)},
        {u"1e3", Value(1000.0)},
        {u"1 = 1", Value(true)},
        {u"1 <> 1", Value(false)},
        {u"2 >= 2.0", Value(true)},
        {u"1 < 2", Value(true)},
        {u"3 <= 2", Value(false)},
        {u"(1 < 2) and (3 > 4)", Value(false)},
        {u"(1 < 2) or (3 > 4)", Value(true)},
        {u"(1 < 2) xor (3 < 4)", Value(false)},
        {u"not (1 = 2)", Value(true)},
        {u"not True or True", Value(true)}, // not binds tighter than or
        {u"6 and 3", Value(2)},             // integers: bitwise
        {u"1 shl 4", Value(16)},
        {u"'a' + 'b'", Value(u"ab"_s)},
        {u"'it''s'", Value(u"it's"_s)},
        {u"'a'#13#10'b'", Value(u"a\r\nb"_s)},
        {u"'abc' < 'abd'", Value(true)},
        {u"'5' = 5", Value(true)}, // a numeric text compares as a number
        {u"'Strana ' + 2", Value(u"Strana 2"_s)},
        {u"3 in [1, 2, 3]", Value(true)},
        {u"'x' in ['a', 'b']", Value(false)},
        {u"fsBold in [fsBold, fsItalic]", Value(true)},
        {u"[fsBold, fsUnderline] = [fsBold, fsUnderline]", Value(true)},
        {u"<Line#> mod 2 = 0", Value(true)},
        {u"9223372036854775807 + 1", Value(9223372036854775808.0)},
    };
    // EXPECT_EQ lets the loop go on after a failed row, and the printed text tells which row it
    // was.
    for (const Case& c : cases)
        EXPECT_EQ(eval(QString::fromUtf16(c.text)), c.expected)
            << QString::fromUtf16(c.text).toStdString();
}

// Fields are reachable with and without angle brackets and in varying case. Square brackets inside
// an expression build an array, so [Page#] is an array with one item, not the number 2. A date
// plus 1 stays a date (31.1. becomes 1.2.2026), but the difference of two dates is a plain float:
// 31.1. minus 1.1. is 30.0. The expected Date, Time and Now depend on the fixed clock of the test
// context.
TEST_F(ExpressionTest, FieldsVariablesAndSystemVariables) {
    const Case cases[] = {
        {u"frxDBDataset1.\"name\"", Value(u"Novák"_s)},
        {u"<frxDBDataset1.\"name\">", Value(u"Novák"_s)},
        {u"< frxDBDataset1 . \"NAME\" >", Value(u"Novák"_s)},
        {u"<ds.\"Length (cm)\"> * 2", Value(24)},
        {u"<frxDBDataset1.\"cena\"> * <frxDBDataset1.\"ks\">", Value(3703.5)},
        {u"<frxDBDataset1.\"ks\"> > 2", Value(true)},
        {u"<frxDBDataset1.Ks>", Value(3)},
        {u"titul", Value(u"Tržby (12)"_s)},
        {u"<titul> + ', ' + podtitul", Value(u"Tržby (12), Období: 1.1.2026 - 31.1.2026"_s)},
        {u"pocet + 1", Value(8)},
        {u"Page# + TotalPages#", Value(7)},
        {u"[Page#]", Value::array({Value(2)})},
        {u"<Page#> = Page", Value(true)},
        {u"Line#", Value(4)},
        {u"Date", Value::fromDate(QDate(2026, 3, 14))},
        {u"Time", Value::fromTime(QTime(9, 5, 7))},
        {u"Now", Value::fromDateTime(QDateTime(QDate(2026, 3, 14), QTime(9, 5, 7)))},
        {u"Date + 1 > Date", Value(true)},
        {u"<frxDBDataset1.\"datum\"> + 1", Value::fromDate(QDate(2026, 2, 1))},
        {u"<frxDBDataset1.\"datum\"> - EncodeDate(2026, 1, 1)", Value(30.0)},
        // Null: arithmetic gives Null, joining texts treats it as empty
        {u"<frxDBDataset1.\"prazdne\"> + 1", Value()},
        {u"'x' + <frxDBDataset1.\"prazdne\">", Value(u"x"_s)},
        {u"<frxDBDataset1.\"prazdne\"> = 0", Value(false)},
        {u"<frxDBDataset1.\"prazdne\"> <> 'MT'", Value(true)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(eval(QString::fromUtf16(c.text)), c.expected)
            << QString::fromUtf16(c.text).toStdString();
}

// Expected texts use the decimal comma and the no-break space U+00A0 between thousands; an
// ordinary space would not match. Text positions count from 1 and by characters, so 'eh' in
// 'Přehledy' is at 3. Sqr(4000000000) is 1.6e19, beyond the 64-bit limit of about 9.22e18, hence
// the float. Min and Max of two plain values are ordinary functions here; with a band as the
// second argument they are aggregates, as a later test shows.
TEST_F(ExpressionTest, Functions) {
    const Case cases[] = {
        {u"IntToStr(42)", Value(u"42"_s)},
        {u"FloatToStr(1.5)", Value(u"1,5"_s)},
        {u"FloatToStr(0.00005)", Value(u"0,00005"_s)},
        {u"StrToInt(' 12 ')", Value(12)},
        {u"StrToFloat('1,25')", Value(1.25)},
        {u"FormatFloat('#,##0.00', 1234567.891)", Value(u"1\u00A0234\u00A0567,89"_s)},
        {u"FormatFloat('0.00', <frxDBDataset1.\"cena\">)", Value(u"1234,50"_s)},
        {u"FormatDateTime('dd.mm.yyyy hh:nn', Now)", Value(u"14.03.2026 09:05"_s)},
        {u"DateToStr(EncodeDate(2026, 1, 2))", Value(u"02.01.2026"_s)},
        {u"TimeToStr(EncodeTime(8, 4, 3, 0))", Value(u"08:04:03"_s)},
        {u"Copy('Přehledy', 2, 3)", Value(u"řeh"_s)},
        {u"Copy(<frxDBDataset1.\"name\">, 1, 20)", Value(u"Novák"_s)},
        {u"Copy('abc', 5, 2)", Value(u""_s)},
        {u"Pos('eh', 'Přehledy')", Value(3)},
        {u"Pos('x', 'abc')", Value(0)},
        {u"Pos('', 'abc')", Value(0)},
        {u"Sqr(4000000000)", Value(1.6e19)},
        {u"Length('Žluť')", Value(4)},
        {u"Trim('  a b  ')", Value(u"a b"_s)},
        {u"UpperCase('žluťoučký')", Value(u"ŽLUŤOUČKÝ"_s)},
        {u"LowerCase('ABC')", Value(u"abc"_s)},
        {u"IIF(<frxDBDataset1.\"ks\"> > 2, 'hodně', 'málo')", Value(u"hodně"_s)},
        {u"IIF(True, 1, 1 div 0)", Value(1)}, // the branch not taken is not evaluated
        {u"Round(2.5)", Value(2)},            // half to even
        {u"Round(3.5)", Value(4)},
        {u"Round(-2.7)", Value(-3)},
        {u"Trunc(-2.7)", Value(-2)},
        {u"Abs(-3)", Value(3)},
        {u"Abs(-1.5)", Value(1.5)},
        {u"IIF(0.25 = 0, '', '-' + IntToStr(Round(0.25 * 100)) + '%')", Value(u"-25%"_s)},
        {u"Format('%d ks po %.2f', [3, 1.5])", Value(u"3 ks po 1,50"_s)},
        {u"Min(3, 2)", Value(2)},
        {u"Max(1.5, 2)", Value(2)},
        {u"YearOf(<frxDBDataset1.\"datum\">)", Value(2026)},
        {u"DaysInMonth(2024, 2)", Value(29)},
        {u"QuotedStr('it''s')", Value(u"'it''s'"_s)},
        {u"Chr(65) + IntToStr(Ord('B'))", Value(u"A66"_s)},
        {u"StringReplace('a-b-c', '-', '+', [rfReplaceAll])", Value(u"a+b+c"_s)},
        {u"Get('pocet')", Value(7)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(eval(QString::fromUtf16(c.text)), c.expected)
            << QString::fromUtf16(c.text).toStdString();
}

TEST_F(ExpressionTest, SetStoresAVariableForLaterExpressions) {
    // In Pascal quoting '''' is a text of one quote, so the stored value is 'leden' with its
    // quotes. Reading the variable evaluates that text, which takes the quotes off again.
    eval(u"Set('PeriodName', '''' + 'leden' + '''')"_s);
    EXPECT_EQ(eval(u"PeriodName"_s), Value(u"leden"_s));
}

TEST_F(ExpressionTest, UnknownNamesGoToTheValueCallbackBeforeTheyAreErrors) {
    // The callback's key is upper-case although the expression writes proindex.
    ctx.onGetValue.insert(u"PROINDEX"_s, Value(17));
    EXPECT_EQ(eval(u"proindex * 2"_s), Value(34));
    try {
        eval(u"1 + nikde"_s);
        // FAIL() returns from the test rather than throwing, so the catch below does not swallow
        // it.
        FAIL() << "no error";
    } catch (const Error& e) {
        // Positions count from 0: in "1 + nikde" the unknown name starts at offset 4.
        EXPECT_EQ(e.position(), 4);
        EXPECT_TRUE(e.message().contains(u"nikde"_s));
    }
}

// The host sees the upper-cased name and the evaluated arguments. The field ks arrives as 3,
// although the signature declares that parameter as a string.
TEST_F(ExpressionTest, UserFunctionsReturnToTheHostWithTheirArguments) {
    ctx.userFunctions.add(u"function Zapis(akce, akce_id: string): boolean"_s);
    EXPECT_EQ(eval(u"Zapis('akce;stav;AN;id;Zapsat?;Zrušit?', <frxDBDataset1.\"ks\">)"_s),
              Value(true));
    // Stops the test here if nothing was recorded, since the next line indexes the list.
    ASSERT_EQ(ctx.calls.size(), 1);
    EXPECT_EQ(ctx.calls[0], u"ZAPIS(akce;stav;AN;id;Zapsat?;Zrušit?,3)"_s);
    // the procedure form replaces the function form and gives no value
    ctx.userFunctions.add(u"procedure Zapis(akce, akce_id: string)"_s);
    EXPECT_EQ(eval(u"Zapis('a', '1')"_s), Value());
    // The signature has two parameters and the call gives one. The next line calls a name that was
    // not registered at all.
    EXPECT_THROW(eval(u"Zapis('a')"_s), Error);
    EXPECT_THROW(eval(u"Neznama(1)"_s), Error);
}

// A compiled expression remembers where its fields are, not what they hold. Evaluating two
// references over 100 rows would take 200 lookups without the cache; 2 are expected.
TEST_F(ExpressionTest, FieldLookupIsCachedPerContext) {
    const Expression e = Expression::compile(u"<frxDBDataset1.\"ks\"> + <frxDBDataset1.\"ks\">"_s);
    for (int row = 0; row < 100; ++row) {
        // Changes the value under the existing key, as moving to the next record does. A cached
        // value would show at once: row 7 has to give 14.
        ctx.fields[u"FRXDBDATASET1.KS"_s] = Value(row);
        EXPECT_EQ(e.evaluate(ctx), Value(2 * row));
    }
    EXPECT_EQ(ctx.fieldLookups, 2); // two references, each looked up once
    TestContext other;
    other.fields.insert(u"FRXDBDATASET1.KS"_s, Value(5));
    EXPECT_EQ(e.evaluate(other), Value(10)); // another context does not use the first one's slots
}

// An expression does not add up aggregates itself. It lists them, lets the caller evaluate their
// arguments row by row, and asks the context for the finished totals when it is evaluated.
TEST_F(ExpressionTest, AggregatesAreListedAndAskedOfTheContext) {
    const Expression e =
        Expression::compile(u"SUM(<ds.\"a\">, MasterData1) / SUM(<ds.\"b\">,MasterData1) * 100"_s);
    ASSERT_EQ(e.aggregates().size(), 2u);
    // The pointers belong to e and serve as keys for the totals below, so e has to outlive their
    // use.
    const AggregateCall* a = e.aggregates()[0];
    const AggregateCall* b = e.aggregates()[1];
    EXPECT_EQ(a->kind, AggregateKind::Sum);
    EXPECT_EQ(a->band, u"MasterData1"_s);
    EXPECT_EQ(a->flags, 0);
    ASSERT_NE(a->argument, nullptr);
    ctx.fields.insert(u"DS.A"_s, Value(3));
    ctx.fields.insert(u"DS.B"_s, Value(4));
    // The argument is an expression of its own and gives the value of the current row, not the
    // sum.
    EXPECT_EQ(a->argument->evaluate(ctx), Value(3));
    EXPECT_EQ(b->argument->evaluate(ctx), Value(4));
    ctx.aggregateValues[a] = Value(30);
    ctx.aggregateValues[b] = Value(40);
    // 30 / 40 * 100 is 75.0; the division makes it a float. The line after checks that the totals
    // were asked for once each, from left to right.
    EXPECT_EQ(e.evaluate(ctx), Value(75.0));
    EXPECT_EQ(ctx.aggregatesAsked, (std::vector<const AggregateCall*>{a, b}));

    // The spellings of the argument list. COUNT has no value argument, so its first argument is
    // the band and its second the flags; for the others these come second and third. Omitted flags
    // are 0, an omitted band is empty, and the band may be quoted.
    const struct {
        const char16_t* text;
        AggregateKind kind;
        const char16_t* band;
        int flags;
        bool hasArgument;
    } cases[] = {
        {u"SUM(<ds.\"QTD_UN\">,MasterData2,1)", AggregateKind::Sum, u"MasterData2", 1, true},
        {u"COUNT(MasterData1)", AggregateKind::Count, u"MasterData1", 0, false},
        {u"COUNT(MasterData1, 3)", AggregateKind::Count, u"MasterData1", 3, false},
        {u"AVG(<ds.\"x\">, md)", AggregateKind::Avg, u"md", 0, true},
        {u"MIN(<ds.\"x\">, md)", AggregateKind::Min, u"md", 0, true},
        {u"Max(<ds.\"x\"> * 2, 'md')", AggregateKind::Max, u"md", 0, true},
        {u"SUM(<ds.\"x\">)", AggregateKind::Sum, u"", 0, true},
    };
    for (const auto& c : cases) {
        const Expression x = Expression::compile(QString::fromUtf16(c.text));
        // An assertion rather than an expectation, because the next line takes the first element.
        ASSERT_EQ(x.aggregates().size(), 1u) << QString::fromUtf16(c.text).toStdString();
        const AggregateCall* call = x.aggregates()[0];
        EXPECT_EQ(call->kind, c.kind);
        EXPECT_EQ(call->band, QString::fromUtf16(c.band));
        EXPECT_EQ(call->flags, c.flags);
        EXPECT_EQ(call->argument != nullptr, c.hasArgument);
    }
    // the argument of an aggregate keeps the positions of the whole text
    ctx.fields.insert(u"DS.X"_s, Value(1));
    // The field x is known, so the evaluation fails at y. Within the argument alone y is at offset
    // 11; the 4 characters of "SUM(" make it 15.
    const Expression m = Expression::compile(u"SUM(<ds.\"x\"> + y, md)"_s);
    try {
        m.aggregates()[0]->argument->evaluate(ctx);
        FAIL();
    } catch (const Error& err) {
        EXPECT_EQ(err.position(), 15);
    }
}

TEST_F(ExpressionTest, CompileTimeFacts) {
    // Only literals are involved, so the result cannot change. Date depends on the context, and so
    // does a call with a field among its arguments.
    EXPECT_TRUE(Expression::compile(u"'a' + 'b'"_s).isConstant());
    EXPECT_FALSE(Expression::compile(u"Date"_s).isConstant());
    EXPECT_FALSE(Expression::compile(u"FormatFloat('0', <ds.\"x\">)"_s).isConstant());
    const Expression field = Expression::compile(u"ds.\"Jméno\""_s); // owns the reference
    const FieldRef* f = field.singleField();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->dataset, u"ds"_s);
    EXPECT_EQ(f->field, u"Jméno"_s);
    // singleField() reports an expression that is nothing but one field; adding 1 makes it a
    // computed value.
    EXPECT_EQ(Expression::compile(u"<ds.\"a\"> + 1"_s).singleField(), nullptr);
    // Blank text compiles instead of failing, and empty text evaluates to Null.
    EXPECT_TRUE(Expression::compile(u"  "_s).isEmpty());
    EXPECT_EQ(Expression::compile(u""_s).evaluate(ctx), Value());
}

TEST_F(ExpressionTest, BadExpressionsNameThePosition) {
    // Offsets count from 0. Where the text ends too early the position is its length, 3 for "1 +"
    // and 6 for "(1 + 2". An unclosed quote or angle bracket is reported where it opens, a wrong
    // number of arguments at the function name, and a nested aggregate at the inner one.
    const struct {
        const char16_t* text;
        int position;
    } cases[] = {
        {u"1 +", 3},
        {u"1 + * 2", 4},
        {u"(1 + 2", 6},
        {u"'abc", 0},
        {u"1 2", 2},
        {u"<ds.\"x\"", 0},
        {u"IntToStr()", 0},
        {u"IIF(1, 2)", 0},
        {u"a ? b", 2},
        {u"SUM(<ds.\"x\">, 1 + 2)", 14},
        {u"SUM(SUM(<ds.\"x\">, md), md)", 4},
        {u"x + then", 4},
        // what only scripts write (the parser is the script's too)
        {u"[1..3]", 2},
        {u"x is TObject", 2},
        {u"@x", 0},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        try {
            // Only compiles, so these errors have to appear before any evaluation.
            Expression::compile(text);
            // ADD_FAILURE does not return, so the remaining rows are still tried.
            ADD_FAILURE() << "no error for " << text.toStdString();
        } catch (const Error& e) {
            EXPECT_EQ(e.position(), c.position) << text.toStdString() << ": " << e.what();
        }
    }
}

// Input built to exhaust the stack is an error, not a crash: deep nesting, long chains, many
// signs; ordinary long expressions still compile and evaluate.
TEST_F(ExpressionTest, DeepOrLongExpressionsAreErrorsNotCrashes) {
    // Three shapes that burden the compiler differently: nested parentheses, a long chain of one
    // operator, and stacked unary signs.
    const QString deep = QString(u"("_s).repeated(20000) + u"1"_s + QString(u")"_s).repeated(20000);
    const QString chain = u"1"_s + QString(u"+1"_s).repeated(20000);
    const QString signs = QString(u"-"_s).repeated(20000) + u"1"_s;
    for (const QString& text : {deep, chain, signs})
        EXPECT_THROW(Expression::compile(text), Error) << text.left(20).toStdString();
    // The opposite side of the limit: 999 additions and, below, 100 nested parentheses have to
    // keep working. Lowering the limits beneath these numbers breaks this test.
    EXPECT_EQ(eval(u"1"_s + QString(u"+1"_s).repeated(999)), Value(qint64(1000)));
    EXPECT_EQ(eval(QString(u"("_s).repeated(100) + u"2"_s + QString(u")"_s).repeated(100)),
              Value(qint64(2)));
    // The smallest whole number divided by -1 (a processor trap) gives a float.
    EXPECT_EQ(eval(u"(-9223372036854775807 - 1) div -1"_s).toDouble(), 9223372036854775808.0);
    // The smallest integer is built by a subtraction because its positive counterpart,
    // 9223372036854775808, does not fit into 64 bits.
    EXPECT_EQ(eval(u"(-9223372036854775807 - 1) mod -1"_s), Value(qint64(0)));
    // Three thousand million characters are far above the 67,108,864 that checkTextSize() admits
    // at the default memory limit.
    EXPECT_THROW(eval(u"StringOfChar('x', 3000000000)"_s), Error);
}

// Limits of the two conversions: whole numbers end just below 2^63, about 9.22e18, so 1e19 is
// already too much, and dates run from year 1 to 9999. Date - 1e7 goes back some 27,000 years, and
// 1e308 * 10 is infinite.
TEST_F(ExpressionTest, NumbersAndDatesOutOfRangeAreErrors) {
    // Each would convert a double beyond the integer or the date range.
    for (const char16_t* text :
         {u"Round(1e70)", u"Trunc(-1e19)", u"Integer(1e300)", u"DaysBetween(Date + 1e70, Date)",
          u"DateToStr(Date + 1e70)", u"FormatDateTime('yyyy', Date - 1e7)", u"YearOf(1e70)",
          u"DateToStr(0/0)", u"Trunc(1e308 * 10)"}) {
        SCOPED_TRACE(QString::fromUtf16(text).toStdString());
        EXPECT_THROW(eval(QString::fromUtf16(text)), Error);
    }
    // The value itself is kept; only turning it into a date or a whole number fails.
    const Value far = eval(u"Date + 1e70"_s);
    EXPECT_EQ(far.type(), ValueType::DateTime);
    EXPECT_THROW(far.toString(), Error);
    EXPECT_FALSE(far.debugString().isEmpty());
    // The ends of the ranges still work.
    EXPECT_EQ(eval(u"Round(9.2e18)"_s), Value(qint64(9200000000000000000)));
    EXPECT_EQ(eval(u"FormatDateTime('dd.mm.yyyy', EncodeDate(9999, 12, 31))"_s),
              Value(u"31.12.9999"_s));
    EXPECT_EQ(eval(u"FormatDateTime('dd.mm.yyyy', EncodeDate(1, 1, 1))"_s), Value(u"01.01.0001"_s));
}

// An operator that fails is named by its own position, not that of its operands: in "1 + 1 / 0"
// the slash is at 6. A failing function is named by the start of its name, which puts the second
// call of the last row at 20.
TEST_F(ExpressionTest, EvaluationErrorsNameThePosition) {
    const struct {
        const char16_t* text;
        int position;
    } cases[] = {
        {u"1 + 1 / 0", 6},       {u"10 div (2 - 2)", 3},
        {u"StrToInt('abc')", 0}, {u"1 + <ds.\"nic\">", 4},
        {u"'a' * 2", 4},         {u"Copy('abc', 1, 1) + IntToStr(1.5)", 20},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        try {
            eval(text);
            ADD_FAILURE() << "no error for " << text.toStdString();
        } catch (const Error& e) {
            EXPECT_EQ(e.position(), c.position) << text.toStdString() << ": " << e.what();
        }
    }
}

} // namespace
