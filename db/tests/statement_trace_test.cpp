/*
 * Checks how statements reach the trace: the masking of passwords, the bounded list of lines in
 * memory and the lines a live connection writes. The first two run without a server; the last two
 * open their own connection with a trace passed in, so that connecting itself is recorded. One of
 * these compares the log file with the memory list, which makes the order of the statements in the
 * test part of what it checks.
 */
#include "db/connection.h"
#include "db/query.h"
#include "db/statement_trace.h"

#include "common/codec.h"

#include "testdb.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(StatementTraceMask, PasswordsAreMasked) {
    struct Case {
        QString statement, masked;
    };
    // Masked literals come back single-quoted whatever quotes they had, and a doubled or
    // backslashed quote inside does not end one: 'it''s \' secret' is masked as a whole. The last
    // two statements mention no password or identification and come back unchanged, double quotes
    // included.
    const QList<Case> cases = {
        {u"SET PASSWORD FOR 'u'@'%' = PASSWORD('tajne')"_s,
         u"SET PASSWORD FOR '***'@'***' = PASSWORD('***')"_s},
        {u"set password = \"tajne\""_s, u"set password = '***'"_s},
        {u"CREATE USER x IDENTIFIED BY 'it''s \\' secret'"_s,
         u"CREATE USER x IDENTIFIED BY '***'"_s},
        {u"grant all on *.* to y identified by \"a\"\"b\""_s,
         u"grant all on *.* to y identified by '***'"_s},
        {u"alter user z identified via ed25519 using PASSWORD('p')"_s,
         u"alter user z identified via ed25519 using PASSWORD('***')"_s},
        {u"change master to MASTER_PASSWORD='m'"_s, u"change master to MASTER_PASSWORD='***'"_s},
        {u"select 'password', x from t"_s, u"select '***', x from t"_s},
        {u"select * from firmy where ico = \"123\""_s,
         u"select * from firmy where ico = \"123\""_s},
        {u"update t set a = 'x'"_s, u"update t set a = 'x'"_s},
    };
    for (const Case& c : cases)
        EXPECT_EQ(db::StatementTrace::maskPasswords(c.statement), c.masked)
            << c.statement.toStdString();
}

TEST(StatementTraceMemory, KeepsTheLastThousandLines) {
    db::StatementTrace trace{QString()}; // memory only
    // Numbers 0 to 1004 make 1005 lines; with room for 1000 the five oldest, 0 to 4, fall out and
    // 5 is first.
    for (int i = 0; i < 1005; ++i)
        trace.record(db::StatementTrace::Kind::Execute, u"select "_s + QString::number(i));
    const QStringList lines = trace.lines();
    ASSERT_EQ(lines.size(), db::StatementTrace::memoryLimit);
    EXPECT_TRUE(lines.first().endsWith(u" execute select 5"_s));
    EXPECT_TRUE(lines.last().endsWith(u" execute select 1004"_s));
    trace.clearMemory();
    EXPECT_TRUE(trace.lines().isEmpty());
}

class StatementTraceTest : public dbtest::DbTest {};

TEST_F(StatementTraceTest, EveryStatementIsOneLineAndNoPassword) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(u"monitor.log"_s);
    {
        QFile old(path); // the file is appended to, never shortened
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("earlier line\r\n");
    }
    db::StatementTrace trace(path);
    db::ConnectionSettings s = dbtest::settings();
    s.password = u"test"_s;
    db::Connection c(s, &trace);
    c.connect();
    c.execute(u"select 'Žluťák'\r\n  from dual"_s);
    c.execute(u"drop user if exists trace_user"_s);
    c.execute(u"create user trace_user identified by 'Sup3rTajne'"_s);
    c.execute(u"set password for trace_user = password('Jin3Tajne')"_s);
    c.execute(u"drop user trace_user"_s);
    // A failing statement takes two lines, its text and then the server's error, and the exception
    // still reaches the caller.
    EXPECT_THROW(c.execute(u"select broken from"_s), db::Error);
    db::Query q(c, u"select 1 as x"_s);
    q.open();
    c.disconnect();

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray raw = file.readAll();
    EXPECT_TRUE(raw.endsWith("\r\n"));
    const QStringList lines = common::splitLines(common::fromCp1250(raw));
    // One line from before, then connect and sql_mode, six executed statements, one error, one
    // query and disconnect: 1 + 2 + 6 + 1 + 1 + 1 = 12.
    ASSERT_EQ(lines.size(), 12);
    EXPECT_EQ(lines[0], u"earlier line"_s);
    // The connect line names user, server and database, nothing more.
    EXPECT_TRUE(lines[1].endsWith(u" connect test@127.0.0.1:"_s + QString::number(s.port) +
                                  u"/db_tests compressed"_s))
        << lines[1].toStdString();
    // The session settings follow the connect before anything of the caller.
    EXPECT_TRUE(lines[2].endsWith(u" execute set sql_mode=\"\""_s)) << lines[2].toStdString();
    // The CR LF becomes one space and joins the two already there, hence three before from.
    EXPECT_TRUE(lines[3].endsWith(u" execute select 'Žluťák'   from dual"_s));
    EXPECT_TRUE(lines[5].endsWith(u"identified by '***'"_s));
    EXPECT_TRUE(lines[6].endsWith(u"password('***')"_s));
    EXPECT_TRUE(lines[8].endsWith(u" execute select broken from"_s));
    EXPECT_TRUE(lines[9].contains(u" error 1064 "_s));
    EXPECT_TRUE(lines[10].endsWith(u" query select 1 as x"_s));
    EXPECT_TRUE(lines[11].contains(u" disconnect "_s));
    for (const QString& line : lines)
        EXPECT_FALSE(line.contains(u"Tajne"_s)) << line.toStdString();
    // Memory starts with this trace object, so it lacks the line that was in the file before.
    EXPECT_EQ(trace.lines(), lines.mid(1));
}

TEST_F(StatementTraceTest, FailedConnectIsTracedWithoutPassword) {
    db::StatementTrace trace{QString()};
    db::ConnectionSettings s = dbtest::settings();
    s.password = u"NeniToHeslo"_s;
    db::Connection c(s, &trace);
    EXPECT_THROW(c.connect(), db::Error);
    const QStringList lines = trace.lines();
    // A refused login (1045) leaves the attempt and the error, with no disconnect line after them.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].contains(u" connect "_s));
    EXPECT_TRUE(lines[1].contains(u" error 1045 "_s));
    EXPECT_FALSE(lines.join(u'\n').contains(u"NeniToHeslo"_s));
}

} // namespace
