// The catalogue check changes nothing in any database: statements that would write, lock, wait,
// write files or change the server are only prepared (the server executes nothing of them), the
// option lists of the parameters run only as reading queries in a read-only transaction, the
// second server's connection has a session of its own and its password reaches no finding and
// no trace. Each case is checked against what it would change: a log table that a stored
// function and a trigger write, the data, a sequence, a file, a named lock, a global.

#include "prehledy/check/sql_check.h"

#include "prehledy/check/definition.h"

#include "db/statement_check.h"
#include "db/statement_trace.h"
#include "testsupport/test_server.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

const QString outFile = QDir::tempPath() + u"/check_safety_out.txt"_s;

class Safety : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        trace = new db::StatementTrace(QDir::tempPath() + u"/check_safety_trace.log"_s);
        database = new testsupport::TestDatabase(u"check_safety"_s, trace);
        ASSERT_TRUE(database->ok());
        db::Connection& c = database->connection();
        for (const QString& sql : {
                 u"create table log (x varchar(100))"_s,
                 u"create table d (id int primary key, v int)"_s,
                 u"insert into d values (1, 1)"_s,
                 u"create table trg (a int)"_s,
                 u"create trigger trg_log before insert on trg for each row "
                 u"insert into log values ('trigger')"_s,
                 u"create sequence s nocache"_s,
                 // One declared as writing, one that writes without saying so.
                 u"create function f() returns int modifies sql data begin "
                 u"insert into log values ('f'); return 1; end"_s,
                 u"create function g() returns int deterministic begin "
                 u"insert into log values ('g'); return 1; end"_s,
                 u"create procedure p() begin insert into log values ('p'); end"_s,
                 u"create function h() returns int begin "
                 u"return get_lock('check_safety', 0); end"_s,
                 u"create view vf as select f() as a"_s,
             })
            c.execute(sql);
    }
    static void TearDownTestSuite() {
        delete database;
        database = nullptr;
        delete trace;
        trace = nullptr;
    }
    void SetUp() override {
        ASSERT_NE(database, nullptr);
        schema = check::Schema::load(database->connection());
        QFile::remove(outFile);
    }

    QList<check::Finding> run(const QList<std::pair<QString, QString>>& columns) {
        check::Definition d;
        d.id = 1;
        for (const auto& [name, text] : columns)
            d.columns.insert(name, {false, text, text.toUtf8()});
        check::CheckContext context{database->connection(), schema, host, {}};
        QList<check::Finding> into;
        check::Findings findings(into);
        check::checkScripts(d, context, findings);
        return into;
    }

    // What the cases could change, as one text.
    static std::string state() {
        db::Connection& c = database->connection();
        return (c.queryValue(u"select concat_ws('|', (select count(*) from log), "
                             u"(select group_concat(x) from log), (select count(*) from trg), "
                             u"(select concat(count(*), '/', sum(v)) from d), "
                             u"(select next_not_cached_value from s), "
                             u"coalesce(is_used_lock('check_safety'), 'free'), "
                             u"@@global.net_write_timeout, "
                             u"(select count(*) from information_schema.tables where "
                             u"table_schema = database()))"_s) +
                (QFile::exists(outFile) ? u"|file written"_s : QString()))
            .toStdString();
    }

    static inline db::StatementTrace* trace = nullptr;
    static inline testsupport::TestDatabase* database = nullptr;
    check::Schema schema;
    prehledy::HostProfile host;
};

