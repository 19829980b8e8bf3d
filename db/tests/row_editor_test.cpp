/*
 * Runs db::TableEditor against a real server: inserts, keyed updates, row copies by position and
 * blob traffic, with the results read back through db::Query, queryValue or readBlob. The fixture
 * first lets the base class connect, then drops and recreates the table ed, so each test starts
 * with no rows. The literal ids expected below rest on that fresh auto_increment counter.
 */
#include "db/row_editor.h"

#include "testdb.h"

#include <QCryptographicHash>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class TableEditorTest : public dbtest::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        connection->execute(u"drop table if exists ed"_s);
        // Column order matters here, because insertRow and copyCurrentRow address columns by
        // position. The cp1250 set covers the Czech letters in the tests, while sesta is binary
        // and must come back byte for byte.
        connection->execute(u"create table ed (id int auto_increment primary key,"
                            " kod varchar(10), nazev varchar(60), castka decimal(10,2),"
                            " datum date, sesta mediumblob) character set cp1250"_s);
    }
};

TEST_F(TableEditorTest, InsertsAndUpdatesWithEscapedValues) {
    db::TableEditor ed(*connection, u"ed"_s);
    // Both quote kinds, a backslash, a semicolon and a comment opener: put into a statement
    // without escaping, this value would end its literal early or lose the backslash.
    const QString nasty = u"Kůň \"a\" 'b' \\ ; -- x"_s;
    const quint64 first = ed.insert({{u"kod"_s, u"A"_s},
                                     {u"nazev"_s, nasty},
                                     {u"castka"_s, 12.5},
                                     {u"datum"_s, QDate(2024, 5, 6)}});
    EXPECT_EQ(first, 1u);
    EXPECT_EQ(ed.insert({{u"kod"_s, u"B"_s}, {u"nazev"_s, QVariant()}}), 2u);
    // Values follow the table's column order. The null in the id position makes the server
    // generate the next key, here 3.
    EXPECT_EQ(ed.insertRow({QVariant(), u"C"_s, u"třetí"_s, 1, QVariant(), QVariant()}), 3u);

    db::Query q(*connection, u"select * from ed order by id"_s);
    q.open();
    EXPECT_EQ(q.text(u"nazev"_s), nasty);
    // The column is decimal(10,2), so 12.5 reads back with two decimals.
    EXPECT_EQ(q.text(u"castka"_s), u"12.50"_s);
    EXPECT_EQ(q.value(u"datum"_s), QVariant(QDate(2024, 5, 6)));
    q.next();
    EXPECT_TRUE(q.isNull(u"nazev"_s));
    q.next();
    EXPECT_EQ(q.text(u"nazev"_s), u"třetí"_s);

    // Update the row found by key values; only that row changes.
    EXPECT_EQ(ed.update({{u"kod"_s, u"B"_s}, {u"id"_s, 2}},
                        {{u"nazev"_s, u"x\" where 1=1 -- "_s}, {u"castka"_s, -3}}),
              1u);
    EXPECT_EQ(connection->queryValue(u"select nazev from ed where id = 2"_s),
              u"x\" where 1=1 -- "_s);
    EXPECT_EQ(connection->queryValue(u"select nazev from ed where id = 1"_s), nasty);
    // A null key value finds rows whose column is NULL.
    EXPECT_EQ(ed.update({{u"datum"_s, QVariant()}, {u"kod"_s, u"C"_s}}, {{u"kod"_s, u"D"_s}}), 1u);
    // A key that matches nothing gives a count of 0, whereas an empty key list, an empty value
    // list or an unknown column throws.
    EXPECT_EQ(ed.update({{u"id"_s, 99}}, {{u"kod"_s, u"Z"_s}}), 0u);
    EXPECT_THROW(ed.update({}, {{u"kod"_s, u"Z"_s}}), db::Error);
    EXPECT_THROW(ed.update({{u"id"_s, 1}}, {}), db::Error);
    EXPECT_THROW(ed.update({{u"id"_s, 1}}, {{u"no_column"_s, 1}}), db::Error);
}

