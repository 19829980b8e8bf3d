/*
 * Exercises queries against a live test server: field kinds and typed values, NULL against empty
 * values, navigation, reopening, changes in memory, and reading forward row by row. Each test
 * creates the tables it needs, opens a query and checks the current row after every kind of move.
 * Stored results are expected to allow any move and to survive a disconnect. Forward results are
 * expected to refuse moves back and to give the connection free again once they are finished or
 * closed.
 */
#include "db/query.h"

#include "testdb.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class QueryTest : public dbtest::DbTest {};

TEST_F(QueryTest, FieldKindsAndTypedValues) {
    db::Connection& c = *connection;
    c.execute(u"drop table if exists types"_s);
    // One column for each kind of server type; the expected kinds further down follow this column
    // order.
    c.execute(u"create table types (i int primary key, u bigint unsigned, d decimal(12,2),"
              " f double, dt date, ts datetime, tm time, v varchar(20), ch char(3), tx text,"
              " bl blob, vb varbinary(10), b bit(10), e enum('a','b'), mt mediumtext)"
              " character set cp1250"_s);
    // The bigint value is 2^64 - 1, which fits only an unsigned 64-bit type, so it shows whether
    // the unsigned flag is respected.
    c.execute(u"insert into types values (-5, 18446744073709551615, -1234567.89, 0.5,"
              " '2024-02-29', '2024-03-01 13:14:15', '10:20:30', 'Žluťák', 'ab', 'dlouhý text',"
              " x'00ff10', x'0102', b'1000000001', 'b', 'memo')"_s);
    // All columns but the key stay NULL. Ordered by i, this row comes after the one with -5.
    c.execute(u"insert into types (i) values (2)"_s);
    db::Query q(c, u"select * from types order by i"_s);
    q.open();
    using K = db::FieldKind;
    const QList<K> kinds = {K::Integer,  K::Integer, K::Decimal, K::Float, K::Date,
                            K::DateTime, K::Time,    K::Text,    K::Text,  K::LongText,
                            K::Binary,   K::Binary,  K::Bit,     K::Text,  K::LongText};
    // ASSERT stops the test here, as the loop below would otherwise index beyond one of the two
    // lists.
    ASSERT_EQ(q.fieldCount(), kinds.size());
    for (int i = 0; i < kinds.size(); ++i)
        EXPECT_EQ(q.field(i).kind, kinds[i]) << q.field(i).name.toStdString();
    // Blob and text columns share type codes in the protocol; charset 63, the binary one, tells
    // them apart.
    EXPECT_EQ(q.field(u"bl"_s).charset, 63u);
    EXPECT_NE(q.field(u"tx"_s).charset, 63u);
    EXPECT_TRUE(q.field(u"v"_s).isPlainText());
    EXPECT_FALSE(q.field(u"tx"_s).isPlainText());
    EXPECT_TRUE(q.field(u"i"_s).primaryKey);
    EXPECT_TRUE(q.field(u"u"_s).isUnsigned);
    EXPECT_EQ(q.field(0).table, u"types"_s);

    EXPECT_EQ(q.value(u"i"_s), QVariant(-5LL));
    EXPECT_EQ(q.value(u"u"_s), QVariant(18446744073709551615ULL));
    EXPECT_DOUBLE_EQ(q.value(u"d"_s).toDouble(), -1234567.89);
    EXPECT_EQ(q.text(u"d"_s), u"-1234567.89"_s);
    EXPECT_DOUBLE_EQ(q.value(u"f"_s).toDouble(), 0.5);
    EXPECT_EQ(q.value(u"dt"_s), QVariant(QDate(2024, 2, 29)));
    EXPECT_EQ(q.value(u"ts"_s), QVariant(QDateTime(QDate(2024, 3, 1), QTime(13, 14, 15))));
    EXPECT_EQ(q.value(u"tm"_s), QVariant(QTime(10, 20, 30)));
    EXPECT_EQ(q.value(u"v"_s), QVariant(u"Žluťák"_s));
    EXPECT_EQ(q.text(u"ch"_s), u"ab"_s);
    EXPECT_EQ(q.value(u"tx"_s), QVariant(u"dlouhý text"_s));
    EXPECT_EQ(q.value(u"bl"_s), QVariant(QByteArray("\x00\xff\x10", 3)));
    EXPECT_EQ(q.bytes(u"vb"_s), QByteArray("\x01\x02", 2));
    // The bit value arrives as the bytes 02 01, high byte first: 2 * 256 + 1 = 513. text() shows
    // the same number in decimal, not the raw bytes.
    EXPECT_EQ(q.value(u"b"_s), QVariant(qulonglong(513)));
    EXPECT_EQ(q.text(u"b"_s), u"513"_s);
    EXPECT_EQ(q.text(u"e"_s), u"b"_s);

    // The second row: every column but the key is NULL, as a null value of its type.
    q.next();
    for (int i = 1; i < q.fieldCount(); ++i) {
        EXPECT_TRUE(q.isNull(i));
        EXPECT_TRUE(q.value(i).isNull());
        EXPECT_TRUE(q.text(i).isNull());
        EXPECT_TRUE(q.bytes(i).isNull());
    }
    // A null value still carries the type of its column, so code that looks at the type works for
    // NULL too.
    EXPECT_EQ(q.value(u"dt"_s).typeId(), QMetaType::QDate);
    EXPECT_EQ(q.value(u"v"_s).typeId(), QMetaType::QString);
    EXPECT_EQ(q.value(u"bl"_s).typeId(), QMetaType::QByteArray);
}

