#pragma once
// The value of an expression, a field, a variable or a script variable.

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <limits>
#include <memory>
#include <type_traits>
#include <vector>

namespace engine::expr {

using namespace Qt::StringLiterals;

struct FormatSettings;

enum class ValueType : quint8 {
    Null,     // no value (a NULL field, an unset variable)
    Bool,     //
    Int,      // 64-bit integer
    Float,    // double
    String,   //
    DateTime, // days since 1899-12-30 as a double; the fraction is the time of day
    Array,    // a set or open array constructor: [fsBold], [1, 2, 3]
    Object,   // a report object, dataset or other host object (name chosen by the host)
};

// A small variant. Copying is cheap: strings are implicitly shared and arrays are shared;
// numbers, Booleans and dates never allocate.
//
// Dates are day counts as the template format stores them (0 = 1899-12-30 00:00, 1.5 =
// 1899-12-31 12:00), so date arithmetic is plain arithmetic: Date + 1 is tomorrow.
class Value {
public:
    Value() noexcept {}
    template <class B, std::enable_if_t<std::is_same_v<B, bool>, int> = 0>
    Value(B b) noexcept : m_type(ValueType::Bool) {
        m_num.b = b;
    }
    Value(int i) noexcept : m_type(ValueType::Int) { m_num.i = i; }
    Value(qint64 i) noexcept : m_type(ValueType::Int) { m_num.i = i; }
    Value(double d) noexcept : m_type(ValueType::Float) { m_num.d = d; }
    Value(const QString& s) : m_type(ValueType::String), m_str(s) {}
    Value(QString&& s) noexcept : m_type(ValueType::String), m_str(std::move(s)) {}
    Value(const char*) = delete; // write u"..."_s: text is UTF-8 on purpose

    static Value dateTime(double days);
    static Value fromDate(const QDate& d);
    static Value fromTime(const QTime& t);
    static Value fromDateTime(const QDateTime& dt); // local time, no time zone conversion
    static Value array(std::vector<Value> items);
    // A host object. name is what the host uses to find it again (e.g. "Memo1" or "Memo1.Font");
    // handle is free for the host (an index, a pointer value).
    static Value object(const QString& name, qint64 handle = 0);
    // From the values that data sources deliver: invalid/null -> Null, bool, integers, double,
    // QString, QByteArray (as Latin-1 text), QDate/QTime/QDateTime -> DateTime.
    static Value fromVariant(const QVariant& v);

    ValueType type() const { return m_type; }
    bool isNull() const { return m_type == ValueType::Null; }
    bool isNumeric() const { return m_type == ValueType::Int || m_type == ValueType::Float; }
    bool isString() const { return m_type == ValueType::String; }

    // Raw access; only meaningful for the matching type.
    bool boolValue() const { return m_num.b; }
    qint64 intValue() const { return m_num.i; }
    double floatValue() const { return m_num.d; }        // also the day count of a DateTime
    const QString& stringValue() const { return m_str; } // String, or an Object's name
    qint64 objectHandle() const { return m_num.i; }
    const std::vector<Value>& items() const; // Array (empty for other types)

    // Conversions with the rules of the script language; they throw Error when the value
    // cannot be converted ("abc" to a number, an object to text).
    bool toBool() const;       // Null -> false; numbers: non-zero; "True"/"False" (any case)
    qint64 toInt() const;      // Null -> 0; floats are rounded half away from zero
    double toDouble() const;   // Null -> 0; strings with '.' or ',' as decimal point
    double toDateTime() const; // day count; strings read as dd.mm.yyyy [hh:nn[:ss]] or ISO
    QDateTime toQDateTime() const;
    // Text as a memo prints it without a display format: Null -> "", Bool "True"/"False",
    // floats with up to 15 significant digits and the decimal separator of the settings,
    // dates as short date, times as long time, both when both parts are set.
    QString toString(const FormatSettings& fs) const;
    QString toString() const; // with FormatSettings::defaults()
    // A set as a bit mask: Array -> OR of its elements, which are bit values (fsBold = 1,
    // fsItalic = 2, as the template format stores Font.Style); Int -> itself.
    qint64 toSetMask() const;
    QVariant toVariant() const;

    // Strict equality (same type and content); for tests and caches, not the '=' operator.
    friend bool operator==(const Value& a, const Value& b);
    // Type and content for messages and test output, e.g. Int(3), String("a").
    QString debugString() const;

private:
    ValueType m_type = ValueType::Null;
    union {
        bool b;
        qint64 i;
        double d;
    } m_num{.i = 0};
    QString m_str;
    std::shared_ptr<const std::vector<Value>> m_items;
};

// For GoogleTest output.
void PrintTo(const Value& v, std::ostream* os);

// Day count <-> Qt date and time (wall-clock values, no zone arithmetic; fromDays gives UTC).
// fromDays throws Error for a day count outside the years 1 to 9999 (or not a number).
double toDays(const QDateTime& dt);
double toDays(const QDate& d);
QDateTime fromDays(double days);

// The memory that the texts, arrays and lists of one report run's scripts and expressions may
// hold, in bytes (default 128 MB; a site may set more). A text whose characters alone would
// take more is refused at once (checkTextSize), and a script's variables are counted together
// (memorySize) against it.
qint64 scriptMemoryLimit();
void setScriptMemoryLimit(qint64 bytes);
// Throws Error when a text of `characters` would be over the limit.
void checkTextSize(qint64 characters);
// Throws Error when replacing every `from` in `text` by `to` would make a text over the limit.
void checkReplacedSize(const QString& text, const QString& from, const QString& to,
                       Qt::CaseSensitivity cs = Qt::CaseSensitive);
// Bytes a value holds: its text, or its elements'; counting stops once it passes atMost.
qint64 memorySize(const Value& value, qint64 atMost = std::numeric_limits<qint64>::max() / 2);

// A number made whole (already rounded by the caller) as a 64-bit integer; throws Error, named
// after `what`, when it is no number or outside the integer range.
qint64 wholeNumber(double value, const char* what);

} // namespace engine::expr
