// A db result set as the report's data source, on the private test server.

#include "db/connection.h"
#include "db/query.h"
#include "engine/db_source.h"
#include "engine/report.h"
#include "helpers.h"
#include "testsupport/test_server.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

using namespace engine;
using namespace enginetest;

TEST(DbDataSource, RendersRowsOfAQueryWithoutClosingIt) {
    testsupport::TestDatabase database(u"engine_tests"_s);
    ASSERT_TRUE(database.ok());
    db::Connection& c = database.connection();
    c.execute(u"create table rows_t (id int primary key, jmeno varchar(40), castka decimal(10,2), "
              u"datum date) "
              "default charset=cp1250"_s);
    c.execute(
        u"insert into rows_t values (1, \"Šťastný\", 10.50, \"2024-03-05\"), (2, \"Žluťoučký\", -2.25, NULL)"_s);
    // The texts are compared in sequence further down, so the row order has to be fixed.
    db::Query q(c, u"select * from rows_t order by id"_s);
    q.open();
    // Declared after the query and before the report, the source is destroyed between them and
    // never outlives the query it refers to.
    DbDataSource source(q);
    QString bands =
        band(
            u"MasterData"_s, u"MasterData1"_s, 20,
            memo(
                u"M"_s,
                u"[frxDBDataset1.\"jmeno\"] [frxDBDataset1.\"castka\"] [frxDBDataset1.\"datum\"]"_s,
                0, 0, 400),
            u"DataSetName=\"frxDBDataset1\""_s) +
        band(u"ReportSummary"_s, u"S"_s, 20,
             memo(u"S"_s, u"[SUM(<frxDBDataset1.\"castka\">,MasterData1)]"_s), {}, 50);
    Report r;
    r.loadFromData(templateXml(bands));
    r.setDataSource(u"frxDBDataset1"_s, &source);
    ASSERT_TRUE(r.prepare());
    // The decimal 10.50 prints without its last zero. The NULL date prints as nothing, so the
    // blank before it stays at the end of the second text. The sum is 10.50 - 2.25 = 8.25.
    EXPECT_EQ(allTexts(r.pages()),
              (QStringList{u"Šťastný 10,5 05.03.2024"_s, u"Žluťoučký -2,25 "_s, u"8,25"_s}))
        << r.warnings().join(u"\n"_s).toStdString();
    // Preparing reads the rows to the end, yet the query still belongs to the test and must stay
    // open.
    EXPECT_TRUE(q.isOpen());
}
