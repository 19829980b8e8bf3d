#include "prehledy/base/program_settings.h"

#include "common/inifile.h"
#include "common/paths.h"

#include <QFileInfo>

namespace prehledy {

QString ownSettingsPath() {
    const QString upper = common::programPath(u"prehledy.INI"_qs);
    const QString lower = common::programPath(u"prehledy.ini"_qs);
    if (!QFileInfo::exists(upper) && QFileInfo::exists(lower))
        return lower;
    return upper;
}

db::ConnectionSettings defaultConnectionSettings() {
    const common::IniFile ini(ownSettingsPath());
    db::ConnectionSettings settings;
    settings.host = u"localhost"_qs;
    settings.port = 3306;
    settings.database = u"kalvor"_qs;
    settings.user = u"root"_qs;
    settings.password = ini.value(u"Defaults"_qs, u"Password"_qs);
    settings.compressed = true;
    return settings;
}

QString siblingDefaultPassword() {
    return common::IniFile(ownSettingsPath()).value(u"Defaults"_qs, u"SiblingPassword"_qs);
}

db::ConnectionSettings directorySettings() {
    const common::IniFile ini(ownSettingsPath());
    const QString section = u"Directory"_qs;
    db::ConnectionSettings settings;
    settings.host = ini.value(section, u"Host"_qs, u"localhost"_qs);
    settings.port = static_cast<unsigned int>(ini.intValue(section, u"Port"_qs, 3306));
    settings.database = ini.value(section, u"Database"_qs, u"tanvik"_qs);
    settings.user = ini.value(section, u"User"_qs, u"tanviklinux"_qs);
    settings.password = ini.value(section, u"Password"_qs);
    settings.compressed = true;
    return settings;
}

} // namespace prehledy
