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
// The same on the server of `server` (a test's own, say).
void recreateDatabase(const db::ConnectionSettings& server, const QString& name);

// Loads the demo databases with demo/load.sh, as scripts/demo.sh does: the company database
// `company` (catalogue and business data), the web directory `directory` and the forwarding
// database `dranel`. Test binaries run at the same time, so each loads under names of its own.
// Returns an empty text, or what went wrong.
QString loadDemoDatabases(const QString& company, const QString& directory, const QString& dranel);
// The same on another server (an OwnServer's, say).
QString loadDemoDatabases(const db::ConnectionSettings& server, const QString& company,
                          const QString& directory, const QString& dranel);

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

// Kills the connection from a second connection of its own (KILL CONNECTION), as an
// administrator or the server's idle time-out would: the next statement on it finds it gone.
// Connects `victim` first when it is not connected. Throws db::Error.
void killConnection(db::Connection& victim);

// A private server of one test that may be stopped, started and restarted while the test
// runs (the shared server of the fixture serves every other test binary and stays up). Its
// folder is PREHLEDY_TESTDB_DIR + "-" + name; it keeps its port across restarts. Started
// by the constructor, stopped by the destructor; error() says what went wrong.
class OwnServer {
public:
    explicit OwnServer(const QString& name);
    ~OwnServer();
    OwnServer(const OwnServer&) = delete;
    OwnServer& operator=(const OwnServer&) = delete;

    // The server runs (the last start or restart worked).
    bool ok() const { return error_.isEmpty() && port_ != 0; }
    const QString& error() const { return error_; }

    // User "test" on 127.0.0.1 and the server's port, on `database` when given.
    db::ConnectionSettings settings(const QString& database = QString()) const;

    // Each returns ok(): stop() true when it stopped.
    bool restart();
    bool stop();
    bool start();

private:
    bool script(const QString& command);

    QString folder_;
    unsigned int port_ = 0;
    QString error_;
};

} // namespace testsupport
