// The scripts of a definition given to the real server's parser without running them: what is
// found, where, and that nothing but prepares and reading statements reach the server.

#include "prehledy/check/sql_check.h"

#include "prehledy/check/definition.h"

#include "db/query.h"
#include "testsupport/program_folder.h"
#include "testsupport/test_server.h"

#include <gtest/gtest.h>

#include <iostream>

using namespace Qt::StringLiterals;

namespace {

using check::Severity;

// Feeds whole report definitions to check::checkScripts on a live server and compares the findings
// and the result columns of the main and graph queries. One database is shared by the suite, while
// each test gets a freshly loaded schema; run() turns name and text pairs into a definition,
// collects the findings and returns the columns. A table of cases covers scripts on one server,
// two tests add a second server, one goes through the demo catalogue, and the last reads the
// server's general log to see what was really sent. Nothing recreates the shared tables between
// tests, so each test must leave them as they were.
class SqlCheck : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        database = new testsupport::TestDatabase(u"check_sql"_s);
        ASSERT_TRUE(database->ok());
        db::Connection& c = database->connection();
        c.execute(u"create table faktury (id int, castka decimal(10,2), datum date, "
                  u"odberatel_id int)"_s);
        // The capital O matters: later cases query odberatele and expect a finding about a name
        // that differs in letter case, which needs a server that keeps the case of table names.
        c.execute(u"create table Odberatele (id int, nazev varchar(40))"_s);
        // This single row is what the last test counts to show that the deletes, inserts and
        // truncation in its scripts never took effect.
        c.execute(u"insert into faktury values (1, 100, '2026-01-05', 1)"_s);
    }
    static void TearDownTestSuite() {
        delete database;
        database = nullptr;
    }
    void SetUp() override {
        ASSERT_NE(database, nullptr);
        schema = check::Schema::load(database->connection());
        // The value carries its own double quotes, so put into a statement as it stands it is a
        // complete quoted text, ready to compare with "01".
        host.pc_placeholder = u"\"01\""_s;
    }

    // Builds a definition that holds just the columns given, so a script a case leaves out is
    // absent rather than empty. The list is not cleared here: a test that calls this twice clears
    // it in between, or the sizes and indexes it asserts would include the findings of the first
    // call. Messages are in Czech unless english is set.
    check::QueryColumns run(const QList<std::pair<QString, QString>>& columns,
                            QList<check::Finding>& into, bool english = false) {
        check::Definition d;
        d.id = 1;
        for (const auto& [name, text] : columns)
            d.columns.insert(name, {false, text, text.toUtf8()});
        check::CheckContext context{database->connection(), schema, host, {}};
        // A fixed day, so that no case with a date parameter can come out differently depending on
        // when the tests run.
        context.today = QDate(2027, 1, 5);
        context.english = english;
        check::Findings findings(into);
        return check::checkScripts(d, context, findings);
    }

    // Puts each finding on a line of its own as kind, severity, place and text. The assertions
    // attach it so that a wrong count or order shows the whole list, not just the one value that
    // differed.
    static std::string shown(const QList<check::Finding>& findings) {
        QString s;
        for (const check::Finding& f : findings)
            s += f.kind + u' ' + check::severityName(f.severity) + u' ' + f.where + u": "_s +
                 f.text + u'\n';
        return s.toStdString();
    }

    // Static because SetUpTestSuite runs before there is a fixture object; the schema and host
    // below are ordinary members, so changes to them end with the test that made them.
    static inline testsupport::TestDatabase* database = nullptr;
    check::Schema schema;
    prehledy::HostProfile host;
};

// What one finding must look like. The place is the script's name, for a script of several
// statements followed by a colon and the statement's index from 0, so pripr:1 is the second
// statement of pripr. All the pieces must occur in the text; an empty list leaves the text
// unchecked.
struct Expected {
    QString kind;
    Severity severity;
    QString where;
    QStringList contains; // pieces of the text
};

