/*
 * Tests how the site folder is chosen, how settings files in it are combined with system-wide
 * defaults, and how a new site is laid out. The tests work on real files in temporary folders. The
 * program folder and the settings folder are set through free functions and outlast a single call,
 * so a fixture object sets both and clears them again. Tests that need defaults first create this
 * object, then write the files, and only then open an IniFile or call initSite.
 */
#include "common/inifile.h"
#include "common/paths.h"
#include "common/site.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace common;

namespace {

// Creates missing parent folders and replaces an existing file. The bytes are on disk once f is
// destroyed at the return. A failed ASSERT leaves only this helper, not the test that called it.
void write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A missing file and an empty one both give an empty array, so a comparison with some text also
// proves that the file exists.
QByteArray read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A site folder and a folder of system-wide defaults, both in effect while it lives.
struct SiteAndDefaults {
    // Must stay the first member: the two paths below are built from it in order of declaration.
    // It is also destroyed after the destructor's body has run, so the folders are out of use
    // before they are deleted.
    QTemporaryDir dir;
    // Both paths end with a slash, and the tests append file names to them directly.
    QString site = dir.path() + u"/site/"_s;
    QString system = dir.path() + u"/etc/"_s;
    SiteAndDefaults() {
        QDir().mkpath(site);
        QDir().mkpath(system);
        setProgramFolder(site);
        setSystemSettingsFolder(system);
    }
    // The folders are set outside this object, so without the reset a later test would still look
    // into deleted ones.
    ~SiteAndDefaults() {
        setProgramFolder(QString());
        setSystemSettingsFolder(QString());
    }
};

} // namespace

TEST(SiteFolder, ChosenInOrderOptionEnvironmentExecutableUser) {
    // A relative choice counts from the current folder, which depends on where the test is
    // started.
    const QString cwd = QDir::currentPath();
    struct Case {
        // The first choice that is not empty wins, in the order of the test's name. The result is
        // cleaned and ends with one slash: "/srv/a/../c//" gives "/srv/c/".
        SiteChoice choice;
        QString expected;
    } cases[] = {
        {{u"/srv/a"_s, u"/srv/b"_s, u"/opt/p/"_s, u"/home/u/.local/share/prehledy"_s},
         u"/srv/a/"_s},
        {{QString(), u"/srv/b/"_s, u"/opt/p/"_s, u"/home/u/x"_s}, u"/srv/b/"_s},
        {{QString(), QString(), u"/opt/p"_s, u"/home/u/x"_s}, u"/opt/p/"_s},
        {{QString(), QString(), QString(), u"/home/u/x"_s}, u"/home/u/x/"_s},
        {{u"site"_s, QString(), QString(), QString()}, cwd + u"/site/"_s}, // relative to here
        {{u"/srv/a/../c//"_s, QString(), QString(), QString()}, u"/srv/c/"_s},
    };
    for (const Case& c : cases)
        EXPECT_EQ(chooseSiteFolder(c.choice), c.expected) << c.choice.option.toStdString();
}

TEST(SiteFolder, ThePortableLayoutIsAFolderWithASettingsFile) {
    struct Case {
        QString file;
        bool portable;
    } cases[] = {
        {u"prehledy.INI"_s, true},
        {u"prehledy.ini"_s, true},
        {u"dranel.ini"_s, true},
        {u"firmlook.ini"_s, true},
        {u"kalvor05.ini"_s, false},
        {QString(), false},
        // As a folder copied off Windows spells them.
        {u"PREHLEDY.INI"_s, true},
        {u"DRANEL.INI"_s, true},
        {u"Firmlook.Ini"_s, true},
    };
    for (const Case& c : cases) {
        // A new folder for each row, so that a file of an earlier row cannot make this one look
        // portable.
        QTemporaryDir dir;
        // The row with an empty name leaves the folder empty.
        if (!c.file.isEmpty())
            write(dir.filePath(c.file), "[x]\r\n");
        EXPECT_EQ(holdsSettingsFile(dir.path()), c.portable) << c.file.toStdString();
    }
}

TEST(SiteFolder, TheOptionChoosesTheProgramFolder) {
    QTemporaryDir dir;
    setSiteFolder(dir.path());
    EXPECT_EQ(programFolder(), dir.path() + u'/');
    // The backslash counts as a separator and ".." starts from the site folder: for a site in
    // /tmp/x the file is /tmp/kalvor05.ini.
    EXPECT_EQ(programPath(u"..\\kalvor05.ini"_s),
              QDir::cleanPath(dir.path() + u"/../kalvor05.ini"_s));
    // An empty choice drops the folder set above. What takes its place depends on the run, so only
    // the difference is checked.
    setSiteFolder(QString());
    EXPECT_NE(programFolder(), dir.path() + u'/');
}