TEST_F(QueryTest, NumbersReadAsTheFullConversionReadsThem) {
    db::Query q(*connection,
                u"select cast('0.1' as decimal(5,2)), cast('-1234567.89' as decimal(12,2)),"
                " cast('123456789012.34' as decimal(20,2)), cast('99999999999999.99' as"
                " decimal(20,2)), cast('1234567890123456789.123' as decimal(30,3)),"
                " 1e300, -2.5e-7, 0.1e0, cast(0 as decimal(5,2)), cast('-0.07' as decimal(5,2))"_s);
    q.open();
    for (int i = 0; i < q.fieldCount(); ++i) {
        bool ok = false;
        const double expected = q.text(i).toDouble(&ok);
        ASSERT_TRUE(ok) << q.text(i).toStdString();
        EXPECT_EQ(q.value(i).toDouble(), expected) << q.text(i).toStdString();
    }
}

TEST_F(QueryTest, EmptyStringsAndZeroDatesAreNotNull) {
    db::Connection& c = *connection;
    // An empty sql_mode lets the server accept the zero date, which strict settings may reject.
    c.execute(u"set session sql_mode = ''"_s);
    c.execute(u"drop table if exists zero"_s);
    c.execute(u"create table zero (d date, v varchar(5), b blob)"_s);
    c.execute(u"insert into zero values ('0000-00-00', '', '')"_s);
    db::Query q(c, u"select * from zero"_s);
    q.open();
    EXPECT_FALSE(q.isNull(0));
    EXPECT_EQ(q.text(0), u"0000-00-00"_s);
    // isNull() and value().isNull() differ here: the column is not NULL, but QDate cannot hold the
    // date. Only isNull() tells whether the database has NULL.
    EXPECT_TRUE(q.value(0).isNull()); // no such date
    EXPECT_FALSE(q.isNull(1));
    // An empty string must be empty but not null, since a null QString stands for NULL.
    EXPECT_FALSE(q.text(1).isNull());
    EXPECT_TRUE(q.text(1).isEmpty());
    EXPECT_FALSE(q.bytes(2).isNull());
    EXPECT_TRUE(q.bytes(2).isEmpty());
}

TEST_F(QueryTest, LongTextOfAnExpressionKeepsItsCharset) {
    // Expressions: binary when the server says charset 63, text otherwise.
    db::Query q(*connection, u"select repeat('ř', 2000) as t, unhex('00ff') as b, 1 + 1 as n"_s);
    q.open();
    // The server chooses the type of an expression by its length, so both text kinds are accepted;
    // what matters is that it is not taken for binary.
    EXPECT_TRUE(q.field(0).kind == db::FieldKind::LongText ||
                q.field(0).kind == db::FieldKind::Text);
    EXPECT_EQ(q.text(0), QString(2000, u'ř'));
    EXPECT_EQ(q.field(1).kind, db::FieldKind::Binary);
    EXPECT_EQ(q.bytes(1), QByteArray("\x00\xff", 2));
    EXPECT_EQ(q.field(2).kind, db::FieldKind::Integer);
}

