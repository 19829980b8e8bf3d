// The installed program in web mode against the test server: the delivered outputs of an empty
// result and of failing parameters, and the error output of runs that fail without one.

#include "prehledy/catalogue/catalogue_tables.h"
#include "prehledy/tests_e2e/installed_program.h"
#include "testsupport/program_folder.h"

#include "db/connection.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

const QString companyDb = u"core_e2e_company"_s;
const QString directoryDb = u"core_e2e_directory"_s;

class WebMode : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        testsupport::recreateDatabase(companyDb);
        testsupport::recreateDatabase(directoryDb);
        const db::ConnectionSettings s = testsupport::serverSettings();
        db::Connection d(testsupport::serverSettings(directoryDb));
        d.execute(u"create table firmy (ico varchar(12), host varchar(60), user varchar(30), "
                  u"pass varchar(30), `database` varchar(30), port varchar(6))"_s);
        d.execute(u"insert into firmy values ('11111111', '"_s + s.host + u"', '"_s + s.user +
                  u"', '"_s + s.password + u"', '"_s + companyDb + u"', '"_s +
                  QString::number(s.port) + u"'), ('22222222', '127.0.0.1', 'x', 'y', 'z', '1')"_s);
        db::Connection c(testsupport::serverSettings(companyDb));
        c.execute(testsupport::baseCatalogue);
        prehledy::checkAndUpgradeCatalogue(c); // the layout start-up leaves
        c.execute(u"create table zbozi (nazev varchar(20), cena int)"_s);
        c.execute(u"insert into zbozi values ('Čaj', 40)"_s);
        // 1: empty result; 2: the preparation script fails.
        c.execute(u"insert into def_prehledy (id, titul, param, pripr, dotaz) values "
                  u"(1, 'Prázdná', 'Cena od;cena;N', 'drop table if exists _v;\r\ncreate table "
                  u"_v select * from zbozi where cena %cena%;', 'select * from _v'),"
                  u"(2, 'Chybná', '', 'select 1;\r\nselect * from neni_tabulka;', 'select 1'),"
                  u"(3, 'Zboží', '', '', 'select * from zbozi')"_s);
        c.execute(u"insert into def_ini (iniho, idp, pcp) values ('cena;1;1000\r\n', 1, '')"_s);
    }

    void SetUp() override {
        // The program installed into a program folder of its own.
        program = dir.path() + u"/program/"_s;
        const QString error = e2etest::installProgram(program, directoryDb);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    }

    int run(const QStringList& arguments) {
        QProcess program_;
        program_.setWorkingDirectory(dir.path());
        program_.start(program + u"prehledy"_s, arguments);
        EXPECT_TRUE(program_.waitForFinished(60000));
        stderrText = QString::fromLocal8Bit(program_.readAllStandardError());
        return program_.exitStatus() == QProcess::NormalExit ? program_.exitCode() : -1;
    }

    QString pdfText(const QString& path) {
        QProcess text;
        text.start(u"pdftotext"_s, {path, u"-"_s});
        text.waitForFinished();
        return QString::fromUtf8(text.readAllStandardOutput());
    }

    QTemporaryDir dir;
    QString program;
    QString stderrText;
};

} // namespace

TEST_F(WebMode, EmptyResultDeliversTheEmptyPageWithExitCodeZero) {
    // An output of an earlier run is replaced.
    common::writeCp1250File(program + u"out.pdf"_s, u"stará"_s);
    EXPECT_EQ(run({u"/php=PDF"_s, u"/ico=11111111"_s, u"/id=1"_s, u"/idfile=Out"_s}), 0)
        << stderrText.toStdString();
    EXPECT_TRUE(pdfText(program + u"out.pdf"_s).contains(u"Prázdný výběr"_s));
    EXPECT_FALSE(QFileInfo::exists(program + u"out.html"_s));
    // The delivered page is PDF/A-2b, as the reports are when a site archives them so.
    {
        QFile page(program + u"out.pdf"_s);
        ASSERT_TRUE(page.open(QIODevice::ReadOnly));
        const QByteArray bytes = page.readAll();
        EXPECT_TRUE(bytes.contains("<pdfaid:part>2</pdfaid:part>") ||
                    bytes.contains("pdfaid:part=\"2\""));
        EXPECT_TRUE(bytes.contains("/OutputIntents"));
    }
    // The definition files went into the folder of the output name; the remembered value
    // of def_ini made the condition.
    EXPECT_TRUE(common::readCp1250File(program + u"out/hotov.sql"_s).contains(u">= 1000"_s));
    // The run is logged, under the empty PC number of web mode.
    db::Connection c(testsupport::serverSettings(companyDb));
    EXPECT_EQ(c.queryValue(u"select count(*) from def_run where id_def = 1"_s), u"1"_s);
    // The statement trace is in the working folder and holds no password.
    const QString trace = common::readCp1250File(dir.path() + u"/monitor.log"_s);
    EXPECT_TRUE(trace.contains(u"firmy"_s));
    EXPECT_FALSE(trace.contains(u"8qwe609315"_s));
}

