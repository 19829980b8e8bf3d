/*
 * Runs Controller::startUp against a real database server and checks how it ends, which messages
 * reach the scripted person and what the trace file holds. The suite prepares one database and one
 * account for its tests, and each test points a program folder of its own at the database it
 * needs. The cases go from a full start, through a connection that cannot be made and an SQL error
 * after connecting, to a database without the catalogue table.
 */
#include "prehledy/startup/controller.h"
#include "testsupport/program_folder.h"
#include "testsupport/scripted_interaction.h"

#include "db/query.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

using namespace prehledy;

namespace {

const QString startDb = u"core_startup_run"_s;
// A password seen nowhere else, to look for it in the statement trace.
const QString userPassword = u"Heslo-7ab93"_s;

class StartUp : public ::testing::Test {
protected:
    // Runs once for the whole suite, so rows that one test writes into this database are still
    // there for the next.
    static void SetUpTestSuite() {
        testsupport::recreateDatabase(startDb);
        db::Connection c(testsupport::serverSettings(startDb));
        c.execute(testsupport::baseCatalogue);
        c.execute(u"create table historiem (id int auto_increment primary key, modul "
                  u"varchar(30), pc varchar(3), stredisko varchar(3), x varchar(5), datumcas "
                  u"datetime, ipadr varchar(20), computeruser varchar(30), computername "
                  u"varchar(30))"_s);
        // Accounts belong to the server and outlive the recreated database, hence "if not exists".
        // An existing account keeps its old password, so after changing userPassword drop both
        // accounts first.
        c.execute(u"create user if not exists 'core_pw'@'%' identified by '"_s + userPassword +
                  u"'"_s);
        // The server picks the account by the host the client comes from and prefers the more
        // specific entry, so both are made for local and remote connections alike.
        c.execute(u"create user if not exists 'core_pw'@'localhost' identified by '"_s +
                  userPassword + u"'"_s);
        // The database name is written out here and in the next grant; change both together with
        // startDb.
        c.execute(u"grant all on core_startup_run.* to 'core_pw'@'%'"_s);
        c.execute(u"grant all on core_startup_run.* to 'core_pw'@'localhost'"_s);
    }
};

} // namespace

TEST_F(StartUp, ConnectsLogsAndUpgradesTheCatalogue) {
    testsupport::ProgramFolder folder;
    folder.logOnTo(startDb);
    folder.setSetting(u"LogOn"_s, u"User"_s, u"core_pw"_s);
    folder.setSetting(u"LogOn"_s, u"Password"_s, userPassword);
    folder.setSetting(u"LogOn"_s, u"CisloPC"_s, u"07"_s);
    ScriptedInteraction person;
    const QString trace = folder.path() + u"monitor.log"_s;
    {
        // The inner block destroys the controller before the trace file is read below.
        Controller controller(parseStartOptions({}), person, trace);
        const Ending ending = controller.startUp();
        EXPECT_FALSE(ending.endProgram);
        EXPECT_TRUE(person.messages.empty()) << person.messageTexts().join(u'|').toStdString();
        EXPECT_FALSE(controller.options().folder_mode);
        EXPECT_EQ(controller.host().pc_number, u"07"_s);
        db::Connection& main = controller.mainConnection();
        // The table is shared by the suite, so the highest id picks the row this start-up wrote.
        EXPECT_EQ(main.queryValue(u"select pc from historiem order by id desc limit 1"_s), u"07"_s);
        // The statement returns the column's name when the column exists and no row otherwise, so
        // equality proves that it is there.
        EXPECT_EQ(main.queryValue(u"show columns from def_prehledy like 'connect_table'"_s),
                  u"connect_table"_s);
        // Session variables belong to one connection, so this has to be asked on the controller's
        // own.
        EXPECT_EQ(main.queryValue(u"select @@session.sql_mode"_s), QString(u""_s));
    }
    const QString log = folder.read(u"monitor.log"_s);
    // Shows that statements really were traced; without it an empty file would pass the password
    // check that follows.
    EXPECT_TRUE(log.contains(u"historiem"_s));
    EXPECT_FALSE(log.contains(userPassword));
    EXPECT_FALSE(log.contains(u"trovek"_s));
}

