/*
 * Implements the value that expressions compute with, from its construction through conversion and
 * comparison to printing, together with the size and range checks used around it. Dates are kept
 * as a number of days in a double, with toDays() and fromDays() translating between it and the
 * calendar. The range of a date is checked on the way back to the calendar, not when the value is
 * made. Conversions that a type does not support throw Error with debugString() in the message.
 * The memory limit is the one piece of changeable shared state, held in an atomic.
 */
#include "engine/expr/value.h"

#include "engine/expr/error.h"
#include "engine/expr/format.h"

#include <atomic>
#include <cmath>
#include <ostream>

using namespace Qt::StringLiterals;

namespace engine::expr {

namespace {

// Day 0 of the date numbers. Whole days count from here and the fraction is the time of day;
// earlier dates are negative.
const QDate& epoch() {
    static const QDate d(1899, 12, 30);
    return d;
}

// Gives items() something to refer to when a value holds no array; being static, it outlives the
// callers' references.
const std::vector<Value>& emptyItems() {
    static const std::vector<Value> v;
    return v;
}

// dd.mm.yyyy [hh:nn[:ss]], d.m.yy, yyyy-mm-dd[ hh:nn[:ss]] or [T]; false when it is none.
bool parseDateText(QStringView text, double& out) {
    // Surrounding spaces are ignored. The forms are tried in order and the first that reads the
    // whole text wins; out is written only on success.
    const QString t = text.trimmed().toString();
    if (t.isEmpty())
        return false;
    // Date and time are read apart, as wall-clock values: a time that a clock change skips
    // locally (02:30 on the spring change) is still a time of that day.
    struct Form {
        QString date, time; // time empty: a date alone
        QChar separator;
    };
    // A form with a time needs its separator in the text. The two-digit year comes last, after the
    // forms with four digits have failed.
    static const Form forms[] = {
        {u"d.M.yyyy"_s, u"H:m:s"_s, u' '},
        {u"d.M.yyyy"_s, u"H:m"_s, u' '},
        {u"d.M.yyyy"_s, {}, {}},
        {u"yyyy-MM-dd"_s, u"HH:mm:ss"_s, u' '},
        {u"yyyy-MM-dd"_s, u"HH:mm:ss"_s, u'T'},
        {u"yyyy-MM-dd"_s, u"HH:mm"_s, u' '},
        {u"yyyy-MM-dd"_s, {}, {}},
        {u"d.M.yy"_s, {}, {}},
    };
    for (const Form& f : forms) {
        QString datePart = t, timePart;
        if (!f.time.isEmpty()) {
            const qsizetype at = t.indexOf(f.separator);
            if (at < 0)
                continue;
            // Splits at the first separator; the rest has to be a complete time in the form's
            // pattern.
            datePart = t.left(at);
            timePart = t.mid(at + 1);
        }
        QDate date = QDate::fromString(datePart, f.date);
        const QTime time = f.time.isEmpty() ? QTime(0, 0) : QTime::fromString(timePart, f.time);
        if (date.isValid() && time.isValid()) {
            // Qt reads a two-digit year as 19yy. Years before 1950 are moved on by a century:
            // 5.3.26 becomes 2026, while 5.3.75 stays 1975.
            if (f.date == u"d.M.yy"_s && date.year() < 1950)
                date = date.addYears(100);
            out = toDays(date) + time.msecsSinceStartOfDay() / 86400000.0;
            return true;
        }
    }
    // A time alone becomes the fraction of day 0: 18:00 gives 0.75.
    static const QStringList timeFormats = {u"H:m:s"_s, u"H:m"_s};
    for (const QString& f : timeFormats) {
        const QTime tm = QTime::fromString(t, f);
        if (tm.isValid()) {
            out = tm.msecsSinceStartOfDay() / 86400000.0;
            return true;
        }
    }
    return false;
}

} // namespace

// 31.1.2026 gives 46053.
double toDays(const QDate& d) {
    return static_cast<double>(epoch().daysTo(d));
}

// Takes the date and time as they stand on the clock, without regard to the time zone.
double toDays(const QDateTime& dt) {
    return toDays(dt.date()) + dt.time().msecsSinceStartOfDay() / 86400000.0;
}

QDateTime fromDays(double days) {
    static const double first = toDays(QDate(1, 1, 1));
    static const double last = toDays(QDate(9999, 12, 31)) + 1;
    // Written as a negated condition so that NaN, which fails every comparison, is rejected too.
    // The upper bound is the midnight after 31.12.9999 and is itself excluded.
    if (!(days >= first && days < last))
        throw Error(u"%1 is no date between the years 1 and 9999"_s.arg(days));
    // floor() keeps the fraction positive before day 0 as well: -1.25 splits into day -2 and 0.75,
    // which is 18:00 on 28.12.1899.
    double whole = std::floor(days);
    qint64 ms = std::llround((days - whole) * 86400000.0);
    // Rounding can fill up the day: 1.9999999999 gives 86400000 ms, which QTime does not accept.
    // It is carried over to midnight of day 2.
    if (ms >= 86400000) {
        whole += 1;
        ms = 0;
    }
    return QDateTime(epoch().addDays(static_cast<qint64>(whole)),
                     QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms)));
}

