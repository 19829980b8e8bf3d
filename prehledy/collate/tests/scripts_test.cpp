/*
 * Tests the loading and running of scripts, the search for the main table, the rewriting without
 * diacritics and the copying of a remote table. Except for the table name search, the tests run on
 * real databases: two are created once for the suite, and each test opens its own connection to
 * the main one. Tables therefore outlive the test that made them, and tests that need a certain
 * structure drop the old table first. The copy tests reach the second database through connection
 * settings written out as text lines.
 */
#include "prehledy/base/english_rows.h"
#include "prehledy/collate/remote_copy.h"
#include "prehledy/collate/scripts.h"
#include "testsupport/program_folder.h"

#include "db/query.h"
#include "db/script_processor.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

using namespace prehledy;

namespace {

const QString mainDb = u"core_collate_main"_s;
const QString remoteDb = u"core_collate_remote"_s;

class Collate : public ::testing::Test {
protected:
    // Runs once before the first test of the suite, not before each one, so the databases are not
    // emptied in between.
    static void SetUpTestSuite() {
        testsupport::recreateDatabase(mainDb);
        testsupport::recreateDatabase(remoteDb);
    }
    // Each test gets a new fixture object and with it a new connection, which goes away with the
    // fixture.
    void SetUp() override {
        main = std::make_unique<db::Connection>(testsupport::serverSettings(mainDb));
        main->connect();
    }
    std::unique_ptr<db::Connection> main;
};

} // namespace

TEST_F(Collate, OpeningScriptRunsOnlyAboveTwentyCharactersAsHeld) {
    testsupport::ProgramFolder folder;
    const QString reportFolder = folder.path();
    folder.write(u"pripr.sql"_s, u"select 1;"_s);
    // A script that fails when it is sent shows whether it was run. Each line is held with
    // CR LF, so a single line of 19 characters is 21 characters long.
    struct Case {
        QString uvod;
        bool run;
    } cases[] = {
        {QString(), false},
        {u"select * from nxy1"_s, false},   // 18 + 2 = 20
        {u"select * from nxyz1"_s, true},   // 19 + 2 = 21
        {u"-- jen poznámka"_s, false},      // 15 + 2
        {u"select *\r\nfrom nx1"_s, false}, // 8 + 2 + 8 + 2 = 20
        {u"select *\nfrom nx12"_s, true},   // 8 + 2 + 9 + 2 = 21
    };
    // The file is rewritten and a new processor made for each case, so no script text carries over
    // from the case before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.uvod.toStdString());
        folder.write(u"uvod.sql"_s, c.uvod);
        db::ScriptProcessor processor(*main);
        if (c.run) {
            EXPECT_THROW(prepareScripts(processor, reportFolder), db::Error);
        } else {
            EXPECT_FALSE(prepareScripts(processor, reportFolder));
            EXPECT_EQ(processor.script(), u"select 1;\r\n"_s); // the preparation script waits
        }
    }
    // A working script of 29 characters, held as 31, is above the limit. Counting the rows of its
    // table gives 0 only if the table was really created.
    folder.write(u"uvod.sql"_s, u"create table uvod_ran (i int)"_s);
    db::ScriptProcessor processor(*main);
    EXPECT_TRUE(prepareScripts(processor, reportFolder));
    EXPECT_EQ(main->queryValue(u"select count(*) from uvod_ran"_s), u"0"_s);
}

TEST_F(Collate, MissingScriptFileIsAnError) {
    testsupport::ProgramFolder folder;
    db::ScriptProcessor processor(*main);
    // Neither script was written to this folder; uvod.sql is loaded first, so the error comes
    // before anything is run.
    EXPECT_THROW(prepareScripts(processor, folder.path()), ScriptFileError);
}

