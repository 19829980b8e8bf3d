/*
 * Converts values to text and back by three kinds of format: number pictures such as "#,##0.00"
 * (formatFloat), date pictures (formatDateTime) and '%' formats (formatText). appendFormatted()
 * picks one of them by the kind of the DisplayFormat and falls back to the plain value when value
 * and format do not fit. Number pictures and the fixed '%' types share fixedDigits(), which rounds
 * into fixed buffers, so both round alike. Separators, names and currency layout come from the
 * FormatSettings passed down through the calls. Errors in a '%' format are thrown as Error, which
 * appendFormatted() catches.
 */
#include "engine/expr/format.h"

#include "engine/expr/error.h"

#include <algorithm>
#include <charconv>
#include <cmath>

using namespace Qt::StringLiterals;

namespace engine::expr {

namespace {

QStringList names(std::initializer_list<const char16_t*> l) {
    QStringList out;
    for (const char16_t* s : l)
        out.append(QString::fromUtf16(s));
    return out;
}

// Decimal digits of |value| rounded to a number of places, in fixed buffers (no allocation):
// the integer part without leading zeros (empty for 0) and exactly `decimals` fraction digits.
// The value is first taken to 15 significant digits, so that 2.675 (stored as 2.67499999...)
// rounds to 2.68 as people expect, and then rounded half away from zero.
struct FixedDigits {
    static constexpr int kMaxDecimals = 30;
    // The largest double has 309 digits before the point, so this buffer holds the integer part of
    // any finite value.
    char intDigits[330];
    int intLen = 0;
    char frac[kMaxDecimals];
    int fracLen = 0;

