#include "prehledy/startup/controller.h"
#include "testsupport/program_folder.h"
#include "testsupport/scripted_interaction.h"

#include "db/query.h"

#include <gtest/gtest.h>

using namespace prehledy;

namespace {

const QString startDb = QStringLiteral("core_startup_run");
// A password seen nowhere else, to look for it in the statement trace.
const QString userPassword = QStringLiteral("Heslo-7ab93");

class StartUp : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        testsupport::recreateDatabase(startDb);
        db::Connection c(testsupport::serverSettings(startDb));
        c.execute(testsupport::baseCatalogue);
        c.execute(u"create table historiem (id int auto_increment primary key, modul "
                  u"varchar(30), pc varchar(3), stredisko varchar(3), x varchar(5), datumcas "
                  u"datetime, ipadr varchar(20), computeruser varchar(30), computername "
                  u"varchar(30))"_qs);
        c.execute(u"create user if not exists 'core_pw'@'%' identified by '"_qs + userPassword +
                  u"'"_qs);
        c.execute(u"create user if not exists 'core_pw'@'localhost' identified by '"_qs +
                  userPassword + u"'"_qs);
        c.execute(u"grant all on core_startup_run.* to 'core_pw'@'%'"_qs);
        c.execute(u"grant all on core_startup_run.* to 'core_pw'@'localhost'"_qs);
    }
};

} // namespace

TEST_F(StartUp, ConnectsLogsAndUpgradesTheCatalogue) {
    testsupport::ProgramFolder folder;
    folder.logOnTo(startDb);
    folder.setSetting(u"LogOn"_qs, u"User"_qs, u"core_pw"_qs);
    folder.setSetting(u"LogOn"_qs, u"Password"_qs, userPassword);
    folder.setSetting(u"LogOn"_qs, u"CisloPC"_qs, u"07"_qs);
    ScriptedInteraction person;
    const QString trace = folder.path() + u"monitor.log"_qs;
    {
        Controller controller(parseStartOptions({}), person, trace);
        const Ending ending = controller.startUp();
        EXPECT_FALSE(ending.endProgram);
        EXPECT_TRUE(person.messages.empty()) << person.messageTexts().join(u'|').toStdString();
        EXPECT_FALSE(controller.options().folder_mode);
        EXPECT_EQ(controller.host().pc_number, u"07"_qs);
        db::Connection& main = controller.mainConnection();
        EXPECT_EQ(main.queryValue(u"select pc from historiem order by id desc limit 1"_qs),
                  u"07"_qs);
        EXPECT_EQ(main.queryValue(u"show columns from def_prehledy like 'connect_table'"_qs),
                  u"connect_table"_qs);
        EXPECT_EQ(main.queryValue(u"select @@session.sql_mode"_qs), QString(u""_qs));
    }
    const QString log = folder.read(u"monitor.log"_qs);
    EXPECT_TRUE(log.contains(u"historiem"_qs));
    EXPECT_FALSE(log.contains(userPassword));
    EXPECT_FALSE(log.contains(u"trovek"_qs));
}

TEST_F(StartUp, ConnectionFailureShowsTheDatabaseAndEnds) {
    testsupport::ProgramFolder folder;
    folder.logOnTo(u"core_neni_databaze"_qs);
    ScriptedInteraction person;
    Controller controller(parseStartOptions({u"/id=3"_qs}), person,
                          folder.path() + u"monitor.log"_qs);
    const Ending ending = controller.startUp();
    EXPECT_TRUE(ending.endProgram);
    EXPECT_NE(ending.exitCode, 0);
    ASSERT_EQ(person.messages.size(), 1u);
    EXPECT_EQ(person.messages[0].text, u"Chyba připojení k SQL!\rcore_neni_databaze"_qs);
    EXPECT_EQ(person.messages[0].caption, u"Přehledové sestavy"_qs);
    EXPECT_EQ(person.messages[0].icon, MessageIcon::Stop);
}

TEST_F(StartUp, WithoutCatalogueTableFolderModeListsTheFolders) {
    const QString folderDb = u"core_startup_folders"_qs;
    testsupport::recreateDatabase(folderDb);
    db::Connection(testsupport::serverSettings(folderDb))
        .execute(u"create table historiem (a int, modul text, pc text, stredisko text, x text, "
                 u"datumcas text, ipadr text, computeruser text, computername text)"_qs);
    testsupport::ProgramFolder folder;
    folder.logOnTo(folderDb);
    folder.write(u"Tržby/param.dat"_qs);
    folder.write(u"_skryta/param.dat"_qs);
    folder.write(u"pdfm/x"_qs);
    ScriptedInteraction person;
    Controller controller(parseStartOptions({}), person, folder.path() + u"monitor.log"_qs);
    EXPECT_FALSE(controller.startUp().endProgram);
    EXPECT_TRUE(controller.options().folder_mode);
    EXPECT_TRUE(controller.folderList().contains(u"Tržby"_qs));
    EXPECT_FALSE(controller.folderList().contains(u"_skryta"_qs));
    EXPECT_FALSE(controller.folderList().contains(u"pdfm"_qs));
    db::Connection check(testsupport::serverSettings(folderDb));
    EXPECT_TRUE(check.queryValue(u"show tables like 'def_run'"_qs).isNull()); // nothing made
}
