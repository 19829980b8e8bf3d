/*
 * Holds the script library as a table of names, argument limits and function pointers. While a
 * script is compiled, findRtl() turns an upper-cased name into a table index that the call node
 * keeps; when the call runs, rtl() turns the index back into an entry and its function gets the
 * evaluated arguments. The functions keep no state of their own: formatting comes from the Context
 * passed in. Text positions count from 1, as scripts see them, and are shifted to the 0-based ones
 * of QString.
 */
#include "engine/script/detail/rtl.h"

#include "engine/expr/error.h"
#include "engine/expr/format.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace engine::script::detail {

using expr::Context;
using expr::Error;
using expr::Value;
using expr::ValueType;

namespace {

using Args = std::span<const Value>;

// Uses the format settings of the context, so a number given to a text function is handled in its
// written form.
QString text(const Value& v, Context& c) {
    return v.toString(c.formatSettings());
}

// A negative count must become 0 here, because left(), right() and mid() of QString take a
// negative length as "all of it".
qint64 count(const Value& v) {
    return std::max<qint64>(v.toInt(), 0);
}

// Testing the lowest bit also works below zero: -3 & 1 is 1, where -3 % 2 would give -1.
Value fnOdd(Args a, Context&) {
    return Value((a[0].toInt() & 1) != 0);
}

// High and Low of a dynamic array or a text (static arrays are answered when compiling).
Value fnHigh(Args a, Context&) {
    // An empty array gives -1, so a loop from Low to High runs zero times.
    if (a[0].type() == ValueType::Array)
        return Value(static_cast<qint64>(a[0].items().size()) - 1);
    // The characters of a text count from 1, so the last index equals the length.
    if (a[0].isString())
        return Value(static_cast<qint64>(a[0].stringValue().size()));
    throw Error(u"High needs an array or a text"_s);
}
Value fnLow(Args a, Context&) {
    if (a[0].isString())
        return Value(1);
    if (a[0].type() == ValueType::Array || a[0].isNull())
        return Value(0);
    throw Error(u"Low needs an array or a text"_s);
}

Value fnAssigned(Args a, Context&) {
    return Value(!a[0].isNull());
}

// Succ and Pred of numbers and single characters.
Value step(const Value& v, int by) {
    // A text of one character steps by its UTF-16 code, digits included: Succ('a') is 'b' and
    // Succ('9') is ':', not 10. Other values are stepped as whole numbers.
    if (v.isString() && v.stringValue().size() == 1)
        return Value(QString(QChar(static_cast<char16_t>(v.stringValue()[0].unicode() + by))));
    return Value(v.toInt() + by);
}
Value fnSucc(Args a, Context&) {
    return step(a[0], 1);
}
Value fnPred(Args a, Context&) {
    return step(a[0], -1);
}

Value fnUpCase(Args a, Context& c) {
    return Value(text(a[0], c).toUpper());
}

// Serves both StrToBool and StrToBoolDef; the table lets only the latter pass the second argument
// that is used as default.
Value fnStrToBool(Args a, Context& c) {
    const QString s = text(a[0], c).trimmed();
    if (s.compare(u"true"_s, Qt::CaseInsensitive) == 0 || s == u"-1"_s || s == u"1"_s)
        return Value(true);
    if (s.compare(u"false"_s, Qt::CaseInsensitive) == 0 || s == u"0"_s)
        return Value(false);
    bool ok = false;
    const double d = s.toDouble(&ok);
    if (ok)
        return Value(d != 0);
    if (a.size() > 1)
        return Value(a[1].toBool());
    throw Error(u"'%1' is not a valid Boolean value"_s.arg(s));
}

// Reads the number by the format settings of the context, unlike fnStrToBool; the default is used
// when parseNumber() refuses the text.
Value fnStrToFloatDef(Args a, Context& c) {
    double d = 0;
    if (expr::parseNumber(text(a[0], c).trimmed(), d, c.formatSettings()))
        return Value(d);
    return Value(a[1].toDouble());
}

Value fnCeil(Args a, Context&) {
    return Value(expr::wholeNumber(std::ceil(a[0].toDouble()), "Ceil"));
}
Value fnFloor(Args a, Context&) {
    return Value(expr::wholeNumber(std::floor(a[0].toDouble()), "Floor"));
}
Value fnSign(Args a, Context&) {
    const double d = a[0].toDouble();
    return Value(d > 0 ? 1 : (d < 0 ? -1 : 0));
}

// Dates are counted in days with the time as fraction, so the callers convert their unit to days:
// 6 hours are 6 / 24 = 0.25. A negative amount goes back in time.
Value addToDate(const Value& date, double days) {
    return Value::dateTime(date.toDateTime() + days);
}
Value fnIncDay(Args a, Context&) {
    return addToDate(a[0], a.size() > 1 ? a[1].toDouble() : 1);
}
Value fnIncWeek(Args a, Context&) {
    return addToDate(a[0], 7 * (a.size() > 1 ? a[1].toDouble() : 1));
}
Value fnIncHour(Args a, Context&) {
    return addToDate(a[0], (a.size() > 1 ? a[1].toDouble() : 1) / 24);
}
Value fnIncMinute(Args a, Context&) {
    return addToDate(a[0], (a.size() > 1 ? a[1].toDouble() : 1) / (24 * 60));
}
// Moves by calendar years, not by 365 days, and keeps the time of day. QDate::addYears() falls
// back to the last valid day: 29 February 2024 plus one year is 28 February 2025.
Value fnIncYear(Args a, Context&) {
    const QDateTime dt = expr::fromDays(a[0].toDateTime());
    const qint64 n = a.size() > 1 ? a[1].toInt() : 1;
    return Value::fromDateTime(QDateTime(dt.date().addYears(static_cast<int>(n)), dt.time()));
}
// 1 = Monday ... 7 = Sunday (ISO), unlike DayOfWeek (1 = Sunday).
Value fnDayOfTheWeek(Args a, Context&) {
    return Value(expr::fromDays(a[0].toDateTime()).date().dayOfWeek());
}
Value fnStartOfTheMonth(Args a, Context&) {
    const QDate d = expr::fromDays(a[0].toDateTime()).date();
    return Value::fromDate(QDate(d.year(), d.month(), 1));
}
// The last millisecond of the month, so that a "<=" comparison takes in the whole last day.
Value fnEndOfTheMonth(Args a, Context&) {
    const QDate d = expr::fromDays(a[0].toDateTime()).date();
    return Value::fromDateTime(
        QDateTime(QDate(d.year(), d.month(), d.daysInMonth()), QTime(23, 59, 59, 999)));
}
Value fnStartOfTheYear(Args a, Context&) {
    return Value::fromDate(QDate(expr::fromDays(a[0].toDateTime()).date().year(), 1, 1));
}
Value fnEndOfTheYear(Args a, Context&) {
    return Value::fromDateTime(QDateTime(
        QDate(expr::fromDays(a[0].toDateTime()).date().year(), 12, 31), QTime(23, 59, 59, 999)));
}

Value fnLeftStr(Args a, Context& c) {
    return Value(text(a[0], c).left(count(a[1])));
}
Value fnRightStr(Args a, Context& c) {
    return Value(text(a[0], c).right(count(a[1])));
}
Value fnMidStr(Args a, Context& c) {
    const QString s = text(a[0], c);
    // A start below 1 is moved to 1 and the count is left as it is: MidStr('abcdef', 0, 2) is
    // 'ab'.
    const qint64 from = std::max<qint64>(a[1].toInt(), 1);
    if (from > s.size())
        return Value(QString());
    return Value(s.mid(from - 1, count(a[2])));
}
Value fnDupeString(Args a, Context& c) {
    const QString s = text(a[0], c);
    const qint64 n = count(a[1]);
    if (n * s.size() > 10'000'000)
        throw Error(u"DupeString: the text would be too long"_s);
    return Value(s.repeated(n));
}
Value fnReverseString(Args a, Context& c) {
    QString s = text(a[0], c);
    std::reverse(s.begin(), s.end());
    return Value(s);
}
// The text looked for comes first. indexOf() gives -1 when nothing is found, so adding 1 yields 0
// for "not found" and a 1-based position otherwise: PosEx('b', 'abcb', 3) searches from offset 2,
// finds 3 and returns 4.
Value fnPosEx(Args a, Context& c) {
    const qint64 from = a.size() > 2 ? std::max<qint64>(a[2].toInt(), 1) : 1;
    return Value(text(a[1], c).indexOf(text(a[0], c), from - 1) + 1);
}
Value fnContainsText(Args a, Context& c) {
    return Value(text(a[0], c).contains(text(a[1], c), Qt::CaseInsensitive));
}
// Takes the part first and the whole text second, as fnEndsText does and the reverse of
// fnContainsText.
Value fnStartsText(Args a, Context& c) {
    return Value(text(a[1], c).startsWith(text(a[0], c), Qt::CaseInsensitive));
}
Value fnEndsText(Args a, Context& c) {
    return Value(text(a[1], c).endsWith(text(a[0], c), Qt::CaseInsensitive));
}
Value replaced(Args a, Context& c, Qt::CaseSensitivity cs) {
    QString s = text(a[0], c);
    const QString from = text(a[1], c), to = text(a[2], c);
    // Has to come before replace(), so that a result that is too large is refused before it is
    // built.
    expr::checkReplacedSize(s, from, to, cs);
    return Value(s.replace(from, to, cs));
}
Value fnReplaceStr(Args a, Context& c) {
    return replaced(a, c, Qt::CaseSensitive);
}
Value fnReplaceText(Args a, Context& c) {
    return replaced(a, c, Qt::CaseInsensitive);
}
Value fnIsObject(Args a, Context&) {
    return Value(a[0].type() == ValueType::Object);
}

// Names must be in upper case, since findRtl() compares them exactly. The compiler checks calls
// against the two limits, so a function may read its first minArgs arguments unchecked but must
// test a.size() before it reads an optional one.
const RtlFunction kFunctions[] = {
    {u"ODD", 1, 1, fnOdd},
    {u"HIGH", 1, 1, fnHigh},
    {u"LOW", 1, 1, fnLow},
    {u"ASSIGNED", 1, 1, fnAssigned},
    {u"SUCC", 1, 1, fnSucc},
    {u"PRED", 1, 1, fnPred},
    {u"UPCASE", 1, 1, fnUpCase},
    {u"STRTOBOOL", 1, 1, fnStrToBool},
    {u"STRTOBOOLDEF", 2, 2, fnStrToBool},
    {u"STRTOFLOATDEF", 2, 2, fnStrToFloatDef},
    {u"CEIL", 1, 1, fnCeil},
    {u"FLOOR", 1, 1, fnFloor},
    {u"SIGN", 1, 1, fnSign},
    {u"INCDAY", 1, 2, fnIncDay},
    {u"INCWEEK", 1, 2, fnIncWeek},
    {u"INCHOUR", 1, 2, fnIncHour},
    {u"INCMINUTE", 1, 2, fnIncMinute},
    {u"INCYEAR", 1, 2, fnIncYear},
    {u"DAYOFTHEWEEK", 1, 1, fnDayOfTheWeek},
    {u"STARTOFTHEMONTH", 1, 1, fnStartOfTheMonth},
    {u"ENDOFTHEMONTH", 1, 1, fnEndOfTheMonth},
    {u"STARTOFTHEYEAR", 1, 1, fnStartOfTheYear},
    {u"ENDOFTHEYEAR", 1, 1, fnEndOfTheYear},
    {u"LEFTSTR", 2, 2, fnLeftStr},
    {u"RIGHTSTR", 2, 2, fnRightStr},
    {u"MIDSTR", 3, 3, fnMidStr},
    {u"DUPESTRING", 2, 2, fnDupeString},
    {u"REVERSESTRING", 1, 1, fnReverseString},
    {u"POSEX", 2, 3, fnPosEx},
    {u"CONTAINSTEXT", 2, 2, fnContainsText},
    {u"ANSICONTAINSTEXT", 2, 2, fnContainsText},
    {u"STARTSTEXT", 2, 2, fnStartsText},
    {u"ANSISTARTSTEXT", 2, 2, fnStartsText},
    {u"ENDSTEXT", 2, 2, fnEndsText},
    {u"ANSIENDSTEXT", 2, 2, fnEndsText},
    {u"REPLACESTR", 3, 3, fnReplaceStr},
    {u"ANSIREPLACESTR", 3, 3, fnReplaceStr},
    {u"REPLACETEXT", 3, 3, fnReplaceText},
    {u"ANSIREPLACETEXT", 3, 3, fnReplaceText},
    {u"\x01IS", 1, 1, fnIsObject}, // x is TSomeClass: any host object
};

} // namespace

// Compiler::isTest() passes the result on without testing for -1, so the table entry it looks up
// must stay.
int findRtl(QStringView upperName) {
    for (size_t k = 0; k < std::size(kFunctions); ++k)
        if (upperName == QStringView(kFunctions[k].name))
            return static_cast<int>(k);
    return -1;
}

// Does no range check: `id` must be an index that findRtl() returned, not its -1.
const RtlFunction& rtl(int id) {
    return kFunctions[static_cast<size_t>(id)];
}

} // namespace engine::script::detail