    // Tells callers that the rounded value is zero, so that -0.001 with two decimals is written
    // "0.00" and not "-0.00".
    bool isZero() const {
        for (int k = 0; k < intLen; ++k)
            if (intDigits[k] != '0')
                return false;
        for (int k = 0; k < fracLen; ++k)
            if (frac[k] != '0')
                return false;
        return true;
    }
};

// The sign is dropped; callers add it. Trace for 2.675 with 2 decimals: the digits are 2675
// followed by zeros, point is 1 and keep is 3; digits[3] is '5', so digits[2] goes from '7' to '8'
// and the result is 2 and 68.
void fixedDigits(double value, int decimals, FixedDigits& out) {
    decimals = std::clamp(decimals, 0, FixedDigits::kMaxDecimals);
    out.intLen = 0;
    out.fracLen = decimals;
    std::fill(out.frac, out.frac + decimals, '0');
    const double a = std::fabs(value);
    // Zero, NaN and infinities all come out as zero digits here. formatFloat() deals with NaN and
    // infinity before it gets this far.
    if (a == 0 || !std::isfinite(a))
        return;
    char sci[40];
    const auto res = std::to_chars(sci, sci + sizeof sci, a, std::chars_format::scientific, 14);
    // d.ddddddddddddddde[+-]xx
    char digits[16];
    digits[0] = sci[0];
    // Skips the point at sci[1]. With 14 decimals the mantissa always fills sci[0] to sci[15], so
    // the 'e' is at 16 and the exponent sign at 17.
    std::copy(sci + 2, sci + 16, digits + 1);
    int exp = 0;
    // std::from_chars accepts a '-' but no '+', so a plus sign has to be skipped by hand.
    std::from_chars(sci + 17 + (sci[17] == '+' ? 1 : 0), res.ptr, exp);
    int point = exp + 1; // digits before the decimal point
    int len = 15;
    // The number of significant digits that survive. A negative count means the value is too small
    // to round up: 0.001 with 1 decimal has point -2 and keep -1, which gives 0.0.
    const int keep = point + decimals;
    if (keep < 0)
        return;
    bool carry = false;
    if (keep < len) {
        // With keep equal to 0 the first digit alone decides: 0.05 with 1 decimal has no digit to
        // raise, so carry is set and the result is 0.1.
        const bool up = digits[keep] >= '5';
        len = keep;
        if (up) {
            int k = len - 1;
            while (k >= 0 && digits[k] == '9') {
                digits[k] = '0';
                --k;
            }
            if (k >= 0)
                ++digits[k];
            else
                carry = true; // 99.9 -> 100
        }
    }
    // the digit sequence is: ['1' if carry] digits[0..len) then zeros up to `keep`
    auto digitAt = [&](int i) -> char { // i-th digit of the whole sequence
        if (carry) {
            if (i == 0)
                return '1';
            --i;
        }
        return i < len ? digits[i] : '0';
    };
    // The extra '1' in front moves the point as well. 9.996 with 2 decimals turns 999 into 000
    // with a carry; the sequence is then 1000 with two digits before the point, giving 10.00.
    if (carry)
        ++point;
    const int total = keep + (carry ? 1 : 0);
    int i = 0;
    if (point > 0) {
        for (; i < point && i < total && out.intLen < int(sizeof out.intDigits); ++i)
            out.intDigits[out.intLen++] = digitAt(i);
        int lead = 0;
        while (lead < out.intLen && out.intDigits[lead] == '0')
            ++lead;
        if (lead) {
            std::copy(out.intDigits + lead, out.intDigits + out.intLen, out.intDigits);
            out.intLen -= lead;
        }
        for (int k = 0; k < decimals && i < total; ++k, ++i)
            out.frac[k] = digitAt(i);
    } else {
        // 0.000ddd: -point zeros, then the digits
        for (int k = -point; k < decimals && i < total; ++k, ++i)
            out.frac[k] = digitAt(i);
    }
}

void appendLatin1(QString& out, const char* s, int n) {
    for (int k = 0; k < n; ++k)
        out += QLatin1Char(s[k]);
}

// A separator follows a digit when the number of digits still to come is a multiple of three:
// 1234567 becomes 1 234 567 with a space. A null separator turns grouping off.
void appendGrouped(QString& out, const FixedDigits& d, QChar sep) {
    if (d.intLen == 0) {
        out += u'0';
        return;
    }
    for (int i = 0; i < d.intLen; ++i) {
        out += QLatin1Char(d.intDigits[i]);
        const int rest = d.intLen - 1 - i;
        if (!sep.isNull() && rest > 0 && rest % 3 == 0)
            out += sep;
    }
}

// Splits a picture at ';' outside quotes into at most three sections; returns their number.
int sections(QStringView picture, QStringView (&out)[3]) {
    // The scan stops after two separators, so a further ';' stays in the third section: "a;b;c;d"
    // gives "a", "b" and "c;d". There is always at least one section, and entries of out beyond
    // the returned number are not set.
    int n = 0;
    qsizetype start = 0;
    QChar quote;
    for (qsizetype i = 0; i < picture.size() && n < 2; ++i) {
        const QChar c = picture[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u';') {
            out[n++] = picture.mid(start, i - start);
            start = i + 1;
        }
    }
    out[n++] = picture.mid(start);
    return n;
}

// What a section of a number picture asks for, read from its placeholders.
struct SectionPicture {
    int intPlaceholders = 0; // '0' and '#' before the point
    int minInt = 0;          // integer digits always written (from the first '0' on)
    int minDec = 0;          // decimals always written (up to the last '0')
    int maxDec = 0;          // decimals written at most
    bool grouping = false;   // a ',' before the point
    bool exponent = false;   // E+ / E- / e+ / e-
    int expDigits = 0;       // '0's after the exponent sign
    QChar expSign;
};

// Only counts; placeSectionDigits() walks the same picture again to write it, so both must
// recognise placeholders, quotes and exponents in the same way. "#,##0.00" gives intPlaceholders
// 4, minInt 1, minDec 2, maxDec 2 and grouping; "0.0#" gives minDec 1 and maxDec 2.
SectionPicture readSectionPicture(QStringView pic) {
    SectionPicture sp;
    bool seenPoint = false, seenZero = false;
    QChar quote;
    for (qsizetype i = 0; i < pic.size(); ++i) {
        const QChar c = pic[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        // Nothing after the exponent counts as a digit of the mantissa. In "0.00E+00" the last two
        // zeros are already in expDigits, and maxDec stays 2.
        if (sp.exponent)
            continue;
        if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u'0' || c == u'#') {
            if (seenPoint) {
                ++sp.maxDec;
                if (c == u'0')
                    sp.minDec = sp.maxDec;
            } else {
                ++sp.intPlaceholders;
                if (c == u'0')
                    seenZero = true;
                // Each placeholder from the first '0' on forces a digit, even a '#': "#0#" has
                // minInt 2.
                if (seenZero)
                    ++sp.minInt;
            }
        } else if (c == u'.' && !seenPoint) {
            // A later '.' or ',' has no meaning here, and placeSectionDigits() copies it as text.
            seenPoint = true;
        } else if (c == u',' && !seenPoint) {
            sp.grouping = true;
        } else if ((c == u'E' || c == u'e') && i + 1 < pic.size() &&
                   (pic[i + 1] == u'+' || pic[i + 1] == u'-')) {
            sp.exponent = true;
            sp.expSign = pic[i + 1];
            for (qsizetype k = i + 2; k < pic.size() && pic[k] == u'0'; ++k)
                ++sp.expDigits;
        }
    }
    return sp;
}

// A picture without digits is the text itself, quotes removed.
QString pictureText(QStringView pic) {
    // Lets a section replace the number by words: the picture "'none'" gives none. Points and
    // commas are copied too, unlike in a picture with placeholders.
    QString out;
    QChar q;
    for (QChar c : pic) {
        if (!q.isNull()) {
            if (c == q)
                q = QChar();
            else
                out += c;
        } else if (c == u'\'' || c == u'"') {
            q = c;
        } else {
            out += c;
        }
    }
    return out;
}

// The digits of `value` that a section writes; with an exponent, those of the mantissa, and
// the exponent is returned (0 otherwise).
int sectionDigits(const SectionPicture& sp, double value, FixedDigits& d) {
    // Zero has no logarithm, so it is written with the exponent 0.
    if (!sp.exponent || value == 0 || !std::isfinite(value)) {
        fixedDigits(value, sp.maxDec, d);
        return 0;
    }
    // The mantissa gets as many integer digits as the picture has integer placeholders, at least
    // one. 12345 in "0.00E+00" gives exponent 4 and mantissa 1.23; in "##0.0E+0" it gives exponent
    // 2 and mantissa 123.5.
    int exp = static_cast<int>(std::floor(std::log10(std::fabs(value))));
    const int lead = std::max(1, sp.intPlaceholders);
    exp -= lead - 1;
    double mant = std::fabs(value) / std::pow(10.0, exp);
    fixedDigits(mant, sp.maxDec, d);
    // 9.999 with two decimals rounds to 10.00, one integer digit too many. Dividing by ten and
    // raising the exponent gives 1.00 and exponent 1.
    if (d.intLen > lead) { // rounding reached the next power of ten
        ++exp;
        mant /= 10;
        fixedDigits(mant, sp.maxDec, d);
    }
    return exp;
}

// Writes the picture with its placeholders replaced by the digits: the first integer
// placeholder takes the digits that have no placeholder of their own.
QString placeSectionDigits(QStringView pic, const SectionPicture& sp, const FixedDigits& d, int exp,
                           const FormatSettings& fs, bool minus) {
    // integer digits with the forced leading zeros: L digits, the first `pad` of them '0'
    const int L = std::max(d.intLen, sp.minInt);
    // The value 5 in "000" has one digit and minInt 3, so L is 3 and pad is 2: the result is 005.
    const int pad = L - d.intLen;
    auto intDigit = [&](int i) { return i < pad ? '0' : d.intDigits[i - pad]; };
    QString out;
    out.reserve(pic.size() + L + L / 3 + 4);
    if (minus)
        out += u'-';
    int intK = 0, fracK = 0;
    bool seenPoint = false;
    QChar quote;
    const QChar groupSep = sp.grouping ? fs.thousandSeparator : QChar();
    auto emitInt = [&](int i) {
        out += QLatin1Char(intDigit(i));
        const int rest = L - 1 - i;
        if (!groupSep.isNull() && rest > 0 && rest % 3 == 0)
            out += groupSep;
    };
    for (qsizetype i = 0; i < pic.size(); ++i) {
        const QChar c = pic[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                out += c;
            continue;
        }
        if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u'0' || c == u'#') {
            if (!seenPoint) {
                // The digit this placeholder stands for, counted so that the last placeholder gets
                // the last digit. For 12345 in "#,##0", L is 5 with 4 placeholders, so the first
                // one has j 1 and writes "12" and a separator; the others write 3, 4 and 5.
                const int j = L - sp.intPlaceholders + intK;
                if (intK == 0) {
                    for (int k = 0; k <= j; ++k)
                        emitInt(k);
                } else if (j >= 0) {
                    // A negative j is a '#' to the left of the number, which writes nothing: 5 in
                    // "##0" gives just "5".
                    emitInt(j);
                }
                ++intK;
            } else {
                // fracLen can be smaller than the number of placeholders, because formatSection()
                // has cut the optional trailing zeros.
                if (fracK < d.fracLen)
                    out += QLatin1Char(d.frac[fracK]);
                ++fracK;
            }
        } else if (c == u'.' && !seenPoint) {
            seenPoint = true;
            // No separator is left hanging when all decimals were cut: 2 in "0.##" gives "2".
            if (d.fracLen > 0)
                out += fs.decimalSeparator;
        } else if (c == u',' && !seenPoint) {
            // grouping flag only
        } else if ((c == u'E' || c == u'e') && i + 1 < pic.size() &&
                   (pic[i + 1] == u'+' || pic[i + 1] == u'-')) {
            out += c;
            // A negative exponent always shows its sign; a plus appears only when the picture asks
            // for it with "E+". The zeros of the picture set a minimum width, and longer exponents
            // are written in full.
            if (exp < 0)
                out += u'-';
            else if (sp.expSign == u'+')
                out += u'+';
            const QString digits = QString::number(std::abs(exp));
            for (qsizetype k = digits.size(); k < sp.expDigits; ++k)
                out += u'0';
            out += digits;
            // Steps over the sign and its zeros, which would otherwise be written again as text or
            // digit placeholders.
            i += 1;
            while (i + 1 < pic.size() && pic[i + 1] == u'0')
                ++i;
        } else {
            out += c;
        }
    }
    return out;
}

QString formatSection(QStringView pic, double value, const FormatSettings& fs, bool withSign) {
    const SectionPicture sp = readSectionPicture(pic);
    // Without placeholders the value does not show at all, not even its sign.
    if (sp.intPlaceholders == 0 && sp.maxDec == 0)
        return pictureText(pic);
    FixedDigits d;
    const int exp = sectionDigits(sp, value, d);
    // The sign is decided from the rounded digits, so -0.001 in "0.00" gives no minus.
    const bool negative = value < 0 && !d.isZero();
    // Removes zeros that only a '#' asked for: 2.5 in "0.0##" is first 2.500 and is cut to 2.5,
    // where minDec stops it.
    while (d.fracLen > sp.minDec && d.frac[d.fracLen - 1] == '0')
        --d.fracLen;
    return placeSectionDigits(pic, sp, d, exp, fs, negative && withSign);
}

// The order must match DisplayFormat::Kind, because kindFromName() casts the index to it.
const char16_t* const kindNames[] = {u"fkText", u"fkNumeric", u"fkDateTime", u"fkBoolean"};

} // namespace

