#pragma once
// A statement given to the server's parser without running it: the server prepares it (it
// parses it and resolves its tables, columns and functions), the layer reads the announced
// result columns and closes it again. Nothing is executed and no data are read or changed.
// The trace records the statement as "prepare".

#include "db/connection.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace db {

struct PreparedStatement {
    // 0 when the server prepared the statement; otherwise its error number and text (1295: the
    // server cannot prepare this kind of statement).
    unsigned int errorNumber = 0;
    QString errorText;
    bool hasResult = false;    // the statement would return rows
    QStringList columns;       // their names, as the server announced them
    unsigned long markers = 0; // "?" the server took for parameter markers

    bool ok() const { return errorNumber == 0; }
};

// Prepares sql on the connection (connecting first when needed) and closes it. A refusal of
// the server is the result; a connection that is lost or cannot be opened throws db::Error.
PreparedStatement prepareOnly(Connection& connection, const QString& sql);

// A query of a report's author that a check must run to learn its rows (the option lists of
// the parameters), run so that it can change no database: only when the server prepares it as
// a query that returns rows (not SELECT ... INTO OUTFILE, DUMPFILE or @variables, nor any
// other kind of statement) and it names no GET_LOCK (a lock the session would keep), and then
// inside START TRANSACTION READ ONLY, where the server refuses every change of a table that is
// not temporary (1792: a stored function that writes, FOR UPDATE, NEXTVAL), ended right after;
// named locks that a stored function took are then let go (RELEASE_ALL_LOCKS, where known).
// run() runs the query; it is not called when the query is refused, and false is returned.
// What run() throws is thrown on, the transaction ended first.
bool runReadOnly(Connection& connection, const QString& sql, const std::function<void()>& run);

// Bounds the time of every statement of the connection's session, with the session's own
// setting (nothing global): max_statement_time on MariaDB (10.1 and later), max_execution_time
// (reading statements) on MySQL (5.7.8 and later); a server that knows neither stays unbounded.
// Kept among the session statements, so that a reopen sets it again. Connects when needed.
void boundStatementTime(Connection& connection, unsigned int seconds);

} // namespace db
