/*
 * Gives database tests their settings, a database recreated before the first connection is made,
 * and a connection of their own that lasts for one test.
 */
#include "testdb.h"

#include "testsupport/test_server.h"

using namespace Qt::StringLiterals;

namespace dbtest {

namespace {
const QString database = u"db_tests"_s;
}

db::ConnectionSettings settings(bool compressed) {
    db::ConnectionSettings s = testsupport::serverSettings(database);
    s.compressed = compressed;
    return s;
}

void DbTest::SetUpTestSuite() {
    // The hook runs for each suite derived from DbTest; the flag stops later suites from
    // recreating the database, so tables left by earlier ones remain.
    static bool created = false;
    if (created)
        return;
    testsupport::recreateDatabase(database);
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
