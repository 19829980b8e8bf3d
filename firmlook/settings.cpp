/*
 * Reads the settings and builds the request addresses from them. readSettings() starts from the
 * defaults in Settings and replaces a value only when the file holds a usable one, so a bad entry
 * does not stop the lookup. The requestUrl() overload that takes Settings picks the address form
 * by the same api field that lookup() uses to choose the service.
 */
#include "firmlook/settings.h"

#include "common/inifile.h"

#include <QUrl>

#include <cmath>

using namespace Qt::StringLiterals;

namespace firmlook {
namespace {

const QString kSection = u"ARES"_s;

// Reads a duration in seconds, above 0 and up to one day (86400): "0,5" becomes 0.5 and then 500
// ms.
std::chrono::milliseconds seconds(const common::IniFile& ini, const QString& key,
                                  std::chrono::milliseconds defaultValue) {
    QString text = ini.value(kSection, key);
    text.replace(u',', u'.');
    bool ok = false;
    const double value = text.toDouble(&ok);
    // NaN would slip through both comparisons, hence the separate test for a finite value.
    if (!ok || !std::isfinite(value) || value <= 0 || value > 24 * 3600)
        return defaultValue;
    // At least 1 ms, because "0.0001" rounds to 0 and libcurl takes a zero time-out as no limit of
    // ours: its default for connecting, none for the whole request.
    return std::chrono::milliseconds(std::max<long long>(1, std::llround(value * 1000)));
}

} // namespace

Settings readSettings(const QString& iniPath) {
    const common::IniFile ini(iniPath);
    Settings s;
    const QString api = ini.value(kSection, u"Api"_s).trimmed();
    if (api.compare(u"rest"_s, Qt::CaseInsensitive) == 0)
        s.api = Api::Rest;
    const QString server = ini.value(kSection, u"Server"_s);
    if (!server.isEmpty())
        s.server = server;
    // One trailing '/' is cut because restRequestUrl() adds its own.
    const QString restUrl = ini.value(kSection, u"RestUrl"_s).trimmed();
    if (!restUrl.isEmpty())
        s.restUrl = restUrl.endsWith(u'/') ? restUrl.chopped(1) : restUrl;
    s.connectTimeout = seconds(ini, u"ConnectTimeout"_s, s.connectTimeout);
    s.timeout = seconds(ini, u"Timeout"_s, s.timeout);
    bool ok = false;
    const int megabytes = ini.value(kSection, u"MaxAnswerMB"_s).trimmed().toInt(&ok);
    if (ok && megabytes >= 1 && megabytes <= 1024)
        s.maxAnswerBytes = qint64(megabytes) * 1024 * 1024;
    return s;
}

QString requestUrl(const QString& server, const QString& ico) {
    // "adr_puv" is the switch that the service documents for the address as delivered
    // (the element D:Adr_puv with its D:AT).
    return u"http://"_s + server + u"/cgi-bin/ares/darv_bas.cgi?adr_puv=true&ico="_s +
           QString::fromLatin1(QUrl::toPercentEncoding(ico));
}

QString restRequestUrl(const QString& restUrl, const QString& ico) {
    return restUrl + u"/ekonomicke-subjekty/"_s + QString::fromLatin1(QUrl::toPercentEncoding(ico));
}

QString requestUrl(const Settings& settings, const QString& ico) {
    return settings.api == Api::Rest ? restRequestUrl(settings.restUrl, ico)
                                     : requestUrl(settings.server, ico);
}

} // namespace firmlook
