#include "db/statement_check.h"

#include "common/codec.h"

#include <mysql.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace db {

PreparedStatement prepareOnly(Connection& connection, const QString& sql) {
    MYSQL* m = connection.handle();
    connection.traceEvent(StatementTrace::Kind::Prepare, sql);
    const std::unique_ptr<MYSQL_STMT, decltype(&mysql_stmt_close)> statement(mysql_stmt_init(m),
                                                                             &mysql_stmt_close);
    if (!statement)
        connection.throwError(sql);
    const QByteArray bytes = common::toCp1250(sql);
    PreparedStatement result;
    if (mysql_stmt_prepare(statement.get(), bytes.constData(),
                           static_cast<unsigned long>(bytes.size())) != 0) {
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

} // namespace db