TEST_F(StartUp, ConnectionFailureShowsTheDatabaseAndEnds) {
    // Without a host, and with a Kalvor05 host whose PC number is first looked up in the
    // dealer table (that lookup is the first to open the connection).
    for (const bool kalvor : {false, true}) {
        SCOPED_TRACE(kalvor ? "Kalvor05 host" : "no host");
        testsupport::ProgramFolder folder;
        if (kalvor)
            folder.kalvorHostOn(u"core_neni_databaze"_s, u"05"_s);
        else
            folder.logOnTo(u"core_neni_databaze"_s);
        ScriptedInteraction person;
        Controller controller(parseStartOptions({u"/id=3"_s}), person,
                              folder.path() + u"monitor.log"_s);
        // Exactly one signal is expected in both rounds, whether the dealer lookup or the normal
        // connection is the first to fail.
        int failed = 0;
        QObject::connect(&controller, &Controller::connectionFailed, [&failed] { ++failed; });
        const Ending ending = controller.startUp();
        EXPECT_TRUE(ending.endProgram);
        EXPECT_NE(ending.exitCode, 0);
        EXPECT_EQ(failed, 1);
        // An ASSERT, because the lines below read messages[0], which does not exist in an empty
        // list.
        ASSERT_EQ(person.messages.size(), 1u) << person.messageTexts().join(u'|').toStdString();
        // The database, the server's reason and the settings file it came from.
        EXPECT_EQ(
            person.messages[0].text,
            u"Chyba připojení k SQL!\rcore_neni_databaze\r1049 Unknown database "
            u"'core_neni_databaze'\rNastavení připojení: "_s +
                (kalvor ? folder.parent() + u"kalvor05.ini"_s : folder.path() + u"prehledy.INI"_s));
        EXPECT_EQ(person.messages[0].caption, u"Přehledové sestavy"_s);
        EXPECT_EQ(person.messages[0].icon, MessageIcon::Stop);
    }
}

TEST_F(StartUp, AnSqlErrorAfterTheConnectionIsShownAndTheProgramGoesOn) {
    // A Kalvor05 host with a PC number looks its dealer up in dealertopc, which this database
    // lacks: the error text is shown once, the rest of start-up is skipped, nothing ends.
    testsupport::ProgramFolder folder;
    folder.kalvorHostOn(startDb, u"05"_s);
    ScriptedInteraction person;
    Controller controller(parseStartOptions({}), person, folder.path() + u"monitor.log"_s);
    int detected = 0;
    QObject::connect(&controller, &Controller::hostDetected, [&detected] { ++detected; });
    const Ending ending = controller.startUp();
    EXPECT_FALSE(ending.endProgram);
    // Together with the check above this separates the two outcomes: start-up has failed, yet the
    // program is not told to end.
    EXPECT_TRUE(controller.startUpFailed());
    // The host is still announced, once, although its dealer lookup fails.
    EXPECT_EQ(detected, 1);
    ASSERT_EQ(person.messages.size(), 1u);
    EXPECT_TRUE(person.messages[0].text.contains(u"dealertopc"_s))
        << person.messages[0].text.toStdString();
    EXPECT_EQ(person.messages[0].icon, MessageIcon::Stop);
}

TEST_F(StartUp, WithoutCatalogueTableFolderModeListsTheFolders) {
    // A database of its own, since the suite's shared one already has the catalogue.
    const QString folderDb = u"core_startup_folders"_s;
    testsupport::recreateDatabase(folderDb);
    db::Connection(testsupport::serverSettings(folderDb)).execute(testsupport::historyTable);
    testsupport::ProgramFolder folder;
    folder.logOnTo(folderDb);
    // One folder that must be listed, one that has param.dat but starts with an underscore, and
    // one without param.dat; the last two must stay out of the list.
    folder.write(u"Tržby/param.dat"_s);
    folder.write(u"_skryta/param.dat"_s);
    folder.write(u"pdfm/x"_s);
    ScriptedInteraction person;
    Controller controller(parseStartOptions({}), person, folder.path() + u"monitor.log"_s);
    EXPECT_FALSE(controller.startUp().endProgram);
    EXPECT_TRUE(controller.options().folder_mode);
    EXPECT_TRUE(controller.folderList().contains(u"Tržby"_s));
    EXPECT_FALSE(controller.folderList().contains(u"_skryta"_s));
    EXPECT_FALSE(controller.folderList().contains(u"pdfm"_s));
    // A separate connection looks at the database independently of the controller; null means that
    // no such table was found.
    db::Connection check(testsupport::serverSettings(folderDb));
    EXPECT_TRUE(check.queryValue(u"show tables like 'def_run'"_s).isNull()); // nothing made
}