namespace {
// In bytes: 128 MB until it is set otherwise. Atomic, so it can be read and set from different
// threads.
std::atomic<qint64> memoryLimit{qint64(128) << 20};
}

qint64 scriptMemoryLimit() {
    return memoryLimit.load();
}

// Anything below 1 MB, zero and negative values included, is raised to 1 MB.
void setScriptMemoryLimit(qint64 bytes) {
    memoryLimit.store(std::max<qint64>(bytes, 1 << 20));
}

// A QString character takes two bytes, hence the half: 128 MB allows 67,108,864 characters. Meant
// to be called with the expected size, before the text is built.
void checkTextSize(qint64 characters) {
    if (characters > scriptMemoryLimit() / 2)
        throw Error(u"A text of %1 characters is more than the memory limit of report scripts "
                    u"(%2 MB) allows"_s.arg(characters)
                        .arg(scriptMemoryLimit() >> 20));
}

// Works out the length after a replacement without doing it. With 10 matches of one character
// replaced by three, a text of 100 grows to 100 + 10 * 2 = 120. A replacement that is not longer
// cannot make the text grow. QString::count() also counts overlapping matches, so the figure is an
// upper bound.
void checkReplacedSize(const QString& text, const QString& from, const QString& to,
                       Qt::CaseSensitivity cs) {
    if (from.isEmpty() || to.size() <= from.size())
        return;
    checkTextSize(text.size() + text.count(from, cs) * (to.size() - from.size()));
}

// An estimate: 16 bytes for a value plus two for each character, so "abc" counts as 22. For arrays
// the sum stops once it passes atMost; a result above atMost therefore means only "too much" and
// is not the full size.
qint64 memorySize(const Value& value, qint64 atMost) {
    constexpr qint64 overhead = 16;
    switch (value.type()) {
    case ValueType::String:
    case ValueType::Object:
        return overhead + 2 * value.stringValue().size();
    case ValueType::Array: {
        // Rows of an array may share one copy; counted as copies, with an end.
        qint64 bytes = overhead;
        for (const Value& v : value.items()) {
            // Nested arrays receive what is left of the allowance, so they stop early as well.
            bytes += memorySize(v, atMost - bytes);
            if (bytes > atMost)
                break;
        }
        return bytes;
    }
    default:
        return overhead;
    }
}

qint64 wholeNumber(double value, const char* what) {
    // 2^63 is exact in a double; every double below it converts.
    constexpr double limit = 9223372036854775808.0;
    // The lower end -2^63 is included and 2^63 is not. The negated form catches NaN too, and the
    // check has to precede the cast, which is undefined for values out of range. The cast itself
    // drops the fraction: -2.7 becomes -2.
    if (!(value >= -limit && value < limit))
        throw Error(u"%1: %2 is outside the range of whole numbers"_s.arg(QLatin1StringView(what))
                        .arg(value));
    return static_cast<qint64>(value);
}

// Accepts any double. A number that is no calendar date is noticed only when fromDays() is asked
// to convert it.
Value Value::dateTime(double days) {
    Value v;
    v.m_type = ValueType::DateTime;
    v.m_num.d = days;
    return v;
}

// An invalid QDate becomes Null rather than some day number; the two functions below do the same
// for times and date-times.
Value Value::fromDate(const QDate& d) {
    return d.isValid() ? dateTime(toDays(d)) : Value();
}

Value Value::fromTime(const QTime& t) {
    return t.isValid() ? dateTime(t.msecsSinceStartOfDay() / 86400000.0) : Value();
}

Value Value::fromDateTime(const QDateTime& dt) {
    return dt.isValid() ? dateTime(toDays(dt)) : Value();
}

// The items are moved into a shared vector that is const from then on, so copies of the value can
// share it without affecting one another.
Value Value::array(std::vector<Value> items) {
    Value v;
    v.m_type = ValueType::Array;
    v.m_items = std::make_shared<const std::vector<Value>>(std::move(items));
    return v;
}

// The name goes into the text member and the handle into the integer one; equality compares both.
Value Value::object(const QString& name, qint64 handle) {
    Value v;
    v.m_type = ValueType::Object;
    v.m_str = name;
    v.m_num.i = handle;
    return v;
}

