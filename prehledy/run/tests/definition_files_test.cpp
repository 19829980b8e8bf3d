/*
 * Checks how a definition row becomes the text files of a report folder, how that folder gets its
 * name, and how the run switches are read from the same kind of row. The file tests write below a
 * temporary folder of their own and compare the result byte for byte, so the encoding and the line
 * ends count as much as the text. A row is a hash turned into a column reader, and a key left out
 * of it stands for an empty column. Folder names are checked against a program folder redirected
 * for one test.
 */
#include "prehledy/run/definition_files.h"

#include "common/paths.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Points the program folder at a temporary folder for one test.
class ProgramFolderGuard {
public:
    // The program folder is a setting of the whole process, so the destructor resets it even when
    // an ASSERT leaves the test early; otherwise later tests would work in a deleted temporary
    // folder.
    explicit ProgramFolderGuard(const QString& folder) { common::setProgramFolder(folder); }
    ~ProgramFolderGuard() { common::setProgramFolder(QString()); }
};

// An unreadable file gives a marker instead of an empty array. Without it, a file that was never
// written would pass as the empty xml_sql.sql expected below.
QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// The row is captured by value because callers pass temporaries. A column that is not in the row
// reads as a null string.
prehledy::DefinitionColumn columns(const QHash<QString, QString>& row) {
    return [row](const QString& name) { return row.value(name); };
}

// Gives each test a fresh temporary folder, removed together with the fixture object.
class DefinitionFiles : public ::testing::Test {
protected:
    // A failed ASSERT in SetUp skips the test body, so nothing is written to an invalid path.
    void SetUp() override { ASSERT_TRUE(tmp.isValid()); }
    // Returns the path with its closing slash, because the tests append file names directly. The
    // folder itself is not created here; that is left to the code under test.
    QString folder(const QString& name) const { return tmp.path() + u'/' + name + u'/'; }
    QTemporaryDir tmp;
};

// The row mixes the line ends a column can hold: "\n" in param, "\r\n" in pripr and a lone "\r" in
// xml_hlava. All must come out as CR LF, with one closing line end added where the text has none
// and not doubled where it has.
TEST_F(DefinitionFiles, WritesEveryColumnAsCp1250LinesWithCrLf) {
    const QHash<QString, QString> row = {
        {u"param"_s, u"Středisko;stred;S\nDruh;druh;V;Faktury,Dobropisy;FA,DB"_s},
        {u"uvod"_s, u"select 1;"_s},
        {u"pripr"_s,
         u"drop table if exists _x;\r\ncreate table _x select * from fa where datum %datum%;\r\n"_s},
        {u"pripr_graf"_s, u"pg"_s},
        {u"dotaz"_s, u"select * from _x"_s},
        {u"dotaz_graf"_s, u"dg"_s},
        {u"dotaz_xls"_s, u"dx"_s},
        {u"iniho"_s, u"druh;0;1"_s},
        {u"editace"_s, u"castka|fa|id|castka|id|N"_s},
        {u"povol_operator"_s, u"stred,0,6,7"_s},
        {u"nepovin_param"_s, u"stred;like \"%\""_s},
        {u"zamceny_param"_s, u"druh"_s},
        {u"xml_hlava"_s, u"<?xml version=\"1.0\"?>\r<doklady>"_s},
        {u"xml_telo"_s, u"<fa cislo=\"%fa_cislo%\"/>"_s},
        {u"xml_pata"_s, u"</doklady>"_s},
        {u"kopie_ini_hodnot"_s, u"sklad,12,sklad_id"_s},
        // xml_sql is empty: it still gets its (empty) file.
    };
    const QString dir = folder(u"Přehled faktur"_s);
    prehledy::writeDefinitionFiles(columns(row), dir);

    // The byte F8 is "ř" in code page 1250. The literal is split after it because the "ed" that
    // follows would otherwise be read as further hex digits of the escape.
    EXPECT_EQ(bytesOf(dir + u"param.dat"_s),
              QByteArray("St\xf8"
                         "edisko;stred;S\r\nDruh;druh;V;Faktury,Dobropisy;FA,DB\r\n"));
    EXPECT_EQ(bytesOf(dir + u"pripr.sql"_s),
              QByteArray("drop table if exists _x;\r\ncreate table _x select * from fa where datum "
                         "%datum%;\r\n"));
    EXPECT_EQ(bytesOf(dir + u"xml_hlava.txt"_s),
              QByteArray("<?xml version=\"1.0\"?>\r\n<doklady>\r\n"));
    // Empty text gets no closing line end: the file exists with zero bytes.
    EXPECT_EQ(bytesOf(dir + u"xml_sql.sql"_s), QByteArray());
    // These thirteen files and the four checked above make the 17 counted at the end. Some file
    // names differ from their column, such as povol_operator, which goes to pov_opera.dat.
    const QList<std::pair<QString, QByteArray>> single = {
        {u"uvod.sql"_s, "select 1;"},
        {u"pripr_graf.sql"_s, "pg"},
        {u"dotaz.sql"_s, "select * from _x"},
        {u"dotaz_graf.sql"_s, "dg"},
        {u"dotaz_xls.sql"_s, "dx"},
        {u"iniho.ini"_s, "druh;0;1"},
        {u"editace.dat"_s, "castka|fa|id|castka|id|N"},
        {u"pov_opera.dat"_s, "stred,0,6,7"},
        {u"nepov_param.dat"_s, "stred;like \"%\""},
        {u"zamceny_param.dat"_s, "druh"},
        {u"xml_telo.txt"_s, "<fa cislo=\"%fa_cislo%\"/>"},
        {u"xml_pata.txt"_s, "</doklady>"},
        {u"kopie_ini_hodnot.txt"_s, "sklad,12,sklad_id"},
    };
    for (const auto& [file, content] : single)
        EXPECT_EQ(bytesOf(dir + file), content + "\r\n") << file.toStdString();
    // Exactly the text files; the templates come from the template storage.
    EXPECT_EQ(QDir(dir).entryList(QDir::Files).size(), 17);
}

