#pragma once
// A query and its navigable result set. open() sends the SQL and stores the whole result
// on the client (mysql_store_result); rows are then walked without the server: first/next/
// prior/last, a record number, bookmarks. openForward() reads very long results row by row
// instead, for one walk from the first row to the last. Field values are read as text (cp1250
// decoded), as bytes, or as typed QVariant values; decoding happens only for the fields read.
//
// Usage:
//     db::Query q(connection, u"select id, name from t"_s);
//     q.open();
//     for (q.first(); !q.eof(); q.next())
//         use(q.value(0).toLongLong(), q.text(u"name"_s));
//
// The connection must outlive the query. Errors throw db::Error.

#include "db/connection.h"
#include "db/field.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>

#include <memory>

namespace db {

using namespace Qt::StringLiterals;

class Query {
public:
    // A bookmark names a row of the current result; it stays valid until close()/reopen().
    using Bookmark = qint64;

    explicit Query(Connection& connection, const QString& sql = QString());
    ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    Connection& connection() const { return *connection_; }

    // The SQL text; changing it does not close an open result.
    const QString& sql() const { return sql_; }
    void setSql(const QString& sql) { sql_ = sql; }

    // Sends the SQL (connecting first when needed) and stores its result; the current row
    // is the first one (eof() at once for an empty result). A statement that returns no
    // result set (UPDATE ...) leaves the query open with no fields and no rows.
    // Opening an open query closes it first.
    void open();
    // Opens for one walk from the first row to the last: rows are read from the server one at a
    // time as next() reaches them (mysql_use_result), so memory stays that of one row however
    // many rows there are. Only first() before any next(), next(), eof() and the values of the
    // current row work; other moves throw db::Error. rowCount() counts the rows reached so far.
    // Until the last row is passed or the query closed, the connection runs no other statement.
    void openForward();
    // Closes the current result and runs the SQL again (read forward when it was); the current
    // row is the first one.
    // Values changed in memory (setValue) are lost.
    void reopen();
    void close();
    bool isOpen() const;

    // Fields of the open result.
    int fieldCount() const;
    const Field& field(int index) const;
    const Field& field(const QString& name) const { return field(requireField(name)); }
    const QList<Field>& fields() const;
    QStringList fieldNames() const;
    // Index of the field named so (letter case ignored), -1 when there is none.
    int fieldIndex(const QString& name) const;
    // As fieldIndex, but an unknown name throws db::Error.
    int requireField(const QString& name) const;

    // Navigation. eof(): after next() past the last row, or the result is empty.
    // bof(): after prior() before the first row, or the result is empty.
    qint64 rowCount() const;
    bool isEmpty() const { return rowCount() == 0; }
    void first();
    void next();
    void prior();
    void last();
    bool eof() const;
    bool bof() const;
    // Record number of the current row, counted from 1 (0 when there is no current row).
    qint64 recNo() const;
    // Moves to record number n (1..rowCount()); out of range throws db::Error.
    void setRecNo(qint64 n);

    Bookmark bookmark() const;
    void gotoBookmark(Bookmark bookmark);
    bool isValidBookmark(Bookmark bookmark) const;

    // Values of the current row. Reading with no current row (eof/bof) throws db::Error;
    // an index out of range or an unknown name throws db::Error.
    bool isNull(int index) const;
    // Text as the program shows it: text columns decoded from cp1250, numbers and dates in
    // the server's text form, binary columns decoded byte by byte as cp1250; NULL gives a
    // null QString.
    QString text(int index) const;
    // Raw bytes as the server sent them (binary columns: the stored bytes); NULL gives a
    // null QByteArray.
    QByteArray bytes(int index) const;
    // Typed value by the field's kind (see FieldKind); NULL gives a null QVariant of the
    // field's type (isNull() true).
    QVariant value(int index) const;

    bool isNull(const QString& name) const { return isNull(requireField(name)); }
    QString text(const QString& name) const { return text(requireField(name)); }
    QByteArray bytes(const QString& name) const { return bytes(requireField(name)); }
    QVariant value(const QString& name) const { return value(requireField(name)); }

    // The values of the current row, in field order.
    QVariantList rowValues() const;

    // Changes a value of the current row in memory only (the database is not touched);
    // text(), bytes() and value() return the new value until close()/reopen(). A text value
    // is kept as QString, a QByteArray as bytes, a null QVariant as NULL.
    void setValue(int index, const QVariant& value);

private:
    struct Result;
    void start(bool forward);
    // Forward reading: the row after the current one, or the end.
    void fetchForward();
    void refuseInForward(const char* move) const;
    void requireRow() const;
    void checkIndex(int index) const;
    // checkIndex and requireRow in one test (the path of every value read).
    void checkCell(int index) const;

    Connection* connection_;
    QString sql_;
    std::unique_ptr<Result> result_;
};

} // namespace db