TEST_F(QueryTest, NavigationRecordNumbersAndBookmarks) {
    db::Connection& c = *connection;
    c.execute(u"drop table if exists nav"_s);
    c.execute(u"create table nav (n int)"_s);
    c.execute(u"insert into nav values (1), (2), (3), (4), (5)"_s);
    db::Query q(c, u"select n from nav order by n"_s);
    q.open();
    EXPECT_EQ(q.rowCount(), 5);
    // open() already stands on the first row, without a call to first().
    EXPECT_EQ(q.recNo(), 1);
    EXPECT_FALSE(q.eof());
    EXPECT_FALSE(q.bof());

    QStringList seen;
    for (q.first(); !q.eof(); q.next())
        seen << q.text(0);
    EXPECT_EQ(seen, QStringList({u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s}));
    EXPECT_EQ(q.recNo(), 0);
    EXPECT_THROW(q.text(0), db::Error); // no current row at the end
    q.next();                           // stays at the end
    EXPECT_TRUE(q.eof());

    seen.clear();
    // last() leaves the end state reached by the walk above, and prior() from row 1 goes to bof,
    // again without a current row.
    for (q.last(); !q.bof(); q.prior())
        seen << q.text(0);
    EXPECT_EQ(seen, QStringList({u"5"_s, u"4"_s, u"3"_s, u"2"_s, u"1"_s}));
    EXPECT_THROW(q.value(0), db::Error);

    // A record number can be set from the bof state too.
    q.setRecNo(3);
    EXPECT_EQ(q.text(0), u"3"_s);
    const db::Query::Bookmark mark = q.bookmark();
    EXPECT_TRUE(q.isValidBookmark(mark));
    q.last();
    EXPECT_EQ(q.recNo(), 5);
    q.gotoBookmark(mark);
    EXPECT_EQ(q.text(0), u"3"_s);
    EXPECT_EQ(q.recNo(), 3);
    q.next();
    EXPECT_EQ(q.text(0), u"4"_s);
    // 6 and 0 lie just outside the valid range 1 to 5.
    EXPECT_THROW(q.setRecNo(6), db::Error);
    EXPECT_THROW(q.setRecNo(0), db::Error);
    EXPECT_THROW(q.gotoBookmark(99), db::Error);
    EXPECT_EQ(q.text(0), u"4"_s); // a failed move leaves the row

    // An empty result is at both ends at once, yet it is open and its fields are known.
    db::Query empty(c, u"select n from nav where n > 100"_s);
    empty.open();
    EXPECT_TRUE(empty.isOpen());
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_TRUE(empty.eof());
    EXPECT_TRUE(empty.bof());
    EXPECT_EQ(empty.fieldCount(), 1);
    EXPECT_EQ(empty.recNo(), 0);
    EXPECT_THROW(empty.text(0), db::Error);
}

// Moves in mixed order must land on the right row whatever was read before. In the second list,
// for example, the query goes to 10 and 11, back to 5 and 6, and then to 11 again. Row n holds the
// number n, so a wrong position shows at once.
TEST_F(QueryTest, RowsReachedInAnyOrder) {
    db::Connection& c = *connection;
    c.execute(u"drop table if exists jumps"_s);
    c.execute(u"create table jumps (n int)"_s);
    // seq_1_to_50 is a virtual table of MariaDB's sequence engine, which supplies the numbers 1 to
    // 50.
    c.execute(u"insert into jumps select seq from seq_1_to_50"_s);
    const QList<QList<qint64>> orders = {
        {50, 1, 2, 3},           // the end first, then the start
        {10, 5, 11, 12, 30, 29}, // forward past the known rows after a step back
        {1, 2, 3, 2, 4, 49, 50}, // back and forth
        {25, 26, 27, 1, 28, 50}, // continue after a jump to the start
    };
    for (const QList<qint64>& order : orders) {
        db::Query q(c, u"select n from jumps order by n"_s);
        q.open();
        for (qint64 n : order) {
            q.setRecNo(n);
            EXPECT_EQ(q.value(0).toLongLong(), n);
            // Row 50 is the last; next() from there would leave no row to read.
            if (n < 50) {
                q.next();
                EXPECT_EQ(q.text(0), QString::number(n + 1));
            }
        }
        q.last();
        EXPECT_EQ(q.text(0), u"50"_s);
    }
}