TEST(MainTable, FirstTableAfterLowerCaseFrom) {
    // The last name has 37 characters: the 30 taken hold no blank and are returned whole, without
    // "_nad_30". In the second case CR, LF and three blanks follow "from"; one blank belongs to
    // the match and the other four are removed.
    const struct {
        const char16_t* sql;
        const char16_t* table;
    } cases[] = {
        {u"select * from zakazky where x = 1", u"zakazky"},
        {u"select a,\r\nb from\r\n   faktury f join b", u"faktury"},
        {u"select * from _tmp_sestava", u"_tmp_sestava"},
        {u"SELECT * FROM velka", u""}, // only " from " in lower case counts
        {u"select * from tabulka_s_velmi_dlouhym_jmenem_nad_30", u"tabulka_s_velmi_dlouhym_jmenem"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(findMainTable(QString::fromUtf16(c.sql)), QString::fromUtf16(c.table))
            << QString::fromUtf16(c.sql).toStdString();
}

TEST_F(Collate, EnglishRewriteChangesTheFetchedRowsNotTheTable) {
    // Both tables may be left in the database from an earlier use, and creating them again would
    // then fail.
    main->execute(u"drop table if exists zak"_s);
    main->execute(u"drop table if exists mesta"_s);
    // The column types matter: the varchar column is to be rewritten, the text column is to stay.
    main->execute(u"create table zak (id int, jmeno varchar(40), poznamka text, castka "
                  u"decimal(10,2), mesto int)"_s);
    main->execute(u"create table mesta (id int, nazev varchar(40))"_s);
    main->execute(u"insert into zak values (1, 'Šťastný Žluťoučký', 'Poznámka řádku', 12.5, 1),"
                  u" (2, NULL, NULL, 3, 1)"_s);
    main->execute(u"insert into mesta values (1, 'Plzeň')"_s);

    // The main table under an alias still counts as the main table.
    db::Query query(*main, u"select z.*, mesta.nazev from zak z join mesta on mesta.id = "
                           u"z.mesto order by z.id"_s);
    query.open();
    // The name found here is "zak", as the search stops at the blank before the alias.
    rewriteWithoutDiacritics(query, findMainTable(query.sql()));
    EXPECT_EQ(query.recNo(), 1);
    EXPECT_EQ(query.text(u"jmeno"_s), u"Stastny Zlutoucky"_s);
    EXPECT_EQ(query.text(u"poznamka"_s), u"Poznámka řádku"_s); // memo columns stay
    EXPECT_EQ(query.text(u"nazev"_s), u"Plzeň"_s);             // another table stays
    // The second row checks that NULL stays NULL and does not become an empty text.
    query.next();
    EXPECT_TRUE(query.isNull(u"jmeno"_s));

    // A separate query reads the stored row, which has to keep its diacritics although the fetched
    // one lost them.
    EXPECT_EQ(main->queryValue(u"select jmeno from zak where id = 1"_s), u"Šťastný Žluťoučký"_s);
}

TEST_F(Collate, RemoteTableCopyBringsStructureAndRows) {
    testsupport::ProgramFolder folder; // holds sql/struktura.sql
    db::Connection remote(testsupport::serverSettings(remoteDb));
    remote.execute(u"drop table if exists zdroj"_s);
    // The columns cover what a copy could lose: a NOT NULL column, a column character set,
    // decimals, a date and a long text.
    remote.execute(u"create table zdroj (id int not null, nazev varchar(20) character set "
                   u"cp1250, cena decimal(10,2), datum date, popis text)"_s);
    remote.execute(u"insert into zdroj values (1, 'Čočka', 10.50, '2024-03-15', 'dlouhý'),"
                   u" (2, NULL, 3, NULL, NULL)"_s);
    // The local table has the same name but another column and a row of its own; neither may
    // survive the copy.
    main->execute(u"drop table if exists zdroj"_s);
    main->execute(u"create table zdroj (stara int)"_s);
    main->execute(u"insert into zdroj values (99)"_s);

    const db::ConnectionSettings s = testsupport::serverSettings(remoteDb);
    RemoteCopy copy;
    copy.connect_sql = s.host + u"\r\n"_s + QString::number(s.port) + u"\r\n"_s + remoteDb +
                       u"\r\n"_s + s.user + u"\r\n"_s + s.password;
    copy.connect_query = u"update zdroj set cena = cena * 2;"_s; // runs first, remotely
    copy.connect_table = u"zdroj"_s;

    // Left without settings: the server and login are to come from the five lines of connect_sql.
    db::Connection second;
    db::ScriptProcessor processor(*main);
    copyRemoteTable(copy, *main, second, processor);

    EXPECT_EQ(&processor.connection(), main.get());
    EXPECT_FALSE(second.isConnected());
    db::Query rows(*main, u"select * from zdroj order by id"_s);
    rows.open();
    // An assertion that ends the test, since the checks below read both rows.
    ASSERT_EQ(rows.rowCount(), 2);
    EXPECT_EQ(rows.fieldNames(),
              QStringList({u"id"_s, u"nazev"_s, u"cena"_s, u"datum"_s, u"popis"_s}));
    EXPECT_EQ(rows.text(u"nazev"_s), u"Čočka"_s);
    // 10.50 doubled is 21.00, so connect_query ran before the rows were read.
    EXPECT_EQ(rows.text(u"cena"_s), u"21.00"_s);
    EXPECT_EQ(rows.value(u"datum"_s).toDate(), QDate(2024, 3, 15));
    EXPECT_EQ(rows.text(u"popis"_s), u"dlouhý"_s);
    rows.next();
    EXPECT_TRUE(rows.isNull(u"nazev"_s));
    EXPECT_TRUE(rows.isNull(u"datum"_s));
}

TEST_F(Collate, RemoteCopyFailuresLeaveTheLocalTable) {
    testsupport::ProgramFolder folder;
    main->execute(u"drop table if exists zustava"_s);
    main->execute(u"create table zustava (i int)"_s);
    const db::ConnectionSettings s = testsupport::serverSettings(remoteDb);
    db::Connection second;
    db::ScriptProcessor processor(*main);

    // Three of the five lines: user and password are missing.
    RemoteCopy shortSql{s.host + u"\r\n"_s + QString::number(s.port) + u"\r\n"_s + remoteDb,
                        QString(), u"zustava"_s};
    EXPECT_THROW(copyRemoteTable(shortSql, *main, second, processor), RemoteCopyError);

    RemoteCopy noStructure{s.host + u"\r\n"_s + QString::number(s.port) + u"\r\n"_s + remoteDb +
                               u"\r\n"_s + s.user + u"\r\n"_s + s.password,
                           u"select 1"_s, u"zustava"_s};
    // The connection lines are complete this time, so the copy gets as far as needing the removed
    // file.
    QFile::remove(folder.path() + u"sql/struktura.sql"_s);
    EXPECT_THROW(copyRemoteTable(noStructure, *main, second, processor), RemoteCopyError);
    EXPECT_EQ(&processor.connection(), main.get());
    EXPECT_FALSE(second.isConnected());
    // The count succeeds only while the table still exists, so neither failure may have dropped
    // it.
    EXPECT_EQ(main->queryValue(u"select count(*) from zustava"_s), u"0"_s);
}