FormatSettings FormatSettings::czech() {
    FormatSettings fs;
    fs.shortDateFormat = u"dd.mm.yyyy"_s;
    fs.longDateFormat = u"d. mmmm yyyy"_s;
    fs.shortTimeFormat = u"hh:nn"_s;
    fs.longTimeFormat = u"hh:nn:ss"_s;
    fs.currencyString = u"Kč"_s;
    fs.shortMonthNames = names({u"led", u"úno", u"bře", u"dub", u"kvě", u"čvn", u"čvc", u"srp",
                                u"zář", u"říj", u"lis", u"pro"});
    fs.longMonthNames = names({u"leden", u"únor", u"březen", u"duben", u"květen", u"červen",
                               u"červenec", u"srpen", u"září", u"říjen", u"listopad", u"prosinec"});
    // Day names start with Sunday: QDate numbers Monday 1 to Sunday 7, and appendDay() takes that
    // modulo 7. Month names start with January at index 0.
    fs.shortDayNames = names({u"ne", u"po", u"út", u"st", u"čt", u"pá", u"so"});
    fs.longDayNames =
        names({u"neděle", u"pondělí", u"úterý", u"středa", u"čtvrtek", u"pátek", u"sobota"});
    return fs;
}

const FormatSettings& FormatSettings::defaults() {
    static const FormatSettings fs = czech();
    return fs;
}

