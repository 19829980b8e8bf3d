#include "common/inifile.h"
#include "common/paths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace common;

namespace {

// A folder as a customer copies it off Windows: names in the case someone once typed them.
struct Tree {
    QTemporaryDir dir;
    QString root = dir.path() + u'/';
    Tree() {
        for (const char* folder : {"prg", "export/tisk", "export/XML", "vexa05", "Dup", "dup",
                                   "twins/Kniha.xls", "twins/KNIHA.xls", "twins/kniha.XLS"})
            QDir().mkpath(root + QString::fromUtf8(folder));
        for (const char* file : {"KALVOR05.INI", "prg/Sql/Struktura.SQL", "vexa05/VKALVOR.ini",
                                 "prg/vzor.fr3", "prg/VZOR.fr3"}) {
            QDir().mkpath(QFileInfo(root + QString::fromUtf8(file)).path());
            QFile f(root + QString::fromUtf8(file));
            f.open(QIODevice::WriteOnly);
        }
    }
};

} // namespace

TEST(Resolver, EachComponentMatchesWhateverItsCase) {
    Tree t;
    const QString prg = t.root + u"prg/"_s;
    struct Case {
        QString name, expected; // expected relative to the tree's root
        int warnings;
    };
    const QList<Case> cases = {
        {u"..\\kalvor05.ini"_s, u"KALVOR05.INI"_s, 0},
        {u"../KALVOR05.INI"_s, u"KALVOR05.INI"_s, 0},
        {u"sql\\struktura.sql"_s, u"prg/Sql/Struktura.SQL"_s, 0},
        {u"..\\vexa05\\vkalvor.ini"_s, u"vexa05/VKALVOR.ini"_s, 0},
        // The exact spelling wins over the others, without a warning.
        {u"vzor.fr3"_s, u"prg/vzor.fr3"_s, 0},
        {u"VZOR.fr3"_s, u"prg/VZOR.fr3"_s, 0},
        // No exact spelling and two others: the first in code-point order, with a warning.
        {u"..\\DUP"_s, u"Dup"_s, 1},
        {u"..\\twins\\kniha.xls"_s, u"twins/KNIHA.xls"_s, 1},
        // What does not exist yet stays as written, from the first missing component on.
        {u"..\\EXPORT\\Tisk\\Nove\\Po.pdf"_s, u"export/tisk/Nove/Po.pdf"_s, 0},
        {u"..\\export\\xml\\"_s, u"export/XML/"_s, 0},
        {u".\\.\\SQL\\..\\Vzor.FR3"_s, u"prg/VZOR.fr3"_s, 1},
        {u""_s, u"prg/"_s, 0},
    };
    for (const Case& c : cases) {
        QStringList warnings;
        EXPECT_EQ(resolveName(c.name, prg, &warnings), t.root + c.expected) << c.name.toStdString();
        EXPECT_EQ(warnings.size(), c.warnings) << c.name.toStdString();
    }
    // A warning names every entry that matched.
    QStringList warnings;
    resolveName(u"..\\twins\\kniha.xls"_s, prg, &warnings);
    ASSERT_EQ(warnings.size(), 1);
    for (const QString& n : {u"\"KNIHA.xls\""_s, u"\"Kniha.xls\""_s, u"\"kniha.XLS\""_s})
        EXPECT_TRUE(warnings[0].contains(n)) << warnings[0].toStdString();
    // An absolute name starts at the root; the program folder is the default base.
    EXPECT_EQ(resolveName(t.root + u"EXPORT/xml"_s), t.root + u"export/XML"_s);
    setProgramFolder(prg);
    EXPECT_EQ(programPath(u"SQL\\STRUKTURA.sql"_s), t.root + u"prg/Sql/Struktura.SQL"_s);
    setProgramFolder(QString());
}

