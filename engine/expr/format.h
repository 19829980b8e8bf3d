#pragma once
// Number, date and display formats with the Czech conventions of the reports.

#include "engine/expr/value.h"

#include <QString>
#include <QStringList>
#include <span>

namespace engine::expr {

// The locale of formatting. defaults() is Czech: decimal comma, thousands separator U+00A0
// (no-break space, so that "1 234,50" never breaks across lines in a memo), short date
// "dd.mm.yyyy", long time "hh:nn:ss", currency "Kč" after the number ("1 234,50 Kč").
struct FormatSettings {
    QChar decimalSeparator = u',';
    QChar thousandSeparator = QChar(0x00A0);
    QChar dateSeparator = u'.';
    QChar timeSeparator = u':';
    QString shortDateFormat;   // "dd.mm.yyyy"
    QString longDateFormat;    // "d. mmmm yyyy"
    QString shortTimeFormat;   // "hh:nn"
    QString longTimeFormat;    // "hh:nn:ss"
    QString currencyString;    // "Kč"
    int currencyFormat = 3;    // 0 "$1", 1 "1$", 2 "$ 1", 3 "1 $"
    int negCurrencyFormat = 8; // 8 "-1 $" (the other Delphi-style codes are accepted too)
    int currencyDecimals = 2;
    QString timeAmString; // "" (24-hour clock)
    QString timePmString;
    QStringList shortMonthNames; // 12 names, January first
    QStringList longMonthNames;
    QStringList shortDayNames; // 7 names, Sunday first
    QStringList longDayNames;

    static const FormatSettings& defaults(); // Czech, as above
    static FormatSettings czech();
};

// Delphi-style FormatFloat picture: sections "positive;negative;zero", '0' digit, '#' optional
// digit, '.' decimal point, ',' (anywhere before the point) thousands grouping, "E+00"/"E-00"
// exponent, '...' and "..." literal text, anything else literal.
QString formatFloat(QStringView picture, double value, const FormatSettings& fs);

// Delphi-style FormatDateTime: d dd ddd dddd ddddd dddddd, m mm mmm mmmm (minutes right after
// h/hh), yy yyyy, h hh, n nn, s ss, z zzz, t tt, am/pm a/p ampm, c, '/' date separator,
// ':' time separator, quoted literals. Letters are case-insensitive.
QString formatDateTime(QStringView format, double days, const FormatSettings& fs);

// Delphi-style Format: %[index:][-][width][.precision]type with d u e f g n m p s x, and %%.
// Throws Error on a bad format or a missing / unsuitable argument.
QString formatText(QStringView format, std::span<const Value> args, const FormatSettings& fs);

// FloatToStr: up to 15 significant digits, no grouping, exponent when very large or small.
QString floatToStr(double value, const FormatSettings& fs);

// Reads a number with '.' or the settings' decimal separator; no grouping. False when the
// text is not a number.
bool parseNumber(QStringView text, double& out, const FormatSettings& fs);

// The display format of a memo (DisplayFormat.Kind / FormatStr / DecimalSeparator).
struct DisplayFormat {
    enum class Kind { Text, Numeric, DateTime, Boolean };
    Kind kind = Kind::Text;
    // "%2.2n" style (contains '%'), or a FormatFloat / FormatDateTime picture; for Boolean
    // "false text,true text" (e.g. "Ne,Ano").
    QString formatStr;
    // Replaces the settings' decimal separator when not null (DisplayFormat.DecimalSeparator).
    QChar decimalSeparator;
    // Replaces the settings' thousands separator when not null (DisplayFormat.ThousandSeparator).
    QChar thousandSeparator;

    bool isPlain() const { return kind == Kind::Text || formatStr.isEmpty(); }
    // "fkNumeric" / "fkText" / "fkDateTime" / "fkBoolean" or their ordinals 0..3; others Text.
    static Kind kindFromName(QStringView name);
};

// Appends v formatted by fmt (nullptr or a plain format: v.toString(fs)).
// Numeric formats apply to numbers, to Null (empty text) and to texts that read as numbers;
// date formats to dates and to texts that read as dates; other values print as without a
// format. Never throws for a value/format mismatch; a bad "%" format prints the plain value.
void appendFormatted(QString& out, const Value& v, const DisplayFormat* fmt,
                     const FormatSettings& fs);
QString formatValue(const Value& v, const DisplayFormat* fmt, const FormatSettings& fs);

} // namespace engine::expr