QString formatFloat(QStringView picture, double value, const FormatSettings& fs) {
    // NaN and infinity have no digits to place in a picture, so they are written as words whatever
    // the picture says.
    if (std::isnan(value))
        return u"NAN"_s;
    if (std::isinf(value))
        return value > 0 ? u"INF"_s : u"-INF"_s;
    if (picture.isEmpty())
        return floatToStr(value, fs);
    QStringView sec[3];
    const int n = sections(picture, sec);
    // The second section brings its own sign, hence no minus is added: -5 in "0.00;(0.00)" gives
    // (5.00) when the decimal separator is a point. An empty section falls back to the first one,
    // with the minus.
    if (value < 0 && n > 1 && !sec[1].isEmpty())
        return formatSection(sec[1], value, fs, false);
    // The section is chosen by the value before rounding: 0.001 in "0.00;;'none'" still uses the
    // first section and shows a zero amount.
    if (value == 0 && n > 2 && !sec[2].isEmpty())
        return formatSection(sec[2], value, fs, false);
    return formatSection(sec[0], value, fs, true);
}

QString floatToStr(double value, const FormatSettings& fs) {
    if (std::isnan(value))
        return u"NAN"_s;
    if (std::isinf(value))
        return value > 0 ? u"INF"_s : u"-INF"_s;
    // Also catches negative zero, which would otherwise show a minus.
    if (value == 0)
        return u"0"_s;
    const double a = std::fabs(value);
    QString s;
    // Values outside the range from 1e-5 up to 1e15 get an exponent. 1.5e20 is first
    // "1.50000000000000E+20"; cutting the zeros and the plus leaves 1.5E20 before the separator is
    // replaced.
    if (a >= 1e15 || a < 1e-5) {
        s = QString::number(value, 'E', 14);
        // mantissa without trailing zeros, exponent without '+' and leading zeros: 1,5E20
        const qsizetype e = s.indexOf(u'E');
        QString mant = s.left(e);
        QString exp = s.mid(e + 1);
        if (mant.contains(u'.')) {
            while (mant.endsWith(u'0'))
                mant.chop(1);
            if (mant.endsWith(u'.'))
                mant.chop(1);
        }
        const bool neg = exp.startsWith(u'-');
        if (exp.startsWith(u'+') || neg)
            exp.remove(0, 1);
        // Keeps at least one digit of the exponent.
        while (exp.size() > 1 && exp.startsWith(u'0'))
            exp.remove(0, 1);
        s = mant + u'E' + (neg ? u"-"_s : QString()) + exp;
    } else if (a < 1e-4) {
        // Plain digits down to 1e-5 (the shortest form would switch to an exponent here).
        s = QString::number(value, 'f', 19);
        // Values in this range have four zeros after the point, so 19 decimals hold 15 significant
        // digits; the zeros left at the end are then cut.
        while (s.endsWith(u'0'))
            s.chop(1);
    } else {
        s = QString::number(value, 'g', 15);
    }
    s.replace(u'.', fs.decimalSeparator);
    return s;
}

// Accepts the separator of the settings as well as '.' and ',', so both "1.5" and "1,5" are read
// as 1.5. Spaces around the number are ignored, but a space inside it, as in "1 234", makes it
// fail. On failure out keeps its old value.
bool parseNumber(QStringView text, double& out, const FormatSettings& fs) {
    QString t = text.trimmed().toString();
    if (t.isEmpty())
        return false;
    if (fs.decimalSeparator != u'.')
        t.replace(fs.decimalSeparator, u'.');
    t.replace(u',', u'.');
    bool ok = false;
    const double d = t.toDouble(&ok);
    if (!ok)
        return false;
    out = d;
    return true;
}