TEST_F(TableEditorTest, CopiesTheCurrentRowByPosition) {
    db::Connection& c = *connection;
    // The insert below holds a zero date, which the server accepts or refuses according to
    // sql_mode. Session scope keeps the change on this test's connection.
    c.execute(u"set session sql_mode = ''"_s);
    // The blob is 00, ff, a backslash (5c) and a double quote (22); row 2 supplies the NULL
    // columns.
    c.execute(u"insert into ed values (1, 'A', 'Žluťoučký \"kůň\"', 123456.78, '0000-00-00',"
              " x'00ff5c22'), (2, 'B', NULL, NULL, '2024-01-31', NULL)"_s);
    // The record selection's way: a temporary table with the query's layout, emptied,
    // then the chosen rows copied in.
    const QString sql = u"select * from ed order by id"_s;
    c.execute(u"drop temporary table if exists _uvyber"_s);
    // Creating from a select also fills the table with both rows, hence the delete that follows. A
    // temporary table is visible only to its own session, so source and target must share c.
    c.execute(u"create temporary table _uvyber "_s + sql);
    c.execute(u"delete from _uvyber"_s);
    db::Query source(c, sql);
    source.open();
    db::TableEditor target(c, u"_uvyber"_s);
    for (; !source.eof(); source.next())
        target.copyCurrentRow(source);

    db::Query copy(c, u"select * from _uvyber order by id"_s);
    copy.open();
    ASSERT_EQ(copy.rowCount(), 2);
    for (source.first(); !source.eof(); source.next(), copy.next())
        for (int i = 0; i < source.fieldCount(); ++i) {
            // QByteArray treats null and empty as equal, so the byte comparison alone would miss a
            // NULL copied as an empty value.
            EXPECT_EQ(copy.isNull(i), source.isNull(i));
            EXPECT_EQ(copy.bytes(i), source.bytes(i)) << i;
        }
}

TEST_F(TableEditorTest, BlobRoundTripOfEveryByteValue) {
    db::TableEditor ed(*connection, u"ed"_s);
    ed.insert({{u"kod"_s, u"T"_s}});
    QByteArray all;
    for (int i = 0; i < 256; ++i)
        all.append(static_cast<char>(i));
    const QByteArray twice = all + all;
    for (bool compressed : {true, false}) {
        db::Connection c(dbtest::settings(compressed));
        db::TableEditor editor(c, u"ed"_s);
        // The second pass writes the same bytes over the first and still expects 1, so the count
        // is of rows matched, not of rows changed.
        EXPECT_EQ(editor.writeBlob({{u"kod"_s, u"T"_s}}, u"sesta"_s, twice), 1u);
        db::Query q(c, u"select kod, sesta from ed where kod = 'T'"_s);
        q.open();
        EXPECT_EQ(q.bytes(u"sesta"_s), twice);
        EXPECT_EQ(q.value(u"sesta"_s).toByteArray(), twice);
        bool ok = false;
        EXPECT_EQ(editor.readBlob({{u"kod"_s, u"T"_s}}, u"sesta"_s, &ok), twice);
        EXPECT_TRUE(ok);
        // The server's own digest proves what is stored; matching mistakes in writing and reading
        // could otherwise cancel out.
        EXPECT_EQ(
            c.queryValue(u"select md5(sesta) from ed where kod = 'T'"_s),
            QString::fromLatin1(QCryptographicHash::hash(twice, QCryptographicHash::Md5).toHex()));
    }
    // A blob larger than one piece sent to the server.
    QByteArray big(3 * 1024 * 1024 + 17, '\0');
    // The i / 256 term shifts the pattern by one every 256 bytes: byte 0 is 0, byte 256 is 1793 &
    // 0xff = 1.
    for (qsizetype i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>((i * 7 + i / 256) & 0xff);
    EXPECT_EQ(ed.writeBlob({{u"kod"_s, u"T"_s}}, u"sesta"_s, big), 1u);
    EXPECT_EQ(ed.readBlob({{u"kod"_s, u"T"_s}}, u"sesta"_s), big);
    // Empty and NULL are kept apart.
    ed.writeBlob({{u"kod"_s, u"T"_s}}, u"sesta"_s, QByteArray(""));
    QByteArray empty = ed.readBlob({{u"kod"_s, u"T"_s}}, u"sesta"_s);
    EXPECT_FALSE(empty.isNull());
    EXPECT_TRUE(empty.isEmpty());
    // A default-constructed array is null, unlike QByteArray("") above, and stands for SQL NULL.
    ed.writeBlob({{u"kod"_s, u"T"_s}}, u"sesta"_s, QByteArray());
    EXPECT_TRUE(ed.readBlob({{u"kod"_s, u"T"_s}}, u"sesta"_s).isNull());
    // Starts as true so that the check proves readBlob cleared it. A null result alone could also
    // mean a NULL column; false marks the missing row.
    bool ok = true;
    EXPECT_TRUE(ed.readBlob({{u"kod"_s, u"nobody"_s}}, u"sesta"_s, &ok).isNull());
    EXPECT_FALSE(ok);
    EXPECT_EQ(ed.writeBlob({{u"kod"_s, u"nobody"_s}}, u"sesta"_s, all), 0u);
    EXPECT_THROW(ed.writeBlob({{u"kod"_s, u"T"_s}}, u"no_column"_s, all), db::Error);
}

} // namespace
