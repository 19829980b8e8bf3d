#include "firmlook/settings.h"

#include "common/inifile.h"

#include <QUrl>

#include <cmath>

namespace firmlook {
namespace {

const QString kSection = QStringLiteral("ARES");

std::chrono::milliseconds seconds(const common::IniFile& ini, const QString& key,
                                  std::chrono::milliseconds defaultValue) {
    QString text = ini.value(kSection, key);
    text.replace(u',', u'.');
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value) || value <= 0 || value > 24 * 3600)
        return defaultValue;
    return std::chrono::milliseconds(std::max<long long>(1, std::llround(value * 1000)));
}

} // namespace

Settings readSettings(const QString& iniPath) {
    const common::IniFile ini(iniPath);
    Settings s;
    const QString server = ini.value(kSection, QStringLiteral("Server"));
    if (!server.isEmpty())
        s.server = server;
    s.connectTimeout = seconds(ini, QStringLiteral("ConnectTimeout"), s.connectTimeout);
    s.timeout = seconds(ini, QStringLiteral("Timeout"), s.timeout);
    return s;
}

QString requestUrl(const QString& server, const QString& ico) {
    return QStringLiteral("http://") + server +
           QStringLiteral("/cgi-bin/ares/darv_bas.cgi?puv_adr=true&ico=") +
           QString::fromLatin1(QUrl::toPercentEncoding(ico));
}

} // namespace firmlook