namespace {

// d, dd: the day; ddd, dddd: its name; ddddd: the short date; more: the long date.
void appendDay(QString& out, qsizetype n, double days, const QDate& date,
               const FormatSettings& fs) {
    switch (n) {
    case 1:
        out += QString::number(date.day());
        break;
    case 2:
        out += QString::number(date.day()).rightJustified(2, u'0');
        break;
    case 3:
        out += fs.shortDayNames.value(date.dayOfWeek() % 7);
        break;
    case 4:
        out += fs.longDayNames.value(date.dayOfWeek() % 7);
        break;
    case 5:
        // The standard dates are themselves pictures, so they go back through formatDateTime()
        // with the same value.
        out += formatDateTime(fs.shortDateFormat, days, fs);
        break;
    default:
        out += formatDateTime(fs.longDateFormat, days, fs);
        break;
    }
}

// m, mm: the month, or the minute right after an hour; mmm, mmmm: the month's name.
void appendMonth(QString& out, qsizetype n, bool afterHour, const QDate& date, const QTime& time,
                 const FormatSettings& fs) {
    // Only one or two letters can mean minutes; mmm and mmmm are the month's name even right after
    // an hour.
    if (afterHour && n <= 2) {
        const QString m = QString::number(time.minute());
        out += n == 2 ? m.rightJustified(2, u'0') : m;
    } else if (n == 1) {
        out += QString::number(date.month());
    } else if (n == 2) {
        out += QString::number(date.month()).rightJustified(2, u'0');
    } else if (n == 3) {
        out += fs.shortMonthNames.value(date.month() - 1);
    } else {
        out += fs.longMonthNames.value(date.month() - 1);
    }
}

// am/pm, a/p or ampm at the start of `rest`; returns the characters taken (a lone 'a' is
// written as it is).
qsizetype appendAmPm(QString& out, QStringView rest, const QTime& time, const FormatSettings& fs) {
    // Expects a non-empty rest. The texts for am/pm and a/p are fixed, while ampm takes its texts
    // from the settings and uses AM and PM when those are empty. Each branch returns at least 1,
    // so the caller always moves forward.
    const bool pm = time.hour() >= 12;
    if (rest.startsWith(u"am/pm", Qt::CaseInsensitive)) {
        out += pm ? u"pm"_s : u"am"_s;
        return 5;
    }
    if (rest.startsWith(u"a/p", Qt::CaseInsensitive)) {
        out += pm ? u"p"_s : u"a"_s;
        return 3;
    }
    if (rest.startsWith(u"ampm", Qt::CaseInsensitive)) {
        out += pm ? (fs.timePmString.isEmpty() ? u"PM"_s : fs.timePmString)
                  : (fs.timeAmString.isEmpty() ? u"AM"_s : fs.timeAmString);
        return 4;
    }
    out += rest[0];
    return 1;
}

} // namespace

// Walks the picture once and treats a run of the same letter, in either case, as one specifier
// whose length chooses the form. Characters without a meaning are copied as they are.
QString formatDateTime(QStringView f, double days, const FormatSettings& fs) {
    const QDateTime dt = fromDays(days);
    const QDate date = dt.date();
    const QTime time = dt.time();
    // 12-hour clock when the format has an am/pm marker.
    const QString lower = f.toString().toLower();
    // Found out before the loop, because the hour is usually written before the marker is reached.
    const bool twelve =
        lower.contains(u"am/pm"_s) || lower.contains(u"a/p"_s) || lower.contains(u"ampm"_s);
    QString out;
    // Makes "mm" mean minutes after an hour. Separators, quoted text and plain characters leave it
    // set, other date and time specifiers clear it: in "dd.mm.yyyy hh:mm" the first mm is the
    // month and the second the minute.
    bool lastWasHour = false;
    qsizetype i = 0;
    auto count = [&](QChar ch) {
        qsizetype n = 0;
        while (i + n < f.size() && f[i + n].toLower() == ch)
            ++n;
        return n;
    };
    auto hour = [&]() {
        int h = time.hour();
        if (twelve) {
            // Midnight and noon both give 0 here and are shown as 12; 13 becomes 1.
            h %= 12;
            if (h == 0)
                h = 12;
        }
        return h;
    };
    while (i < f.size()) {
        const QChar c = f[i];
        const QChar lc = c.toLower();
        if (c == u'\'' || c == u'"') {
            qsizetype j = i + 1;
            // A quote without its partner takes the rest of the picture as text.
            while (j < f.size() && f[j] != c)
                out += f[j++];
            i = j + 1;
            continue;
        }
        if (lc == u'd') {
            const qsizetype n = count(u'd');
            appendDay(out, n, days, date, fs);
            i += n;
            lastWasHour = false;
        } else if (lc == u'm') {
            const qsizetype n = count(u'm');
            appendMonth(out, n, lastWasHour, date, time, fs);
            i += n;
            lastWasHour = false;
        } else if (lc == u'y') {
            const qsizetype n = count(u'y');
            // One or two letters give the last two digits, 2024 as 24; three or more give the year
            // with at least four digits.
            if (n <= 2)
                out += QString::number(date.year() % 100).rightJustified(2, u'0');
            else
                out += QString::number(date.year()).rightJustified(4, u'0');
            i += n;
            lastWasHour = false;
        } else if (lc == u'h') {
            const qsizetype n = count(u'h');
            const QString h = QString::number(hour());
            out += n >= 2 ? h.rightJustified(2, u'0') : h;
            i += n;
            lastWasHour = true;
        } else if (lc == u'n') {
            const qsizetype n = count(u'n');
            const QString m = QString::number(time.minute());
            out += n >= 2 ? m.rightJustified(2, u'0') : m;
            i += n;
            lastWasHour = false;
        } else if (lc == u's') {
            const qsizetype n = count(u's');
            const QString s = QString::number(time.second());
            out += n >= 2 ? s.rightJustified(2, u'0') : s;
            i += n;
            lastWasHour = false;
        } else if (lc == u'z') {
            const qsizetype n = count(u'z');
            const QString z = QString::number(time.msec());
            out += n >= 3 ? z.rightJustified(3, u'0') : z;
            i += n;
            lastWasHour = false;
        } else if (lc == u't') {
            const qsizetype n = count(u't');
            out += formatDateTime(n >= 2 ? fs.longTimeFormat : fs.shortTimeFormat, days, fs);
            i += n;
            lastWasHour = false;
        } else if (lc == u'c') {
            out += formatDateTime(fs.shortDateFormat, days, fs);
            // At exactly midnight the time is left out and the date stands alone.
            if (time.msecsSinceStartOfDay() != 0)
                out += u' ' + formatDateTime(fs.longTimeFormat, days, fs);
            i += 1;
            lastWasHour = false;
        } else if (lc == u'a') {
            i += appendAmPm(out, f.mid(i), time, fs);
        } else if (c == u'/') {
            // '/' and ':' stand for the separators of the settings; a '.' or '-' is copied
            // unchanged.
            out += fs.dateSeparator;
            i += 1;
        } else if (c == u':') {
            out += fs.timeSeparator;
            i += 1;
        } else {
            out += c;
            i += 1;
        }
    }
    return out;
}

