/*
 * Dates go through fixed patterns, and decimals are reworked as text without passing through a
 * double, so no digit is rounded.
 */
#include "common/regional.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace common {

QString regionalDate(const QDate& date) {
    return date.toString(u"dd.MM.yyyy"_s);
}

QString regionalDateTime(const QDateTime& dateTime) {
    return dateTime.toString(u"dd.MM.yyyy hh:mm:ss"_s);
}

QString regionalDecimal(const QString& serverText) {
    QString text = serverText.trimmed();
    const qsizetype point = text.indexOf(u'.');
    if (point < 0)
        return text;
    qsizetype exponent = text.indexOf(u'e', point, Qt::CaseInsensitive);
    // For "1.5e-07" point is 1 and exponent 3, so the fraction is the one character "5".
    QString fraction = text.mid(point + 1, exponent < 0 ? -1 : exponent - point - 1);
    const QString tail = exponent < 0 ? QString() : text.mid(exponent);
    while (fraction.endsWith(u'0'))
        fraction.chop(1);
    return text.left(point) + (fraction.isEmpty() ? QString() : u',' + fraction) + tail;
}

bool isRegionalNumber(const QString& text) {
    // "12," and ",5" both pass, but a lone "," does not.
    static const QRegularExpression form(u"^[+-]?(\\d+(,\\d*)?|,\\d+)([eE][+-]?\\d+)?$"_s);
    return form.match(text.trimmed()).hasMatch();
}

} // namespace common
