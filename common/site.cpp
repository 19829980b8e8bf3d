/*
 * Works out the folders a process reads and writes, and lays out a new site folder. siteFolder
 * gathers the candidates, chooseSiteFolder takes the first that is not empty, and the answer is
 * cached in one process-wide state. setSiteFolder drops that cache, but paths already built from
 * the old folder stay as they are, so it belongs before the first use. Lookups of data files and
 * defaults try one folder first and fall back to another.
 */
#include "common/site.h"

#include "common/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace common {
namespace {

// An empty text becomes "/", the root, so callers for whom empty means absent test for it first.
QString withSlash(QString folder) {
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}

// One spelling for each path, so that folders can be compared as texts. A relative folder is taken
// from the current working folder, and symbolic links are not resolved.
QString absoluteFolder(const QString& folder) {
    return withSlash(QDir::cleanPath(QDir(folder).absolutePath()));
}

struct SiteState {
    QString option;
    QString chosen; // cached answer of siteFolder()
    QString systemSettingsOverride;
};

SiteState& state() {
    static SiteState s;
    return s;
}

QString executableFolder() {
    if (QCoreApplication::instance())
        return withSlash(QCoreApplication::applicationDirPath());
    // Options such as --init-site are answered before the application object exists.
    return withSlash(QFileInfo(QFileInfo(u"/proc/self/exe"_s).canonicalFilePath()).absolutePath());
}

} // namespace

QStringList settingsFileNames() {
    return {u"prehledy.INI"_s, u"dranel.ini"_s, u"firmlook.ini"_s};
}

bool holdsSettingsFile(const QString& folder) {
    // Found whatever their letter case, as the programs open them: a folder copied off
    // Windows holds "PREHLEDY.INI" or "DRANEL.INI".
    const QString f = withSlash(folder);
    for (const QString& name : settingsFileNames())
        if (QFileInfo(resolveName(name, f)).isFile())
            return true;
    return false;
}

// The order of the list is the precedence. Existence is not checked, so a mistyped option is not
// passed over for the next candidate. With no option and the environment "/srv/a/../b" the result
// is "/srv/b/".
QString chooseSiteFolder(const SiteChoice& choice) {
    for (const QString* folder :
         {&choice.option, &choice.environment, &choice.executableFolder, &choice.userFolder})
        if (!folder->isEmpty())
            return absoluteFolder(*folder);
    return QString();
}

QString siteFolder() {
    SiteState& s = state();
    // Once chosen, the folder no longer follows changes of the environment or the working folder.
    if (!s.chosen.isEmpty())
        return s.chosen;
    SiteChoice choice;
    choice.option = s.option;
    choice.environment = qEnvironmentVariable("PREHLEDY_SITE");
    const QString exe = executableFolder();
    // Without a settings file the field stays empty and the choice falls through to the user's
    // folder.
    if (holdsSettingsFile(exe))
        choice.executableFolder = exe;
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    choice.userFolder =
        (data.isEmpty() ? QDir::homePath() + u"/.local/share"_s : data) + u"/prehledy"_s;
    s.chosen = chooseSiteFolder(choice);
    // Only the default folder is created; one named by option or environment is used as given,
    // present or not.
    if (choice.option.isEmpty() && choice.environment.isEmpty() &&
        choice.executableFolder.isEmpty())
        QDir().mkpath(s.chosen); // the user's default site folder
    return s.chosen;
}

bool siteIsExecutableFolder() {
    // Only the paths are compared, so a --site that names the executable's folder counts as well.
    return siteFolder() == absoluteFolder(executableFolder());
}

QString logPath(const QString& name) {
    return siteIsExecutableFolder() ? name : siteFolder() + name;
}

void setSiteFolder(const QString& folder) {
    state().option = folder;
    // Without this an answer already cached would win over the new option.
    state().chosen.clear();
}

QString dataFolder() {
#ifdef PREHLEDY_DATA_FROM_BIN
    // An installed system: the data folder relative to the programs' folder (/usr/bin).
    return absoluteFolder(executableFolder() + QStringLiteral(PREHLEDY_DATA_FROM_BIN));
#else
    return executableFolder();
#endif
}

QString dataFile(const QString& relativeName, const QString& site) {
    const QString own = resolveName(relativeName, site.isEmpty() ? programFolder() : site);
    if (QFileInfo::exists(own))
        return own;
    const QString delivered = resolveName(relativeName, dataFolder());
    return QFileInfo::exists(delivered) ? delivered : own;
}