namespace {

// The arguments of a Format call, taken in order; "%n:" moves on to argument n.
struct FormatArgs {
    QStringView format;
    std::span<const Value> args;
    size_t next = 0;

    // Returns the error instead of throwing it, so that callers write "throw args.bad(...)" and
    // the end of control flow is visible there.
    Error bad(const QString& why) const {
        return Error(
            u"Format '%1' invalid or incompatible with argument: %2"_s.arg(format.toString(), why));
    }
    const Value& take() {
        // The one place where the index is checked: "%5:d" with two arguments is read without
        // complaint by readSpec() and fails here.
        if (next >= args.size())
            throw bad(u"missing argument"_s);
        return args[next++];
    }
};

// One specifier after its '%': [index:][-][width][.prec]type.
struct FormatSpec {
    // A width or precision of -1 means that none was given; each type then applies its own
    // default.
    bool left = false;
    int width = -1, prec = -1;
    QChar type; // lower case
};

// Widths and precisions beyond this are taken as this: a text padded to millions of
// characters is a mistake, and it would exhaust memory.
constexpr int kMaxWidth = 256;

// Reads a specifier from `i` (just after the '%') and moves `i` past it; a '*' width or
// precision takes the next argument.
FormatSpec readSpec(QStringView f, qsizetype& i, FormatArgs& args) {
    // Returns false and leaves n alone when there is neither a number nor a '*' at this point.
    auto readNumber = [&](int& n) -> bool {
        if (i < f.size() && f[i] == u'*') {
            // A negative argument is taken as -1, the same as no width or precision.
            n = static_cast<int>(std::clamp<qint64>(args.take().toInt(), -1, kMaxWidth));
            ++i;
            return true;
        }
        qsizetype s = i;
        while (i < f.size() && f[i].isDigit())
            ++i;
        if (s == i)
            return false;
        bool ok = false;
        const qint64 value = f.mid(s, i - s).toLongLong(&ok);
        // Digits too long for 64 bits also end up at the limit instead of wrapping round.
        n = ok ? static_cast<int>(std::min<qint64>(value, kMaxWidth)) : kMaxWidth;
        return true;
    };
    FormatSpec spec;
    int number = -1;
    // The first number can be an argument index or a width; the ':' after it decides. "%1:-8.2f"
    // moves to argument 1, then reads left alignment, width 8 and precision 2, while "%8d" has its
    // width at once. The value -2 marks that the width is already read, so the block below is
    // skipped.
    if (readNumber(number)) {
        if (i < f.size() && f[i] == u':') {
            args.next = static_cast<size_t>(number);
            ++i;
            number = -1;
        } else {
            spec.width = number;
            number = -2;
        }
    }
    if (number != -2) {
        if (i < f.size() && f[i] == u'-') {
            spec.left = true;
            ++i;
        }
        readNumber(spec.width);
    }
    if (i < f.size() && f[i] == u'.') {
        ++i;
        // A point without a number means precision 0: "%.f" writes no decimals.
        if (!readNumber(spec.prec))
            spec.prec = 0;
    }
    // A lone '%' at the end ends up here, so "100%" is an error and has to be written "100%%".
    if (i >= f.size())
        throw args.bad(u"incomplete format"_s);
    spec.type = f[i].toLower();
    ++i;
    return spec;
}

// %d, %u: a whole number, at least `prec` digits.
QString formatInteger(const Value& v, const FormatSpec& spec, const FormatArgs& args) {
    // A Float with a whole value is accepted, because appendFormatted() passes every numeric value
    // other than Int as a Float: 3.0 is written as 3, while 3.5 is refused.
    if (v.type() == ValueType::Float && v.floatValue() != std::trunc(v.floatValue()))
        throw args.bad(u"not an integer"_s);
    qint64 n = v.toInt();
    // An unsigned type shows the low 32 bits of a negative number: -1 becomes 4294967295.
    if (spec.type == u'u' && n < 0)
        n = static_cast<qint64>(static_cast<quint32>(n));
    QString digits = QString::number(n < 0 ? -n : n);
    // The zeros go in before the sign is added, so precision 3 counts digits only: -5 gives -005.
    if (spec.prec > digits.size())
        digits = digits.rightJustified(spec.prec, u'0');
    return (n < 0 ? u"-"_s : QString()) + digits;
}

// The currency string around an amount, in the order the settings give for its sign.
QString placeCurrency(const QString& body, bool negative, const FormatSettings& fs) {
    // The body comes without a sign. Codes that have no case of their own use the default: the
    // amount, a space and the currency string, with a leading minus if negative.
    const QString& cs = fs.currencyString;
    if (!negative) {
        switch (fs.currencyFormat) {
        case 0:
            return cs + body;
        case 1:
            return body + cs;
        case 2:
            return cs + u' ' + body;
        default:
            return body + u' ' + cs;
        }
    }
    switch (fs.negCurrencyFormat) {
    case 0:
        return u'(' + cs + body + u')';
    case 1:
        return u'-' + cs + body;
    case 5:
        return u'-' + body + cs;
    case 9:
        return u'-' + cs + u' ' + body;
    default:
        return u'-' + body + u' ' + cs;
    }
}

// %f: fixed decimals; %n: with thousands separators; %m: as money.
QString formatFixed(const Value& v, const FormatSpec& spec, const FormatSettings& fs) {
    const double d = v.toDouble();
    // Without a precision, money uses the decimals of the settings and the other types use 2.
    const int p = spec.prec >= 0 ? spec.prec : (spec.type == u'm' ? fs.currencyDecimals : 2);
    FixedDigits digits;
    fixedDigits(d, p, digits);
    const bool neg = d < 0 && !digits.isZero();
    QString body;
    body.reserve(digits.intLen + digits.intLen / 3 + digits.fracLen + 2);
    if (spec.type == u'f') {
        // fixedDigits() leaves the integer part empty below 1, so the zero is added here;
        // appendGrouped() does this by itself.
        if (digits.intLen == 0)
            body += u'0';
        appendLatin1(body, digits.intDigits, digits.intLen);
    } else {
        appendGrouped(body, digits, fs.thousandSeparator);
    }
    if (digits.fracLen > 0) {
        body += fs.decimalSeparator;
        appendLatin1(body, digits.frac, digits.fracLen);
    }
    if (spec.type == u'm')
        return placeCurrency(body, neg, fs);
    return (neg ? u"-"_s : QString()) + body;
}

// %e: scientific, `prec` significant digits.
QString formatScientific(const Value& v, const FormatSpec& spec, const FormatSettings& fs) {
    const double d = v.toDouble();
    // The precision counts significant digits, one of which stands before the point, hence p - 1
    // decimals below.
    const int p = spec.prec >= 0 ? std::max(spec.prec, 1) : 15;
    QString s = QString::number(d, 'E', p - 1);
    // Delphi writes at least three exponent digits: 1.5E+003
    const qsizetype e = s.indexOf(u'E');
    // Skips the 'E' and the sign, so that only the digits are padded: 1500 with precision 2 goes
    // from 1.5E+03 to 1.5E+003.
    QString exp = s.mid(e + 2);
    s = s.left(e + 2) + exp.rightJustified(3, u'0');
    s.replace(u'.', fs.decimalSeparator);
    return s;
}

// %g: the shorter of fixed and scientific.
QString formatGeneral(const Value& v, const FormatSpec& spec, const FormatSettings& fs) {
    const double d = v.toDouble();
    // A precision of 0 counts as not given and means 15 digits here.
    QString s = QString::number(d, 'g', spec.prec > 0 ? spec.prec : 15);
    s.replace(u'.', fs.decimalSeparator);
    s.replace(u"e+"_s, u"E+"_s);
    s.replace(u"e-"_s, u"E-"_s);
    return s;
}

// One argument as its specifier asks, before the width pads it.
QString formatArgument(const Value& v, const FormatSpec& spec, const FormatSettings& fs,
                       const FormatArgs& args) {
    switch (spec.type.unicode()) {
    case u'd':
    case u'u':
        return formatInteger(v, spec, args);
    case u'f':
    case u'n':
    case u'm':
        return formatFixed(v, spec, fs);
    case u'e':
        return formatScientific(v, spec, fs);
    case u'g':
        return formatGeneral(v, spec, fs);
    case u's': {
        QString piece = v.toString(fs);
        // For text the precision is a maximum length: "%.3s" keeps the first three characters.
        if (spec.prec >= 0 && piece.size() > spec.prec)
            piece.truncate(spec.prec);
        return piece;
    }
    case u'x':
    case u'p': {
        // Negative numbers appear as 64-bit two's complement, so -1 gives sixteen F digits.
        QString hex = QString::number(static_cast<quint64>(v.toInt()), 16).toUpper();
        if (spec.prec > hex.size())
            hex = hex.rightJustified(spec.prec, u'0');
        return hex;
    }
    default:
        throw args.bad(u"unknown type '%1'"_s.arg(spec.type));
    }
}

} // namespace

