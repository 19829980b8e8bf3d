/*
 * Connects tests to a database server whose folder is named by PREHLEDY_TESTDB_DIR, and builds,
 * fills and drops databases on it. The shared server is located through its port file; that lookup
 * returns nothing on failure, and each caller turns this into an exception, an error text or an
 * object without a connection. OwnServer instead runs a server in a sibling folder through a shell
 * script, carrying its folder, port and last error from one command to the next. Demo data is also
 * loaded by a shell script, run as a child process.
 */
#include "testsupport/test_server.h"

#include <QFile>
#include <QProcess>
#include <QThread>

#include <optional>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace testsupport {

namespace {

// The first line of a file of the server's folder; nothing when it cannot be read.
std::optional<QString> serverFile(const QString& name) {
    const QString dir = qEnvironmentVariable("PREHLEDY_TESTDB_DIR");
    if (dir.isEmpty())
        return std::nullopt;
    QFile file(dir + u'/' + name);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // The whole content is taken and trimmed, since a trailing newline would otherwise become part
    // of the socket path.
    return QString::fromLocal8Bit(file.readAll()).trimmed();
}

// Only the port file is consulted and nothing is connected, so a result does not prove that the
// server answers. Text that is not a number gives port 0.
std::optional<db::ConnectionSettings> findServer(const QString& database) {
    const std::optional<QString> port = serverFile(u"port"_s);
    if (!port)
        return std::nullopt;
    db::ConnectionSettings s;
    s.host = u"127.0.0.1"_s;
    s.port = port->toUInt();
    s.user = u"test"_s;
    s.password = u"test"_s;
    s.database = database;
    return s;
}

} // namespace

db::ConnectionSettings serverSettings(const QString& database) {
    const std::optional<db::ConnectionSettings> s = findServer(database);
    if (!s)
        throw std::runtime_error("PREHLEDY_TESTDB_DIR/port is missing");
    return *s;
}

QString serverSocket() {
    const std::optional<QString> socket = serverFile(u"socket"_s);
    if (!socket)
        throw std::runtime_error("PREHLEDY_TESTDB_DIR/socket is missing");
    return *socket;
}

QString loadDemoDatabases(const QString& company, const QString& directory, const QString& dranel) {
    const std::optional<db::ConnectionSettings> s = findServer(QString());
    if (!s)
        return u"no test server (PREHLEDY_TESTDB_DIR)"_s;
    return loadDemoDatabases(*s, company, directory, dranel);
}

QString loadDemoDatabases(const db::ConnectionSettings& server, const QString& company,
                          const QString& directory, const QString& dranel) {
    const db::ConnectionSettings* s = &server;
    QProcess load;
    // Starts from the inherited environment so that bash is still found through PATH. The script
    // gets `dranel` as a variable, the other two names as arguments.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"DEMO_DRANEL_DB"_s, dranel);
    load.setProcessEnvironment(env);
    load.start(u"bash"_s,
               {qEnvironmentVariable("PREHLEDY_SOURCE_DIR") + u"/demo/load.sh"_s, s->host,
                QString::number(s->port), s->user, s->password, company, directory});
    // A false result means that two minutes passed or that bash could not be started. The exit
    // code has a meaning only after a normal exit, so that is tested first.
    if (!load.waitForFinished(120000) || load.exitStatus() != QProcess::NormalExit ||
        load.exitCode() != 0)
        return u"demo/load.sh failed: "_s + QString::fromLocal8Bit(load.readAllStandardError());
    return QString();
}

void recreateDatabase(const QString& name) {
    recreateDatabase(serverSettings(), name);
}

void recreateDatabase(const db::ConnectionSettings& server, const QString& name) {
    // The name goes into the SQL unquoted, so it must be a plain identifier.
    db::Connection c(server);
    c.execute(u"drop database if exists "_s + name);
    c.execute(u"create database "_s + name + u" character set cp1250"_s);
}

