// Statements given to the server's parser without running them.
#include "db/statement_check.h"

#include "testdb.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class StatementCheckTest : public dbtest::DbTest {};

TEST_F(StatementCheckTest, PreparesWithoutRunningAndTellsColumnsAndRefusals) {
    // The empty path keeps the trace in memory, where lines() can read it back at the end.
    db::StatementTrace trace{QString()};
    connection->setTrace(&trace);
    connection->execute(u"drop table if exists prep_t"_s);
    connection->execute(u"create table prep_t (id int, název varchar(10))"_s);
    connection->execute(u"insert into prep_t values (1, 'a')"_s);

    // columns carries the alias, so the second name is jméno and not the table's own název.
    const db::PreparedStatement q =
        db::prepareOnly(*connection, u"select id, název as jméno from prep_t"_s);
    EXPECT_TRUE(q.ok());
    EXPECT_TRUE(q.hasResult);
    EXPECT_EQ(q.columns, (QStringList{u"id"_s, u"jméno"_s}));

    // Prepared, never run: the row stays, the table stays.
    const db::PreparedStatement d = db::prepareOnly(*connection, u"delete from prep_t"_s);
    EXPECT_TRUE(d.ok());
    EXPECT_FALSE(d.hasResult);
    EXPECT_TRUE(db::prepareOnly(*connection, u"drop table prep_t"_s).ok());
    EXPECT_EQ(connection->queryValue(u"select count(*) from prep_t"_s), u"1"_s);

    // The server resolves names while preparing: 1146 is an unknown table, 1054 an unknown column,
    // 1064 a syntax error and 1295 a statement the prepared protocol does not accept.
    EXPECT_EQ(db::prepareOnly(*connection, u"select * from prep_missing"_s).errorNumber, 1146u);
    EXPECT_EQ(db::prepareOnly(*connection, u"select nic from prep_t"_s).errorNumber, 1054u);
    const db::PreparedStatement bad = db::prepareOnly(*connection, u"selec 1"_s);
    EXPECT_EQ(bad.errorNumber, 1064u);
    EXPECT_TRUE(bad.errorText.contains(u"selec 1"_s)) << bad.errorText.toStdString();
    EXPECT_EQ(db::prepareOnly(*connection, u"prepare s from 'select 1'"_s).errorNumber, 1295u);
    EXPECT_EQ(db::prepareOnly(*connection, u"select * from prep_t where id = ?"_s).markers, 1u);

    const QStringList lines = trace.lines();
    // The delete leaves one prepare line, and the refused select on the missing table leaves an
    // error line.
    EXPECT_TRUE(lines.filter(u" prepare delete from prep_t"_s).size() == 1)
        << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines.filter(u" error 1146 "_s).size() == 1);
    // The trace is a local that dies with this body while the fixture's connection lives on to
    // TearDown(), so the pointer is taken back first.
    connection->setTrace(nullptr);
}

} // namespace
