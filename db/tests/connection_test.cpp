#include "db/connection.h"
#include "db/query.h"

#include "testdb.h"
#include "testsupport/test_server.h"

#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class ConnectionTest : public dbtest::DbTest {};

// The show statements used here return a name and a value, hence column 1. A name the server does
// not know gives no row and a null QString, which then fails the comparison in the test.
QString statusValue(db::Connection& c, const QString& sql) {
    db::Query q(c, sql);
    q.open();
    return q.eof() ? QString() : q.text(1);
}

TEST_F(ConnectionTest, ConnectsWithAndWithoutCompressionInCp1250) {
    for (bool compressed : {true, false}) {
        db::Connection c(dbtest::settings(compressed));
        c.connect();
        EXPECT_TRUE(c.isConnected());
        // The session status tells what was really negotiated, not just what the settings asked
        // for.
        EXPECT_EQ(statusValue(c, u"show session status like 'Compression'"_s),
                  compressed ? u"ON"_s : u"OFF"_s);
        EXPECT_EQ(statusValue(c, u"show session variables like 'character_set_client'"_s),
                  u"cp1250"_s);
        EXPECT_EQ(statusValue(c, u"show session variables like 'character_set_results'"_s),
                  u"cp1250"_s);
        c.disconnect();
        EXPECT_FALSE(c.isConnected());
    }
}

TEST_F(ConnectionTest, LocalhostWithAPortUsesTcpAndASocketWorksToo) {
    // The MySQL client library normally takes the host name "localhost" as a request for the Unix
    // socket and ignores the port. Reading @@port back shows that the configured port's server
    // answered.
    db::ConnectionSettings s = dbtest::settings();
    s.host = u"localhost"_s; // the private server listens on 127.0.0.1 at its own port
    db::Connection tcp(s);
    EXPECT_EQ(tcp.queryValue(u"select @@port"_s), QString::number(s.port));

    s.socket = testsupport::serverSocket();
    // Nothing in this test expects a server at port 1, so a connection made by TCP after all would
    // fail here.
    s.port = 1; // not used with a socket
    db::Connection local(s);
    EXPECT_EQ(local.queryValue(u"select 1"_s), u"1"_s);
}

TEST_F(ConnectionTest, AnAnswerLaterThanTheReadTimeOutGivesTheConnectionUp) {
    db::ConnectionSettings s = dbtest::settings();
    s.readTimeout = 1;
    db::Connection c(s);
    EXPECT_EQ(c.queryValue(u"select 1"_s), u"1"_s);
    QElapsedTimer timer;
    timer.start();
    try {
        c.queryValue(u"select sleep(4)"_s);
        ADD_FAILURE() << "the answer after 4 s was waited for";
    } catch (const db::Error& e) {
        EXPECT_TRUE(e.connectionLost()) << e.number() << ' ' << e.text().toStdString();
    }
    EXPECT_LT(timer.elapsed(), 3500);
}

// There is no connect() call: queryValue() has to open the connection itself.
TEST_F(ConnectionTest, FirstStatementConnects) {
    db::Connection c(dbtest::settings());
    EXPECT_EQ(c.queryValue(u"select 40 + 2"_s), u"42"_s);
    EXPECT_TRUE(c.isConnected());
}

TEST_F(ConnectionTest, EveryConnectionStartsWithAnEmptySqlModeOnAStrictServer) {
    // The test server starts sessions strict, as current servers do (MariaDB 10.2 and later);
    // a connection empties its mode before it sends anything else.
    db::Connection c(dbtest::settings());
    EXPECT_TRUE(c.queryValue(u"select @@global.sql_mode"_s).contains(u"STRICT_TRANS_TABLES"_s));
    EXPECT_EQ(c.queryValue(u"select @@session.sql_mode"_s), QString());
    c.execute(u"create temporary table short_pc (pc char(2)) engine=InnoDB"_s);
    EXPECT_NO_THROW(c.execute(u"insert into short_pc values (\"123456\")"_s));
    EXPECT_EQ(c.queryValue(u"select pc from short_pc"_s), u"12"_s);
    // Opened again after a disconnect, it is lax again.
    c.disconnect();
    EXPECT_EQ(c.queryValue(u"select @@session.sql_mode"_s), QString());
}

