/*
 * Builds SQL text from column and value pairs and sends it through the connection; the connection
 * pointer and the table name are the only state. Updates, blob writes and blob reads share one
 * method that turns the key pairs into the where clause. Statements with typed values are put
 * together as QString, while the row copy is put together as cp1250 bytes. Only the blob write
 * uses the client library's prepared statement calls, and it has to close its statement on every
 * way out.
 */
#include "db/row_editor.h"

#include "common/codec.h"

#include <mysql.h>

using namespace Qt::StringLiterals;

namespace db {
namespace {

// Long data goes to the server in pieces of this size.
constexpr qsizetype blobChunk = 1 << 20;

} // namespace

TableEditor::TableEditor(Connection& connection, const QString& table)
    : connection_(&connection), table_(table) {}

// The pairs (id, 5) and (code, null) give " where `id` = 5 and `code` is null". The leading blank
// lets callers append the result directly to their SQL.
QString TableEditor::whereClause(const ColumnValues& keys) const {
    // Callers finish the whole SQL text before they send it, so nothing has reached the server
    // when this throws.
    if (keys.isEmpty())
        throw Error(0, u"No key values for table %1"_s.arg(table_));
    QStringList parts;
    for (const auto& [column, value] : keys) {
        const QString name = Connection::quoteIdentifier(column);
        // In SQL a comparison with "= NULL" is never true, so a null key needs its own form to
        // find rows.
        parts.append(value.isNull() ? name + u" is null"_s
                                    : name + u" = "_s + connection_->literal(value));
    }
    return u" where "_s + parts.join(u" and "_s);
}

quint64 TableEditor::update(const ColumnValues& keys, const ColumnValues& values) {
    if (values.isEmpty())
        throw Error(0, u"No values to update in table %1"_s.arg(table_));
    QStringList sets;
    // A null value needs no special case here, since literal() gives NULL and that is valid in an
    // assignment.
    for (const auto& [column, value] : values)
        sets.append(Connection::quoteIdentifier(column) + u" = "_s + connection_->literal(value));
    connection_->execute(u"update "_s + Connection::quoteIdentifier(table_) + u" set "_s +
                         sets.join(u", "_s) + whereClause(keys));
    return connection_->affectedRows();
}

quint64 TableEditor::insert(const ColumnValues& values) {
    if (values.isEmpty())
        throw Error(0, u"No values to insert into table %1"_s.arg(table_));
    QStringList columns, literals;
    // Both lists grow in the same pass, which keeps each literal at the position of its column
    // name.
    for (const auto& [column, value] : values) {
        columns.append(Connection::quoteIdentifier(column));
        literals.append(connection_->literal(value));
    }
    connection_->execute(u"insert into "_s + Connection::quoteIdentifier(table_) + u" ("_s +
                         columns.join(u", "_s) + u") values ("_s + literals.join(u", "_s) + u')');
    return connection_->lastInsertId();
}

quint64 TableEditor::insertRow(const QVariantList& values) {
    QStringList literals;
    for (const QVariant& value : values)
        literals.append(connection_->literal(value));
    connection_->execute(u"insert into "_s + Connection::quoteIdentifier(table_) + u" values ("_s +
                         literals.join(u", "_s) + u')');
    return connection_->lastInsertId();
}

quint64 TableEditor::copyCurrentRow(const Query& source) {
    // The values go as the server sent them (no conversion to numbers or dates and back),
    // so decimals, zero dates and undefined cp1250 bytes arrive unchanged.
    QByteArray sql =
        "insert into " + common::toCp1250(Connection::quoteIdentifier(table_)) + " values (";
    for (int i = 0; i < source.fieldCount(); ++i) {
        if (i)
            sql += ", ";
        // NULL is tested before the bytes are read: a null QByteArray would come out as X'' or "",
        // an empty value instead of NULL.
        if (source.isNull(i)) {
            sql += "NULL";
            continue;
        }
        const QByteArray raw = source.bytes(i);
        // These kinds go as hex, where no byte needs escaping: the bytes 00 ff become X'00ff'. The
        // other kinds, numbers and dates included, go as escaped text in double quotes, and the
        // server converts them to the column's type.
        switch (source.field(i).kind) {
        case FieldKind::Binary:
        case FieldKind::Bit:
        case FieldKind::Other:
            sql += "X'" + raw.toHex() + '\'';
            break;
        default:
            sql += '"' + connection_->escapeBytes(raw) + '"';
        }
    }
    sql += ')';
    connection_->executeRaw(sql);
    return connection_->lastInsertId();
}

quint64 TableEditor::writeBlob(const ColumnValues& keys, const QString& column,
                               const QByteArray& data) {
    const QString sql = u"update "_s + Connection::quoteIdentifier(table_) + u" set "_s +
                        Connection::quoteIdentifier(column) + u" = ?"_s + whereClause(keys);
    MYSQL* m = connection_->handle();
    // The trace gets the size of the data, not the data itself.
    connection_->traceEvent(StatementTrace::Kind::Execute, sql + u" [%1 bytes]"_s.arg(data.size()));
    MYSQL_STMT* stmt = mysql_stmt_init(m);
    if (!stmt)
        connection_->throwError(sql);
    // The number and message are copied into the Error before mysql_stmt_close, because closing
    // frees the statement that holds them. A failing call after mysql_stmt_init has to end here,
    // or the statement leaks.
    const auto fail = [&]() {
        const Error error(mysql_stmt_errno(stmt),
                          common::fromCp1250(QByteArray(mysql_stmt_error(stmt))), sql);
        mysql_stmt_close(stmt);
        connection_->traceEvent(StatementTrace::Kind::Error,
                                QString::number(error.number()) + u' ' + error.text());
        throw error;
    };
    const QByteArray bytes = common::toCp1250(sql);
    if (mysql_stmt_prepare(stmt, bytes.constData(), static_cast<unsigned long>(bytes.size())))
        fail();
    MYSQL_BIND bind{};
    my_bool isNull = data.isNull();
    unsigned long length = 0;
    static char none = 0; // an empty value needs a buffer, or it goes as NULL
    bind.buffer_type = MYSQL_TYPE_LONG_BLOB;
    bind.buffer = &none;
    // The bind holds pointers, so isNull, length and the buffer must live until mysql_stmt_execute
    // has run.
    bind.is_null = &isNull;
    bind.length = &length;
    if (mysql_stmt_bind_param(stmt, &bind))
        fail();
    // Successive pieces are appended to parameter 0: 2.5 MiB go as 1, 1 and 0.5 MiB. Null or empty
    // data skips the loop, and the bind alone then tells NULL from an empty value.
    for (qsizetype sent = 0; sent < data.size(); sent += blobChunk) {
        const qsizetype piece = std::min(blobChunk, data.size() - sent);
        if (mysql_stmt_send_long_data(stmt, 0, data.constData() + sent,
                                      static_cast<unsigned long>(piece)))
            fail();
    }
    if (mysql_stmt_execute(stmt))
        fail();
    // The count belongs to the statement, so it is read before the close.
    const my_ulonglong changed = mysql_stmt_affected_rows(stmt);
    mysql_stmt_close(stmt);
    // The library reports an error as -1 in an unsigned type; it becomes 0 rather than a huge
    // count.
    return changed == static_cast<my_ulonglong>(-1) ? 0 : changed;
}

QByteArray TableEditor::readBlob(const ColumnValues& keys, const QString& column, bool* ok) {
    Query q(*connection_, u"select "_s + Connection::quoteIdentifier(column) + u" from "_s +
                              Connection::quoteIdentifier(table_) + whereClause(keys) +
                              u" limit 1"_s);
    q.open();
    if (ok)
        *ok = !q.eof();
    // eof() is tested first because bytes() throws when there is no current row.
    return q.eof() ? QByteArray() : q.bytes(0);
}

} // namespace db
