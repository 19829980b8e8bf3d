/*
 * Implements the functions and named constants that expressions and scripts use by name. A table
 * of functions and a table of integer constants are searched by findBuiltin and findConstant
 * through hashes built on first use. A function is then run by its id with evaluated arguments and
 * the Context, which supplies format settings, variables and the clock. The functions index their
 * required arguments without a check, so the limits in the function table must be enforced before
 * the call. Input that cannot be converted is reported by throwing Error.
 */
#include "engine/expr/detail/builtins.h"

#include "engine/expr/error.h"
#include "engine/expr/format.h"

#include <QRandomGenerator>
#include <cmath>

using namespace Qt::StringLiterals;

namespace engine::expr::detail {

namespace {

// Longest text a function builds from a count (a huge count would take all memory).
constexpr qint64 kMaxTextLength = 1000000;

using Args = std::span<const Value>;

const FormatSettings& fs(Context& ctx) {
    return ctx.formatSettings();
}

// Text passes through untouched; any other value is formatted with the context's settings. This
// lets text functions take numbers and dates too: Length(123) measures the formatted number.
QString text(const Value& v, Context& ctx) {
    return v.isString() ? v.stringValue() : v.toString(fs(ctx));
}

// Round half to even, as Pascal's Round does.
double bankersRound(double d) {
    // std::round moves halves away from zero, so ties need the separate path below.
    const double r = std::round(d);
    // A fraction of exactly 0.5 is a tie. Halving, rounding and doubling picks the even neighbour:
    // 2.5 gives 2 * round(1.25) = 2, and 3.5 gives 2 * round(1.75) = 4. Negative ties work the
    // same way: -2.5 gives -2.
    if (std::fabs(d - std::trunc(d)) == 0.5)
        return 2.0 * std::round(d / 2.0);
    return r;
}

// Calendar part of a value read as a count of days; the time of day is dropped.
QDate dateOf(const Value& v) {
    return fromDays(v.toDateTime()).date();
}

QTime timeOf(const Value& v) {
    return fromDays(v.toDateTime()).time();
}

Value fnIntToStr(Args a, Context&) {
    // A float is accepted only when it is whole: 3.0 passes, 3.5 throws instead of being rounded
    // silently. Other types go straight to toInt.
    if (a[0].type() == ValueType::Float && a[0].floatValue() != std::trunc(a[0].floatValue()))
        throw Error(u"IntToStr needs an integer, not %1"_s.arg(a[0].debugString()));
    return Value(QString::number(a[0].toInt()));
}
Value fnFloatToStr(Args a, Context& c) {
    return Value(floatToStr(a[0].toDouble(), fs(c)));
}
Value fnStrToInt(Args a, Context&) {
    const QString t = a[0].isString() ? a[0].stringValue().trimmed() : a[0].toString();
    bool ok = false;
    // A leading $ marks hexadecimal, so '$1F' gives 31. The sign must be the first character after
    // trimming, otherwise the text is read as decimal.
    qint64 i = t.startsWith(u'$') ? t.mid(1).toLongLong(&ok, 16) : t.toLongLong(&ok);
    // Also false when the digits are fine but the number does not fit 64 bits.
    if (!ok)
        throw Error(u"'%1' is not a valid integer value"_s.arg(t));
    return Value(i);
}
// Runs StrToInt and takes its Error as the sign to use the default. The second argument is
// converted only in that case, and an error from that conversion reaches the caller.
Value fnStrToIntDef(Args a, Context& c) {
    try {
        return fnStrToInt(a, c);
    } catch (const Error&) {
        return Value(a[1].toInt());
    }
}
Value fnStrToFloat(Args a, Context& c) {
    // A value that is already a number skips the trip through text, so the decimal separator of
    // the settings cannot affect it.
    if (a[0].isNumeric())
        return Value(a[0].toDouble());
    double d = 0;
    if (!parseNumber(text(a[0], c), d, fs(c)))
        throw Error(u"'%1' is not a valid floating point value"_s.arg(text(a[0], c)));
    return Value(d);
}
// Serves StrToDate, StrToDateTime and StrToTime alike. Wrapping the text in a Value leaves the
// parsing to toDateTime; neither the date nor the time part is cut off afterwards.
Value fnStrToDate(Args a, Context& c) {
    const Value t(text(a[0], c));
    return Value::dateTime(t.toDateTime());
}
Value fnDateToStr(Args a, Context& c) {
    return Value(formatDateTime(fs(c).shortDateFormat, a[0].toDateTime(), fs(c)));
}
Value fnTimeToStr(Args a, Context& c) {
    return Value(formatDateTime(fs(c).longTimeFormat, a[0].toDateTime(), fs(c)));
}
Value fnDateTimeToStr(Args a, Context& c) {
    return Value(formatDateTime(u"c", a[0].toDateTime(), fs(c)));
}
Value fnFormatFloat(Args a, Context& c) {
    return Value(formatFloat(text(a[0], c), a[1].toDouble(), fs(c)));
}
Value fnFormatDateTime(Args a, Context& c) {
    return Value(formatDateTime(text(a[0], c), a[1].toDateTime(), fs(c)));
}
Value fnFormat(Args a, Context& c) {
    if (a.size() < 2)
        return Value(formatText(text(a[0], c), {}, fs(c)));
    // The values may come as one array, Format(f, [x, y]), or listed after the format, Format(f,
    // x, y). Only the second argument is tested, so with an array there any further arguments are
    // ignored.
    if (a[1].type() == ValueType::Array)
        return Value(formatText(text(a[0], c), a[1].items(), fs(c)));
    return Value(formatText(text(a[0], c), a.subspan(1), fs(c)));
}
// Positions count from 1, while QString::mid counts from 0, hence the from - 1 at the end.
Value fnCopy(Args a, Context& c) {
    const QString s = text(a[0], c);
    qint64 from = a[1].toInt();
    // Without a count the whole length is asked for; mid stops at the end of the text, so a count
    // that runs past it does no harm.
    qint64 count = a.size() > 2 ? a[2].toInt() : s.size();
    // A start below 1 moves to 1 and the count stays as given: Copy('abcdef', -1, 3) gives 'abc'.
    if (from < 1)
        from = 1;
    if (from > s.size() || count <= 0)
        return Value(QString());
    return Value(s.mid(from - 1, count));
}
Value fnPos(Args a, Context& c) {
    const QString part = text(a[0], c);
    if (part.isEmpty())
        return Value(qint64(0)); // an empty text is found nowhere
    // indexOf returns -1 for no match, so adding 1 gives 0 for "not found" and a position from 1
    // otherwise.
    return Value(static_cast<qint64>(text(a[1], c).indexOf(part) + 1));
}
Value fnLength(Args a, Context& c) {
    // An array reports its number of items; everything else is measured as text, in UTF-16 units.
    if (a[0].type() == ValueType::Array)
        return Value(static_cast<qint64>(a[0].items().size()));
    return Value(static_cast<qint64>(text(a[0], c).size()));
}
Value fnTrim(Args a, Context& c) {
    return Value(text(a[0], c).trimmed());
}
Value fnTrimLeft(Args a, Context& c) {
    QString s = text(a[0], c);
    qsizetype k = 0;
    while (k < s.size() && s[k].isSpace())
        ++k;
    return Value(s.mid(k));
}
Value fnTrimRight(Args a, Context& c) {
    QString s = text(a[0], c);
    while (!s.isEmpty() && s.back().isSpace())
        s.chop(1);
    return Value(s);
}
Value fnUpper(Args a, Context& c) {
    return Value(text(a[0], c).toUpper());
}
Value fnLower(Args a, Context& c) {
    return Value(text(a[0], c).toLower());
}
// Only the sign of the result has a meaning: QString::compare promises a number below, equal to or
// above zero, not exactly -1 or 1.
Value fnCompareText(Args a, Context& c) {
    return Value(
        static_cast<qint64>(QString::compare(text(a[0], c), text(a[1], c), Qt::CaseInsensitive)));
}
Value fnCompareStr(Args a, Context& c) {
    return Value(static_cast<qint64>(QString::compare(text(a[0], c), text(a[1], c))));
}
Value fnSameText(Args a, Context& c) {
    return Value(QString::compare(text(a[0], c), text(a[1], c), Qt::CaseInsensitive) == 0);
}
Value fnQuotedStr(Args a, Context& c) {
    QString s = text(a[0], c);
    // Inner quotes are doubled before the outer ones are added; the other way round the outer
    // quotes would be doubled as well. The text it's becomes 'it''s'.
    s.replace(u'\'', u"''"_s);
    return Value(u'\'' + s + u'\'');
}
Value fnChr(Args a, Context&) {
    return Value(QString(QChar(static_cast<char16_t>(a[0].toInt()))));
}
// A text gives the code of its first UTF-16 unit and the rest is ignored; any other value is
// returned as an integer.
Value fnOrd(Args a, Context& c) {
    if (a[0].isString()) {
        const QString s = text(a[0], c);
        if (s.isEmpty())
            throw Error(u"Ord of an empty text"_s);
        return Value(static_cast<qint64>(s[0].unicode()));
    }
    return Value(a[0].toInt());
}
// The bits of StringReplace's flags (the script's constants rfReplaceAll and rfIgnoreCase).
constexpr qint64 rfReplaceAll = 1;
constexpr qint64 rfIgnoreCase = 2;

Value fnStringReplace(Args a, Context& c) {
    // The set of flags as the script writes it: [rfReplaceAll, rfIgnoreCase].
    const qint64 flags = a[3].toSetMask();
    QString s = text(a[0], c);
    const QString from = text(a[1], c), to = text(a[2], c);
    const Qt::CaseSensitivity cs = (flags & rfIgnoreCase) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    // An empty search text would match at every position, so the text is returned unchanged.
    if (from.isEmpty())
        return Value(s);
    if (flags & rfReplaceAll) {
        // The size is checked before the replacement is built, since a short match with a long
        // replacement multiplies the length: 1000 matches of one character replaced by 1000
        // characters each give a million.
        checkReplacedSize(s, from, to, cs);
        return Value(s.replace(from, to, cs));
    }
    // Without rfReplaceAll only the first match is replaced, and no match leaves the text as it
    // was.
    const qsizetype k = s.indexOf(from, 0, cs);
    if (k >= 0)
        s.replace(k, from.size(), to);
    return Value(s);
}
Value fnVarToStr(Args a, Context& c) {
    return Value(text(a[0], c));
}
Value fnIntToHex(Args a, Context&) {
    const qint64 width = a[1].toInt();
    // The limit is tested on the 64-bit number, before the cast to int below could change it.
    if (width > kMaxTextLength)
        throw Error(u"IntToHex: %1 digits are too many"_s.arg(width));
    // The unsigned cast shows a negative number as two's complement, so -1 gives sixteen F digits.
    // The width is a minimum: IntToHex(255, 4) gives 00FF, while IntToHex(4096, 2) keeps all of
    // 1000. A negative width counts as 0.
    return Value(QString::number(static_cast<quint64>(a[0].toInt()), 16)
                     .toUpper()
                     .rightJustified(static_cast<int>(std::max<qint64>(width, 0)), u'0'));
}
Value fnStringOfChar(Args a, Context& c) {
    const QString ch = text(a[0], c);
    const qint64 n = a[1].toInt();
    if (ch.isEmpty() || n <= 0)
        return Value(QString());
    if (n > kMaxTextLength)
        throw Error(u"StringOfChar: %1 characters are too many"_s.arg(n));
    // Only the first character is repeated: StringOfChar('ab', 3) gives 'aaa'.
    return Value(QString(n, ch[0]));
}
Value fnRound(Args a, Context&) {
    // An integer is returned as it is, because a double cannot hold every integer beyond 2^53.
    if (a[0].type() == ValueType::Int)
        return a[0];
    return Value(wholeNumber(bankersRound(a[0].toDouble()), "Round"));
}
Value fnTrunc(Args a, Context&) {
    if (a[0].type() == ValueType::Int)
        return a[0];
    return Value(wholeNumber(std::trunc(a[0].toDouble()), "Trunc"));
}
// Unlike Trunc, the result stays a float: Int(-2.7) gives -2.0.
Value fnInt(Args a, Context&) {
    return Value(std::trunc(a[0].toDouble()));
}
// The fraction keeps the sign of the number: Frac(-2.5) gives -0.5, so Int and Frac add up to the
// argument.
Value fnFrac(Args a, Context&) {
    const double d = a[0].toDouble();
    return Value(d - std::trunc(d));
}
Value fnAbs(Args a, Context&) {
    if (a[0].type() == ValueType::Int)
        return Value(a[0].intValue() < 0 ? -a[0].intValue() : a[0].intValue());
    return Value(std::fabs(a[0].toDouble()));
}
Value fnSqrt(Args a, Context&) {
    return Value(std::sqrt(a[0].toDouble()));
}
Value fnPower(Args a, Context&) {
    return Value(std::pow(a[0].toDouble(), a[1].toDouble()));
}
Value fnExp(Args a, Context&) {
    return Value(std::exp(a[0].toDouble()));
}
Value fnLn(Args a, Context&) {
    const double d = a[0].toDouble();
    // std::log would return minus infinity for 0 and NaN for negative numbers; an error is raised
    // instead so that neither spreads through the expression.
    if (d <= 0)
        throw Error(u"Ln of a number that is not positive"_s);
    return Value(std::log(d));
}
// Two integers are compared exactly, other pairs as doubles. The chosen argument itself is
// returned, so its type survives: MinValue(2, 2.5) gives the integer 2. On a tie the first one
// wins.
Value fnMinValue(Args a, Context&) {
    const Value& x = a[0];
    const Value& y = a[1];
    if (x.type() == ValueType::Int && y.type() == ValueType::Int)
        return x.intValue() <= y.intValue() ? x : y;
    return x.toDouble() <= y.toDouble() ? x : y;
}
Value fnMaxValue(Args a, Context&) {
    const Value& x = a[0];
    const Value& y = a[1];
    if (x.type() == ValueType::Int && y.type() == ValueType::Int)
        return x.intValue() >= y.intValue() ? x : y;
    return x.toDouble() >= y.toDouble() ? x : y;
}
// Without an argument the result is a float from 0 up to but not including 1; with n it is an
// integer from 0 to n - 1. A zero or negative n gives 0 without asking the generator, which needs
// a positive bound.
Value fnRandom(Args a, Context&) {
    if (a.empty())
        return Value(QRandomGenerator::global()->generateDouble());
    const qint64 n = a[0].toInt();
    return Value(n > 0 ? static_cast<qint64>(QRandomGenerator::global()->bounded(n)) : 0);
}
// The moment comes from the context and not from the system clock directly, so the host decides
// what "now" is.
Value fnNow(Args, Context& c) {
    return Value::fromDateTime(c.now());
}
Value fnDate(Args, Context& c) {
    return c.systemVariable(SystemVariable::Date);
}
Value fnTime(Args, Context& c) {
    return c.systemVariable(SystemVariable::Time);
}
Value fnEncodeDate(Args a, Context&) {
    const QDate d(static_cast<int>(a[0].toInt()), static_cast<int>(a[1].toInt()),
                  static_cast<int>(a[2].toInt()));
    // QDate does not carry an impossible day into the next month but becomes invalid, so
    // EncodeDate(2023, 2, 30) throws.
    if (!d.isValid())
        throw Error(
            u"Invalid date %1-%2-%3"_s.arg(a[0].toInt()).arg(a[1].toInt()).arg(a[2].toInt()));
    return Value::fromDate(d);
}
// The fourth argument, milliseconds, is optional and counts as 0 when left out.
Value fnEncodeTime(Args a, Context&) {
    const QTime t(static_cast<int>(a[0].toInt()), static_cast<int>(a[1].toInt()),
                  static_cast<int>(a[2].toInt()),
                  a.size() > 3 ? static_cast<int>(a[3].toInt()) : 0);
    if (!t.isValid())
        throw Error(u"Invalid time"_s);
    return Value::fromTime(t);
}
Value fnYearOf(Args a, Context&) {
    return Value(dateOf(a[0]).year());
}
Value fnMonthOf(Args a, Context&) {
    return Value(dateOf(a[0]).month());
}
Value fnDayOf(Args a, Context&) {
    return Value(dateOf(a[0]).day());
}
Value fnHourOf(Args a, Context&) {
    return Value(timeOf(a[0]).hour());
}
Value fnMinuteOf(Args a, Context&) {
    return Value(timeOf(a[0]).minute());
}
Value fnSecondOf(Args a, Context&) {
    return Value(timeOf(a[0]).second());
}
Value fnDayOfWeek(Args a, Context&) {
    // Qt numbers Monday 1 to Sunday 7. The remainder turns Sunday into 0 and keeps the other days,
    // so adding 1 gives Sunday 1, Monday 2 and Saturday 7.
    return Value(dateOf(a[0]).dayOfWeek() % 7 + 1); // 1 = Sunday
}
// One argument is a date, two are a year and a month.
Value fnDaysInMonth(Args a, Context&) {
    if (a.size() == 1)
        return Value(dateOf(a[0]).daysInMonth());
    // Day 1 exists in every month, so the validity test below judges only the year and the month.
    const QDate d(static_cast<int>(a[0].toInt()), static_cast<int>(a[1].toInt()), 1);
    if (!d.isValid())
        throw Error(u"Invalid month"_s);
    return Value(d.daysInMonth());
}
Value fnIncMonth(Args a, Context&) {
    const double days = a[0].toDateTime();
    const QDateTime dt = fromDays(days);
    const qint64 n = a.size() > 1 ? a[1].toInt() : 1;
    // addMonths falls back to the last day of a shorter month: 31 January plus one month is 28 or
    // 29 February. The time of day is kept, and a negative count goes backwards.
    return Value::fromDateTime(QDateTime(dt.date().addMonths(static_cast<int>(n)), dt.time()));
}
Value fnIsLeapYear(Args a, Context&) {
    return Value(QDate::isLeapYear(static_cast<int>(a[0].toInt())));
}
Value fnDateOf(Args a, Context&) {
    return Value::dateTime(std::floor(a[0].toDateTime()));
}
Value fnTimeOf(Args a, Context&) {
    const double d = a[0].toDateTime();
    return Value::dateTime(d - std::floor(d));
}
// Counts full 24-hour spans, not changes of the calendar day, and the order of the arguments does
// not matter: 10.75 and 12.25 are 1.5 days apart, which gives 1.
Value fnDaysBetween(Args a, Context&) {
    return Value(
        wholeNumber(std::trunc(std::fabs(a[0].toDateTime() - a[1].toDateTime())), "DaysBetween"));
}
// Called for its effect on the context; the result is null.
Value fnSet(Args a, Context& c) {
    c.setVariable(text(a[0], c), a[1]);
    return {};
}
Value fnGet(Args a, Context& c) {
    // The name is known only at run time, so no NameRef for it was stored in the program. One is
    // built here with both the given and the upper-case spelling filled in.
    NameRef r;
    r.name = text(a[0], c);
    r.upper = r.name.toUpper();
    Value out;
    if (c.lookup(r, out))
        return out;
    throw Error(u"Unknown variable '%1'"_s.arg(r.name));
}
Value fnValidInt(Args a, Context& c) {
    bool ok = false;
    text(a[0], c).trimmed().toLongLong(&ok);
    return Value(ok);
}
Value fnValidFloat(Args a, Context& c) {
    double d = 0;
    return Value(parseNumber(text(a[0], c), d, fs(c)));
}
Value fnValidDate(Args a, Context& c) {
    try {
        // The converted date is dropped; all that counts is whether the conversion throws.
        Value(text(a[0], c)).toDateTime();
        return Value(true);
    } catch (const Error&) {
        return Value(false);
    }
}
Value fnVarIsNull(Args a, Context&) {
    return Value(a[0].isNull());
}

Value fnSqr(Args a, Context&) {
    if (a[0].type() == ValueType::Int) {
        qint64 r = 0;
        // The square stays an integer while it fits 64 bits and becomes a float otherwise:
        // 3000000000 squared still fits, 4000000000 squared does not.
        if (!__builtin_mul_overflow(a[0].intValue(), a[0].intValue(), &r))
            return Value(r);
    }
    const double d = a[0].toDouble();
    return Value(d * d);
}
Value fnPi(Args, Context&) {
    return Value(M_PI);
}
Value fnSin(Args a, Context&) {
    return Value(std::sin(a[0].toDouble()));
}
Value fnCos(Args a, Context&) {
    return Value(std::cos(a[0].toDouble()));
}
Value fnTan(Args a, Context&) {
    return Value(std::tan(a[0].toDouble()));
}
Value fnArcTan(Args a, Context&) {
    return Value(std::atan(a[0].toDouble()));
}
Value fnNameCase(Args a, Context& c) {
    // Everything is lowered first, so capitals inside a word do not survive: 'McDONALD' becomes
    // 'Mcdonald'.
    QString s = text(a[0], c).toLower();
    bool start = true;
    for (QChar& ch : s) {
        if (start && ch.isLetter())
            ch = ch.toUpper();
        // Any character other than a letter or digit starts a new word, so "o'neil-smith" becomes
        // "O'Neil-Smith". A digit does not, so '3rd' stays '3rd'.
        start = !ch.isLetterOrNumber();
    }
    return Value(s);
}
Value fnBoolToStr(Args a, Context&) {
    return Value(a[0].toBool() ? u"True"_s : u"False"_s);
}
// weekNumber follows ISO 8601, so the first days of January can belong to week 52 or 53 of the
// year before.
Value fnWeekOf(Args a, Context&) {
    return Value(dateOf(a[0]).weekNumber());
}
// Does nothing, as the global generator behind Random comes already seeded; the name exists so
// that scripts calling it still run.
Value fnRandomize(Args, Context&) {
    return {};
}
// Type casts: Integer(x), String(x), Boolean(x), Double(x), TDateTime(x).
Value castInteger(Args a, Context&) {
    // The cast drops the fraction towards zero, unlike Round: Integer(2.9) gives 2 and
    // Integer(-2.9) gives -2.
    if (a[0].isNumeric())
        return Value(wholeNumber(std::trunc(a[0].toDouble()), "Integer"));
    return Value(a[0].toInt());
}
Value castString(Args a, Context& c) {
    return Value(text(a[0], c));
}
Value castBoolean(Args a, Context&) {
    return Value(a[0].toBool());
}
Value castDouble(Args a, Context&) {
    return Value(a[0].toDouble());
}
Value castDateTime(Args a, Context&) {
    return Value::dateTime(a[0].toDateTime());
}

// The position of a row is the function's id. Names must be in upper case, because the search
// compares them with an upper-cased name. Several names may share one function, as Copy-like
// aliases such as POS and ANSIPOS do. The last column must stay false for functions like Random,
// Now or Set, where a result worked out once cannot stand in for later calls.
const Builtin builtins[] = {
    {u"SQR", 1, 1, fnSqr, true},
    {u"PI", 0, 0, fnPi, true},
    {u"SIN", 1, 1, fnSin, true},
    {u"COS", 1, 1, fnCos, true},
    {u"TAN", 1, 1, fnTan, true},
    {u"ARCTAN", 1, 1, fnArcTan, true},
    {u"NAMECASE", 1, 1, fnNameCase, false},
    {u"BOOLTOSTR", 1, 2, fnBoolToStr, true},
    {u"CURRTOSTR", 1, 1, fnFloatToStr, false},
    {u"STRTOCURR", 1, 1, fnStrToFloat, false},
    {u"WEEKOF", 1, 1, fnWeekOf, false},
    {u"RANDOMIZE", 0, 0, fnRandomize, false},
    {u"INTEGER", 1, 1, castInteger, true},
    {u"INT64", 1, 1, castInteger, true},
    {u"STRING", 1, 1, castString, false},
    {u"BOOLEAN", 1, 1, castBoolean, true},
    {u"DOUBLE", 1, 1, castDouble, true},
    {u"EXTENDED", 1, 1, castDouble, true},
    {u"REAL", 1, 1, castDouble, true},
    {u"CURRENCY", 1, 1, castDouble, true},
    {u"TDATETIME", 1, 1, castDateTime, true},

    {u"INTTOSTR", 1, 1, fnIntToStr, true},
    {u"FLOATTOSTR", 1, 1, fnFloatToStr, false},
    {u"STRTOINT", 1, 1, fnStrToInt, true},
    {u"STRTOINTDEF", 2, 2, fnStrToIntDef, true},
    {u"STRTOFLOAT", 1, 1, fnStrToFloat, false},
    {u"STRTODATE", 1, 1, fnStrToDate, true},
    {u"STRTODATETIME", 1, 1, fnStrToDate, true},
    {u"STRTOTIME", 1, 1, fnStrToDate, true},
    {u"DATETOSTR", 1, 1, fnDateToStr, false},
    {u"TIMETOSTR", 1, 1, fnTimeToStr, false},
    {u"DATETIMETOSTR", 1, 1, fnDateTimeToStr, false},
    {u"FORMATFLOAT", 2, 2, fnFormatFloat, false},
    {u"FORMATCURR", 2, 2, fnFormatFloat, false},
    {u"FORMATDATETIME", 2, 2, fnFormatDateTime, false},
    {u"FORMAT", 1, -1, fnFormat, false},
    {u"COPY", 2, 3, fnCopy, false},
    {u"POS", 2, 2, fnPos, false},
    {u"ANSIPOS", 2, 2, fnPos, false},
    {u"LENGTH", 1, 1, fnLength, false},
    {u"TRIM", 1, 1, fnTrim, false},
    {u"TRIMLEFT", 1, 1, fnTrimLeft, false},
    {u"TRIMRIGHT", 1, 1, fnTrimRight, false},
    {u"UPPERCASE", 1, 1, fnUpper, false},
    {u"LOWERCASE", 1, 1, fnLower, false},
    {u"ANSIUPPERCASE", 1, 1, fnUpper, false},
    {u"ANSILOWERCASE", 1, 1, fnLower, false},
    {u"COMPARETEXT", 2, 2, fnCompareText, false},
    {u"ANSICOMPARETEXT", 2, 2, fnCompareText, false},
    {u"COMPARESTR", 2, 2, fnCompareStr, false},
    {u"SAMETEXT", 2, 2, fnSameText, false},
    {u"QUOTEDSTR", 1, 1, fnQuotedStr, false},
    {u"CHR", 1, 1, fnChr, true},
    {u"ORD", 1, 1, fnOrd, true},
    {u"STRINGREPLACE", 4, 4, fnStringReplace, false},
    {u"VARTOSTR", 1, 1, fnVarToStr, false},
    {u"INTTOHEX", 2, 2, fnIntToHex, true},
    {u"STRINGOFCHAR", 2, 2, fnStringOfChar, false},
    {u"ROUND", 1, 1, fnRound, true},
    {u"TRUNC", 1, 1, fnTrunc, true},
    {u"INT", 1, 1, fnInt, true},
    {u"FRAC", 1, 1, fnFrac, true},
    {u"ABS", 1, 1, fnAbs, true},
    {u"SQRT", 1, 1, fnSqrt, true},
    {u"POWER", 2, 2, fnPower, true},
    {u"EXP", 1, 1, fnExp, true},
    {u"LN", 1, 1, fnLn, true},
    {u"MINVALUE", 2, 2, fnMinValue, true},
    {u"MAXVALUE", 2, 2, fnMaxValue, true},
    {u"RANDOM", 0, 1, fnRandom, false},
    {u"NOW", 0, 0, fnNow, false},
    {u"DATE", 0, 0, fnDate, false},
    {u"TIME", 0, 0, fnTime, false},
    {u"ENCODEDATE", 3, 3, fnEncodeDate, true},
    {u"ENCODETIME", 3, 4, fnEncodeTime, true},
    {u"YEAROF", 1, 1, fnYearOf, false},
    {u"MONTHOF", 1, 1, fnMonthOf, false},
    {u"DAYOF", 1, 1, fnDayOf, false},
    {u"HOUROF", 1, 1, fnHourOf, false},
    {u"MINUTEOF", 1, 1, fnMinuteOf, false},
    {u"SECONDOF", 1, 1, fnSecondOf, false},
    {u"DAYOFWEEK", 1, 1, fnDayOfWeek, false},
    {u"DAYSINMONTH", 1, 2, fnDaysInMonth, false},
    {u"INCMONTH", 1, 2, fnIncMonth, false},
    {u"ISLEAPYEAR", 1, 1, fnIsLeapYear, true},
    {u"DATEOF", 1, 1, fnDateOf, false},
    {u"TIMEOF", 1, 1, fnTimeOf, false},
    {u"DAYSBETWEEN", 2, 2, fnDaysBetween, false},
    {u"SET", 2, 2, fnSet, false},
    {u"GET", 1, 1, fnGet, false},
    {u"VALIDINT", 1, 1, fnValidInt, true},
    {u"VALIDFLOAT", 1, 1, fnValidFloat, false},
    {u"VALIDDATE", 1, 1, fnValidDate, false},
    {u"VARISNULL", 1, 1, fnVarIsNull, true},
};

// Holds integers only; True, False and Null are answered by findConstant before it looks here.
struct Constant {
    const char16_t* name;
    qint64 value;
};

// Names are in upper case, as in the function table. Styles, frame sides and replace flags are
// separate bits that can be combined: FSBOLD with FSITALIC is 1 | 2 = 3. Alignments, format kinds
// and modal results are plain numbers and must not be combined that way. Some names share a value,
// so a value does not lead back to one name.
const Constant constants[] = {
    // colours, BGR as the template format stores them
    {u"CLBLACK", 0x000000},
    {u"CLMAROON", 0x000080},
    {u"CLGREEN", 0x008000},
    {u"CLOLIVE", 0x008080},
    {u"CLNAVY", 0x800000},
    {u"CLPURPLE", 0x800080},
    {u"CLTEAL", 0x808000},
    {u"CLGRAY", 0x808080},
    {u"CLGREY", 0x808080},
    {u"CLSILVER", 0xC0C0C0},
    {u"CLRED", 0x0000FF},
    {u"CLLIME", 0x00FF00},
    {u"CLYELLOW", 0x00FFFF},
    {u"CLBLUE", 0xFF0000},
    {u"CLFUCHSIA", 0xFF00FF},
    {u"CLAQUA", 0xFFFF00},
    {u"CLWHITE", 0xFFFFFF},
    {u"CLMONEYGREEN", 0xC0DCC0},
    {u"CLSKYBLUE", 0xF0CAA6},
    {u"CLCREAM", 0xF0FBFF},
    {u"CLMEDGRAY", 0xA4A0A0},
    {u"CLLTGRAY", 0xC0C0C0},
    {u"CLDKGRAY", 0x808080},
    {u"CLNONE", 0x1FFFFFFF},
    {u"CLTRANSPARENT", 0x1FFFFFFF},
    {u"CLDEFAULT", 0x20000000},
    {u"CLWINDOW", -16777211},
    {u"CLWINDOWTEXT", -16777208},
    {u"CLBTNFACE", -16777201},
    // font styles: bit values of Font.Style
    {u"FSBOLD", 1},
    {u"FSITALIC", 2},
    {u"FSUNDERLINE", 4},
    {u"FSSTRIKEOUT", 8},
    // frame sides: bit values of Frame.Typ
    {u"FTLEFT", 1},
    {u"FTRIGHT", 2},
    {u"FTTOP", 4},
    {u"FTBOTTOM", 8},
    // alignments
    {u"HALEFT", 0},
    {u"HARIGHT", 1},
    {u"HACENTER", 2},
    {u"HABLOCK", 3},
    {u"VATOP", 0},
    {u"VABOTTOM", 1},
    {u"VACENTER", 2},
    // display format kinds
    {u"FKTEXT", 0},
    {u"FKNUMERIC", 1},
    {u"FKDATETIME", 2},
    {u"FKBOOLEAN", 3},
    // modal results
    {u"MRNONE", 0},
    {u"MROK", 1},
    {u"MRCANCEL", 2},
    {u"MRABORT", 3},
    {u"MRRETRY", 4},
    {u"MRIGNORE", 5},
    {u"MRYES", 6},
    {u"MRNO", 7},
    // cursors
    {u"CRDEFAULT", 0},
    {u"CRHANDPOINT", -21},
    // StringReplace flags: bit values
    {u"RFREPLACEALL", rfReplaceAll},
    {u"RFIGNORECASE", rfIgnoreCase},
};

} // namespace

// The hash from name to row is filled once, on the first call; C++ guarantees that this happens
// once even when threads arrive together. If a name stood in the table twice, the later row would
// win.
int findBuiltin(QStringView upperName) {
    static const QHash<QString, int> index = [] {
        QHash<QString, int> h;
        for (int k = 0; k < static_cast<int>(std::size(builtins)); ++k)
            h.insert(QString::fromUtf16(builtins[k].name), k);
        return h;
    }();
    return index.value(upperName.toString(), -1);
}

// The id is not checked, so it must come from a successful findBuiltin; its -1 must never be
// passed on.
const Builtin& builtin(int id) {
    return builtins[id];
}

// The return value tells whether the name is known, and out is written only then. It cannot be
// judged from out alone, because Null is a known constant whose value is an empty Value.
bool findConstant(QStringView upperName, Value& out) {
    if (upperName == u"TRUE") {
        out = Value(true);
        return true;
    }
    if (upperName == u"FALSE") {
        out = Value(false);
        return true;
    }
    if (upperName == u"NULL" || upperName == u"NIL") {
        out = Value();
        return true;
    }
    static const QHash<QString, qint64> index = [] {
        QHash<QString, qint64> h;
        for (const Constant& c : constants)
            h.insert(QString::fromUtf16(c.name), c.value);
        return h;
    }();
    const auto it = index.constFind(upperName.toString());
    if (it == index.constEnd())
        return false;
    out = Value(it.value());
    return true;
}

} // namespace engine::expr::detail
