#pragma once
// Changes rows of one table: updates columns of the row(s) found by key values, appends
// rows, copies the current row of a query, reads and writes blob columns. Every value goes
// into the statement as a literal made by Connection::literal() (escaped text, hex bytes)
// or is bound to a prepared statement (writeBlob); names are put in backticks.

#include "db/connection.h"
#include "db/query.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

#include <utility>

namespace db {

// Column name and value pairs, in order.
using ColumnValues = QList<std::pair<QString, QVariant>>;

class TableEditor {
public:
    // table: a table name, optionally database.table.
    TableEditor(Connection& connection, const QString& table);

    const QString& table() const { return table_; }

    // "update T set c1 = v1, ... where k1 = w1 and ..." (a null key value compares with
    // IS NULL). Returns the number of rows the keys found. Empty keys or values throw db::Error.
    quint64 update(const ColumnValues& keys, const ColumnValues& values);

    // "insert into T (c1, ...) values (v1, ...)". Returns the AUTO_INCREMENT id made, or 0.
    quint64 insert(const ColumnValues& values);
    // "insert into T values (v1, ...)": the values by column position.
    quint64 insertRow(const QVariantList& values);
    // Appends a row whose columns take, position by position, the values of the current row
    // of source (the shared record copy); source must have the table's column count.
    quint64 copyCurrentRow(const Query& source);

    // Writes bytes into column of the row(s) found by keys with a prepared statement (the
    // bytes are bound, not spliced into the text; a null QByteArray writes NULL). Returns
    // the number of rows the keys found.
    quint64 writeBlob(const ColumnValues& keys, const QString& column, const QByteArray& data);
    // Reads column of the first row found by keys; a null QByteArray when the value is
    // NULL or no row matches (ok, when given, is false for no row).
    QByteArray readBlob(const ColumnValues& keys, const QString& column, bool* ok = nullptr);

private:
    QString whereClause(const ColumnValues& keys) const;

    Connection* connection_;
    QString table_;
};

} // namespace db
