/*
 * Asks the server about a statement before it is run, and limits what a session may do. Preparing
 * turns a refusal by the server into a plain result, and the read-only runner uses that result as
 * its gate before it opens a transaction around the caller's function. The time limit is separate:
 * it is set at once and then added to the statements the connection repeats when it opens again.
 */
#include "db/statement_check.h"

#include "common/codec.h"

#include <QRegularExpression>

#include <mysql.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace db {

PreparedStatement prepareOnly(Connection& connection, const QString& sql) {
    MYSQL* m = connection.handle();
    connection.traceEvent(StatementTrace::Kind::Prepare, sql);
    // The smart pointer closes the server's statement on every way out, the throw included.
    const std::unique_ptr<MYSQL_STMT, decltype(&mysql_stmt_close)> statement(mysql_stmt_init(m),
                                                                             &mysql_stmt_close);
    if (!statement)
        connection.throwError(sql);
    const QByteArray bytes = common::toCp1250(sql);
    PreparedStatement result;
    if (mysql_stmt_prepare(statement.get(), bytes.constData(),
                           static_cast<unsigned long>(bytes.size())) != 0) {
        // Number and text are copied out of the handle here, while it is still open. The statement
        // is masked because the error carries it to the caller.
        const Error error(mysql_stmt_errno(statement.get()),
                          common::fromCp1250(QByteArray(mysql_stmt_error(statement.get()))),
                          StatementTrace::maskPasswords(sql));
        connection.traceEvent(StatementTrace::Kind::Error,
                              QString::number(error.number()) + u' ' + error.text());
        if (error.connectionFailed())
            throw error;
        result.errorNumber = error.number();
        result.errorText = error.text();
        return result;
    }
    result.markers = mysql_stmt_param_count(statement.get());
    // No metadata means the statement returns no rows, so hasResult stays false.
    if (MYSQL_RES* metadata = mysql_stmt_result_metadata(statement.get())) {
        result.hasResult = true;
        const unsigned int n = mysql_num_fields(metadata);
        const MYSQL_FIELD* fields = mysql_fetch_fields(metadata);
        for (unsigned int i = 0; i < n; ++i)
            result.columns << common::fromCp1250(QByteArray(fields[i].name, fields[i].name_length));
        mysql_free_result(metadata);
    }
    return result;
}

// run() must use this same connection, since the transaction covers no other. A transaction
// already open on it is committed by the start of the new one.
bool runReadOnly(Connection& connection, const QString& sql, const std::function<void()>& run) {
    // The whole text is searched, so the name followed by a bracket inside a quoted text is
    // refused too. The word boundary lets my_get_lock( pass.
    static const QRegularExpression lock(u"\\bget_lock\\s*\\("_s,
                                         QRegularExpression::CaseInsensitiveOption);
    if (sql.contains(lock))
        return false;
    const PreparedStatement p = prepareOnly(connection, sql);
    if (!p.ok() || !p.hasResult || p.markers > 0)
        return false;
    // Stands outside the try: when the start fails there is nothing to roll back and run() is not
    // called.
    connection.execute(u"start transaction read only"_s);
    try {
        run();
    } catch (...) {
        // The inner try keeps a failing rollback from replacing the error of run(), which the
        // throw below passes on.
        try {
            connection.execute(u"rollback"_s);
        } catch (const Error&) {
            // A lost connection ends the transaction too.
        }
        throw;
    }
    connection.execute(u"commit"_s);
    // A named lock that a stored function took stays with the session: let it go (MariaDB
    // 10.5 and MySQL 5.7 on; an older server does not know the function).
    try {
        connection.queryValue(u"select release_all_locks()"_s);
    } catch (const Error& error) {
        if (error.connectionFailed() || error.connectionLost())
            throw;
    }
    return true;
}

void boundStatementTime(Connection& connection, unsigned int seconds) {
    const bool mariadb = connection.queryValue(u"select version()"_s).contains(u"MariaDB"_s);
    // MariaDB counts in seconds, MySQL in milliseconds: 30 gives 30 or 30000.
    const QString statement =
        mariadb ? u"set session max_statement_time = "_s + QString::number(seconds)
                : u"set session max_execution_time = "_s + QString::number(seconds * 1000);
    try {
        connection.execute(statement);
    } catch (const Error& error) {
        // Returns before the statement is kept for reopening, where it would fail again.
        if (error.number() == 1193) // unknown system variable: an older server
            return;
        throw;
    }
    QStringList session = connection.sessionStatements();
    // The same limit is kept once; another number of seconds is another text and is appended.
    if (!session.contains(statement))
        connection.setSessionStatements(session << statement);
}

} // namespace db
