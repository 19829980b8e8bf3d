/*
 * Lays the values of the ini file over the defaults of Settings and builds the request URL from
 * the server and the company number.
 */
#include "firmlook/settings.h"

#include "common/inifile.h"

#include <QUrl>

#include <cmath>

using namespace Qt::StringLiterals;

namespace firmlook {
namespace {

const QString kSection = u"ARES"_s;

std::chrono::milliseconds seconds(const common::IniFile& ini, const QString& key,
                                  std::chrono::milliseconds defaultValue) {
    QString text = ini.value(kSection, key);
    text.replace(u',', u'.');
    bool ok = false;
    const double value = text.toDouble(&ok);
    // Accepts more than 0 and up to 86400 seconds; "0,5" becomes 0.5 and then 500 ms.
    if (!ok || !std::isfinite(value) || value <= 0 || value > 24 * 3600)
        return defaultValue;
    // 0.0001 s would round to 0 ms, which libcurl does not take as a short limit, so the least
    // value is 1 ms.
    return std::chrono::milliseconds(std::max<long long>(1, std::llround(value * 1000)));
}

} // namespace

Settings readSettings(const QString& iniPath) {
    const common::IniFile ini(iniPath);
    Settings s;
    const QString server = ini.value(kSection, u"Server"_s);
    if (!server.isEmpty())
        s.server = server;
    s.connectTimeout = seconds(ini, u"ConnectTimeout"_s, s.connectTimeout);
    s.timeout = seconds(ini, u"Timeout"_s, s.timeout);
    return s;
}

QString requestUrl(const QString& server, const QString& ico) {
    // The encoded text is pure ASCII, so Latin-1 loses nothing: "1&x" becomes "1%26x".
    return u"http://"_s + server + u"/cgi-bin/ares/darv_bas.cgi?puv_adr=true&ico="_s +
           QString::fromLatin1(QUrl::toPercentEncoding(ico));
}

} // namespace firmlook