TEST(SiteSettings, KeysOfTheSiteWinOverTheDefaultsAndWritingTouchesTheSiteOnly) {
    SiteAndDefaults f;
    const QByteArray defaults = "[LogOn]\r\nHost=db.local\r\nPassword=tajne\r\n[Run]\r\nX=1\r\n";
    write(f.system + u"prehledy.INI"_s, defaults);
    // The names differ from the defaults in letter case on purpose: a lookup that minded the case
    // would answer with db.local.
    write(f.site + u"prehledy.INI"_s, "[logon]\r\nhost=site.local\r\n[TForm4]\r\nTop=5\r\n");

    IniFile ini(f.site + u"prehledy.INI"_s);
    EXPECT_EQ(ini.value(u"LogOn"_s, u"Host"_s), u"site.local"_s);
    EXPECT_EQ(ini.value(u"LogOn"_s, u"Password"_s), u"tajne"_s);
    EXPECT_EQ(ini.intValue(u"Run"_s, u"X"_s, 0), 1);
    EXPECT_TRUE(ini.hasKey(u"run"_s, u"x"_s));
    EXPECT_TRUE(ini.hasSection(u"TForm4"_s));
    // The site's keys come first and in the site's spelling, then those that only the defaults
    // have. The sections below follow the same order.
    EXPECT_EQ(ini.keys(u"LogOn"_s), (QStringList{u"host"_s, u"Password"_s}));
    EXPECT_EQ(ini.sections(), (QStringList{u"logon"_s, u"TForm4"_s, u"Run"_s}));

    // The site has this key already, so saving replaces its value in place and keeps the other
    // lines, with their spelling and line ends.
    ini.setValue(u"TForm4"_s, u"Top"_s, u"7"_s);
    ASSERT_TRUE(ini.save());
    EXPECT_EQ(read(f.site + u"prehledy.INI"_s),
              "[logon]\r\nhost=site.local\r\n[TForm4]\r\nTop=7\r\n");
    EXPECT_EQ(read(f.system + u"prehledy.INI"_s), defaults);
    // The password could be read above, yet saving did not copy it into the site's file.
    EXPECT_EQ(IniFile::withoutDefaults(f.site + u"prehledy.INI"_s)
                  .value(u"LogOn"_s, u"Password"_s, u"none"_s),
              u"none"_s);
}

TEST(SiteSettings, WhereTheDefaultsApply) {
    SiteAndDefaults f;
    write(f.system + u"dranel.ini"_s, "[LogON]\r\nUser=dranel\r\n");
    write(f.system + u"prehledy.INI"_s, "[Defaults]\r\nPassword=p\r\n");
    QTemporaryDir elsewhere;
    write(elsewhere.filePath(u"dranel.ini"_s), "[LogON]\r\nIP=x\r\n");
    struct Case {
        QString path;
        QString section, key, expected;
    } cases[] = {
        // No file in the site: everything from the defaults.
        {f.site + u"dranel.ini"_s, u"LogON"_s, u"User"_s, u"dranel"_s},
        // The defaults' spelling of a name that differs in letter case.
        {f.site + u"prehledy.ini"_s, u"Defaults"_s, u"Password"_s, u"p"_s},
        // A file outside the site folder, or below it, is read alone.
        {elsewhere.filePath(u"dranel.ini"_s), u"LogON"_s, u"User"_s, u"-"_s},
        {f.site + u"sub/dranel.ini"_s, u"LogON"_s, u"User"_s, u"-"_s},
        // A file that has no defaults.
        {f.site + u"../kalvor05.ini"_s, u"LogON"_s, u"User"_s, u"-"_s},
    };
    // The fallback "-" comes back only when neither the site nor the defaults supply the key.
    for (const Case& c : cases)
        EXPECT_EQ(IniFile(c.path).value(c.section, c.key, u"-"_s), c.expected)
            << c.path.toStdString();
    if (geteuid() != 0) { // root reads every file
        // Leaves the owner the right to write but not to read, so the file exists and cannot be
        // opened for reading.
        QFile(f.system + u"dranel.ini"_s).setPermissions(QFile::WriteOwner);
        EXPECT_EQ(IniFile(f.site + u"dranel.ini"_s).unreadablePath(), f.system + u"dranel.ini"_s);
    }
    // The site has no such file and its defaults are readable: a missing file is not reported as
    // an unreadable one.
    EXPECT_EQ(IniFile(f.site + u"prehledy.ini"_s).unreadablePath(), QString());
    setSystemSettingsFolder(QString());
    // The portable layout has no system-wide defaults.
    EXPECT_EQ(defaultsFor(f.site + u"dranel.ini"_s), QString());
}

