#pragma once
// The regional forms of the Czech desktops the host applications ran on, where a value is
// shown or read "in the system's regional format": dates dd.mm.yyyy, date-times
// dd.mm.yyyy hh:nn:ss, decimals with a comma and no grouping. The forms do not follow the
// machine's locale: the files and interfaces that read them were written for these forms.

#include <QDate>
#include <QDateTime>
#include <QString>

namespace common {

QString regionalDate(const QDate& date);             // "15.01.2026"
QString regionalDateTime(const QDateTime& dateTime); // "15.01.2026 08:30:00"

// A number in the server's text form ("1250.50", "-0.5", "1.5e-07") in the regional form:
// the comma as separator, trailing zeros of the fraction dropped ("1250,5", "12"), no grouping.
QString regionalDecimal(const QString& serverText);

// Whether text (blanks around it allowed) is a number in the regional form: an optional sign,
// digits, optionally a comma with digits, optionally an exponent ("12", "-0,5", "1,5E3").
// A point, a grouping blank or a second comma is not.
bool isRegionalNumber(const QString& text);

} // namespace common
