#pragma once
// A connection to a MySQL/MariaDB server through MariaDB Connector/C. Statement text is
// QString in the program and cp1250 on the wire: the connection character set is cp1250 and
// the layer converts both ways (common/codec.h). Binary columns (charset 63) stay bytes.
//
// Not copyable; one thread. Queries and editors keep a reference to their connection, which
// must outlive them. Every failure throws db::Error.

#include "db/error.h"
#include "db/statement_trace.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

struct st_mysql;

namespace db {

using namespace Qt::StringLiterals;

struct ConnectionSettings {
    QString host = u"localhost"_s;
    unsigned int port = 3306;
    QString database;
    QString user;
    QString password;       // never traced nor put into an error
    bool compressed = true; // compressed client/server protocol
    QString socket;         // Unix socket; used when not empty (host and port are then ignored);
                            // otherwise TCP to host:port, "localhost" included
    unsigned int connectTimeout = 0; // seconds to wait for the server to answer; 0: the
                                     // client library's default
    unsigned int readTimeout = 0;    // seconds to wait for each answer of the server (and for
                                     // each write to it); 0: no bound. A statement whose answer
                                     // takes longer fails with a lost connection (2013).
};

class Connection {
public:
    // trace: where statements are recorded; nullptr records nothing. Not owned.
    explicit Connection(StatementTrace* trace = nullptr);
    explicit Connection(const ConnectionSettings& settings, StatementTrace* trace = nullptr);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // New settings take effect at the next connect(); a connected connection stays as it is.
    void setSettings(const ConnectionSettings& settings) { settings_ = settings; }
    const ConnectionSettings& settings() const { return settings_; }
    ConnectionSettings& settings() { return settings_; }

    void setTrace(StatementTrace* trace) { trace_ = trace; }
    StatementTrace* trace() const { return trace_; }

    // Connects with the settings (character set cp1250, compression as set), empties the SQL
    // mode and runs the session statements, before anything else is sent. Does nothing when
    // already connected. Throws db::Error (the server's number and text) on failure; a session
    // statement that fails closes the connection again.
    void connect();
    void disconnect();
    bool isConnected() const { return mysql_ != nullptr; }

    // Statements that every opening of the connection runs right after it connects, in
    // order (a reopen by ensureOpen() included), e.g. "SET names cp1250;". Set before
    // connect(); a connected connection does not run them again until it is reopened.
    void setSessionStatements(const QStringList& statements) { sessionStatements_ = statements; }
    const QStringList& sessionStatements() const { return sessionStatements_; }

    // Before a unit of work (a run, a tab fill, a store, a lookup): connects when not
    // connected; when connected, asks the server whether the connection is still there
    // (one round trip) and, when the server has dropped it (idle time-out, restart, KILL),
    // opens it again exactly as connect() does, session settings included. A result read
    // forward on the old connection is lost. Throws db::Error when it cannot connect.
    // Returns true when it (re)opened the connection.
    bool ensureOpen();

    // Counts the openings and closings of the connection; a query compares it to know
    // whether its result still belongs to the open connection.
    quint64 generation() const { return generation_; }

    // Runs one statement (connecting first when needed); a result it returns is read and
    // dropped. Throws db::Error with the statement.
    void execute(const QString& sql);
    // Same for statement bytes already in cp1250 (e.g. a statement holding binary data).
    void executeRaw(const QByteArray& sql);
    // Of the last statement run by execute()/executeRaw(): the rows it changed (for an
    // update: the rows its condition found) and the AUTO_INCREMENT id an insert made.
    quint64 affectedRows() const { return affectedRows_; }
    quint64 lastInsertId() const { return lastInsertId_; }

    // The first column of the first row of a query as text; a null QString for no row or
    // NULL. Convenience for lookups.
    QString queryValue(const QString& sql);

    // Escapes value with the connection's escaping (mysql_real_escape_string in cp1250) for
    // use INSIDE the double (or single) quotes that the statement already has:
    //     "where name = \"" + c.quote(v) + "\""
    // quote() does NOT add quotes. It neutralises ", ', \, NUL, CR, LF and Ctrl-Z. When the
    // session runs with NO_BACKSLASH_ESCAPES it doubles the double quote instead, so the
    // result is then fit for double quotes only (the form the program's statements use).
    // Works before connect() as well (same escaping, cp1250 is a single-byte charset).
    QString quote(const QString& value) const;
    // quote() wrapped in double quotes: "\"" + quote(value) + "\"".
    QString quoted(const QString& value) const;
    // Escapes raw bytes (already cp1250 or binary) the same way; no quotes added.
    QByteArray escapeBytes(const QByteArray& bytes) const;

    // A value as an SQL literal: NULL for a null QVariant, numbers and bools unquoted,
    // QDate "yyyy-MM-dd", QDateTime "yyyy-MM-dd hh:mm:ss", QTime "hh:mm:ss", QByteArray as a
    // hex literal X'..', everything else as quoted() text.
    QString literal(const QVariant& value) const;

    // An identifier in backticks (each part of db.table separately, backticks doubled);
    // a name already starting with a backtick is returned as it is.
    static QString quoteIdentifier(const QString& name);

    // The database's current error number and text (0 and empty when none).
    unsigned int errorNumber() const;
    QString errorText() const;

    // For the layer's own classes (Query, TableEditor): the native handle, connecting first.
    st_mysql* handle();
    // Records an event in the trace, when there is one.
    void traceEvent(StatementTrace::Kind kind, const QString& text) const;
    // Throws db::Error from the handle's current error, with the statement.
    [[noreturn]] void throwError(const QString& statement) const;

private:
    // The session settings every connection starts with, sent right after it opens: an empty
    // SQL mode, then the session statements. The catalogue's scripts and the programs' statements
    // were written for the lax servers of their time; current servers start strict and would refuse
    // a value too long for its column (the history record's PC number, for one) instead of cutting
    // it.
    void applySessionSettings();
    // Sends statement bytes and drops their results; shown is the text traced and reported.
    void run(const QByteArray& sql, const QString& shown);

    // Closes the native handle (no trace).
    void closeHandle();

    ConnectionSettings settings_;
    QStringList sessionStatements_;
    StatementTrace* trace_ = nullptr;
    st_mysql* mysql_ = nullptr;
    quint64 generation_ = 0;
    quint64 affectedRows_ = 0;
    quint64 lastInsertId_ = 0;
};

} // namespace db