TEST_F(QueryTest, ReopenRunsTheSqlAgain) {
    // Statements can run on the same connection while q is open, because its rows are already on
    // the client.
    db::Connection& c = *connection;
    c.execute(u"drop table if exists reo"_s);
    c.execute(u"create table reo (n int)"_s);
    c.execute(u"insert into reo values (1), (2)"_s);
    db::Query q(c, u"select n from reo order by n"_s);
    q.open();
    q.last();
    q.setValue(0, 99);
    EXPECT_EQ(q.text(0), u"99"_s);
    c.execute(u"insert into reo values (3)"_s);
    EXPECT_EQ(q.rowCount(), 2); // the stored result does not change by itself
    q.reopen();
    EXPECT_EQ(q.rowCount(), 3);
    EXPECT_EQ(q.recNo(), 1);
    q.setRecNo(2);
    EXPECT_EQ(q.text(0), u"2"_s); // the change in memory is gone

    // A new SQL text takes effect at the next open.
    q.setSql(u"select n * 10 from reo order by n"_s);
    // The result still belongs to the old SQL, so the second row reads 2 and not 20.
    EXPECT_EQ(q.text(0), u"2"_s);
    q.reopen();
    EXPECT_EQ(q.text(0), u"10"_s);
    q.close();
    EXPECT_FALSE(q.isOpen());
    // A closed query reports eof(), so the usual loop over its rows ends at once instead of
    // throwing.
    EXPECT_TRUE(q.eof());
    EXPECT_EQ(q.fieldCount(), 0);

    db::Query bad(c, u"select nothing from reo"_s);
    EXPECT_THROW(bad.open(), db::Error);
    // A failed open() leaves the query closed, with no half-built result.
    EXPECT_FALSE(bad.isOpen());
}

TEST_F(QueryTest, FieldsByNameIgnoreCase) {
    db::Query q(*connection, u"select 1 as Cislo, 'x' as `Název`"_s);
    q.open();
    EXPECT_EQ(q.fieldNames(), QStringList({u"Cislo"_s, u"Název"_s}));
    EXPECT_EQ(q.fieldIndex(u"CISLO"_s), 0);
    // The comparison has to fold accented letters too, as with Á and á; folding only A to Z would
    // not find this name.
    EXPECT_EQ(q.fieldIndex(u"název"_s), 1);
    EXPECT_EQ(q.fieldIndex(u"missing"_s), -1);
    EXPECT_THROW(q.text(u"missing"_s), db::Error);
    EXPECT_THROW(q.text(5), db::Error);
    EXPECT_EQ(q.text(u"NÁZEV"_s), u"x"_s);

    // Aliases of tables and columns, and what is behind them.
    connection->execute(u"create table if not exists aliased (n int)"_s);
    db::Query a(*connection, u"select t.n as cislo, 1 as one from aliased t"_s);
    a.open();
    EXPECT_EQ(a.field(0).name, u"cislo"_s);
    EXPECT_EQ(a.field(0).orgName, u"n"_s);
    EXPECT_EQ(a.field(0).table, u"t"_s);
    EXPECT_EQ(a.field(0).orgTable, u"aliased"_s);
    // A computed column comes from no table, so both table names are empty.
    EXPECT_TRUE(a.field(1).table.isEmpty());
    EXPECT_TRUE(a.field(1).orgTable.isEmpty());
}

TEST_F(QueryTest, ValuesChangedInMemoryOnly) {
    db::Connection& c = *connection;
    c.execute(u"drop table if exists mem"_s);
    c.execute(u"create table mem (n int, t varchar(20)) character set cp1250"_s);
    c.execute(u"insert into mem values (1, 'Šťastný'), (2, 'Dvořák')"_s);
    db::Query q(c, u"select * from mem order by n"_s);
    q.open();
    // Each change belongs to its row and must survive moving on: the first row is checked after
    // the loop has passed all rows.
    for (q.first(); !q.eof(); q.next())
        q.setValue(1, q.text(1).toUpper());
    q.setRecNo(1);
    EXPECT_EQ(q.text(1), u"ŠŤASTNÝ"_s);
    EXPECT_EQ(q.value(1), QVariant(u"ŠŤASTNÝ"_s));
    // bytes() encodes the new text as cp1250: Š is 8A, Ť is 8D, Ý is DD. The A is written as \x41
    // because a plain A after \x8d would be read as another hex digit.
    EXPECT_EQ(q.bytes(1), QByteArray("\x8a\x8d\x41STN\xdd"));
    q.next();
    EXPECT_EQ(q.text(1), u"DVOŘÁK"_s);
    q.setValue(0, QVariant());
    EXPECT_TRUE(q.isNull(0));
    // The database still has the old text, read by a separate statement.
    EXPECT_EQ(c.queryValue(u"select t from mem where n = 1"_s), u"Šťastný"_s);
}

// The rows are on the client after open(), so moving and reading need no server. The Connection
// object itself lives on; only its link is closed.
TEST_F(QueryTest, StoredResultOutlivesItsConnection) {
    {
        db::Query q(*connection, u"select 'a' union all select 'b'"_s);
        q.open();
        connection->disconnect();
        q.last();
        EXPECT_EQ(q.text(0), u"b"_s);
        q.first();
        EXPECT_EQ(q.text(0), u"a"_s);
        q.close();
    }
    db::Query after(*connection, u"select 'c'"_s);
    after.open(); // connects again
    connection->disconnect();
    EXPECT_EQ(after.text(0), u"c"_s);
}