TEST_F(WebMode, FailingParametersDeliverTheErrorPageWithExitCodeZero) {
    EXPECT_EQ(run({u"/php=html"_s, u"/ico=11111111"_s, u"/id=2"_s, u"/idfile=chyba"_s}), 0)
        << stderrText.toStdString();
    EXPECT_TRUE(common::readCp1250File(program + u"chyba.html"_s).length() > 0);
    QFile page(program + u"chyba.html"_s);
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(page.readAll()).contains(u"Chyba zadaných parametrů"_s));
    // The processor's warning names statement 1 (from 0).
    EXPECT_TRUE(stderrText.contains(u"Prehledy: 1 "_s)) << stderrText.toStdString();
}

TEST_F(WebMode, RunsThatFailWithoutAnOutputOfTheirOwnEndWithAnErrorAndTheErrorPage) {
    const struct {
        const char16_t* company;
        const char16_t* report; // empty: no /id= at all
        bool english;
        const char16_t* message; // on the error output
    } cases[] = {
        {u"/ico=99999999", u"/id=1", false, u"Neznámá firma: 99999999"},
        {u"/ico=99999999", u"/id=1", true, u"Unknown company: 99999999"},
        {u"/ico=22222222", u"/id=1", false, u"Chyba připojení k SQL!"}, // its server refuses
        {u"/ico=11111111", u"/id=7777", false, u"Sestava 7777 neexistuje."},
        {u"/ico=11111111", u"", false, u"Chybí číslo sestavy: zadejte /id=N"},
        {u"/ico=11111111", u"/id=12a", true, u"The report number is missing"}, // not a number
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((QString::fromUtf16(c.company) + u' ' + QString::fromUtf16(c.report) +
                      (c.english ? u" /aj"_s : QString()))
                         .toStdString());
        QFile::remove(program + u"x.pdf"_s);
        QStringList arguments{u"/php=pdf"_s, QString::fromUtf16(c.company), u"/idfile=x"_s};
        if (c.report[0] != 0)
            arguments << QString::fromUtf16(c.report);
        if (c.english)
            arguments << u"/aj"_s;
        EXPECT_EQ(run(arguments), 2);
        EXPECT_TRUE(stderrText.contains(QString::fromUtf16(c.message))) << stderrText.toStdString();
        EXPECT_TRUE(pdfText(program + u"x.pdf"_s).contains(u"Chyba zadaných parametrů"_s));
    }
}

TEST_F(WebMode, ADirectoryServerThatCannotBeReachedIsTheConnectionErrorWithItsSettings) {
    {
        common::IniFile ini(program + u"prehledy.INI"_s);
        ini.setValue(u"Directory"_s, u"Port"_s, u"1"_s); // nothing listens there
        ASSERT_TRUE(ini.save());
    }
    EXPECT_EQ(run({u"/php=pdf"_s, u"/ico=11111111"_s, u"/idfile=x"_s, u"/id=3"_s}), 2);
    // The server's reason follows the database (the client says 2002 or 2003).
    EXPECT_TRUE(stderrText.contains(u"Chyba připojení k SQL! "_s + directoryDb + u" 200"_s))
        << stderrText.toStdString();
    EXPECT_TRUE(stderrText.contains(u"Nastavení připojení: prehledy.INI [Directory]"_s))
        << stderrText.toStdString();
    EXPECT_TRUE(pdfText(program + u"x.pdf"_s).contains(u"Chyba zadaných parametrů"_s));
}

TEST_F(WebMode, AReportNumberWithoutADefinitionIsSaidBeforeAnythingIsWritten) {
    db::Connection c(testsupport::serverSettings(companyDb));
    const QString runsBefore = c.queryValue(u"select count(*) from def_run"_s);
    const QString remembered = c.queryValue(u"select count(*) from def_ini"_s);
    for (const bool english : {false, true}) {
        SCOPED_TRACE(english ? "/aj" : "Czech");
        QStringList arguments{u"/php=pdf"_s, u"/ico=11111111"_s, u"/id=999"_s, u"/idfile=nic"_s};
        if (english)
            arguments << u"/aj"_s;
        EXPECT_EQ(run(arguments), 2);
        EXPECT_TRUE(stderrText.contains(english ? u"Report 999 does not exist."_s
                                                : u"Sestava 999 neexistuje."_s))
            << stderrText.toStdString();
        EXPECT_FALSE(stderrText.contains(u"Query was empty"_s));
        EXPECT_TRUE(pdfText(program + u"nic.pdf"_s).contains(u"Chyba zadaných parametrů"_s));
        // No working files of the report, no run log, no remembered values.
        EXPECT_FALSE(QFileInfo::exists(program + u"nic/param.dat"_s));
        EXPECT_FALSE(QFileInfo::exists(program + u"nic/dotaz.sql"_s));
    }
    EXPECT_EQ(c.queryValue(u"select count(*) from def_run"_s), runsBefore);
    EXPECT_EQ(c.queryValue(u"select count(*) from def_ini"_s), remembered);
}