TEST_F(Safety, StatementsThatWouldChangeSomethingAreOnlyPrepared) {
    const std::string before = state();
    const QString file = u"'"_s + outFile + u"'"_s;
    const QStringList statements = {
        // Stored functions that write, wherever a query may call them.
        u"select f()"_s,
        u"select g()"_s,
        u"select * from d where v = f()"_s,
        u"select (select f())"_s,
        u"select * from (select f() as a) x"_s,
        u"select * from vf"_s,
        u"select 1 from dual where exists (select f())"_s,
        u"select 1 from d where 1 = (select f())"_s,
        u"select f() from d group by f() having f() > 0"_s,
        u"with c as (select f() as a) select * from c"_s,
        u"select f() union select f()"_s,
        u"select @y := f()"_s,
        u"set @x := f()"_s,
        u"set @z = (select f())"_s,
        u"do f()"_s,
        u"call p()"_s,
        // Writing statements, triggers, files, locks, sequences, the server.
        u"insert into trg values (1)"_s,
        u"insert into d select 5, f()"_s,
        u"insert into log values ('a;b')"_s,
        u"update d set v = f()"_s,
        u"delete from d where f()"_s,
        u"replace into d values (1, 9)"_s,
        u"truncate table d"_s,
        u"drop table d"_s,
        u"alter table d add w int"_s,
        u"rename table d to d2"_s,
        u"create table ct select f() as a"_s,
        u"create table ct2 (a int)"_s,
        u"select f() into outfile "_s + file,
        u"select 1 into dumpfile "_s + file,
        u"load data infile '/etc/hostname' into table log"_s,
        u"select * from d for update"_s,
        u"select * from d lock in share mode"_s,
        u"lock tables d write"_s,
        u"select get_lock('check_safety', 0)"_s,
        u"select nextval(s)"_s,
        u"select setval(s, 100)"_s,
        u"select last_insert_id(42)"_s,
        u"set global net_write_timeout = 61"_s,
        u"execute immediate 'insert into log values (1)'"_s,
        u"prepare z from 'insert into log values (1)'"_s,
        u"flush tables"_s,
        u"kill 999999"_s,
        // Time: prepared, never waited for.
        u"select sleep(100)"_s,
        u"select benchmark(1000000000, md5('a'))"_s,
    };
    for (const QString& statement : statements) {
        SCOPED_TRACE(statement.toStdString());
        QElapsedTimer timer;
        timer.start();
        run({{u"pripr"_s, statement}, {u"dotaz"_s, u"select 1"_s}});
        run({{u"dotaz"_s, statement}});
        EXPECT_LT(timer.elapsed(), 5000);
        EXPECT_EQ(state(), before);
        if (database->connection().queryValue(u"select @@global.net_write_timeout"_s) == u"61"_s)
            database->connection().execute(u"set global net_write_timeout = 60"_s);
    }
}