TEST(SiteData, TheSitesOwnFileWinsOverTheDelivered) {
    QTemporaryDir dir;
    const QString site = dir.path() + u"/"_s;
    write(site + u"fr3/dl1.fr3"_s, "own");
    // The name is given with a backslash, and the path comes back with a slash.
    EXPECT_EQ(dataFile(u"fr3\\dl1.fr3"_s, site), site + u"fr3/dl1.fr3"_s);
    // Neither the site nor the installation has it: the site's path, for the message.
    EXPECT_EQ(dataFile(u"fr3/none.fr3"_s, site), site + u"fr3/none.fr3"_s);
}

TEST(SiteInit, LaysTheSiteOutFromTheDefaults) {
    SiteAndDefaults f;
    write(f.system + u"prehledy.INI"_s, "[Directory]\r\nPassword=x\r\n");
    write(f.system + u"dranel.ini"_s, "[LogON]\r\nPassword=y\r\n");
    const QString target = f.dir.path() + u"/new/site"_s;
    // This file is there before the site is laid out and differs from the default, so an overwrite
    // would show.
    write(target + u"/dranel.ini"_s, "mine");

    QString report;
    // The checks below look at what this call made, so a failure ends the test with the report.
    ASSERT_EQ(initSite(target, &report), 0) << report.toStdString();
    EXPECT_EQ(read(target + u"/prehledy.INI"_s), "[Directory]\r\nPassword=x\r\n");
    // It holds passwords: the owner alone reads it.
    const QFile::Permissions mode = QFileInfo(target + u"/prehledy.INI"_s).permissions();
    EXPECT_TRUE(mode.testFlag(QFile::ReadOwner));
    EXPECT_FALSE(mode & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther |
                         QFile::WriteOther | QFile::ExeOwner));
    EXPECT_EQ(read(target + u"/dranel.ini"_s), "mine");           // the site's own stays
    EXPECT_FALSE(QFileInfo::exists(target + u"/firmlook.ini"_s)); // not among the defaults
    EXPECT_TRUE(QFileInfo(target + u"/kopie"_s).isDir());
    // The blanks after "kept" belong to the report's text, so a change of its column width breaks
    // this check.
    EXPECT_TRUE(report.contains(u"kept      "_s + target + u"/dranel.ini"_s));
    EXPECT_TRUE(report.contains(u"[Directory]"_s));
    // This file belongs beside the site folder, not in it: for new/site the report names
    // new/kalvor05.ini.
    EXPECT_TRUE(report.contains(QDir::cleanPath(target + u"/../kalvor05.ini"_s)));
    EXPECT_TRUE(report.contains(u"PREHLEDY_SITE="_s + target + u'/'));
}

TEST(SiteInit, SaysWhatFails) {
    SiteAndDefaults f;
    QString report;
    // No default settings at all (a build folder, a broken installation): an error, not a
    // folder called ready that holds none of the files it tells to edit.
    EXPECT_EQ(initSite(f.dir.path() + u"/s0"_s, &report), 1);
    EXPECT_TRUE(report.contains(u"No default settings file"_s)) << report.toStdString();
    EXPECT_TRUE(report.contains(f.system)) << report.toStdString();
    EXPECT_FALSE(QFileInfo::exists(f.dir.path() + u"/s0"_s));

    // With one default file present the call gets past the first error, and the next failure comes
    // from the folder itself.
    write(f.system + u"dranel.ini"_s, "[LogON]\r\n");
    // A plain file stands where a parent folder is needed, so the path cannot be created, not even
    // by root.
    write(f.dir.path() + u"/file"_s, "x");
    EXPECT_EQ(initSite(f.dir.path() + u"/file/site"_s, &report), 1);
    // The same report is passed again, so this also shows that the earlier message no longer
    // stands at its start.
    EXPECT_TRUE(report.startsWith(u"Cannot create the site folder"_s)) << report.toStdString();
    if (geteuid() != 0) { // root reads every file
        write(f.system + u"prehledy.INI"_s, "[Defaults]\r\n");
        // The other default stays readable, so a copy that began before checking all files would
        // leave a partial site behind.
        QFile(f.system + u"prehledy.INI"_s).setPermissions(QFile::WriteOwner);
        EXPECT_EQ(initSite(f.dir.path() + u"/s2"_s, &report), 1);
        EXPECT_TRUE(report.contains(u"group"_s)) << report.toStdString();
        // Nothing was laid out: no half-made folder with kopie/ and part of the files.
        EXPECT_FALSE(QFileInfo::exists(f.dir.path() + u"/s2"_s));
    }
}