Value Value::fromVariant(const QVariant& var) {
    // A null variant of any type becomes Null, before its type is looked at.
    if (!var.isValid() || var.isNull())
        return {};
    switch (var.typeId()) {
    case QMetaType::Bool:
        return Value(var.toBool());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return Value(var.toLongLong());
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        const qulonglong u = var.toULongLong();
        // Unsigned numbers above the signed maximum would turn negative as qint64, so they become
        // floats: 2^63 arrives as 9223372036854775808.0.
        if (u > static_cast<qulonglong>(std::numeric_limits<qint64>::max()))
            return Value(static_cast<double>(u));
        return Value(static_cast<qint64>(u));
    }
    case QMetaType::Double:
    case QMetaType::Float:
        return Value(var.toDouble());
    case QMetaType::QDate:
        return fromDate(var.toDate());
    case QMetaType::QTime:
        return fromTime(var.toTime());
    case QMetaType::QDateTime:
        return fromDateTime(var.toDateTime());
    case QMetaType::QByteArray:
        // Each byte becomes the one character with the same code.
        return Value(QString::fromLatin1(var.toByteArray()));
    default:
        return Value(var.toString());
    }
}

const std::vector<Value>& Value::items() const {
    return m_items ? *m_items : emptyItems();
}

bool Value::toBool() const {
    switch (m_type) {
    case ValueType::Null:
        return false;
    case ValueType::Bool:
        return m_num.b;
    case ValueType::Int:
        return m_num.i != 0;
    case ValueType::Float:
    case ValueType::DateTime:
        return m_num.d != 0;
    case ValueType::String:
        // The words are compared without regard to case, then the text is tried as a number: "0"
        // is false, "2" is true, and "abc" reaches the throw below.
        if (m_str.compare(u"true"_s, Qt::CaseInsensitive) == 0)
            return true;
        if (m_str.compare(u"false"_s, Qt::CaseInsensitive) == 0)
            return false;
        {
            double d = 0;
            if (parseNumber(m_str, d, FormatSettings::defaults()))
                return d != 0;
        }
        break;
    default:
        break;
    }
    throw Error(u"Cannot convert %1 to Boolean"_s.arg(debugString()));
}

qint64 Value::toInt() const {
    switch (m_type) {
    case ValueType::Null:
        return 0;
    case ValueType::Bool:
        return m_num.b ? 1 : 0;
    case ValueType::Int:
        return m_num.i;
    case ValueType::Float:
    case ValueType::DateTime:
        // llround takes halves away from zero, so 2.5 gives 3, unlike the expression function
        // Round, which gives 2.
        return std::llround(m_num.d);
    case ValueType::String: {
        bool ok = false;
        const QString t = m_str.trimmed();
        // Whole numbers are read directly first, because a detour through double would lose digits
        // above 2^53.
        const qint64 i = t.toLongLong(&ok);
        if (ok)
            return i;
        double d = 0;
        if (parseNumber(t, d, FormatSettings::defaults()))
            return std::llround(d);
        break;
    }
    default:
        break;
    }
    throw Error(u"Cannot convert %1 to a number"_s.arg(debugString()));
}

double Value::toDouble() const {
    switch (m_type) {
    case ValueType::Null:
        return 0;
    case ValueType::Bool:
        return m_num.b ? 1 : 0;
    case ValueType::Int:
        // Integers beyond 2^53 may be rounded to the nearest double here.
        return static_cast<double>(m_num.i);
    case ValueType::Float:
    case ValueType::DateTime:
        return m_num.d;
    case ValueType::String: {
        double d = 0;
        if (parseNumber(m_str, d, FormatSettings::defaults()))
            return d;
        break;
    }
    default:
        break;
    }
    throw Error(u"Cannot convert %1 to a number"_s.arg(debugString()));
}

double Value::toDateTime() const {
    switch (m_type) {
    case ValueType::Null:
        return 0;
    case ValueType::Int:
        return static_cast<double>(m_num.i);
    case ValueType::Float:
    case ValueType::DateTime:
        return m_num.d;
    case ValueType::String: {
        double d = 0;
        if (parseDateText(m_str, d))
            return d;
        break;
    }
    default:
        break;
    }
    throw Error(u"Cannot convert %1 to a date"_s.arg(debugString()));
}

QDateTime Value::toQDateTime() const {
    // Null gives an invalid QDateTime; going on would turn it into 0 and thus into 30.12.1899.
    if (m_type == ValueType::Null)
        return {};
    return fromDays(toDateTime());
}

