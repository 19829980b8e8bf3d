/*
 * Checks connectAndLog against a live test database, then the helpers lastIpv4Address and
 * computerUser. A typical case creates historiem in one layout, opens the log through a connection
 * whose port is still wrong, and reads the written row back. The layout decides which insert is
 * expected, positional or named, so the column lists in the tests matter as much as the values.
 * Other cases look at the connection after the call: its sql_mode, and its state after a failure.
 */
#include "prehledy/startup/history_log.h"

#include "db/connection.h"
#include "db/query.h"
#include "testsupport/environment_guard.h"
#include "testsupport/test_server.h"

#include <QDateTime>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSysInfo>

#include <pwd.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// googletest builds a new fixture object for each test, so settings and connections do not carry
// over. The tests create historiem without dropping it first and so rely on server offering a
// database that does not hold it yet.
class HistoryLog : public ::testing::Test {
protected:
    // A plain UTF-16 literal, since a QString cannot be a constexpr member here; each use converts
    // it with fromUtf16.
    static constexpr auto database = u"cat_history_test";

    // A fatal failure here keeps the test body from running, so no test goes on without a server.
    void SetUp() override {
        ASSERT_TRUE(server.ok()) << "no test server (PREHLEDY_TESTDB_DIR)";
        settings = testsupport::serverSettings();
        port = QString::number(settings.port);
    }
    // The main connection as start-up has it before the test: host, user, password; no port
    // or database yet.
    std::unique_ptr<db::Connection> mainConnection() {
        db::ConnectionSettings s = settings;
        // A deliberately wrong port: a test that connects shows that connectAndLog took the port
        // from its argument.
        s.port = 1;
        return std::make_unique<db::Connection>(s);
    }
    // Runs on the fixture's own connection, so the table exists before the connection under test
    // is opened.
    void createTable(const QString& sql) { server.connection().execute(sql); }

    testsupport::TestDatabase server{QString::fromUtf16(database)};
    QString port;
    db::ConnectionSettings settings;
};

// Counting id, this layout has nine columns, with poznamka in fifth place. Its default 'x' tells a
// value written by the insert from one filled in by the server.
TEST_F(HistoryLog, NineColumnsGetThePositionalInsertWithAnEmptyFifthValue) {
    createTable(
        u"create table historiem (id int not null auto_increment primary key, modul varchar(30), "
        u"pc char(2), stredisko char(2), poznamka varchar(20) default 'x', datumcas datetime, "
        u"ipadr varchar(20), computeruser varchar(50), computername varchar(50)) default charset=cp1250"_s);
    // Both kinds of quotes and a backslash would break or change an SQL literal that was not
    // escaped; the accented letters must also survive the cp1250 table.
    testsupport::EnvironmentGuard user("USERNAME", u"Jan \"Nový\" \\ O'Brien"_s);
    testsupport::EnvironmentGuard computer("COMPUTERNAME", u"KANCELÁŘ-1"_s);
    auto conn = mainConnection();
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    // The last two arguments are stredisko and then pc, while the table has pc first: "05", "07"
    // must come back as column 3 = 05 and column 2 = 07.
    ASSERT_TRUE(prehledy::connectAndLog(*conn, port, QString::fromUtf16(database), u"Přehledy"_s,
                                        u"05"_s, u"07"_s));

    db::Query row(*conn, u"select * from historiem"_s);
    row.open();
    ASSERT_EQ(row.rowCount(), 1);
    EXPECT_EQ(row.value(0).toLongLong(), 1);
    EXPECT_EQ(row.text(1), u"Přehledy"_s);
    EXPECT_EQ(row.text(2), u"07"_s);
    EXPECT_EQ(row.text(3), u"05"_s);
    EXPECT_EQ(row.text(4), QString());
    const QDateTime stamp = row.value(5).toDateTime();
    // The column keeps whole seconds, so the lower bound drops its milliseconds too: 10:00:04.700
    // is compared as 10:00:04.000.
    EXPECT_GE(stamp, before.addMSecs(-before.time().msec()));
    EXPECT_LE(stamp, QDateTime::currentDateTime());
    EXPECT_EQ(row.text(6), prehledy::lastIpv4Address(QSysInfo::machineHostName()));
    EXPECT_EQ(row.text(7), u"Jan \"Nový\" \\ O'Brien"_s);
    EXPECT_EQ(row.text(8), u"KANCELÁŘ-1"_s);
}

