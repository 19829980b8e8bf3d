/*
 * Picks the values of the result files out of the REST answer. Each reader parses the answer text
 * anew through object(), so they share no state and can be called in any order. A missing key or
 * nested object reads as empty instead of failing; only text that is not a JSON object throws, and
 * restNotFound() turns even that into false.
 */
#include "firmlook/restanswer.h"

#include "firmlook/lookuperror.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

using namespace Qt::StringLiterals;

namespace firmlook {
namespace {

QJsonObject object(const QString& answer) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(answer.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        throw LookupError(u"odpověď registru není platný JSON: "_s + error.errorString());
    if (!doc.isObject())
        throw LookupError(u"odpověď registru není objekt JSON"_s);
    return doc.object();
}

// A text or number value as text; anything else (missing, null, object) is empty.
QString text(const QJsonObject& o, const QString& key) {
    const QJsonValue v = o.value(key);
    if (v.isString())
        return v.toString();
    // Whole numbers go through qint64 because QString::number(double) keeps six significant
    // digits: 1234567 would come out as "1.23457e+06".
    if (v.isDouble()) {
        const double d = v.toDouble();
        return d == double(qint64(d)) ? QString::number(qint64(d)) : QString::number(d);
    }
    return {};
}

// A state of the register's code list StavZdroje as the basic service wrote it.
QString stateName(const QString& code) {
    if (code == u"AKTIVNI")
        return u"Aktivní"_s;
    if (code == u"ZANIKLY")
        return u"Zaniklý"_s;
    if (code == u"HISTORICKY")
        return u"Historický"_s;
    return {};
}

} // namespace

void requireRestObject(const QString& answer) {
    (void)object(answer);
}

// Does not throw on a body that is not JSON, such as a web server's own 404 page;
// RestService::ask() then reports the HTTP status.
bool restNotFound(const QString& answer) {
    try {
        return object(answer).value(u"kod"_s).toString() == u"NENALEZENO";
    } catch (const LookupError&) {
        return false;
    }
}

QString restVatFlag(const QString& answer) {
    const QString state =
        text(object(answer).value(u"seznamRegistraci"_s).toObject(), u"stavZdrojeDph"_s);
    if (state == u"AKTIVNI")
        return u"A"_s;
    if (state == u"ZANIKLY")
        return u"Z"_s;
    if (state == u"HISTORICKY")
        return u"H"_s;
    return u"N"_s;
}

QStringList restFields(const QString& answer) {
    const QJsonObject o = object(answer);
    const QJsonObject seat = o.value(u"sidlo"_s).toObject();
    const QString street = text(seat, u"nazevUlice"_s);
    const QString house = text(seat, u"cisloDomovni"_s);
    // Street "Dlouhá" and house "12" give "Dlouhá 12"; with either one missing, the other stands
    // alone without a space.
    const QString streetLine =
        street.isEmpty() ? house : (house.isEmpty() ? street : street + u' ' + house);
    QString postalCode = text(seat, u"psc"_s);
    if (postalCode.isEmpty())
        postalCode = text(seat, u"pscTxt"_s);
    QStringList lines{
        stateName(text(o.value(u"seznamRegistraci"_s).toObject(), u"stavZdrojeVr"_s)),
        text(o, u"obchodniJmeno"_s),
        text(o, u"dic"_s),
        text(seat, u"nazevObce"_s),
        streetLine,
        house,
        text(seat, u"cisloOrientacni"_s) + text(seat, u"cisloOrientacniPismeno"_s),
        postalCode,
        text(seat, u"nazevCastiObce"_s),
        text(seat, u"textovaAdresa"_s),
    };
    // An escaped line break inside a JSON string would split a value and shift the lines after it.
    // Removing CR first makes CR LF a single space.
    for (QString& line : lines)
        line.remove(u'\r').replace(u'\n', u' ');
    return lines;
}

} // namespace firmlook