QString formatText(QStringView f, std::span<const Value> args, const FormatSettings& fs) {
    QString out;
    FormatArgs in{f, args};
    qsizetype i = 0;
    while (i < f.size()) {
        const QChar c = f[i];
        if (c != u'%') {
            out += c;
            ++i;
            continue;
        }
        ++i;
        if (i < f.size() && f[i] == u'%') {
            out += u'%';
            ++i;
            continue;
        }
        // The specifier must be read before its value is taken, because a '*' or an index in it
        // moves the argument position. "%*d" with 6 and 42 first takes 6 as the width, then writes
        // 42 after four spaces.
        const FormatSpec spec = readSpec(f, i, in);
        const Value& v = in.take();
        QString piece = formatArgument(v, spec, fs, in);
        // The width only pads; a longer text is kept whole.
        if (spec.width > piece.size())
            piece = spec.left ? piece.leftJustified(spec.width) : piece.rightJustified(spec.width);
        out += piece;
    }
    return out;
}

// Accepts the name in any case or its number as text, so "fknumeric" and "1" are both Numeric.
// Anything else gives Text.
DisplayFormat::Kind DisplayFormat::kindFromName(QStringView name) {
    for (int k = 0; k < 4; ++k)
        if (name.compare(QStringView(kindNames[k]), Qt::CaseInsensitive) == 0 ||
            name == QString::number(k))
            return static_cast<Kind>(k);
    return Kind::Text;
}