TEST_F(QueryTest, StatementWithoutResultOpensEmpty) {
    db::Connection& c = *connection;
    c.execute(u"drop table if exists nores"_s);
    c.execute(u"create table nores (n int)"_s);
    db::Query q(c, u"insert into nores values (7)"_s);
    // The insert runs inside open(), as the stored 7 shows at the end.
    q.open();
    EXPECT_TRUE(q.isOpen());
    EXPECT_EQ(q.fieldCount(), 0);
    EXPECT_TRUE(q.eof());
    EXPECT_EQ(c.queryValue(u"select n from nores"_s), u"7"_s);
}

TEST_F(QueryTest, ForwardReadWalksEveryRowOnceAndFreesTheConnection) {
    db::Connection& c = *connection;
    c.execute(u"drop table if exists fwd"_s);
    c.execute(u"create table fwd (n int, jmeno varchar(20), den date) default charset=cp1250"_s);
    // Few texts, repeated: decoded once and shared while the row buffer is reused.
    c.execute(u"insert into fwd select seq, elt(1 + seq % 4, 'Žluťoučký', 'Kůň', 'Ďábel', "
              u"'Řízek'), if(seq % 7 = 0, null, '2011-03-05') from seq_1_to_3000"_s);
    // The order matches elt(), which counts from 1: seq 4 picks entry 1 there and names[0] here,
    // seq 1 picks entry 2 and names[1].
    const QStringList names = {u"Žluťoučký"_s, u"Kůň"_s, u"Ďábel"_s, u"Řízek"_s};

    db::Query q(c, u"select n, jmeno, den from fwd order by n"_s);
    q.openForward();
    EXPECT_EQ(q.fieldCount(), 3);
    EXPECT_EQ(q.rowCount(), 1); // the rows reached so far
    qint64 expected = 0;
    // first() is allowed here because no next() has run yet; it keeps the row that openForward()
    // fetched.
    for (q.first(); !q.eof(); q.next()) {
        ++expected;
        // ASSERT ends the test at the first wrong row instead of reporting up to 3000 failures.
        ASSERT_EQ(q.value(0).toLongLong(), expected);
        ASSERT_EQ(q.text(1), names[expected % 4]);
        ASSERT_EQ(q.isNull(2), expected % 7 == 0);
        ASSERT_EQ(q.recNo(), expected);
    }
    EXPECT_EQ(expected, 3000);
    EXPECT_EQ(q.rowCount(), 3000);
    EXPECT_THROW(q.text(0), db::Error); // no current row at the end
    // Only forward: no way back.
    EXPECT_THROW(q.first(), db::Error);
    EXPECT_THROW(q.prior(), db::Error);
    EXPECT_THROW(q.last(), db::Error);
    EXPECT_THROW(q.setRecNo(1), db::Error);
    // With mysql_use_result the connection accepts no other statement until all rows are read;
    // passing the last row has to release it.
    EXPECT_EQ(c.queryValue(u"select count(*) from fwd"_s), u"3000"_s); // the connection is free

    // Closed halfway, and abandoned halfway by a new open: the connection serves the next
    // statement.
    q.openForward();
    q.next();
    EXPECT_EQ(q.text(0), u"2"_s);
    // Only two of 3000 rows were read, so close() has to clear the rest from the connection before
    // the next statement can run.
    q.close();
    EXPECT_EQ(c.queryValue(u"select max(n) from fwd"_s), u"3000"_s);
    q.openForward();
    // The refused last() below shows that reopen() kept the forward mode; open() then switches to
    // a stored result.
    q.reopen(); // read forward again
    EXPECT_THROW(q.last(), db::Error);
    q.open(); // stored: every move
    q.last();
    EXPECT_EQ(q.text(0), u"3000"_s);

    db::Query empty(c, u"select n from fwd where n > 5000"_s);
    empty.openForward();
    EXPECT_TRUE(empty.eof());
    EXPECT_TRUE(empty.bof());
    EXPECT_EQ(empty.rowCount(), 0);
    // first() is accepted on an empty forward result and leaves it at the end.
    empty.first();
    EXPECT_TRUE(empty.eof());

    db::Query bad(c, u"select nothing from fwd"_s);
    EXPECT_THROW(bad.openForward(), db::Error);
    // A failed forward open must not leave the connection waiting for rows.
    EXPECT_EQ(c.queryValue(u"select 1"_s), u"1"_s);
}

} // namespace
