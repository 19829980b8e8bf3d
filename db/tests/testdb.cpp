#include "testdb.h"

#include <QFile>

using namespace Qt::StringLiterals;

namespace dbtest {

db::ConnectionSettings settings(bool compressed) {
    const QString dir = qEnvironmentVariable("PREHLEDY_TESTDB_DIR");
    QFile portFile(dir + u"/port"_s);
    if (!portFile.open(QIODevice::ReadOnly))
        throw std::runtime_error("PREHLEDY_TESTDB_DIR/port is missing");
    db::ConnectionSettings s;
    s.host = u"127.0.0.1"_s;
    s.port = QString::fromLatin1(portFile.readAll()).trimmed().toUInt();
    s.user = u"test"_s;
    s.password = u"test"_s;
    s.database = u"db_tests"_s;
    s.compressed = compressed;
    return s;
}

void DbTest::SetUpTestSuite() {
    static bool created = false;
    if (created)
        return;
    db::ConnectionSettings s = settings();
    s.database.clear();
    db::Connection c(s);
    c.execute(u"drop database if exists db_tests"_s);
    c.execute(u"create database db_tests character set cp1250"_s);
    created = true;
}

void DbTest::SetUp() {
    connection = std::make_unique<db::Connection>(settings());
    connection->connect();
}

void DbTest::TearDown() {
    connection.reset();
}

} // namespace dbtest