TestDatabase::TestDatabase(const QString& name, db::StatementTrace* trace) : name_(name) {
    const std::optional<db::ConnectionSettings> s = findServer(QString());
    if (!s)
        return;
    // The database must exist before conn_ can log on to it. Only conn_ gets the trace, so
    // creating and dropping stay out of the recorded statements.
    recreateDatabase(*s, name);
    admin_ = std::make_unique<db::Connection>(*s);
    db::ConnectionSettings own = *s;
    own.database = name;
    conn_ = std::make_unique<db::Connection>(own, trace);
    conn_->connect();
}

TestDatabase::~TestDatabase() {
    // Closed before the drop, because a transaction left open here could hold locks that the drop
    // would wait for.
    conn_.reset();
    if (admin_)
        admin_->execute(u"drop database if exists "_s + name_);
}

void killConnection(db::Connection& victim) {
    const QString id = victim.queryValue(u"select connection_id()"_s);
    db::ConnectionSettings s = victim.settings();
    // The second connection needs no database, so it works even if the victim's has been dropped.
    s.database.clear();
    db::Connection killer(s);
    killer.execute(u"kill connection "_s + id);
    // KILL only marks the thread; until the server has ended it, the victim still answers a
    // ping. Wait until it is gone, so that the next unit of work meets a dropped connection.
    for (int i = 0; i < 500; ++i) {
        if (killer.queryValue(u"select count(*) from information_schema.processlist where id = "_s +
                              id) == u"0"_s)
            return;
        QThread::msleep(10);
    }
}

OwnServer::OwnServer(const QString& name) {
    const QString shared = qEnvironmentVariable("PREHLEDY_TESTDB_DIR");
    if (shared.isEmpty()) {
        error_ = u"no test server folder (PREHLEDY_TESTDB_DIR)"_s;
        return;
    }
    // With the shared folder "/tmp/db" and the name "x" this gives "/tmp/db-x". An empty folder_
    // marks the unconfigured case, in which start() and stop() run no script.
    folder_ = shared + u'-' + name;
    start();
}

OwnServer::~OwnServer() {
    if (!folder_.isEmpty())
        script(u"stop"_s);
}

bool OwnServer::script(const QString& command) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Zero until a start has succeeded; later commands pass the known port on, so that settings
    // handed out earlier stay usable after a restart.
    if (port_ != 0)
        env.insert(u"TESTDB_PORT"_s, QString::number(port_));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(u"bash"_s, {qEnvironmentVariable("PREHLEDY_SOURCE_DIR") + u"/scripts/testdb.sh"_s,
                        command, folder_});
    if (!p.waitForFinished(180000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        error_ = u"testdb.sh "_s + command + u" failed: "_s + QString::fromLocal8Bit(p.readAll());
        return false;
    }
    // ok() requires an empty error, so a success must erase the text of an earlier failure.
    error_.clear();
    return true;
}

bool OwnServer::start() {
    if (folder_.isEmpty() || !script(u"start"_s))
        return false;
    QFile file(folder_ + u"/port"_s);
    if (!file.open(QIODevice::ReadOnly)) {
        error_ = u"no port file in "_s + folder_;
        return false;
    }
    // Unreadable text gives 0, which makes ok() false.
    port_ = QString::fromLocal8Bit(file.readAll()).trimmed().toUInt();
    return ok();
}

bool OwnServer::stop() {
    return !folder_.isEmpty() && script(u"stop"_s);
}

bool OwnServer::restart() {
    // A failed stop leaves out the start and keeps its error text.
    return stop() && start();
}

db::ConnectionSettings OwnServer::settings(const QString& database) const {
    db::ConnectionSettings s;
    s.host = u"127.0.0.1"_s;
    s.port = port_;
    s.user = u"test"_s;
    s.password = u"test"_s;
    s.database = database;
    return s;
}

} // namespace testsupport
