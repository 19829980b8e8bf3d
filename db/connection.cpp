#include "db/connection.h"

#include "db/query.h"

#include "common/codec.h"

#include <QDateTime>

#include <errmsg.h>
#include <mysql.h>

#include <cmath>
#include <vector>

using namespace Qt::StringLiterals;

namespace db {
namespace {

QByteArray nativeText(const QString& text) {
    return common::toCp1250(text);
}

const char* orNull(const QByteArray& bytes) {
    return bytes.isEmpty() ? nullptr : bytes.constData();
}

} // namespace

Connection::Connection(StatementTrace* trace) : trace_(trace) {}

Connection::Connection(const ConnectionSettings& settings, StatementTrace* trace)
    : settings_(settings), trace_(trace) {}

Connection::~Connection() {
    closeHandle();
}

void Connection::closeHandle() {
    if (!mysql_)
        return;
    mysql_close(mysql_);
    mysql_ = nullptr;
    ++generation_;
}

void Connection::traceEvent(StatementTrace::Kind kind, const QString& text) const {
    if (trace_)
        trace_->record(kind, text);
}

void Connection::connect() {
    if (mysql_)
        return;
    const ConnectionSettings& s = settings_;
    // Who we connect to, for the trace and errors; the password is never part of it.
    const QString target =
        s.user + u'@' + (s.socket.isEmpty() ? s.host + u':' + QString::number(s.port) : s.socket) +
        u'/' + s.database + (s.compressed ? u" compressed"_s : QString());
    traceEvent(StatementTrace::Kind::Connect, target);

    MYSQL* m = mysql_init(nullptr);
    if (!m)
        throw Error(CR_OUT_OF_MEMORY, u"Out of memory"_s, target);
    mysql_options(m, MYSQL_SET_CHARSET_NAME, "cp1250");
    if (s.compressed)
        mysql_options(m, MYSQL_OPT_COMPRESS, nullptr);
    // Host and port mean TCP, also for "localhost" (which the client library would otherwise
    // take for its default Unix socket, ignoring the port).
    const unsigned int protocol = s.socket.isEmpty() ? MYSQL_PROTOCOL_TCP : MYSQL_PROTOCOL_SOCKET;
    mysql_options(m, MYSQL_OPT_PROTOCOL, &protocol);
    if (s.connectTimeout > 0)
        mysql_options(m, MYSQL_OPT_CONNECT_TIMEOUT, &s.connectTimeout);
    if (s.readTimeout > 0) {
        mysql_options(m, MYSQL_OPT_READ_TIMEOUT, &s.readTimeout);
        mysql_options(m, MYSQL_OPT_WRITE_TIMEOUT, &s.readTimeout);
    }
    const QByteArray host = nativeText(s.host), user = nativeText(s.user),
                     password = nativeText(s.password), database = nativeText(s.database),
                     socket = nativeText(s.socket);
    // Results of stored procedures need CLIENT_MULTI_RESULTS; several statements in one
    // call are not allowed (scripts are split by the layer). Updates count the rows their
    // condition found, also those already holding the new values (CLIENT_FOUND_ROWS).
    if (!mysql_real_connect(m, s.socket.isEmpty() ? orNull(host) : nullptr, orNull(user),
                            password.constData(), orNull(database), s.port,
                            s.socket.isEmpty() ? nullptr : socket.constData(),
                            CLIENT_MULTI_RESULTS | CLIENT_FOUND_ROWS)) {
        const Error error(mysql_errno(m), common::fromCp1250(QByteArray(mysql_error(m))), target);
        mysql_close(m);
        traceEvent(StatementTrace::Kind::Error,
                   QString::number(error.number()) + u' ' + error.text());
        throw error;
    }
    mysql_ = m;
    ++generation_;
    // The session settings of every opening; a reopen runs exactly the same.
    try {
        applySessionSettings();
    } catch (const Error&) {
        closeHandle();
        throw;
    }
}

void Connection::applySessionSettings() {
    execute(u"set sql_mode=\"\""_s);
    for (const QString& statement : std::as_const(sessionStatements_))
        execute(statement);
}

void Connection::disconnect() {
    if (!mysql_)
        return;
    traceEvent(StatementTrace::Kind::Disconnect,
               settings_.user + u'@' + settings_.host + u'/' + settings_.database);
    closeHandle();
}

bool Connection::ensureOpen() {
    if (mysql_) {
        if (mysql_ping(mysql_) == 0)
            return false;
        // Gone (2006 server has gone away, 2013 lost, 1927 killed, 4031 idle time-out) or
        // unusable for another reason: either way only a new connection can do the work.
        traceEvent(StatementTrace::Kind::Error,
                   QString::number(mysql_errno(mysql_)) + u' ' +
                       common::fromCp1250(QByteArray(mysql_error(mysql_))) +
                       u" (the connection is opened again)"_s);
        closeHandle();
    }
    connect();
    return true;
}

st_mysql* Connection::handle() {
    connect();
    return mysql_;
}

void Connection::throwError(const QString& statement) const {
    const unsigned int number = mysql_ ? mysql_errno(mysql_) : 0;
    const QString text =
        mysql_ ? common::fromCp1250(QByteArray(mysql_error(mysql_))) : u"Not connected"_s;
    traceEvent(StatementTrace::Kind::Error, QString::number(number) + u' ' + text);
    throw Error(number, text, StatementTrace::maskPasswords(statement));
}

void Connection::execute(const QString& sql) {
    run(nativeText(sql), sql);
}

void Connection::executeRaw(const QByteArray& sql) {
    // Long statements (data) are traced and reported by their beginning only.
    run(sql, common::fromCp1250(sql.left(2000)));
}

void Connection::run(const QByteArray& sql, const QString& shown) {
    MYSQL* m = handle();
    traceEvent(StatementTrace::Kind::Execute, shown);
    if (mysql_real_query(m, sql.constData(), static_cast<unsigned long>(sql.size())) != 0)
        throwError(shown);
    // Read and drop whatever the statement returned (also every result of a procedure).
    bool firstResult = true;
    for (;;) {
        MYSQL_RES* res = mysql_store_result(m);
        if (res)
            mysql_free_result(res);
        else if (mysql_field_count(m) != 0)
            throwError(shown);
        if (firstResult) {
            // Reading further results resets the counts; keep those of the statement.
            const my_ulonglong n = mysql_affected_rows(m);
            affectedRows_ = n == static_cast<my_ulonglong>(-1) ? 0 : n;
            lastInsertId_ = mysql_insert_id(m);
            firstResult = false;
        }
        const int more = mysql_next_result(m);
        if (more > 0)
            throwError(shown);
        if (more < 0)
            break;
    }
}

QString Connection::queryValue(const QString& sql) {
    Query q(*this, sql);
    q.open();
    if (q.eof() || q.fieldCount() == 0)
        return QString();
    return q.text(0);
}

QByteArray Connection::escapeBytes(const QByteArray& bytes) const {
    unsigned int status = 0;
    if (mysql_)
        mariadb_get_infov(mysql_, MARIADB_CONNECTION_SERVER_STATUS, &status);
    if (status & SERVER_STATUS_NO_BACKSLASH_ESCAPES) {
        // Backslash is an ordinary character then; the double quote that encloses the value
        // is escaped by doubling it.
        QByteArray out = bytes;
        out.replace('"', QByteArrayLiteral("\"\""));
        return out;
    }
    std::vector<char> buffer(static_cast<size_t>(bytes.size()) * 2 + 1);
    const auto length = static_cast<unsigned long>(bytes.size());
    // Without a connection the plain escaping is the same: cp1250 is a single-byte charset. The
    // client library must have been set up for it, which a connection does on its first use.
    if (!mysql_) {
        static const bool libraryReady = mysql_library_init(0, nullptr, nullptr) == 0;
        if (!libraryReady)
            throw Error(0, u"the database client library cannot be initialised"_s);
    }
    const unsigned long n =
        mysql_ ? mysql_real_escape_string(mysql_, buffer.data(), bytes.constData(), length)
               : mysql_escape_string(buffer.data(), bytes.constData(), length);
    return QByteArray(buffer.data(), static_cast<qsizetype>(n));
}

QString Connection::quote(const QString& value) const {
    return common::fromCp1250(escapeBytes(nativeText(value)));
}

QString Connection::quoted(const QString& value) const {
    return u'"' + quote(value) + u'"';
}

QString Connection::literal(const QVariant& value) const {
    if (value.isNull() || !value.isValid())
        return u"NULL"_s;
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? u"1"_s : u"0"_s;
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Char:
    case QMetaType::SChar:
        return QString::number(value.toLongLong());
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UChar:
        return QString::number(value.toULongLong());
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        return std::isfinite(d) ? QString::number(d, 'g', 17) : u"NULL"_s;
    }
    case QMetaType::QDate:
        return u'"' + value.toDate().toString(u"yyyy-MM-dd"_s) + u'"';
    case QMetaType::QTime:
        return u'"' + value.toTime().toString(u"hh:mm:ss"_s) + u'"';
    case QMetaType::QDateTime:
        return u'"' + value.toDateTime().toString(u"yyyy-MM-dd hh:mm:ss"_s) + u'"';
    case QMetaType::QByteArray:
        return u"X'"_s + QString::fromLatin1(value.toByteArray().toHex()) + u'\'';
    default:
        return quoted(value.toString());
    }
}

QString Connection::quoteIdentifier(const QString& name) {
    if (name.startsWith(u'`'))
        return name;
    QStringList parts = name.split(u'.');
    for (QString& part : parts) {
        part.replace(u"`"_s, u"``"_s);
        part = u'`' + part + u'`';
    }
    return parts.join(u'.');
}

unsigned int Connection::errorNumber() const {
    return mysql_ ? mysql_errno(mysql_) : 0;
}

QString Connection::errorText() const {
    return mysql_ ? common::fromCp1250(QByteArray(mysql_error(mysql_))) : QString();
}

} // namespace db
