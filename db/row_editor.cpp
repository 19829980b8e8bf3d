#include "db/row_editor.h"

#include "common/codec.h"

#include <mysql.h>

namespace db {
namespace {

// Long data goes to the server in pieces of this size.
constexpr qsizetype blobChunk = 1 << 20;

} // namespace

TableEditor::TableEditor(Connection& connection, const QString& table)
    : connection_(&connection), table_(table) {}

QString TableEditor::whereClause(const ColumnValues& keys) const {
    if (keys.isEmpty())
        throw Error(0, QStringLiteral("No key values for table %1").arg(table_));
    QStringList parts;
    for (const auto& [column, value] : keys) {
        const QString name = Connection::quoteIdentifier(column);
        parts.append(value.isNull() ? name + QStringLiteral(" is null")
                                    : name + QStringLiteral(" = ") + connection_->literal(value));
    }
    return QStringLiteral(" where ") + parts.join(QStringLiteral(" and "));
}

quint64 TableEditor::update(const ColumnValues& keys, const ColumnValues& values) {
    if (values.isEmpty())
        throw Error(0, QStringLiteral("No values to update in table %1").arg(table_));
    QStringList sets;
    for (const auto& [column, value] : values)
        sets.append(Connection::quoteIdentifier(column) + QStringLiteral(" = ") +
                    connection_->literal(value));
    connection_->execute(QStringLiteral("update ") + Connection::quoteIdentifier(table_) +
                         QStringLiteral(" set ") + sets.join(QStringLiteral(", ")) +
                         whereClause(keys));
    return connection_->affectedRows();
}

quint64 TableEditor::insert(const ColumnValues& values) {
    if (values.isEmpty())
        throw Error(0, QStringLiteral("No values to insert into table %1").arg(table_));
    QStringList columns, literals;
    for (const auto& [column, value] : values) {
        columns.append(Connection::quoteIdentifier(column));
        literals.append(connection_->literal(value));
    }
    connection_->execute(QStringLiteral("insert into ") + Connection::quoteIdentifier(table_) +
                         QStringLiteral(" (") + columns.join(QStringLiteral(", ")) +
                         QStringLiteral(") values (") + literals.join(QStringLiteral(", ")) + u')');
    return connection_->lastInsertId();
}

quint64 TableEditor::insertRow(const QVariantList& values) {
    QStringList literals;
    for (const QVariant& value : values)
        literals.append(connection_->literal(value));
    connection_->execute(QStringLiteral("insert into ") + Connection::quoteIdentifier(table_) +
                         QStringLiteral(" values (") + literals.join(QStringLiteral(", ")) + u')');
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
        if (source.isNull(i)) {
            sql += "NULL";
            continue;
        }
        const QByteArray raw = source.bytes(i);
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
    const QString sql = QStringLiteral("update ") + Connection::quoteIdentifier(table_) +
                        QStringLiteral(" set ") + Connection::quoteIdentifier(column) +
                        QStringLiteral(" = ?") + whereClause(keys);
    MYSQL* m = connection_->handle();
    connection_->traceEvent(StatementTrace::Kind::Execute,
                            sql + QStringLiteral(" [%1 bytes]").arg(data.size()));
    MYSQL_STMT* stmt = mysql_stmt_init(m);
    if (!stmt)
        connection_->throwError(sql);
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
    bind.is_null = &isNull;
    bind.length = &length;
    if (mysql_stmt_bind_param(stmt, &bind))
        fail();
    for (qsizetype sent = 0; sent < data.size(); sent += blobChunk) {
        const qsizetype piece = std::min(blobChunk, data.size() - sent);
        if (mysql_stmt_send_long_data(stmt, 0, data.constData() + sent,
                                      static_cast<unsigned long>(piece)))
            fail();
    }
    if (mysql_stmt_execute(stmt))
        fail();
    const my_ulonglong changed = mysql_stmt_affected_rows(stmt);
    mysql_stmt_close(stmt);
    return changed == static_cast<my_ulonglong>(-1) ? 0 : changed;
}

QByteArray TableEditor::readBlob(const ColumnValues& keys, const QString& column, bool* ok) {
    Query q(*connection_, QStringLiteral("select ") + Connection::quoteIdentifier(column) +
                              QStringLiteral(" from ") + Connection::quoteIdentifier(table_) +
                              whereClause(keys) + QStringLiteral(" limit 1"));
    q.open();
    if (ok)
        *ok = !q.eof();
    return q.eof() ? QByteArray() : q.bytes(0);
}

} // namespace db
