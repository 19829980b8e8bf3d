/*
 * Checks how db::ScriptProcessor cuts a script into statements and runs them. The split cases are
 * pure text and need no server, while the other tests run scripts on a connection and read the
 * effects back by query. Together they fix that a semicolon separates only outside quotes and
 * comments, that execution stops at the first failing statement, and that the target connection
 * can be exchanged between runs.
 */
#include "db/query.h"
#include "db/script_processor.h"

#include "testdb.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The script is a plain UTF-16 literal and must be null-terminated, because fromUtf16 is given no
// length.
struct SplitCase {
    const char16_t* script;
    QStringList statements;
};

// Inside quotes and backticks nothing separates or opens a comment. A doubled quote or one after a
// backslash stays in the literal, but an escaped backslash does not protect the quote behind it,
// so "a\\" ends there. An unterminated literal runs to the end of the script and is kept; an
// unterminated comment is dropped.
TEST(ScriptSplit, StatementsAsTheServerReadsThem) {
    const QList<SplitCase> cases = {
        {u"select 1; select 2", {u"select 1"_s, u"select 2"_s}},
        {u"select 1;\r\n\r\nselect 2;\r\n", {u"select 1"_s, u"select 2"_s}},
        {u"", {}},
        {u" ;; ; \r\n;", {}},
        {u"select ';' as a; select 2", {u"select ';' as a"_s, u"select 2"_s}},
        {u"select \";\"; select 2", {u"select \";\""_s, u"select 2"_s}},
        {u"select 'it''s; here'; x", {u"select 'it''s; here'"_s, u"x"_s}},
        {u"select \"say \"\"hi;\"\"\"; x", {u"select \"say \"\"hi;\"\"\""_s, u"x"_s}},
        {u"select 'back\\'slash;'; x", {u"select 'back\\'slash;'"_s, u"x"_s}},
        {u"select \"a\\\\\"; x", {u"select \"a\\\\\""_s, u"x"_s}},
        {u"select \"it's;\"; x", {u"select \"it's;\""_s, u"x"_s}},
        {u"select `odd;name`, `a``;b` from t; x", {u"select `odd;name`, `a``;b` from t"_s, u"x"_s}},
        {u"select 1 -- comment; not a statement\r\n; select 2", {u"select 1"_s, u"select 2"_s}},
        {u"select 1 # comment; too\nfrom dual", {u"select 1 \nfrom dual"_s}},
        {u"select 1 /* block; comment */ + 2", {u"select 1   + 2"_s}},
        {u"select 1/*x*/from dual", {u"select 1 from dual"_s}},
        {u"/* only a\r\n comment; */", {}},
        {u"-- only a comment", {}},
        {u"select 5--3; select 1--\nfrom dual", {u"select 5--3"_s, u"select 1\nfrom dual"_s}},
        {u"select '-- not; a comment', '# nor /* this */'",
         {u"select '-- not; a comment', '# nor /* this */'"_s}},
        {u"select ':param', ? , :x", {u"select ':param', ? , :x"_s}},
        {u"select 'unterminated; text", {u"select 'unterminated; text"_s}},
        {u"select 1 /* unterminated; comment", {u"select 1"_s}},
        // Executable comments are the server's to run: kept whole, a ";" inside included.
        {u"create table t (a int) /*!ENGINE=MEMORY*/; /*!40101 SET NAMES cp1250; */",
         {u"create table t (a int) /*!ENGINE=MEMORY*/"_s, u"/*!40101 SET NAMES cp1250; */"_s}},
        {u"select 1 /*M!100100 + 1 */", {u"select 1 /*M!100100 + 1 */"_s}},
        {u"insert into t values ('Žluťoučký; kůň');\r\nupdate t set a = \"b\"",
         {u"insert into t values ('Žluťoučký; kůň')"_s, u"update t set a = \"b\""_s}},
    };
    for (const SplitCase& c : cases) {
        const QString script = QString::fromUtf16(c.script);
        EXPECT_EQ(db::ScriptProcessor::split(script), c.statements) << script.toStdString();
    }
}

class ScriptProcessorTest : public dbtest::DbTest {};