QString Value::toString(const FormatSettings& fs) const {
    switch (m_type) {
    case ValueType::Null:
        return {};
    case ValueType::Bool:
        return m_num.b ? u"True"_s : u"False"_s;
    case ValueType::Int:
        return QString::number(m_num.i);
    case ValueType::Float:
        return floatToStr(m_num.d, fs);
    case ValueType::String:
        return m_str;
    case ValueType::DateTime: {
        // parts as whole days and milliseconds, so that float noise is no time of day
        const QDateTime dt = fromDays(m_num.d);
        // Three forms: no time prints the date alone, a time on day 0 prints the time alone, and
        // anything else prints both. So 0.5 is shown as noon, 46053 as a date, and 0 as the date
        // 30.12.1899, because the time is checked first.
        const bool hasTime = dt.time().msecsSinceStartOfDay() != 0;
        if (!hasTime)
            return formatDateTime(fs.shortDateFormat, m_num.d, fs);
        if (dt.date() == epoch())
            return formatDateTime(fs.longTimeFormat, m_num.d, fs);
        return formatDateTime(fs.shortDateFormat, m_num.d, fs) + u' ' +
               formatDateTime(fs.longTimeFormat, m_num.d, fs);
    }
    // Items are converted by the same rules, so an object inside an array throws as well.
    case ValueType::Array: {
        QString s = u"["_s;
        for (size_t k = 0; k < items().size(); ++k) {
            if (k)
                s += u", "_s;
            s += items()[k].toString(fs);
        }
        return s + u']';
    }
    case ValueType::Object:
        break;
    }
    throw Error(u"Cannot convert object %1 to text"_s.arg(m_str));
}

QString Value::toString() const {
    return toString(FormatSettings::defaults());
}

// Reads a set as bits: items worth 1 and 4 give 5, and an empty array gives 0. A value that is no
// array is taken as the mask itself.
qint64 Value::toSetMask() const {
    if (m_type == ValueType::Array) {
        qint64 mask = 0;
        for (const Value& v : items())
            mask |= v.toInt();
        return mask;
    }
    return toInt();
}

QVariant Value::toVariant() const {
    switch (m_type) {
    case ValueType::Null:
        return {};
    case ValueType::Bool:
        return m_num.b;
    case ValueType::Int:
        return m_num.i;
    case ValueType::Float:
        return m_num.d;
    case ValueType::String:
    // An object passes on its name only; the handle is not part of the variant.
    case ValueType::Object:
        return m_str;
    case ValueType::DateTime:
        return fromDays(m_num.d);
    case ValueType::Array: {
        QVariantList l;
        for (const Value& v : items())
            l.append(v.toVariant());
        return l;
    }
    }
    return {};
}

// Strict equality without conversion: integer 2 and float 2.0 differ here, although the language's
// own "=" is more lenient, as with '5' = 5. The tests rely on this to check result types.
bool operator==(const Value& a, const Value& b) {
    if (a.m_type != b.m_type)
        return false;
    switch (a.m_type) {
    case ValueType::Null:
        return true;
    case ValueType::Bool:
        return a.m_num.b == b.m_num.b;
    case ValueType::Int:
        return a.m_num.i == b.m_num.i;
    case ValueType::Float:
    case ValueType::DateTime:
        return a.m_num.d == b.m_num.d;
    case ValueType::String:
        return a.m_str == b.m_str;
    case ValueType::Object:
        return a.m_str == b.m_str && a.m_num.i == b.m_num.i;
    case ValueType::Array:
        // Compares the lengths and then item by item through this same operator.
        return a.items() == b.items();
    }
    return false;
}

QString Value::debugString() const {
    switch (m_type) {
    case ValueType::Null:
        return u"Null"_s;
    case ValueType::Bool:
        return m_num.b ? u"Bool(True)"_s : u"Bool(False)"_s;
    case ValueType::Int:
        return u"Int(%1)"_s.arg(m_num.i);
    case ValueType::Float:
        // 17 significant digits are enough to tell any two doubles apart.
        return u"Float(%1)"_s.arg(m_num.d, 0, 'g', 17);
    case ValueType::String:
        return u"String(\"%1\")"_s.arg(m_str);
    case ValueType::DateTime:
        // Conversion errors build their messages from this text, so an impossible date must not
        // raise another error here. It is shown as its raw number of days instead.
        try {
            return u"DateTime(%1)"_s.arg(fromDays(m_num.d).toString(Qt::ISODateWithMs));
        } catch (const Error&) {
            return u"DateTime(%1 days)"_s.arg(m_num.d, 0, 'g', 17);
        }
    case ValueType::Array: {
        QString s = u"Array("_s;
        for (size_t k = 0; k < items().size(); ++k)
            s += (k ? u", "_s : QString()) + items()[k].debugString();
        return s + u')';
    }
    case ValueType::Object:
        return u"Object(%1)"_s.arg(m_str);
    }
    return {};
}

// googletest finds this function by its name and argument type and uses it to show values in
// failed comparisons, with their type.
void PrintTo(const Value& v, std::ostream* os) {
    *os << v.debugString().toStdString();
}

} // namespace engine::expr