// The second write changes both columns, but iniho.ini keeps "rok;0;0" while dotaz.sql becomes
// "select 2". The ini file holds values that outlive a run, so rewriting it would lose them.
TEST_F(DefinitionFiles, InihoSeedsOnlyAMissingFileAndTheRestIsRewritten) {
    const QString dir = folder(u"r"_s);
    QHash<QString, QString> row = {{u"iniho"_s, u"rok;0;0"_s}, {u"dotaz"_s, u"select 1"_s}};
    prehledy::writeDefinitionFiles(columns(row), dir);
    row[u"iniho"_s] = u"rok;0;2"_s;
    row[u"dotaz"_s] = u"select 2"_s;
    prehledy::writeDefinitionFiles(columns(row), dir);
    EXPECT_EQ(bytesOf(dir + u"iniho.ini"_s), QByteArray("rok;0;0\r\n"));
    EXPECT_EQ(bytesOf(dir + u"dotaz.sql"_s), QByteArray("select 2\r\n"));

    // Once the file is gone, the next write seeds it from the column as it is now, which gives
    // "rok;0;2".
    ASSERT_TRUE(QFile::remove(dir + u"iniho.ini"_s));
    prehledy::writeDefinitionFiles(columns(row), dir);
    EXPECT_EQ(bytesOf(dir + u"iniho.ini"_s), QByteArray("rok;0;2\r\n"));
}

TEST_F(DefinitionFiles, HooksExpandParamAndReplaceInihoInWebMode) {
    const QString dir = folder(u"a/b/web"_s); // missing parents are created
    prehledy::DefinitionFileHooks hooks;
    hooks.expandParam = [](const QString& param) { return param + u";2024,2023"_s; };
    // The expectations inside the hook count only if it is called, hence the flag checked after
    // the write.
    bool webCalled = false;
    hooks.webIniho = [&](const QString& path) {
        webCalled = true;
        // Called after the seed and the scripts, before the support files.
        EXPECT_EQ(bytesOf(path), QByteArray("x;0;1\r\n"));
        EXPECT_TRUE(QFile::exists(dir + u"dotaz_xls.sql"_s));
        EXPECT_FALSE(QFile::exists(dir + u"editace.dat"_s));
        // Opening with WriteOnly truncates the seeded file. The final check finds "x;0;3", so
        // nothing may write iniho.ini again after this hook.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x;0;3\r\n");
    };
    prehledy::writeDefinitionFiles(
        columns({{u"param"_s, u"Rok;rok;V;%rok|2%"_s}, {u"iniho"_s, u"x;0;1"_s}}), dir, hooks);
    EXPECT_TRUE(webCalled);
    EXPECT_EQ(bytesOf(dir + u"param.dat"_s), QByteArray("Rok;rok;V;%rok|2%;2024,2023\r\n"));
    EXPECT_EQ(bytesOf(dir + u"iniho.ini"_s), QByteArray("x;0;3\r\n"));
}

TEST_F(DefinitionFiles, FolderThatCannotBeCreatedOrFileThatCannotBeWrittenThrows) {
    // A plain file takes the place of a parent folder, so the path below it cannot be created.
    QFile blocker(tmp.path() + u"/soubor"_s);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_THROW(prehledy::writeDefinitionFiles(columns({}), tmp.path() + u"/soubor/r/"_s),
                 prehledy::DefinitionFileError);

    const QString dir = folder(u"r"_s);
    // Here the report folder can be created, but opening uvod.sql for writing fails because a
    // folder has that name. Both failures must surface as the same exception type.
    ASSERT_TRUE(QDir().mkpath(dir + u"uvod.sql"_s)); // a folder where a file belongs
    EXPECT_THROW(prehledy::writeDefinitionFiles(columns({}), dir), prehledy::DefinitionFileError);
}