TEST_F(ScriptProcessorTest, RunsEveryStatementInOrder) {
    db::ScriptProcessor p(*connection);
    // In the last insert `:t` is a column name and '?' is text; neither may be taken for a
    // parameter. That row becomes 1 + 10 = 11 with the text "?". The doubled quote in row 2 is
    // stored as a single one.
    p.setScript(u"drop table if exists sp_rows;\r\n"
                "create table sp_rows (n int, t varchar(40)) character set cp1250; -- made\r\n"
                "# a comment line; with a semicolon\r\n"
                "insert into sp_rows values (1, 'a;b'), (2, \"it\"\"s\");\r\n"
                "/* block; */ insert into sp_rows values (3, 'čšř');;\r\n"
                "insert into sp_rows select n + 10, `:t` from (select 1 as n, '?' as `:t`) x;"_s);
    p.execute();
    db::Query q(*connection, u"select n, t from sp_rows order by n"_s);
    q.open();
    QStringList rows;
    for (; !q.eof(); q.next())
        rows << q.text(0) + u'=' + q.text(1);
    EXPECT_EQ(rows, QStringList({u"1=a;b"_s, u"2=it\"s"_s, u"3=čšř"_s, u"11=?"_s}));
    // The text is kept as given.
    EXPECT_TRUE(p.script().startsWith(u"drop table if exists sp_rows;"_s));
}

TEST_F(ScriptProcessorTest, ErrorReportsPositionThenStopsAndThrows) {
    db::ScriptProcessor p(*connection);
    connection->execute(u"drop table if exists sp_err"_s);
    connection->execute(u"create table sp_err (n int)"_s);
    // No statement has position -1, so a handler that never ran cannot pass for one that reported
    // position 0.
    int reportedPosition = -1;
    QString reportedText;
    int calls = 0;
    p.setErrorHandler([&](int position, const db::Error& e) {
        ++calls;
        reportedPosition = position;
        reportedText = e.text();
    });
    // Empty statements and comments are not counted.
    p.setScript(u"-- first\r\ninsert into sp_err values (1);;\r\n"
                "select * from sp_missing_table;\r\n"
                "insert into sp_err values (2);"_s);
    try {
        p.execute();
        FAIL() << "the failing statement was not reported";
    } catch (const db::Error& e) {
        // 1146 is the server's code for a table that does not exist.
        EXPECT_EQ(e.number(), 1146u);
        // The handler runs before the exception reaches the caller, so its saved text can be
        // compared here.
        EXPECT_EQ(e.text(), reportedText);
        EXPECT_EQ(e.statement(), u"select * from sp_missing_table"_s);
    }
    EXPECT_EQ(calls, 1);
    // Positions start at 0: the first insert is 0 and the failing select is 1. Counting the empty
    // statement between the two semicolons would make it 2.
    EXPECT_EQ(reportedPosition, 1);
    EXPECT_TRUE(reportedText.contains(u"sp_missing_table"_s));
    // The first statement has changed the database, the third was not sent.
    EXPECT_EQ(connection->queryValue(u"select group_concat(n) from sp_err"_s), u"1"_s);

    // Without a handler the error still reaches the caller.
    db::ScriptProcessor quiet(*connection);
    EXPECT_THROW(quiet.execute(u"select nope from nowhere_at_all"_s), db::Error);
}

TEST_F(ScriptProcessorTest, ConnectionCanBeSwitched) {
    db::ConnectionSettings s = dbtest::settings();
    // The database for this connection may not exist yet, so it is left out of the settings and
    // chosen with "use" once it has been created.
    s.database.clear();
    db::Connection second(s);
    second.execute(u"create database if not exists db_tests_second"_s);
    second.execute(u"use db_tests_second"_s);
    db::ScriptProcessor p(*connection);
    p.setConnection(second);
    p.execute(u"drop table if exists sw; create table sw (n int); insert into sw values (5)"_s);
    p.setConnection(*connection);
    EXPECT_EQ(second.queryValue(u"select n from db_tests_second.sw"_s), u"5"_s);
    // The current database belongs to a session: "use" on second leaves this one in db_tests,
    // where the unqualified sw below must not be found.
    EXPECT_EQ(connection->queryValue(u"select database()"_s), u"db_tests"_s);
    EXPECT_THROW(p.execute(u"select n from sw"_s), db::Error);
    second.execute(u"drop database db_tests_second"_s);
}

} // namespace