QString systemSettingsFolder() {
    const QString& override = state().systemSettingsOverride;
    // Tested before withSlash, which would turn an empty override into "/".
    if (!override.isEmpty())
        return withSlash(override);
#ifdef PREHLEDY_SYSTEM_SETTINGS
    return withSlash(QStringLiteral(PREHLEDY_SYSTEM_SETTINGS));
#else
    return QString();
#endif
}

void setSystemSettingsFolder(const QString& folder) {
    state().systemSettingsOverride = folder;
}

QString defaultsFor(const QString& path) {
    const QString system = systemSettingsFolder();
    if (system.isEmpty() || path.isEmpty())
        return QString();
    const QFileInfo file(path);
    // Only files directly in the program folder have defaults; one in a subfolder such as "kopie"
    // gets none.
    if (absoluteFolder(file.absolutePath()) != absoluteFolder(programFolder()))
        return QString();
    const QString defaults = system + file.fileName();
    if (QFileInfo::exists(defaults))
        return defaults;
    // The defaults' own spelling of the name when the site's differs in letter case.
    const QStringList entries = QDir(system).entryList(QDir::Files);
    for (const QString& entry : entries)
        if (entry.compare(file.fileName(), Qt::CaseInsensitive) == 0)
            return system + entry;
    return QString();
}

// Works in three stages: read the defaults, create the folders, write the files. report is written
// on every way out, so it must not be null.
int initSite(const QString& folder, QString* report) {
    const QString site = absoluteFolder(folder);
    QString out;
    const QString system = systemSettingsFolder();
    const QString source = system.isEmpty() ? dataFolder() : system;
    // Every default is read before anything is created: a failure leaves no half-laid folder.
    std::vector<std::pair<QString, QByteArray>> toWrite;
    bool anySettings = false;
    for (const QString& name : settingsFileNames()) {
        const QString target = site + name;
        if (QFileInfo::exists(target)) {
            out += u"kept      "_s + target + u'\n';
            // A kept file counts as settings, so a second run over a finished folder succeeds even
            // when the source holds no defaults.
            anySettings = true;
            continue;
        }
        const QString from = source + name;
        // A missing default is skipped; one file, kept or copied, is enough to go on.
        if (!QFileInfo::exists(from))
            continue;
        QFile in(from);
        if (!in.open(QIODevice::ReadOnly)) {
            *report = out + u"Cannot read "_s + from + u": "_s + in.errorString() +
                      u"\nThe system-wide settings are readable by the group of the suite's "
                      u"users (prehledy): ask the administrator to add you to it."_s;
            return 1;
        }
        toWrite.emplace_back(target, in.readAll());
        anySettings = true;
    }
    if (!anySettings) {
        *report = u"No default settings file ("_s + settingsFileNames().join(u", "_s) + u") in "_s +
                  source + u": the site folder was not laid out."_s;
        return 1;
    }
    // Creates the site folder and "kopie" in one call, and succeeds when both are already there.
    if (!QDir().mkpath(site + u"kopie"_s)) {
        *report = u"Cannot create the site folder "_s + site + u"kopie"_s;
        return 1;
    }
    for (const auto& [target, bytes] : toWrite) {
        QFile file(target);
        // The order matters. NewOnly refuses a file that has appeared since the check above, the
        // permissions are narrowed before any password is written, and flush brings out a full
        // disk here, while it can still be reported.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) ||
            !file.setPermissions(QFile::ReadOwner | QFile::WriteOwner) ||
            file.write(bytes) != bytes.size() || !file.flush()) {
            *report = out + u"Cannot write "_s + target + u": "_s + file.errorString();
            // Files written before the failure stay, and the report lists them.
            return 1;
        }
        out += u"created   "_s + target + u'\n';
    }
    out += u"created   "_s + site + u"kopie/\n"_s;
    // The host's file lies one level up: for the site "/srv/web/" the text names
    // "/srv/kalvor05.ini".
    out += u"\nThe site folder is ready. Next:\n"
           u"  - prehledy.INI: [Directory] (the directory server of web mode: Host, Port,\n"
           u"    Database, User, Password) and [Defaults] (the default passwords);\n"
           u"  - the host's settings beside the site folder: "_s +
           QDir::cleanPath(site + u"../kalvor05.ini"_s) +
           u" (section LogOn) or a sibling host's file;\n"
           u"  - dranel.ini: [LogON] (the document generator's database) and [Fmozno]\n"
           u"    (the copy folders);\n"
           u"  - firmlook.ini: [ARES] Server.\n"_s;
    if (!system.isEmpty())
        out += u"Keys missing from these files are taken from "_s + system + u".\n"_s;
    out += u"Select the folder with PREHLEDY_SITE="_s + site + u" or --site="_s + site + u'\n';
    *report = out;
    return 0;
}

} // namespace common