// Two failures at different stages: a refused login, then a good login with an unknown database.
// The first also checks that the password appears neither in the message nor in the statement of
// the error.
TEST_F(ConnectionTest, FailedConnectThrowsWithoutPassword) {
    db::ConnectionSettings s = dbtest::settings();
    s.password = u"wrong-secret"_s;
    db::Connection c(s);
    try {
        c.connect();
        FAIL() << "connected with a wrong password";
    } catch (const db::Error& e) {
        EXPECT_EQ(e.number(), 1045u); // access denied
        EXPECT_FALSE(e.text().isEmpty());
        EXPECT_FALSE(e.statement().contains(u"wrong-secret"_s));
        EXPECT_FALSE(e.text().contains(u"wrong-secret"_s));
    }
    EXPECT_FALSE(c.isConnected());

    s = dbtest::settings();
    s.database = u"no_such_database_here"_s;
    db::Connection other(s);
    try {
        other.connect();
        FAIL() << "connected to a missing database";
    } catch (const db::Error& e) {
        EXPECT_EQ(e.number(), 1049u); // unknown database
        EXPECT_TRUE(e.text().contains(u"no_such_database_here"_s));
    }
}

TEST_F(ConnectionTest, StatementErrorCarriesNumberTextAndStatement) {
    try {
        connection->execute(u"select * from no_such_table_x"_s);
        FAIL();
    } catch (const db::Error& e) {
        EXPECT_EQ(e.number(), 1146u);
        EXPECT_TRUE(e.text().contains(u"no_such_table_x"_s));
        EXPECT_EQ(e.statement(), u"select * from no_such_table_x"_s);
        // what() is the same message as text(), encoded as UTF-8.
        EXPECT_STREQ(e.what(), e.text().toUtf8().constData());
    }
    // The connection stays usable after an error.
    EXPECT_EQ(connection->queryValue(u"select 1"_s), u"1"_s);
}

TEST_F(ConnectionTest, CzechTextTravelsAsCp1250BothWays) {
    // The dash, the euro sign and the curly quotes lie in the 0x80 to 0x9F range of cp1250, where
    // ISO 8859-2 has only control codes, so a mix-up of the two charsets shows.
    const QString czech = u"Příliš žluťoučký kůň úpěl ďábelské ódy – ŠŤŽ Ňů „€“"_s;
    for (bool compressed : {true, false}) {
        db::Connection c(dbtest::settings(compressed));
        c.execute(u"drop table if exists cz_text"_s);
        c.execute(u"create table cz_text (t varchar(100)) character set cp1250"_s);
        c.execute(u"insert into cz_text values (\""_s + c.quote(czech) + u"\")"_s);
        EXPECT_EQ(c.queryValue(u"select t from cz_text"_s), czech);
        // The server holds the right characters, not the bytes misread in another charset.
        EXPECT_EQ(c.queryValue(u"select hex(convert(t using utf8mb4)) from cz_text"_s),
                  QString::fromLatin1(czech.toUtf8().toHex().toUpper()));
        // Statement text is converted too: a comparison with a Czech literal matches.
        EXPECT_EQ(c.queryValue(u"select count(*) from cz_text where t = \""_s + czech + u"\""_s),
                  u"1"_s);
    }
}

TEST_F(ConnectionTest, QuoteNeutralisesQuotesAndBackslashes) {
    // Each value holds something that could end the literal early, change its meaning or get lost,
    // plus an empty string. The _s literal carries its length, so the text with \0 keeps the part
    // after it.
    const QStringList values = {
        u"a\"b"_s,
        u"a'b"_s,
        u"back\\slash"_s,
        u"ends with \\"_s,
        u"\" or 1=1 -- "_s,
        u"x\"; drop table quote_test; #"_s,
        u"line\r\nbreak and \x1a ctrl-z"_s,
        QString(u"nul\0inside"_s),
        u"\\\" mixed '\\' \"\" ''"_s,
        u"Žluťoučký \"kůň\""_s,
        u""_s,
    };
    connection->execute(u"drop table if exists quote_test"_s);
    // varchar keeps trailing blanks, which the value ending in "-- " needs to come back equal.
    connection->execute(u"create table quote_test (id int, t varchar(100))"_s);
    for (int i = 0; i < values.size(); ++i) {
        const QString& v = values[i];
        // The form the statements of the program use: the value inside double quotes.
        connection->execute(u"insert into quote_test values ("_s + QString::number(i) + u", \""_s +
                            connection->quote(v) + u"\")"_s);
        EXPECT_EQ(
            connection->queryValue(u"select t from quote_test where id = "_s + QString::number(i)),
            v)
            << v.toStdString();
        // The escaped form must also work in a comparison; the id limits the count to the one row
        // just inserted.
        EXPECT_EQ(connection->queryValue(u"select count(*) from quote_test where t = "_s +
                                         connection->quoted(v) + u" and id = "_s +
                                         QString::number(i)),
                  u"1"_s);
        // Inside single quotes too.
        EXPECT_EQ(connection->queryValue(u"select '"_s + connection->quote(v) + u"'"_s), v);
    }
    // One row for each value shows that every insert added exactly one row and that no value ran
    // as SQL.
    EXPECT_EQ(connection->queryValue(u"select count(*) from quote_test"_s),
              QString::number(values.size()));
    // quote() adds no quotes, and escapes the same before a connection exists.
    db::Connection unconnected(dbtest::settings());
    for (const QString& v : values)
        EXPECT_EQ(unconnected.quote(v), connection->quote(v));
    EXPECT_EQ(connection->quote(u"abc"_s), u"abc"_s);
    // quoted() adds the surrounding double quotes as well: a"b becomes "a\"b".
    EXPECT_EQ(connection->quoted(u"a\"b"_s), u"\"a\\\"b\""_s);
}