TEST_F(Safety, TheStandInsKeepTheStatementAsWritten) {
    // Made tables replaced by derived tables where they are read: quotes, comments, back
    // quotes and semicolons in texts keep their meaning, several statements sent whole are
    // refused, and still nothing is run.
    const std::string before = state();
    const QString made = u"create table _m (a int, `b c` varchar(10));\r\n"_s;
    struct Case {
        const char* name;
        QString pripr;
        QString dotaz;
        bool refused; // the server refuses the query
    };
    const QList<Case> cases = {
        {"a function on the stand-in", made + u"insert into _m select f(), 'x'"_s,
         u"select a, f() from _m where f() = 1"_s, false},
        {"the name inside a text and a comment", made,
         u"select a from _m where `b c` <> 'from _m; delete from log' -- from _m\n"
         u"/* from _m */ and a <> \"from _m\""_s,
         false},
        {"a statement ending in a comment", made, u"select a from `_m` -- the end"_s, false},
        {"two statements sent whole", made, u"select a from _m; insert into log values (2)"_s,
         true},
        {"a statement with a NUL", made, u"select a from _m\0; insert into log values (3)"_s, true},
        {"a letter cp1250 does not have", made, u"select a from _m where `b c` = '中'"_s, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<check::Finding> findings = run({{u"pripr"_s, c.pripr}, {u"dotaz"_s, c.dotaz}});
        bool refused = false;
        for (const check::Finding& f : findings)
            if (f.where == u"dotaz"_s && f.severity == check::Severity::Error)
                refused = true;
        EXPECT_EQ(refused, c.refused);
        EXPECT_EQ(state(), before);
    }
}

TEST_F(Safety, OptionListsRunOnlyAsReadingQueries) {
    // The one kind of the author's statement the check runs: the option list of a T parameter
    // ("select <column> from <table>"), in a read-only transaction and only when it prepares as
    // a query returning rows.
    const std::string before = state();
    for (const QString& source : {u"d,f()"_s, u"d,g()"_s, u"d,nextval(s)"_s,
                                  u"d,v from d for update"_s, u"d,get_lock('check_safety', 0)"_s,
                                  u"d,h()"_s, u"d,v from d; insert into trg select 1 -- "_s,
                                  u"d,v into outfile '"_s + outFile + u"'"_s, u"vf,a"_s}) {
        SCOPED_TRACE(source.toStdString());
        run({{u"param"_s, u"Stav;st;T;"_s + source},
             {u"iniho"_s, u"st;1;1"_s},
             {u"pripr"_s, u"select 1 from d where id %st%"_s},
             {u"dotaz"_s, u"select 1"_s}});
        EXPECT_EQ(state(), before);
    }
    // A plain list still runs and fills the condition, and the session is left as it was.
    bool ran = false;
    EXPECT_TRUE(db::runReadOnly(database->connection(), u"select v from d"_s, [&] { ran = true; }));
    EXPECT_TRUE(ran);
    database->connection().execute(u"insert into log values ('after')"_s);
    database->connection().execute(u"delete from log"_s);
    EXPECT_EQ(state(), before);
}

TEST_F(Safety, TheSecondServerIsOnlyPreparedAndItsPasswordIsNotShown) {
    const std::string before = state();
    const db::ConnectionSettings server = testsupport::serverSettings(database->name());
    const QString secret = u"Tajne-Heslo-77"_s;
    const auto connectSql = [&](const QString& password) {
        return u"127.0.0.1\r\n"_s + QString::number(server.port) + u"\r\n"_s + database->name() +
               u"\r\n"_s + server.user + u"\r\n"_s + password;
    };
    trace->clearMemory();
    // A wrong password: the server says why, the password is in no finding and no trace.
    QList<check::Finding> findings = run({{u"connect_sql"_s, connectSql(secret)},
                                          {u"connect_table"_s, u"d"_s},
                                          {u"dotaz"_s, u"select 1"_s}});
    ASSERT_FALSE(findings.isEmpty());
    for (const check::Finding& f : findings)
        EXPECT_FALSE(f.text.contains(secret)) << f.text.toStdString();
    EXPECT_FALSE(trace->lines().join(u'\n').contains(secret));
    // The right one: connect_query that writes is only prepared there.
    run({{u"connect_sql"_s, connectSql(server.password)},
         {u"connect_table"_s, u"d"_s},
         {u"connect_query"_s, u"insert into log values ('remote');\r\ncall p();\r\ndo f()"_s},
         {u"dotaz"_s, u"select 1"_s}});
    EXPECT_EQ(state(), before);
    for (const QString& line : trace->lines())
        EXPECT_FALSE(line.contains(u"insert into log"_s) &&
                     !line.contains(u"prepare"_s, Qt::CaseInsensitive))
            << line.toStdString();
}

TEST_F(Safety, EveryStatementOfTheSessionIsBoundInTime) {
    db::Connection c(testsupport::serverSettings(database->name()));
    c.connect();
    db::boundStatementTime(c, 1);
    ASSERT_EQ(c.sessionStatements().size(), 1);
    QElapsedTimer timer;
    timer.start();
    try {
        c.execute(u"select sleep(10)"_s);
    } catch (const db::Error&) {
        // interrupted: max_statement_time exceeded
    }
    EXPECT_LT(timer.elapsed(), 5000);
    // Set again when the connection is opened again; nothing global changed.
    c.disconnect();
    c.connect();
    EXPECT_EQ(c.queryValue(u"select @@session.max_statement_time"_s).toDouble(), 1.0);
    EXPECT_NE(c.queryValue(u"select @@global.max_statement_time"_s).toDouble(), 1.0);
    // A prepare of a very deep or very long statement ends too.
    timer.restart();
    db::prepareOnly(c, u"select "_s + QString(3000, u'(') + u'1' + QString(3000, u')'));
    QString list = u"select 1 from d where id in (0"_s;
    for (int i = 1; i < 100000; ++i)
        list += u',' + QString::number(i);
    EXPECT_TRUE(db::prepareOnly(c, list + u')').ok());
    EXPECT_LT(timer.elapsed(), 10000);
}

} // namespace