TEST(DriveMap, WindowsPathsMapThroughTheDrivesSection) {
    Tree t;
    const QString prg = t.root + u"prg/"_s;
    QFile ini(prg + u"prehledy.INI"_s);
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(("[LogOn]\r\nIP=x\r\n[Drives]\r\nC=" + t.root.toUtf8() +
               "\r\nd:=/nonexistent/d\r\n\\\\Server\\Share=" + t.root.toUtf8() + "export\r\n"));
    ini.close();
    const DriveMap map{IniFile(prg + u"prehledy.INI"_s)};
    struct Case {
        QString path, expected; // expected: relative to the tree's root, or absolute
    };
    const QList<Case> cases = {
        {u"C:\\EXPORT\\tisk\\po.pdf"_s, u"export/tisk/po.pdf"_s},
        {u"C:\\Export\\kniha.xls"_s, u"export/kniha.xls"_s},
        {u"c:\\export\\XML\\export.xml"_s, u"export/XML/export.xml"_s},
        {u"c:/export/xml/a.xml"_s, u"export/XML/a.xml"_s},
        {u"c:"_s, u""_s},
        {u"C:\\"_s, u""_s},
        {u"D:\\Data\\x.xls"_s, u"/nonexistent/d/Data/x.xls"_s},
        {u"\\\\SERVER\\share\\Tisk\\a.pdf"_s, u"export/tisk/a.pdf"_s},
        {u"//server/SHARE/xml"_s, u"/server/SHARE/xml"_s}, // forward slashes: a Linux path
        {u"vystupy\\rel.xls"_s, u"prg/vystupy/rel.xls"_s},
        {u"..\\EXPORT\\kniha.xls"_s, u"export/kniha.xls"_s},
        {u"/tmp/x.pdf"_s, u"/tmp/x.pdf"_s},
    };
    for (const Case& c : cases) {
        const QString expected = c.expected.startsWith(u'/') ? c.expected : t.root + c.expected;
        EXPECT_EQ(map.map(c.path, prg), expected) << c.path.toStdString();
    }
}

TEST(DriveMap, AnUnmappedRootIsAnErrorNamingThePathAndTheSection) {
    DriveMap map;
    map.add(u"C"_s, u"/srv/c"_s);
    struct Case {
        QString path, root;
        QString czech, english; // what the message says besides the path
    };
    const QList<Case> cases = {
        {u"E:\\Export\\a.xls"_s, u"E"_s, u"Doplňte klíč \"E=<složka>\" do oddílu [Drives]"_s,
         u"Add the key \"E=<folder>\" to the section [Drives]"_s},
        {u"\\\\nas\\data\\a.pdf"_s, u"\\\\nas\\data"_s,
         u"Doplňte klíč \"\\\\nas\\data=<složka>\" do oddílu [Drives]"_s,
         u"Add the key \"\\\\nas\\data=<folder>\" to the section [Drives]"_s},
        // A drive letter inside: never a folder "C:", though C has its folder.
        {u"vystupy\\C:\\a.xls"_s, u"C"_s, u"písmeno jednotky C: stojí uprostřed cesty"_s,
         u"the drive letter C: stands inside the path"_s},
    };
    for (const Case& c : cases) {
        try {
            map.map(c.path, u"/srv/prg"_s);
            ADD_FAILURE() << "no error for " << c.path.toStdString();
        } catch (const UnmappedPathError& e) {
            EXPECT_EQ(e.path(), c.path);
            EXPECT_EQ(e.root(), c.root);
            EXPECT_TRUE(e.text().startsWith(u"Cestu \""_s + c.path + u"\" nelze použít"_s))
                << e.text().toStdString();
            EXPECT_TRUE(e.text().contains(c.czech)) << e.text().toStdString();
            EXPECT_TRUE(e.wording(true).startsWith(u"The path \""_s + c.path + u'"'));
            EXPECT_TRUE(e.wording(true).contains(c.english)) << e.wording(true).toStdString();
        }
    }
}
