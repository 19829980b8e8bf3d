#pragma once
// The private MariaDB server that the test harness starts for the database tests (ctest fixture
// "testdb"): its folder is in PREHLEDY_TESTDB_DIR and holds the files "port" and "socket". It
// listens on 127.0.0.1 and knows the user "test" with password "test".

#include "db/connection.h"

#include <QString>

#include <memory>

namespace testsupport {

// Settings for the server, on `database` when given. Throws std::runtime_error when the
// server's folder or its port file is missing.
db::ConnectionSettings serverSettings(const QString& database = QString());

// Path of the server's Unix socket. Throws std::runtime_error when its socket file is missing.
QString serverSocket();

// Drops the database `name` if it exists and creates it anew (cp1250).
void recreateDatabase(const QString& name);

// Loads the demo databases with demo/load.sh, as scripts/demo.sh does: the company database
// `company` (catalogue and business data), the web directory `directory` and the forwarding
// database `dranel`. Test binaries run at the same time, so each loads under names of its own.
// Returns an empty text, or what went wrong.
QString loadDemoDatabases(const QString& company, const QString& directory, const QString& dranel);

// A fresh database `name` (cp1250) on the server, connected, for as long as the object lives;
// dropped at the end. Without a known server it holds no connection (ok() is false) rather
// than throwing, so that a test fixture can assert on it. `trace` (not owned) records the
// statements of connection().
class TestDatabase {
public:
    explicit TestDatabase(const QString& name, db::StatementTrace* trace = nullptr);
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    // The connection to the database; only when ok().
    db::Connection& connection() { return *conn_; }
    bool ok() const { return conn_ != nullptr; }
    const QString& name() const { return name_; }

private:
    QString name_;
    std::unique_ptr<db::Connection> admin_; // without a database, for the drop at the end
    std::unique_ptr<db::Connection> conn_;
};

} // namespace testsupport