// Eleven columns, so the insert names its columns. The extra poznamka is not among them and has to
// stay null.
TEST_F(HistoryLog, OtherLayoutsGetTheNamedInsertWithExecutableTimeAndVersion) {
    createTable(
        u"create table historiem (id int not null auto_increment primary key, modul varchar(30), "
        u"pc char(2), stredisko char(2), datumcas datetime, ipadr varchar(20), computeruser "
        u"varchar(50), "
        u"computername varchar(50), mdatumcas datetime, mverze varchar(20), poznamka text) "
        u"default charset=cp1250"_s);
    testsupport::EnvironmentGuard user("USERNAME", QString());         // empty: USER is taken
    testsupport::EnvironmentGuard computer("COMPUTERNAME", QString()); // empty: the host name
    testsupport::EnvironmentGuard unixUser("USER", u"účetní"_s);
    auto conn = mainConnection();
    ASSERT_TRUE(prehledy::connectAndLog(*conn, port, QString::fromUtf16(database), u"Přehledy"_s,
                                        u"00"_s, u"xx"_s));

    db::Query row(*conn, u"select * from historiem"_s);
    row.open();
    ASSERT_EQ(row.rowCount(), 1);
    EXPECT_EQ(row.text(u"modul"_s), u"Přehledy"_s);
    EXPECT_EQ(row.text(u"pc"_s), u"xx"_s);
    EXPECT_EQ(row.text(u"stredisko"_s), u"00"_s);
    EXPECT_EQ(row.text(u"computeruser"_s), u"účetní"_s);
    EXPECT_EQ(row.text(u"computername"_s), QSysInfo::machineHostName());
    EXPECT_EQ(row.text(u"mverze"_s), QString::fromUtf8(PREHLEDY_VERSION));
    // The host's column expects four numbers separated by dots, so a shorter PREHLEDY_VERSION
    // fails here.
    EXPECT_TRUE(QRegularExpression(u"^\\d+\\.\\d+\\.\\d+\\.\\d+$"_s)
                    .match(row.text(u"mverze"_s))
                    .hasMatch());
    // On Linux this link leads to the running executable, here the test program itself, because
    // connectAndLog runs in the same process.
    const QDateTime exeTime = QFileInfo(u"/proc/self/exe"_s).lastModified();
    EXPECT_EQ(row.text(u"mdatumcas"_s), exeTime.toString(u"yyyy-MM-dd hh:mm:ss"_s));
    EXPECT_TRUE(row.isNull(u"poznamka"_s));
}

TEST_F(HistoryLog, AfterwardsTheConnectionCutsTooLongValuesInsteadOfRefusingThem) {
    createTable(u"create table historiem (id int auto_increment primary key, modul varchar(30), pc "
                u"char(2), stredisko char(2), datumcas datetime, "
                u"ipadr varchar(20), computeruser varchar(50), computername varchar(50), mdatumcas "
                u"datetime, "
                u"mverze varchar(20))"_s);
    // A second table shows that the lenient mode holds for later statements on the connection, not
    // just for the log insert.
    createTable(u"create table kratka (pc char(2)) engine=InnoDB"_s);
    auto conn = mainConnection();
    ASSERT_TRUE(prehledy::connectAndLog(*conn, port, QString::fromUtf16(database), u"Přehledy"_s,
                                        u"00"_s, u"12"_s));
    // Asked through conn itself, because the session mode belongs to one connection.
    EXPECT_EQ(conn->queryValue(u"select @@session.sql_mode"_s), QString());
    // Double quotes mark a string only while ANSI_QUOTES is off, which the empty sql_mode ensures.
    EXPECT_NO_THROW(conn->execute(u"insert into kratka values (\"abcdef\")"_s));
    EXPECT_EQ(conn->queryValue(u"select pc from kratka"_s), u"ab"_s);
    // Row id 1 and pc 12 give "112" before the version. A null in any of the three would make the
    // whole concat null.
    EXPECT_EQ(conn->queryValue(u"select concat(id, pc, mverze) from historiem"_s),
              u"112"_s + QString::fromUtf8(PREHLEDY_VERSION)); // ten columns: named form
}

