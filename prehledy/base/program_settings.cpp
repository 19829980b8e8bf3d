/*
 * Turns the program's own settings file into connection settings, passwords, a wait time and the
 * drive mapping for outside paths. Each reader builds its own IniFile on the path that
 * ownSettingsPath() picks and keeps nothing between calls, so the functions share no state and
 * need no order. Errors about a setting name that same file as their place.
 */
#include "prehledy/base/program_settings.h"

#include "common/error.h"
#include "common/inifile.h"
#include "common/paths.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace prehledy {

// With both spellings present the upper-case one wins. With neither, the upper-case path is
// returned although no such file exists, so callers must cope with a missing file.
QString ownSettingsPath() {
    const QString upper = common::programPath(u"prehledy.INI"_s);
    const QString lower = common::programPath(u"prehledy.ini"_s);
    if (!QFileInfo::exists(upper) && QFileInfo::exists(lower))
        return lower;
    return upper;
}

QString outsidePath(const QString& path, bool english, QStringList* warnings) {
    try {
        return common::DriveMap(common::IniFile(ownSettingsPath()))
            .map(path, common::programFolder(), warnings);
    } catch (const common::UnmappedPathError& e) {
        // Gives the error its wording in the wanted language and points at the settings file,
        // where the mapping has to be added. Other exceptions pass through unchanged.
        throw common::Error(e.wording(english), common::Place::inFile(ownSettingsPath()));
    }
}

db::ConnectionSettings defaultConnectionSettings() {
    const common::IniFile ini(ownSettingsPath());
    db::ConnectionSettings settings;
    settings.host = u"localhost"_s;
    settings.port = 3306;
    settings.database = u"kalvor"_s;
    settings.user = u"root"_s;
    // Only the password is read from the file; the other values are fixed here.
    settings.password = ini.value(u"Defaults"_s, u"Password"_s);
    settings.compressed = true;
    return settings;
}

QString siblingDefaultPassword() {
    return common::IniFile(ownSettingsPath()).value(u"Defaults"_s, u"SiblingPassword"_s);
}

db::ConnectionSettings directorySettings() {
    const common::IniFile ini(ownSettingsPath());
    // Without its settings a web run would try the built-in server and fail on that.
    if (const QString closed = ini.unreadablePath(); !closed.isEmpty())
        throw common::Error(
            u"Nastavení "_s + closed +
                u" nelze přečíst: soubor s hesly čte jen jeho vlastník a skupina."_s,
            common::Place::inFile(closed));
    const QString section = u"Directory"_s;
    db::ConnectionSettings settings;
    settings.host = ini.value(section, u"Host"_s, u"localhost"_s);
    settings.port = static_cast<unsigned int>(ini.intValue(section, u"Port"_s, 3306));
    settings.database = ini.value(section, u"Database"_s, u"tanvik"_s);
    settings.user = ini.value(section, u"User"_s, u"tanviklinux"_s);
    settings.password = ini.value(section, u"Password"_s);
    settings.compressed = true;
    return settings;
}

int folderWaitSeconds() {
    const int seconds =
        common::IniFile(ownSettingsPath()).intValue(u"Run"_s, u"FolderWaitSeconds"_s, 300);
    // A negative setting counts as no wait: -5 gives 0, while a missing key gives 300.
    return seconds < 0 ? 0 : seconds;
}

} // namespace prehledy