// A site folder laid out by --init-site and chosen by PREHLEDY_SITE or --site takes the
// outputs, the report folders and the statement trace; the program folder stays as it was
// and delivers the read-only pages.
TEST_F(WebMode, ASiteFolderTakesEverythingTheRunWrites) {
    const QString site = dir.path() + u"/site"_s;
    QProcess init;
    init.start(program + u"prehledy"_s, {u"--init-site"_s, site});
    ASSERT_TRUE(init.waitForFinished(30000));
    EXPECT_EQ(init.exitCode(), 0) << init.readAllStandardError().toStdString();
    const QString told = QString::fromLocal8Bit(init.readAllStandardOutput());
    EXPECT_TRUE(told.contains(u"PREHLEDY_SITE="_s + site + u'/')) << told.toStdString();
    // The settings (with the directory server of this test) came from the program folder.
    EXPECT_EQ(common::IniFile(site + u"/prehledy.INI"_s).value(u"Directory"_s, u"Database"_s),
              directoryDb);

    const struct {
        bool byEnvironment;
        const char16_t* name;
    } cases[] = {{true, u"env"}, {false, u"option"}};
    for (const auto& c : cases) {
        const QString name = QString::fromUtf16(c.name);
        SCOPED_TRACE(name.toStdString());
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        QStringList arguments = {u"/php=pdf"_s, u"/ico=11111111"_s, u"/id=1"_s,
                                 u"/idfile="_s + name};
        if (c.byEnvironment)
            env.insert(u"PREHLEDY_SITE"_s, site);
        else
            arguments.prepend(u"--site="_s + site);
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(dir.path());
        p.start(program + u"prehledy"_s, arguments);
        ASSERT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        // The empty result's page, delivered from the installation into the site folder.
        EXPECT_TRUE(pdfText(site + u'/' + name + u".pdf"_s).contains(u"Prázdný výběr"_s));
        EXPECT_TRUE(QFileInfo(site + u'/' + name).isDir()); // the report folder
        EXPECT_FALSE(QFileInfo::exists(program + name + u".pdf"_s));
        EXPECT_FALSE(QFileInfo::exists(program + name));
    }
    EXPECT_TRUE(QFileInfo::exists(site + u"/monitor.log"_s));
    EXPECT_FALSE(QFileInfo::exists(dir.path() + u"/monitor.log"_s));
}

// A program folder installed again (an update of the programs) keeps the site's own settings
// file, also when Windows spelt its name in capitals: no delivered copy beside it.
TEST(Installing, AgainKeepsTheSitesOwnSettingsWhateverTheirCase) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.path() + u"/program"_s;
    ASSERT_EQ(e2etest::installProgram(folder, u"e2e_install"_s), QString());
    {
        common::IniFile ini(folder + u"/prehledy.INI"_s);
        ini.setValue(u"Drives"_s, u"C"_s, u"/srv/c"_s);
        ASSERT_TRUE(ini.save());
    }
    ASSERT_TRUE(QDir(folder).rename(u"prehledy.INI"_s, u"PREHLEDY.INI"_s));
    QProcess install;
    install.start(u"cmake"_s,
                  {u"--install"_s, qEnvironmentVariable("PREHLEDY_BINARY_DIR") + u"/prehledy"_s,
                   u"--prefix"_s, folder});
    ASSERT_TRUE(install.waitForFinished(120000));
    ASSERT_EQ(install.exitCode(), 0) << install.readAllStandardError().toStdString();
    const QStringList settings = QDir(folder).entryList({u"*.ini"_s}, QDir::Files);
    EXPECT_EQ(settings, QStringList({u"PREHLEDY.INI"_s})) << settings.join(u' ').toStdString();
    EXPECT_EQ(common::IniFile(folder + u"/PREHLEDY.INI"_s).value(u"Drives"_s, u"C"_s), u"/srv/c"_s);
}

// A web server starts the program without a desktop session: no XDG_RUNTIME_DIR. Its error
// output holds the program's messages, not Qt's warning about the missing folder.
TEST_F(WebMode, AStartWithoutADesktopSessionGetsNoWarningAboutItsRuntimeFolder) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(u"XDG_RUNTIME_DIR"_s);
    env.insert(u"TMPDIR"_s, dir.path());
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(dir.path());
    p.start(program + u"prehledy"_s,
            {u"/php=pdf"_s, u"/ico=11111111"_s, u"/idfile=rt"_s, u"/id=1"_s}); // empty result
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString errors = QString::fromLocal8Bit(p.readAllStandardError());
    EXPECT_EQ(p.exitCode(), 0) << errors.toStdString();
    EXPECT_FALSE(errors.contains(u"XDG_RUNTIME_DIR"_s)) << errors.toStdString();
    EXPECT_TRUE(QFileInfo::exists(program + u"rt.pdf"_s));
}