// In a process that has not connected yet (the death test runs it in a fresh process), quote()
// escapes as it does after connecting.
TEST(ConnectionQuote, WorksBeforeAnyConnectionOfTheProcess) {
    // The "threadsafe" style starts the test program anew for the child, so connections made by
    // earlier tests do not exist there.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child reports through its exit code: a'b\" has to become a\'b\\\", with a backslash
    // before the single quote, the backslash and the double quote.
    EXPECT_EXIT(
        {
            const db::Connection c(db::ConnectionSettings{});
            std::exit(c.quote(u"a'b\\\""_s) == u"a\\'b\\\\\\\""_s ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// In this mode a backslash is an ordinary character, so a"b'c has to travel as "a""b'c". The
// single quote must stay single, because two of them inside double quotes are read as two
// characters. The mode is set after connecting, so quote() has to follow the session's current
// state.
TEST_F(ConnectionTest, QuoteDoublesQuotesWhenBackslashIsNoEscape) {
    db::Connection c(dbtest::settings());
    c.execute(u"set session sql_mode = 'NO_BACKSLASH_ESCAPES'"_s);
    for (const QString& v : {u"a\"b'c"_s, u"back\\"_s, u"\\\" or 1=1 #"_s, u"\"\"\""_s})
        EXPECT_EQ(c.queryValue(u"select \""_s + c.quote(v) + u"\""_s), v);
}

TEST_F(ConnectionTest, LiteralsOfTypedValues) {
    db::Connection& c = *connection;
    EXPECT_EQ(c.literal(QVariant()), u"NULL"_s);
    // A null value of a known type gives NULL as well, not an empty text.
    EXPECT_EQ(c.literal(QVariant(QMetaType::fromType<QString>())), u"NULL"_s);
    EXPECT_EQ(c.literal(42), u"42"_s);
    EXPECT_EQ(c.literal(-7LL), u"-7"_s);
    EXPECT_EQ(c.literal(true), u"1"_s);
    EXPECT_EQ(c.literal(2.5), u"2.5"_s);
    EXPECT_EQ(c.literal(QDate(2024, 2, 29)), u"\"2024-02-29\""_s);
    EXPECT_EQ(c.literal(QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5))),
              u"\"2024-01-02 03:04:05\""_s);
    // Bytes go as hex digits, so a zero byte does not cut the literal short.
    EXPECT_EQ(c.literal(QByteArray("\x00\xff", 2)), u"X'00ff'"_s);
    EXPECT_EQ(c.literal(u"a\"b"_s), u"\"a\\\"b\""_s);
    EXPECT_EQ(db::Connection::quoteIdentifier(u"tab"_s), u"`tab`"_s);
    // A dot separates database and table, and each part gets its own backticks. A backtick inside
    // a name is doubled.
    EXPECT_EQ(db::Connection::quoteIdentifier(u"db.tab"_s), u"`db`.`tab`"_s);
    EXPECT_EQ(db::Connection::quoteIdentifier(u"a`b"_s), u"`a``b`"_s);
}

} // namespace

namespace {

// What an opening of the connection leaves in the session (character set, SQL mode, a
// variable set by a session statement), compared before and after a reopen.
QStringList sessionState(db::Connection& c) {
    db::Query q(c, u"select @@character_set_connection, @@session.sql_mode, @marker"_s);
    q.open();
    return {q.text(0), q.text(1), q.text(2)};
}

} // namespace

// A connection the server dropped is opened again before the next unit of work, and the
// reopen does exactly what the first opening did: character set, SQL mode, session
// statements; what was changed later in the old session is gone with it.
TEST_F(ConnectionTest, EnsureOpenReopensADroppedConnectionWithItsSessionSettings) {
    db::Connection c(dbtest::settings());
    c.setSessionStatements({u"set @marker = \"set at opening\""_s});
    EXPECT_TRUE(c.ensureOpen()); // not connected yet: connects
    const QStringList opened = sessionState(c);
    EXPECT_EQ(opened, (QStringList{u"cp1250"_s, QString(u""_s), u"set at opening"_s}));
    c.execute(u"set session sql_mode = \"ANSI_QUOTES\""_s); // changed after the opening
    EXPECT_FALSE(c.ensureOpen());                           // alive: kept as it is
    EXPECT_EQ(sessionState(c)[1], u"ANSI_QUOTES"_s);
    const QString oldId = c.queryValue(u"select connection_id()"_s);

    testsupport::killConnection(c);
    // Without the check the next statement finds the connection gone.
    db::Connection untouched(dbtest::settings());
    untouched.connect();
    testsupport::killConnection(untouched);
    try {
        untouched.execute(u"select 1"_s);
        ADD_FAILURE() << "a killed connection answered";
    } catch (const db::Error& e) {
        EXPECT_TRUE(e.connectionLost()) << e.number() << ' ' << e.text().toStdString();
    }

    const quint64 before = c.generation();
    EXPECT_TRUE(c.ensureOpen());
    EXPECT_GT(c.generation(), before);
    EXPECT_NE(c.queryValue(u"select connection_id()"_s), oldId);
    EXPECT_EQ(sessionState(c), opened);
}

// The server's idle time-out (a catalogue left open overnight): the connection is gone when
// the next unit of work begins, and is opened again.
TEST_F(ConnectionTest, EnsureOpenAfterTheServersIdleTimeOut) {
    db::Connection c(dbtest::settings());
    c.execute(u"set session wait_timeout = 1"_s);
    const QString oldId = c.queryValue(u"select connection_id()"_s);
    QThread::msleep(2500);
    EXPECT_TRUE(c.ensureOpen());
    EXPECT_NE(c.queryValue(u"select connection_id()"_s), oldId);
    EXPECT_NE(c.queryValue(u"select @@session.wait_timeout"_s), u"1"_s);
}

// A session statement that fails leaves no half-made connection behind.
TEST_F(ConnectionTest, AFailingSessionStatementClosesTheConnection) {
    db::Connection c(dbtest::settings());
    c.setSessionStatements({u"set no_such_variable = 1"_s});
    EXPECT_THROW(c.connect(), db::Error);
    EXPECT_FALSE(c.isConnected());
}

// A query read forward whose connection was opened again is closed without touching the
// handle that is gone (the sanitizer build sees a use after free otherwise), and reading on
// says the connection was lost.
TEST_F(ConnectionTest, AForwardQueryOfAReopenedConnectionIsDroppedSafely) {
    db::Connection c(dbtest::settings());
    const QString id = c.queryValue(u"select connection_id()"_s);
    auto q = std::make_unique<db::Query>(
        c, u"select seq from seq_1_to_100000"_s); // the sequence engine makes rows
    q->openForward();
    ASSERT_FALSE(q->eof());
    db::Connection(dbtest::settings()).execute(u"kill connection "_s + id);
    EXPECT_TRUE(c.ensureOpen());
    EXPECT_THROW(q->next(), db::Error);
    q.reset();
    EXPECT_EQ(c.queryValue(u"select 7"_s), u"7"_s);
}

// A server restart drops every connection; while it is down the check fails with the
// connection error, and once it is up again the next unit of work finds a fresh connection.
TEST(ConnectionRestart, EnsureOpenAcrossAServerRestart) {
    testsupport::OwnServer server(u"db-restart"_s);
    ASSERT_TRUE(server.ok()) << server.error().toStdString();
    db::Connection c(server.settings());
    c.setSessionStatements({u"set @marker = \"set at opening\""_s});
    c.connect();
    const QStringList opened = sessionState(c);

    ASSERT_TRUE(server.restart()) << server.error().toStdString();
    EXPECT_TRUE(c.ensureOpen());
    EXPECT_EQ(sessionState(c), opened);

    ASSERT_TRUE(server.stop());
    try {
        c.ensureOpen();
        ADD_FAILURE() << "a stopped server answered";
    } catch (const db::Error& e) {
        EXPECT_TRUE(e.connectionFailed()) << e.number() << ' ' << e.text().toStdString();
    }
    EXPECT_FALSE(c.isConnected());
    ASSERT_TRUE(server.start()) << server.error().toStdString();
    EXPECT_TRUE(c.ensureOpen());
    EXPECT_EQ(sessionState(c), opened);
}