// One definition with its expected outcome. The findings are compared index by index, so their
// order is part of the expectation. The two optional column lists differ in meaning when left out:
// without main the columns are not compared with a list, whereas without graph the check must
// return no graph columns at all.
struct Case {
    const char* name;
    QList<std::pair<QString, QString>> columns;
    QList<Expected> findings;
    std::optional<QStringList> main = std::nullopt; // when given
    std::optional<QStringList> graph = std::nullopt;
};

// Two parameters, one to a line, each with a label, a name and a type letter. The name ties the
// scripts together: datum_od here is the first field of its line in iniho and appears in pripr as
// %datum_od%.
const QString dateParameter = u"Datum od;datum_od;D\r\nOdběratel;odb;S"_s;

// Each case is a separate definition, so work tables of one are unknown to the next. In the first,
// _w starts with id, castka and nazev; the alter adds poradi and renames nazev to jmeno, and _s
// supplies nazev as sklad, which gives the expected id, jmeno, poradi, sklad. That list can come
// out right only if the check follows each change of a made table without running it. Its graf is
// N, so the missing table in dotaz_graf must cause no finding and no graph columns.
TEST_F(SqlCheck, FindingsOfTheScripts) {
    const QList<Case> cases = {
        {"a clean definition: work tables made and read through their stand-ins",
         {{u"uvod"_s, u"-- úvod"_s},
          {u"pripr"_s,
           u"drop table if exists _w;\r\n"
           u"create table _w default charset=cp1250 select f.id, f.castka, o.nazev\r\n"
           u"  from faktury f join Odberatele o on o.id = f.odberatel_id;\r\n"
           u"insert into _w select id, castka, 'x' from faktury;\r\n"
           u"update _w w join faktury f on f.id = w.id set w.nazev = 'y', w.castka = f.castka * "
           u"2\r\n"
           u"  where w.id > 0;\r\n"
           u"delete from _w where castka < 0;\r\n"
           u"alter table _w add index (id), add column poradi int, change nazev jmeno text;\r\n"
           u"create temporary table _s (cislo int, nazev varchar(10), primary key (cislo));\r\n"
           u"insert into _s values (1, 'a'), (2, 'b');\r\n"
           u"drop table if exists nic; create table if not exists faktury (a int);\r\n"
           u"set @n = (select sum(castka) from faktury)"_s},
          {u"dotaz"_s, u"-- the sum doesn't come from _w\r\nselect w.id, w.jmeno, w.poradi, "
                       u"s.nazev as sklad from _w w\r\n"
                       u"left join _s s on s.cislo = w.id order by w.id;"_s},
          {u"graf"_s, u"N"_s},
          {u"dotaz_graf"_s, u"select * from nic"_s}},
         {},
         QStringList{u"id"_s, u"jmeno"_s, u"poradi"_s, u"sklad"_s}},
        {"a syntax error, its position counted from 0",
         {{u"pripr"_s, u"select 1;\r\nselec 2"_s}, {u"dotaz"_s, u"select id from faktury"_s}},
         {{check::kind::sqlStatement,
           Severity::Error,
           u"pripr:1"_s,
           {u"selec 2"_s, u"1064"_s, u"od 0"_s}}},
         QStringList{u"id"_s}},
        {"a missing table that differs from an existing one in letter case",
         {{u"dotaz"_s, u"select * from odberatele"_s}},
         {{check::kind::sqlObject,
           Severity::Error,
           u"dotaz"_s,
           {u"odberatele"_s, u"Odberatele"_s, u"lower_case_table_names"_s}}}},
        {"a missing column",
         {{u"dotaz"_s, u"select cena from faktury"_s}},
         {{check::kind::sqlObject, Severity::Error, u"dotaz"_s, {u"cena"_s}}}},
        {"a table that pripr makes with columns that only running shows",
         {{u"pripr"_s, u"create table _t select * from faktury;\r\n"
                       u"alter table _t add (poznamka text, cena int)"_s},
          {u"dotaz"_s, u"select poznamka from _t"_s}},
         {{check::kind::sqlObject, Severity::NotChecked, u"dotaz"_s, {u"_t"_s, u"pripr:0"_s}}}},
        {"the stand-in of a made table finds a column it lacks",
         {{u"pripr"_s, u"create table _w (a int, b varchar(10))"_s},
          {u"dotaz"_s, u"select a, c from _w"_s}},
         {{check::kind::sqlObject, Severity::Error, u"dotaz"_s, {u"'c'"_s}}}},
        {"an update of a made table names a column it lacks",
         {{u"pripr"_s, u"create table _w (a int);\r\nupdate _w set a = 1, cena = 2 where a > 0"_s},
          {u"dotaz"_s, u"select a from _w"_s}},
         {{check::kind::sqlObject, Severity::Error, u"pripr:1"_s, {u"'cena'"_s}}},
         QStringList{u"a"_s}},
        {"placeholders filled from the initial values",
         {{u"param"_s, dateParameter},
          {u"iniho"_s, u"datum_od;1;01.01.2000\r\nodb;1;%"_s},
          {u"pripr"_s, u"create table _p select f.id from faktury f join Odberatele o on o.id = "
                       u"f.odberatel_id\r\nwhere f.datum %datum_od% and o.nazev %odb% and "
                       u"%_pc_% = \"01\""_s},
          {u"dotaz"_s, u"select id from _p"_s}},
         {},
         QStringList{u"id"_s}},
        {"initial values that do not build: pripr not checked, what it makes still known",
         {{u"param"_s, dateParameter},
          {u"iniho"_s, u"datum_od;x;01.01.2000"_s},
          {u"pripr"_s, u"create table _p select id from faktury where datum %datum_od%"_s},
          {u"dotaz"_s, u"select id from _p"_s}},
         {{check::kind::sqlStatement, Severity::NotChecked, u"pripr"_s, {}},
          {check::kind::sqlObject, Severity::NotChecked, u"dotaz"_s, {u"_p"_s}}}},
        {"statements the server cannot prepare, or only in the session a run has",
         {{u"uvod"_s, u"prepare s from \"select * from faktury\";\r\nhandler faktury open;\r\n"
                      u"handler faktury read first;\r\nhandler faktury close"_s},
          {u"dotaz"_s, u"select 1"_s}},
         {{check::kind::sqlStatement, Severity::NotChecked, u"uvod:0"_s, {u"prepare s"_s}},
          {check::kind::sqlStatement, Severity::NotChecked, u"uvod:2"_s, {u"HANDLER"_s}}}},
        {"an opening script of 20 characters as held is not run, so not checked",
         {{u"uvod"_s, u"select * from nic_"_s}, {u"dotaz"_s, u"select 1"_s}},
         {}},
        {"one of 21 characters is",
         {{u"uvod"_s, u"select * from nic_x"_s}, {u"dotaz"_s, u"select 1"_s}},
         {{check::kind::sqlObject, Severity::Error, u"uvod:0"_s, {u"nic_x"_s}}}},
        {"the graph scripts of a graph report",
         {{u"dotaz"_s, u"select 1"_s},
          {u"graf"_s, u"A"_s},
          {u"pripr_graf"_s, u"create temporary table _g select datum, castka from faktury"_s},
          {u"dotaz_graf"_s, u"select datum, sum(castka) as suma from _g group by datum"_s}},
         {},
         QStringList{u"1"_s},
         QStringList{u"datum"_s, u"suma"_s}},
        {"a table made twice, a missing one dropped",
         {{u"pripr"_s, u"create table faktury (a int);\r\ndrop table nic"_s},
          {u"dotaz"_s, u"select 1"_s}},
         {{check::kind::sqlObject, Severity::Error, u"pripr:0"_s, {u"1050"_s}},
          {check::kind::sqlObject, Severity::Error, u"pripr:1"_s, {u"1051"_s}}}},
        {"after a procedure call and a change of database the tables are unknown",
         {{u"pripr"_s, u"call priprav_data();\r\nselect * from nic;\r\nuse jina;\r\n"
                       u"select * from nic2"_s},
          {u"dotaz"_s, u"select 1"_s}},
         {{check::kind::sqlStatement, Severity::NotChecked, u"pripr:0"_s, {}},
          {check::kind::sqlObject, Severity::NotChecked, u"pripr:1"_s, {u"pripr:0"_s}},
          {check::kind::sqlObject, Severity::NotChecked, u"pripr:3"_s, {u"pripr:0"_s}}}},
        {"after a statement put together at run time the tables are unknown",
         {{u"pripr"_s, u"set @s = 'create table _d select 1';\r\nprepare s from @s;\r\n"
                       u"execute s;\r\nselect * from _d"_s},
          {u"dotaz"_s, u"select 1"_s}},
         {{check::kind::sqlStatement, Severity::NotChecked, u"pripr:1"_s, {}},
          {check::kind::sqlStatement, Severity::NotChecked, u"pripr:2"_s, {}},
          {check::kind::sqlObject, Severity::NotChecked, u"pripr:3"_s, {u"pripr:2"_s}}}},
        {"the XLS query and the XML script when their stages run",
         {{u"dotaz"_s, u"select 1"_s},
          {u"generovat_xls"_s, u"A"_s},
          {u"dotaz_xls"_s, u"select nic from faktury"_s},
          {u"xml_generace"_s, u"A"_s},
          {u"xml_sql"_s, u"create table _x (a int);\r\ninsert into _x (a, b) select 1, 2"_s}},
         {{check::kind::sqlObject, Severity::Error, u"dotaz_xls"_s, {u"nic"_s}},
          {check::kind::sqlObject, Severity::Error, u"xml_sql:1"_s, {u"b"_s, u"_x"_s}}}},
        {"no XLS or XML stage after a main query with a PDF column",
         {{u"dotaz"_s, u"select id, 'a.pdf' as pdf from faktury"_s},
          {u"generovat_xls"_s, u"A"_s},
          {u"dotaz_xls"_s, u"select nic from faktury"_s}},
         {},
         QStringList{u"id"_s, u"pdf"_s}},
        {"an insert of the wrong width into a made table",
         {{u"pripr"_s, u"create table _w (a int, b int);\r\ninsert into _w values (1, 2, 3)"_s},
          {u"dotaz"_s, u"select a from _w"_s}},
         {{check::kind::sqlStatement, Severity::Error, u"pripr:1"_s, {u"1136"_s}}},
         QStringList{u"a"_s}},
        {"an empty main query",
         {{u"dotaz"_s, u"  "_s}},
         {{check::kind::sqlStatement, Severity::Error, u"dotaz"_s, {}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QList<check::Finding> findings;
        const check::QueryColumns columns = run(c.columns, findings);
        // Fatal because the loop below indexes the expected list by the position of the actual
        // finding. It ends the whole test, so the cases after a wrong count are not tried.
        ASSERT_EQ(findings.size(), c.findings.size()) << shown(findings);
        for (int i = 0; i < findings.size(); ++i) {
            const check::Finding& f = findings[i];
            const Expected& e = c.findings[i];
            EXPECT_EQ(f.kind, e.kind) << shown(findings);
            EXPECT_EQ(f.severity, e.severity) << shown(findings);
            EXPECT_EQ(f.where, e.where) << shown(findings);
            // Pieces are matched instead of whole messages, so the wording around them may change.
            // They are the parts that carry information: the server's error number such as 1064,
            // the name at fault, or the statement that made a table unknown.
            for (const QString& piece : e.contains)
                EXPECT_TRUE(f.text.contains(piece))
                    << piece.toStdString() << " in " << shown(findings);
        }
        // The columns where the query checked out; none where a finding is about it.
        if (c.main) {
            // Reached only for cases that state the main columns. Errors elsewhere need not hide
            // them: when pripr:1 updates a missing column of _w, the main query still yields a.
            EXPECT_EQ(columns.main, c.main);
        }
        // The place is compared whole, so findings at dotaz_xls or dotaz_graf do not count here.
        // Any finding on the main query itself, even one of severity NotChecked, must leave its
        // columns unset, or a caller could rely on columns of a query that was not confirmed.
        if (std::any_of(findings.begin(), findings.end(),
                        [](const check::Finding& f) { return f.where == u"dotaz"_s; })) {
            EXPECT_FALSE(columns.main);
        }
        // Setting the variable to any value prints the findings of passing cases too, which helps
        // when the expected pieces have to be adjusted to new wording.
        if (qEnvironmentVariableIsSet("SHOW_FINDINGS"))
            std::cout << shown(findings);
        // Compared for every case, unlike main: a case that gives no graph list also asserts that
        // the graph scripts were left out.
        EXPECT_EQ(columns.graph, c.graph);
    }
    // Nothing was run: no work table is there.
    EXPECT_FALSE(check::Schema::load(database->connection()).hasTable(u"_w"_s));
}

TEST_F(SqlCheck, SecondServerThatCannotBeReached) {
    const int port = 1;                // privileged: nobody listens on it here
    testsupport::ProgramFolder folder; // holds sql/struktura.sql
    db::StatementTrace trace{QString()};
    // Attached to the connection of the first server, yet the attempt to reach the second one is
    // expected in it further down, so the check has to carry the trace over to the connection it
    // opens itself.
    database->connection().setTrace(&trace);
    QList<check::Finding> findings;
    // The five lines of connect_sql are host, port, database, user and password. connect_table
    // names the table that the copy would create on the first server, the same one that dotaz
    // reads.
    run({{u"connect_sql"_s, u"127.0.0.1\r\n"_s + QString::number(port) +
                                u"\r\nvzdalena\r\nuzivatel\r\nTajneHeslo77"_s},
         {u"connect_query"_s, u"select 1"_s},
         {u"connect_table"_s, u"sklady"_s},
         {u"dotaz"_s, u"select * from sklady"_s}},
        findings);
    // The trace is local while the connection lives as long as the suite, so it must be detached
    // before the test returns. That is why this comes ahead of the first ASSERT, which would leave
    // the function at once.
    database->connection().setTrace(nullptr);
    // The table the copy would make is read by dotaz: not checked, no second error.
    ASSERT_EQ(findings.size(), 2) << shown(findings);
    EXPECT_EQ(findings[1].severity, Severity::NotChecked);
    EXPECT_EQ(findings[0].kind, check::kind::remoteCopy);
    EXPECT_EQ(findings[0].severity, Severity::Error);
    EXPECT_TRUE(findings[0].text.contains(u"127.0.0.1:%1/vzdalena"_s.arg(port))) << shown(findings);
    for (const check::Finding& f : findings)
        EXPECT_FALSE(f.text.contains(u"TajneHeslo77"_s));
    const QString traced = trace.lines().join(u'\n');
    // Checked first so that the next test on the trace means something: an empty trace would not
    // contain the password either.
    EXPECT_TRUE(traced.contains(u"connect uzivatel@127.0.0.1:%1/vzdalena"_s.arg(port)))
        << traced.toStdString();
    EXPECT_FALSE(traced.contains(u"TajneHeslo77"_s));

    // Too few lines: the line where the run would stop is named.
    findings.clear();
    run({{u"connect_sql"_s, u"127.0.0.1\r\n3306"_s}, {u"dotaz"_s, u"select 1"_s}}, findings);
    ASSERT_EQ(findings.size(), 2) << shown(findings); // connect_table missing as well
    EXPECT_EQ(findings[0].where, u"connect_table"_s);
    EXPECT_TRUE(findings[1].text.contains(u"line 2"_s) || findings[1].text.contains(u"řádek 2"_s))
        << shown(findings);
}

// The second server is the same test server under another database name, reached through a
// connection of its own. The table sklady exists just there, so if dotaz gets the columns cislo
// and nazev they must have come from the second connection and not from the schema loaded for the
// first.
TEST_F(SqlCheck, SecondServerThatAnswers) {
    testsupport::ProgramFolder folder; // holds sql/struktura.sql
    testsupport::TestDatabase remote(u"check_sql_remote"_s);
    ASSERT_TRUE(remote.ok());
    remote.connection().execute(u"create table sklady (cislo int, nazev text)"_s);
    const db::ConnectionSettings server = testsupport::serverSettings();
    const QString connect = u"127.0.0.1\r\n"_s + QString::number(server.port) +
                            u"\r\ncheck_sql_remote\r\n"_s + server.user + u"\r\n"_s +
                            server.password;
    QList<check::Finding> findings;
    // The copied table is known by the columns the second server gives: dotaz reads it.
    const check::QueryColumns columns =
        run({{u"connect_sql"_s, connect},
             {u"connect_query"_s, u"create temporary table _v select 1 as a;\r\n"
                                  u"select a from _v;\r\nselect * from nic;\r\n"
                                  u"update _v set b = 1"_s},
             {u"connect_table"_s, u"sklady"_s},
             {u"dotaz"_s, u"select cislo, nazev from sklady"_s}},
            findings);
    // connect_query on the second server: its work table read through its stand-in, a
    // missing table found.
    ASSERT_EQ(findings.size(), 2) << shown(findings);
    // The four statements of connect_query have indexes 0 to 3. Creating _v and selecting a from
    // it give no finding; index 2 reads the missing nic, and index 3 sets b, which _v does not
    // have because it was made with a alone.
    EXPECT_EQ(findings[0].where, u"connect_query:2"_s);
    EXPECT_EQ(findings[0].kind, check::kind::sqlObject);
    EXPECT_EQ(findings[0].severity, Severity::Error);
    EXPECT_EQ(findings[1].where, u"connect_query:3"_s);
    EXPECT_TRUE(findings[1].text.contains(u"'b'"_s)) << shown(findings);
    EXPECT_EQ(columns.main, (QStringList{u"cislo"_s, u"nazev"_s}));

    // In English.
    findings.clear();
    // The same letter case mistake as in the table of cases, now with english set, to show that
    // the message follows the language of the context.
    run({{u"dotaz"_s, u"select * from odberatele"_s}}, findings, true);
    ASSERT_EQ(findings.size(), 1);
    EXPECT_TRUE(findings[0].text.contains(u"differing only in letter case"_s)) << shown(findings);
}

// Uses a connection and schema of its own, since the definitions and the tables they read are in
// the demo databases; of the fixture's members only the host is used. Inside the loop the tests
// are EXPECT, not ASSERT, so that one bad definition neither hides the others nor skips dropping
// the databases at the end.
TEST_F(SqlCheck, DemoCatalogueHasNoErrors) {
    const QString company = u"check_sql_demo"_s;
    const QString loaded =
        testsupport::loadDemoDatabases(company, company + u"_tanvik"_s, company + u"_dranel"_s);
    ASSERT_TRUE(loaded.isEmpty()) << loaded.toStdString();
    db::Connection c(testsupport::serverSettings(company));
    check::Schema s = check::Schema::load(c);
    const QList<check::Definition> definitions =
        check::readDefinitions(c, u"def_prehledy"_s, check::Selection{});
    // A lower bound keeps the rest from passing on nothing: with an empty list the loop would test
    // no definition and the final comparison would be 0 with 0.
    ASSERT_GE(definitions.size(), 9);
    int mainColumnsKnown = 0;
    for (const check::Definition& d : definitions) {
        SCOPED_TRACE(d.id);
        QList<check::Finding> findings;
        check::CheckContext context{c, s, host, {}};
        check::Findings f(findings);
        const check::QueryColumns columns = check::checkScripts(d, context, f);
        // NotChecked is accepted, because some statements cannot be judged without running them;
        // an Error in the demo catalogue is not.
        for (const check::Finding& finding : findings)
            EXPECT_NE(finding.severity, Severity::Error) << shown(findings);
        if (qEnvironmentVariableIsSet("SHOW_FINDINGS"))
            std::cout << d.id << ":\n" << shown(findings);
        mainColumnsKnown += columns.main ? 1 : 0;
    }
    // Their main queries read the work tables of pripr: the stand-ins give their columns.
    EXPECT_EQ(mainColumnsKnown, definitions.size());
    for (const QString& name : {company, company + u"_tanvik"_s, company + u"_dranel"_s})
        c.execute(u"drop database if exists "_s + name);
}

TEST_F(SqlCheck, OnlyPreparesAndReadingStatementsReachTheServer) {
    testsupport::TestDatabase admin(u"check_sql_log"_s);
    ASSERT_TRUE(admin.ok());
    db::Connection& a = admin.connection();
    // Both settings are global to the server, so their values are kept here and put back once the
    // checked session has ended.
    const QString generalLog = a.queryValue(u"select @@global.general_log"_s);
    const QString logOutput = a.queryValue(u"select @@global.log_output"_s);
    // The log table outlives the server's restarts, whose connection numbers start again: only
    // the rows from now on are this test's.
    const QString since = a.queryValue(u"select now(6)"_s);
    // The output is switched to the table before logging starts, so that the rows are in
    // mysql.general_log from the first statement on.
    a.execute(u"set global log_output = 'TABLE'"_s);
    a.execute(u"set global general_log = 1"_s);
    // The session of the check's own connection: a new one, so that the log has all of it.
    db::Connection checked(testsupport::serverSettings(database->name()));
    checked.connect();
    // The log marks each row with this number, which later separates the session under test from
    // the administering one and from other clients.
    const QString thread = checked.queryValue(u"select connection_id()"_s);
    QList<check::Finding> findings;
    {
        // Loaded over the logged connection instead of taking the fixture's schema, so the queries
        // that read the tables and columns are held to the same rule as the scripts.
        check::Schema s = check::Schema::load(checked);
        check::Definition d;
        // The scripts are chosen to do damage if run: they empty, overwrite, drop and fill
        // faktury, which makes any execution visible in the log or in the row count.
        const auto set = [&](const QString& name, const QString& text) {
            d.columns.insert(name, {false, text, text.toUtf8()});
        };
        set(u"uvod"_s, u"delete from faktury where id > 0; update faktury set castka = 0"_s);
        set(u"param"_s, dateParameter);
        set(u"iniho"_s, u"datum_od;1;01.01.2000\r\nodb;1;%"_s);
        set(u"pripr"_s,
            u"drop table if exists faktury;\r\ncreate table _p select id from faktury "
            u"where datum %datum_od%;\r\ninsert into faktury values (9, 9, null, 9);\r\n"
            u"truncate table faktury; prepare s from 'select 1'"_s);
        set(u"dotaz"_s, u"select * from _p"_s);
        check::CheckContext context{checked, s, host, {}};
        check::Findings f(findings);
        check::checkScripts(d, context, f);
    }
    checked.disconnect();
    // Logging is restored first and its output second, the reverse of switching them on. The first
    // value is a number and goes in bare, the second is a text and needs quotes.
    a.execute(u"set global general_log = "_s + generalLog);
    a.execute(u"set global log_output = '"_s + logOutput + u"'"_s);

    db::Query log(a, u"select command_type, convert(argument using utf8mb4) from mysql.general_log "
                     u"where thread_id = "_s +
                         thread + u" and event_time >= '"_s + since + u"' order by event_time"_s);
    log.open();
    int prepares = 0;
    for (log.first(); !log.eof(); log.next()) {
        const QString command = log.text(0);
        // Line breaks and runs of spaces become single spaces and letters small, so a statement
        // spread over lines can be compared by how it begins.
        const QString argument = log.text(1).simplified().toLower();
        SCOPED_TRACE(command.toStdString() + ": " + argument.toStdString());
        // Any text is accepted here, even a drop, because preparing does not run it. Running a
        // prepared statement is logged as Execute, which none of the branches accepts, so it would
        // fail at the last check in the loop.
        if (command == u"Prepare"_s) {
            ++prepares;
            continue;
        }
        if (command == u"Query"_s) {
            EXPECT_TRUE(argument.startsWith(u"select"_s) || argument == u"set sql_mode=\"\""_s);
            continue;
        }
        EXPECT_TRUE(command == u"Close stmt"_s || command == u"Connect"_s || command == u"Quit"_s ||
                    command == u"Init DB"_s);
    }
    // The count guards against an empty log, which would pass the loop. Two statements of uvod,
    // four of pripr and the main query make 7; the fifth of pripr is itself a prepare, which the
    // server cannot prepare.
    EXPECT_GE(prepares, 7);
    // Read through the administering connection, hence the database name in front. The delete or
    // truncation would leave 0, the insert would add a row, and after the drop the query would
    // fail.
    EXPECT_EQ(a.queryValue(u"select count(*) from "_s + database->name() + u".faktury"_s), u"1"_s);
}

} // namespace
