/*
 * Reads the version check's settings from two INI files, the host's and the program's own. Each
 * function opens its files anew, so a change takes effect at the next call. For server and
 * password the host's LogOn section wins over the program's own Defaults; the public key and the
 * size limit come from the program's own file alone.
 */
#include "prehledy/startup/update_settings.h"

#include "common/inifile.h"
#include "common/paths.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace prehledy {
namespace {

const QString logOn = u"LogOn"_s;

} // namespace

QString FtpSettings::effectiveProxyPort() const {
    return proxyPort.trimmed().isEmpty() ? u"21"_s : proxyPort.trimmed();
}

QString ownSettingsFileIn(const QString& programFolder) {
    const QString upper = common::resolveName(u"prehledy.INI"_s, programFolder);
    const QString lower = common::resolveName(u"prehledy.ini"_s, programFolder);
    // With both files or neither present, the upper-case name is returned, so the caller may get a
    // path that does not exist.
    if (!QFileInfo::exists(upper) && QFileInfo::exists(lower))
        return lower;
    return upper;
}

FtpSettings readFtpSettings(const QString& programFolder) {
    const common::IniFile own(ownSettingsFileIn(programFolder));
    const common::IniFile host(common::resolveName(u"..\\kalvor05.ini"_s, programFolder));
    FtpSettings s;
    s.host = host.value(logOn, u"FTP"_s, own.value(u"Defaults"_s, u"FTP"_s));
    s.port = host.value(logOn, u"FTPport"_s, u"21"_s);
    s.user = host.value(logOn, u"FTPuser"_s, u"tanvik"_s);
    s.password = host.value(logOn, u"FTPpassword"_s, own.value(u"Defaults"_s, u"FTPpassword"_s));
    // A boolean of the INI form is a whole number; text that is not one keeps the default.
    bool number = false;
    const int passive = host.value(logOn, u"FTPpassive"_s).toInt(&number);
    if (number)
        s.passive = passive != 0;
    s.proxyHost = host.value(logOn, u"FTPprox"_s);
    s.proxyPort = host.value(logOn, u"FTPproxport"_s);
    s.directory = host.value(logOn, u"FTPdir"_s, u"tanvik/kalvor05"_s);
    return s;
}

QString readUpdatePublicKey(const QString& programFolder) {
    return common::IniFile(ownSettingsFileIn(programFolder))
        .value(u"Update"_s, u"PublicKey"_s)
        .trimmed();
}

qint64 readSmallFileLimit(const QString& programFolder) {
    bool ok = false;
    const qint64 kb = common::IniFile(ownSettingsFileIn(programFolder))
                          .value(u"Update"_s, u"SmallFileLimitKB"_s)
                          .trimmed()
                          .toLongLong(&ok);
    // The upper bound is checked before the multiplication, which therefore stays below 2^50 and
    // cannot overflow. 400 gives 409600 bytes; 0, -5 or "abc" give 16 * 1024 = 16384.
    return (ok && kb > 0 && kb < (qint64(1) << 40) ? kb : 16) * 1024;
}

} // namespace prehledy
