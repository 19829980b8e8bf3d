// Number, date and display formats with the Czech separators.

#include "engine/expr/error.h"
#include "engine/expr/format.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

using namespace engine::expr;

namespace {

const QString nb = QString(QChar(0x00A0)); // the thousands separator

// Makes the invisible no-break space readable in the tables: "1_234" becomes 1234 with that space
// after the 1. An expected text that passes through here can therefore not contain a real
// underscore.
QString czech(const char16_t* s) {
    QString t = QString::fromUtf16(s);
    t.replace(u'_', QChar(0x00A0)); // '_' in the tables stands for the no-break space
    return t;
}

TEST(FormatTest, FormatFloatPictures) {
    const FormatSettings& fs = FormatSettings::defaults();
    // 2.675 and 1.005 are stored in binary slightly below their written value, so rounding the
    // stored number would give 2,67 and 1,00. The expected 2,68 and 1,01 need rounding by decimal
    // digits. Grouping follows rounding: 999.5 becomes 1000 and then gets its separator. A value
    // that rounds to zero loses its minus sign. After a semicolon comes the picture for negative
    // numbers, which supplies its own sign or brackets, and then the one for zero.
    const struct {
        const char16_t* picture;
        double value;
        const char16_t* expected;
    } cases[] = {
        {u"#,##0.00", 1234567.891, u"1_234_567,89"},
        {u"#,##0.00", 0.5, u"0,50"},
        {u"#,##0.00", -1234.5, u"-1_234,50"},
        {u"#,##0", 999.5, u"1_000"},
        {u"0.00", 2.675, u"2,68"}, // decimal rounding, half away from zero
        {u"0.00", 1.005, u"1,01"},
        {u"0.##", 1.5, u"1,5"},
        {u"0.##", 2, u"2"},
        {u"#.##", 0.25, u",25"},
        {u"000", 7, u"007"},
        {u"0", -0.4, u"0"},
        {u"0.0 Kč", 12.34, u"12,3 Kč"},
        {u"#,##0.00;(#,##0.00)", -5, u"(5,00)"},
        {u"0.00;-0.00;'nula'", 0, u"nula"},
        {u"0.00E+00", 12345, u"1,23E+04"},
        {u"'Kč' 0", 5, u"Kč 5"},
        {u"", 1.5, u"1,5"},
    };
    // The value is printed beside the picture because several rows share the same picture.
    for (const auto& c : cases)
        EXPECT_EQ(formatFloat(QString::fromUtf16(c.picture), c.value, fs), czech(c.expected))
            << QString::fromUtf16(c.picture).toStdString() << " " << c.value;
}

TEST(FormatTest, FormatStrings) {
    const FormatSettings& fs = FormatSettings::defaults();
    // The width is a minimum: "%5d" pads 42 with three spaces, a minus sign before the width pads
    // on the right, and the 2 in "%2.2n" has no effect on longer numbers. For %d the precision is
    // the least number of digits, so 7 becomes 007. For %e it counts all digits of the mantissa,
    // so "%.2e" gives 1,5 and not 1,50.
    const struct {
        const char16_t* format;
        Value value;
        const char16_t* expected;
    } cases[] = {
        {u"%2.2n", Value(1234.5), u"1_234,50"},
        {u"%2.2n", Value(-1234567.125), u"-1_234_567,13"},
        {u"%2.0n", Value(1234.5), u"1_235"},
        {u"%2.2f", Value(1234.5), u"1234,50"},
        {u"%2.2m", Value(1234.5), u"1_234,50 Kč"},
        {u"%2.2m", Value(-3), u"-3,00 Kč"},
        {u"%d", Value(42), u"42"},
        {u"%5d|", Value(42), u"   42|"},
        {u"%-5d|", Value(42), u"42   |"},
        {u"%.3d", Value(7), u"007"},
        {u"%s!", Value(u"ok"_s), u"ok!"},
        {u"%x", Value(255), u"FF"},
        {u"%g", Value(0.5), u"0,5"},
        {u"%.2e", Value(1500.0), u"1,5E+003"},
        {u"100%%", Value(1), u"100%"},
    };
    for (const auto& c : cases) {
        const std::vector<Value> args{c.value};
        EXPECT_EQ(formatText(QString::fromUtf16(c.format), args, fs), czech(c.expected))
            << QString::fromUtf16(c.format).toStdString();
    }
    const std::vector<Value> none;
    // A placeholder without an argument is an error, not an empty text.
    EXPECT_THROW(formatText(u"%d"_s, none, fs), Error);
    const std::vector<Value> fraction{Value(1.5)};
    // %d accepts whole numbers only; 1.5 is refused, not rounded.
    EXPECT_THROW(formatText(u"%d"_s, fraction, fs), Error);
    const std::vector<Value> two{Value(1), Value(2)};
    // The number before the colon picks the argument, counting from 0, so "%1:d" takes the 2
    // first.
    EXPECT_EQ(formatText(u"%1:d-%0:d"_s, two, fs), u"2-1"_s);
}

// Widths and precisions are taken as 256 at most: a template's "%900000000.2n" ran out of
// memory.
TEST(FormatTest, WidthsAndPrecisionsAreBounded) {
    const FormatSettings& fs = FormatSettings::defaults();
    // The table below keeps references to these lists, so they must be named and outlive it.
    const std::vector<Value> amount{Value(1.5)}, seven{Value(7)}, text{Value(u"abc"_s)};
    // The star takes its width from the argument list: 1000000000 is the width and 7 the number
    // printed.
    const std::vector<Value> starWidth{Value(1000000000), Value(7)};
    const struct {
        const char16_t* format;
        const std::vector<Value>& args;
    } cases[] = {
        {u"%900000000.2n", amount}, {u"%99999999999999999999d", seven}, // beyond int
        {u"%.900000000d", seven},   {u"%-900000000s", text},
        {u"%*d", starWidth},
    };
    // Exactly 256 shows that the bound is applied and that the padding still happens. With
    // "%.900000000d" the 7 is filled up with leading zeros to 256 digits.
    for (const auto& c : cases)
        EXPECT_EQ(formatText(QString::fromUtf16(c.format), c.args, fs).size(), 256)
            << QString::fromUtf16(c.format).toStdString();
    // For a text the precision is an upper limit, so abc is not padded.
    EXPECT_EQ(formatText(u"%.900000000s"_s, text, fs), u"abc"_s);
    // Only the start is compared, because a long run of decimals follows.
    EXPECT_EQ(formatText(u"%.900000000f"_s, amount, fs).left(4), u"1,50"_s);
}

TEST(FormatTest, FormatDateTime) {
    const FormatSettings& fs = FormatSettings::defaults();
    // The moment is one float: whole days plus the time as a fraction of a day. The 30
    // milliseconds check that small time parts survive this and print as 030.
    const double t = toDays(QDateTime(QDate(2026, 3, 4), QTime(14, 5, 9, 30)));
    // The meaning of "mm" depends on what stands before it: the month in "dd.mm.yyyy", minutes in
    // "hh:mm". "nn" means minutes everywhere. With am/pm the hour 14 is printed as 2. Letters in
    // single or double quotes are copied and not read as codes.
    const struct {
        const char16_t* format;
        const char16_t* expected;
    } cases[] = {
        {u"dd.mm.yyyy", u"04.03.2026"},
        {u"d.m.yy", u"4.3.26"},
        {u"mm/yyyy", u"03.2026"}, // '/' is the date separator
        {u"yyyy-mm-dd", u"2026-03-04"},
        {u"hh:mm", u"14:05"}, // m after h is minutes
        {u"hh:nn:ss.zzz", u"14:05:09.030"},
        {u"h:nn am/pm", u"2:05 pm"},
        {u"dddd d. mmmm yyyy", u"středa 4. březen 2026"},
        {u"ddd mmm", u"st bře"},
        {u"c", u"04.03.2026 14:05:09"},
        {u"ddddd t", u"04.03.2026 14:05"},
        {u"'den' d", u"den 4"},
        {u"\"yyyy\" yyyy", u"yyyy 2026"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatDateTime(QString::fromUtf16(c.format), t, fs),
                  QString::fromUtf16(c.expected))
            << QString::fromUtf16(c.format).toStdString();
}

TEST(FormatTest, PlainValuesUseTheCzechConventions) {
    const FormatSettings& fs = FormatSettings::defaults();
    EXPECT_EQ(Value(1.5).toString(fs), u"1,5"_s);
    // The sum is stored as 0.30000000000000004. Plain output must round away such noise in the
    // last digits.
    EXPECT_EQ(Value(0.1 + 0.2).toString(fs), u"0,3"_s);
    EXPECT_EQ(Value(1e20).toString(fs), u"1E20"_s);
    EXPECT_EQ(Value(-2.5e-7).toString(fs), u"-2,5E-7"_s);
    EXPECT_EQ(Value(1234567.0).toString(fs), u"1234567"_s);
    EXPECT_EQ(Value(true).toString(fs), u"True"_s);
    // Null prints as an empty text, which lets an empty field vanish from a printed line.
    EXPECT_EQ(Value().toString(fs), u""_s);
    EXPECT_EQ(Value::fromDate(QDate(2026, 1, 2)).toString(fs), u"02.01.2026"_s);
    EXPECT_EQ(Value::fromTime(QTime(7, 8, 9)).toString(fs), u"07:08:09"_s);
    // a day count with float noise is still a date without time
    EXPECT_EQ(Value::dateTime(toDays(QDate(2026, 1, 2)) + 1e-10).toString(fs), u"02.01.2026"_s);
    EXPECT_EQ(Value::fromDateTime(QDateTime(QDate(2026, 1, 2), QTime(7, 8, 9))).toString(fs),
              u"02.01.2026 07:08:09"_s);
}

TEST(FormatTest, DisplayFormats) {
    const FormatSettings& fs = FormatSettings::defaults();
    using K = DisplayFormat::Kind;
    // formatValue() has to print something for each of these values, so one that does not fit its
    // format falls back to plain text: "%d" with 2.5 is an Error in formatText() but 2,5 here.
    // Texts are converted where possible, "12.5" to a number and "2026-05-06" to a date. The
    // boolean format lists the text for false first. The Text kind ignores its format string.
    const struct {
        K kind;
        const char16_t* formatStr;
        char16_t decimal;
        Value value;
        const char16_t* expected;
    } cases[] = {
        {K::Numeric, u"%2.2n", 0, Value(1234.5), u"1_234,50"},
        {K::Numeric, u"%2.2n", u'.', Value(1234.5), u"1_234.50"},
        {K::Numeric, u"%2.2m", 0, Value(10), u"10,00 Kč"},
        {K::Numeric, u"%2.0n", 0, Value(1234), u"1_234"},
        {K::Numeric, u"%2.2f", 0, Value(3), u"3,00"},
        {K::Numeric, u"#,##0.00", 0, Value(1234.5), u"1_234,50"},
        {K::Numeric, u"%2.2f", 0, Value(u"12.5"_s), u"12,50"}, // a numeric text
        {K::Numeric, u"%2.2f", 0, Value(u"abc"_s), u"abc"},    // any other text as it is
        {K::Numeric, u"%2.2f", 0, Value(), u""},
        {K::Numeric, u"%d", 0, Value(2.5), u"2,5"}, // format does not fit: plain
        {K::DateTime, u"dd.mm.yyyy", 0, Value::fromDate(QDate(2026, 5, 6)), u"06.05.2026"},
        {K::DateTime, u"mm/yyyy", 0, Value(u"2026-05-06"_s), u"05.2026"},
        {K::DateTime, u"hh:mm", 0, Value::fromTime(QTime(8, 30)), u"08:30"},
        {K::Boolean, u"Ne,Ano", 0, Value(true), u"Ano"},
        {K::Boolean, u"Ne,Ano", 0, Value(0), u"Ne"},
        {K::Text, u"%2.2n", 0, Value(1.5), u"1,5"},
        {K::Numeric, u"", 0, Value(1.5), u"1,5"},
    };
    for (const auto& c : cases) {
        DisplayFormat f;
        f.kind = c.kind;
        f.formatStr = QString::fromUtf16(c.formatStr);
        // 0 in the table means that the row sets no separator and the one from the settings
        // applies.
        if (c.decimal)
            f.decimalSeparator = QChar(c.decimal);
        EXPECT_EQ(formatValue(c.value, &f, fs), czech(c.expected))
            << f.formatStr.toStdString() << " " << c.value.debugString().toStdString();
    }
    // A null format is allowed and means plain output.
    EXPECT_EQ(formatValue(Value(2.5), nullptr, fs), u"2,5"_s);
    DisplayFormat plainSpace;
    plainSpace.kind = K::Numeric;
    plainSpace.formatStr = u"%2.2n"_s;
    // An ordinary space replaces the no-break one for this format only, so the expected text is
    // compared without czech().
    plainSpace.thousandSeparator = u' ';
    EXPECT_EQ(formatValue(Value(1234.5), &plainSpace, fs), u"1 234,50"_s);
    // The kind may be given by name or by number, and an unknown name counts as Text, which prints
    // the value plainly.
    EXPECT_EQ(DisplayFormat::kindFromName(u"fkNumeric"), K::Numeric);
    EXPECT_EQ(DisplayFormat::kindFromName(u"2"), K::DateTime);
    EXPECT_EQ(DisplayFormat::kindFromName(u"fkCosi"), K::Text);
}

} // namespace