TEST_F(DefinitionFiles, ReportFolderIsTheTrimmedTitleOrOutputNameInsideTheProgramFolder) {
    ProgramFolderGuard guard(tmp.path() + u'/');
    const QString base = tmp.path() + u'/';
    struct Case {
        QString title;
        bool web;
        QString outputName;
        QString folder;
    };
    // A web run takes the output name, any other run the trimmed title. Slashes and backslashes
    // become underscores, so "../../etc" gives ".._.._etc", and a name that is just ".." after
    // trimming becomes "_".
    const Case cases[] = {
        {u"  Tržby dle středisek  "_s, false, u"out"_s, base + u"Tržby dle středisek/"_s},
        {u"Tržby"_s, true, u"report1"_s, base + u"report1/"_s},
        {u"../../etc"_s, false, {}, base + u".._.._etc/"_s},
        {u"..\\ven"_s, false, {}, base + u".._ven/"_s},
        {u" .. "_s, false, {}, base + u"_/"_s},
        {{}, true, u"../x"_s, base + u".._x/"_s},
    };
    for (const Case& c : cases) {
        const QString path =
            prehledy::reportFolderPath(prehledy::reportFolderName(c.title, c.web, c.outputName));
        EXPECT_EQ(path, c.folder) << c.title.toStdString();
        // cleanPath resolves dots and drops the closing slash, so the slash is put back before
        // comparing. The path must therefore lie below the program folder and cannot be that
        // folder itself.
        EXPECT_TRUE(QDir::cleanPath(path).startsWith(QDir::cleanPath(base) + u'/'))
            << path.toStdString();
    }

    // Without a name the program folder would be the report folder: the run does not start.
    for (const QString& empty : {QString(), u"   "_s})
        EXPECT_THROW(prehledy::reportFolderPath(prehledy::reportFolderName(empty, false, {})),
                     prehledy::DefinitionFileError);
    // A web run without an output name does not fall back to its title.
    EXPECT_THROW(prehledy::reportFolderPath(prehledy::reportFolderName(u"Tržby"_s, true, {})),
                 prehledy::DefinitionFileError);

    // Two definitions with one title share the folder; the one written last wins.
    const QString shared =
        prehledy::reportFolderPath(prehledy::reportFolderName(u"Tržby "_s, false, {}));
    // "Tržby " and " Tržby" trim to the same name, so the second write replaces the first one's
    // dotaz.sql.
    prehledy::writeDefinitionFiles(columns({{u"dotaz"_s, u"select 1"_s}}), shared);
    prehledy::writeDefinitionFiles(
        columns({{u"dotaz"_s, u"select 2"_s}}),
        prehledy::reportFolderPath(prehledy::reportFolderName(u" Tržby"_s, false, {})));
    EXPECT_EQ(bytesOf(base + u"Tržby/dotaz.sql"_s), QByteArray("select 2\r\n"));
}

} // namespace

// The switches as the definition row gives them: a missing column reads as empty.
TEST(RunSwitches, AreReadFromTheDefinitionRowOnce) {
    struct Case {
        QHash<QString, QString> row;
        bool xls, selection, graph, xml;
    };
    // The letters are compared with their case. XLS and XML need a capital "A", while record
    // selection is switched on by a small "a". The graph works the other way round: it is on
    // unless the column holds a capital "N", so an empty column or "n" leaves it on.
    const Case cases[] = {
        {{}, false, false, true, false},
        {{{u"generovat_xls"_s, u"A"_s}, {u"graf"_s, u"N"_s}}, true, false, false, false},
        {{{u"generovat_xls"_s, u"a"_s}, {u"xml_generace"_s, u"a"_s}}, false, false, true, false},
        {{{u"vyber"_s, u"a"_s}, {u"graf"_s, u"a"_s}, {u"xml_generace"_s, u"A"_s}},
         false,
         true,
         true,
         true},
        {{{u"vyber"_s, u"N"_s}, {u"graf"_s, u"n"_s}}, false, false, true, false},
    };
    for (const Case& c : cases) {
        // A fresh context for each case keeps a switch set by one row from leaking into the next.
        prehledy::RunContext x;
        prehledy::readRunSwitches(columns(c.row), x);
        EXPECT_EQ(x.generate_xls, c.xls) << c.row.keys().join(u',').toStdString();
        EXPECT_EQ(x.record_selection, c.selection);
        EXPECT_EQ(x.graph, c.graph);
        EXPECT_EQ(x.generate_xml, c.xml);
    }
}