// Here the log insert itself carries a value that is too long, so relaxing the mode only after
// that insert would not be enough: "12" has to arrive as "1" in char(1).
TEST_F(HistoryLog, APcNumberLongerThanTheHostsColumnIsCutOnAStrictServer) {
    createTable(u"create table historiem (id int auto_increment primary key, modul varchar(30), pc "
                u"char(1), stredisko char(2), datumcas datetime, ipadr varchar(20), computeruser "
                u"varchar(50), computername varchar(50), mdatumcas datetime, mverze varchar(20)) "
                u"engine=InnoDB"_s);
    auto conn = mainConnection();
    ASSERT_TRUE(prehledy::connectAndLog(*conn, port, QString::fromUtf16(database), u"Přehledy"_s,
                                        u"00"_s, u"12"_s));
    // Makes sure the test proves something: on a server that is not strict the value would be cut
    // anyway.
    ASSERT_TRUE(conn->queryValue(u"select @@global.sql_mode"_s).contains(u"STRICT"_s));
    EXPECT_EQ(conn->queryValue(u"select pc from historiem"_s), u"1"_s);
}

// One connection goes through all three calls, so it also has to stay usable after a failed
// attempt: unknown database, a port that is not a number, then a good login without the table.
TEST_F(HistoryLog, ConnectionFailureGivesFalseAndMissingTableThrows) {
    auto conn = mainConnection();
    EXPECT_FALSE(prehledy::connectAndLog(*conn, port, u"cat_no_such_database"_s, u"Přehledy"_s,
                                         u"00"_s, u"01"_s));
    EXPECT_FALSE(conn->isConnected());
    EXPECT_FALSE(prehledy::connectAndLog(*conn, u"port"_s, QString::fromUtf16(database),
                                         u"Přehledy"_s, u"00"_s, u"01"_s));

    // Connected, but the host's table is missing: the error goes to the caller.
    EXPECT_THROW(prehledy::connectAndLog(*conn, port, QString::fromUtf16(database), u"Přehledy"_s,
                                         u"00"_s, u"01"_s),
                 db::Error);
    // The exception concerns the log only; the connection stays open for the caller.
    EXPECT_TRUE(conn->isConnected());
}

// The .invalid domain is reserved and never resolves, so the second case does not depend on the
// network's names.
TEST(HistoryAddress, LocalNamesResolveToDottedAddressesUnknownOnesToEmpty) {
    EXPECT_EQ(prehledy::lastIpv4Address(u"localhost"_s), u"127.0.0.1"_s);
    EXPECT_EQ(prehledy::lastIpv4Address(u"cat-no-such-host.invalid"_s), QString());
    EXPECT_EQ(prehledy::lastIpv4Address(QString()), QString());
}

} // namespace

TEST(HistoryUser, UserNameComesFromUsernameThenUserThenTheLogin) {
    const passwd* entry = getpwuid(geteuid());
    ASSERT_NE(entry, nullptr);
    // Copied at once, since getpwuid may reuse its storage on a later call.
    const QString login = QString::fromLocal8Bit(entry->pw_name);
    struct Case {
        const char* username;
        const char* user;
        // An empty variable counts as not set: with both empty the login of the effective user is
        // expected.
        QString expected;
    } cases[] = {{"novak", "jan", u"novak"_s}, {"", "jan", u"jan"_s}, {"", "", login}};
    for (const Case& c : cases) {
        testsupport::EnvironmentGuard a("USERNAME", QString::fromUtf8(c.username));
        testsupport::EnvironmentGuard b("USER", QString::fromUtf8(c.user));
        EXPECT_EQ(prehledy::computerUser(), c.expected) << c.username << "/" << c.user;
    }
}