void appendFormatted(QString& out, const Value& v, const DisplayFormat* fmt,
                     const FormatSettings& fs) {
    // Null writes nothing under every format, so a Boolean format does not show it as false.
    if (v.isNull())
        return;
    if (!fmt || fmt->isPlain()) {
        if (v.type() == ValueType::String)
            out += v.stringValue();
        else
            out += v.toString(fs);
        return;
    }
    const FormatSettings* use = &fs;
    FormatSettings local;
    // The settings are copied only when the format really changes a separator; other values use
    // the caller's settings directly.
    if ((!fmt->decimalSeparator.isNull() && fmt->decimalSeparator != fs.decimalSeparator) ||
        (!fmt->thousandSeparator.isNull() && fmt->thousandSeparator != fs.thousandSeparator)) {
        local = fs;
        if (!fmt->decimalSeparator.isNull())
            local.decimalSeparator = fmt->decimalSeparator;
        if (!fmt->thousandSeparator.isNull())
            local.thousandSeparator = fmt->thousandSeparator;
        use = &local;
    }
    try {
        switch (fmt->kind) {
        case DisplayFormat::Kind::Numeric: {
            double d = 0;
            // Text is parsed with the caller's settings, not with the separators of the format,
            // which apply to the output only. Text that is no number leaves the switch and is
            // written plainly.
            if (v.isNumeric() || v.type() == ValueType::Bool || v.type() == ValueType::DateTime)
                d = v.toDouble();
            else if (!(v.isString() && parseNumber(v.stringValue(), d, fs)))
                break;
            // A '%' selects the Format syntax, otherwise the string is a number picture.
            if (fmt->formatStr.contains(u'%')) {
                // An Int is passed as it is, so large whole numbers do not lose digits by going
                // through a double.
                const Value arg = v.type() == ValueType::Int ? v : Value(d);
                out += formatText(fmt->formatStr, std::span<const Value>(&arg, 1), *use);
            } else {
                out += formatFloat(fmt->formatStr, d, *use);
            }
            return;
        }
        case DisplayFormat::Kind::DateTime: {
            double d = 0;
            if (v.type() == ValueType::DateTime || v.isNumeric())
                d = v.toDouble();
            else if (v.isString()) {
                const Value asText = v;
                d = asText.toDateTime();
            } else
                break;
            out += formatDateTime(fmt->formatStr, d, *use);
            return;
        }
        case DisplayFormat::Kind::Boolean: {
            // The text before the first comma stands for false and the rest for true: "Ne,Ano"
            // writes Ano for true. Without a comma the value is written plainly.
            const qsizetype comma = fmt->formatStr.indexOf(u',');
            if (comma < 0)
                break;
            const bool b = v.toBool();
            out += b ? fmt->formatStr.mid(comma + 1) : fmt->formatStr.left(comma);
            return;
        }
        case DisplayFormat::Kind::Text:
            break;
        }
    } catch (const Error&) {
        // value and format do not fit: the plain value below
    }
    // Each case builds its text completely before appending it, so when an Error leads here, out
    // holds no half-written piece.
    out += v.toString(fs);
}

QString formatValue(const Value& v, const DisplayFormat* fmt, const FormatSettings& fs) {
    QString out;
    appendFormatted(out, v, fmt, fs);
    return out;
}

} // namespace engine::expr
