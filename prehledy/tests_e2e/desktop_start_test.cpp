// The installed program started by a person (no /id=, no /php=): it stays open with its
// catalogue instead of ending, after a version check that finds no update server.

#include "prehledy/catalogue/catalogue_tables.h"
#include "prehledy/tests_e2e/installed_program.h"
#include "testsupport/program_folder.h"

#include "common/files.h"
#include "db/connection.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

const QString companyDb = u"e2e_desktop_company"_s;

QString readText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
}

} // namespace

TEST(DesktopStart, WithoutAReportTheCatalogueStaysOpenAfterTheVersionCheck) {
    testsupport::recreateDatabase(companyDb);
    db::Connection c(testsupport::serverSettings(companyDb));
    c.execute(testsupport::baseCatalogue);
    prehledy::checkAndUpgradeCatalogue(c);
    c.execute(testsupport::historyTable);
    c.execute(u"insert into def_prehledy (id, titul, skupina, dotaz, pro_pc) values "
              u"(1, 'Zboží', 'Sklad', 'select 1', '00')"_s);

    QTemporaryDir dir;
    const QString program = dir.path() + u"/program/"_s;
    const QString error = e2etest::installProgram(program, companyDb);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    // No host beside the program: the connection of the program's own settings; the update
    // server is this machine, where nobody answers.
    const db::ConnectionSettings s = testsupport::serverSettings(companyDb);
    common::IniFile ini(program + u"prehledy.INI"_s);
    ini.setValue(u"LogOn"_s, u"IP"_s, s.host);
    ini.setValue(u"LogOn"_s, u"SQLport"_s, QString::number(s.port));
    ini.setValue(u"LogOn"_s, u"User"_s, s.user);
    ini.setValue(u"LogOn"_s, u"Password"_s, s.password);
    ini.setValue(u"LogOn"_s, u"Database"_s, companyDb);
    ini.setValue(u"Defaults"_s, u"FTP"_s, u"127.0.0.1"_s);
    ASSERT_TRUE(ini.save());

    QProcess prehledy;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    prehledy.setProcessEnvironment(env);
    prehledy.setWorkingDirectory(dir.path());
    prehledy.start(program + u"prehledy"_s, {});
    ASSERT_TRUE(prehledy.waitForStarted());
    // Start-up, the version check (with its two seconds' pause) and the catalogue's 500 ms.
    const bool ended = prehledy.waitForFinished(8000);
    const QString log = readText(dir.path() + u"/monitor.log"_s);
    prehledy.kill();
    prehledy.waitForFinished();
    EXPECT_FALSE(ended) << "exit code " << prehledy.exitCode() << ": "
                        << prehledy.readAllStandardError().toStdString();
    EXPECT_TRUE(log.contains(u"group by skupina"_s)) << log.toStdString();
    EXPECT_TRUE(log.contains(u"skupina = \"Sklad\""_s)) << log.toStdString();
    // The version check ran and wrote its transfer log above the program folder.
    EXPECT_TRUE(QFile::exists(dir.path() + u"/ftplog/wvariant.log"_s));
}
