/*
 * Checks on a live test server that the demo catalogue, its templates and its scripts fit
 * together. The suite loads the databases once and keeps the outcome in static fields, and SetUp
 * then gives each test its own connection to cat_demo_firma. One test compares stored rows with
 * known values, one passes templates to the report reader, and one runs the scripts and queries
 * report by report. The tests share the loaded data, so a lasting change made by one is seen by
 * those that run later.
 */
#include "prehledy/catalogue/catalogue_tables.h"

#include "common/text.h"
#include "db/connection.h"
#include "db/query.h"
#include "db/script_processor.h"
#include "engine/template/reader.h"
#include "testsupport/test_server.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// demo/load.sh loads the demo databases into the test server once for this suite.
class DemoDatabase : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const QString error = testsupport::loadDemoDatabases(
            u"cat_demo_firma"_s, u"cat_demo_tanvik"_s, u"cat_demo_dranel"_s);
        // An empty text means success. The outcome is only stored here, and SetUp turns a failed
        // load into a test failure.
        loaded = error.isEmpty();
        loadOutput = error;
        if (loaded)
            port = QString::number(testsupport::serverSettings().port);
    }
    static void TearDownTestSuite() {
        // The port is set only after a successful load, so an empty one means there is nothing to
        // drop.
        if (port.isEmpty())
            return;
        db::Connection admin(testsupport::serverSettings());
        admin.execute(u"drop database if exists cat_demo_firma"_s);
        admin.execute(u"drop database if exists cat_demo_tanvik"_s);
    }
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so no test uses a null conn.
        ASSERT_TRUE(loaded) << loadOutput.toStdString();
        conn = std::make_unique<db::Connection>(testsupport::serverSettings(u"cat_demo_firma"_s),
                                                &trace);
        conn->connect();
        // Clears the SQL modes for this session, so the server's default does not decide how the
        // statements are judged.
        conn->execute(u"set sql_mode=\"\""_s);
    }

    static inline QString port;
    static inline bool loaded = false;
    static inline QString loadOutput;
    // Declared before conn because members are destroyed in reverse order: the connection holds
    // this address and must go first.
    db::StatementTrace trace{QString()};
    std::unique_ptr<db::Connection> conn;
};

TEST_F(DemoDatabase, CatalogueIsCurrentAndHoldsAReportForEveryFeature) {
    // Forgets what connecting recorded, so the lines examined below come from the catalogue check
    // alone.
    trace.clearMemory();
    EXPECT_FALSE(prehledy::checkAndUpgradeCatalogue(*conn));
    // The match is case-sensitive and includes the leading space, so a new spelling of the upgrade
    // statements needs the same change here.
    for (const QString& line : trace.lines())
        EXPECT_FALSE(line.contains(u" alter table"_s) || line.contains(u" CREATE TABLE"_s))
            << line.toStdString();

    auto value = [&](const QString& sql) { return conn->queryValue(sql); };
    EXPECT_EQ(value(u"select count(*) from def_prehledy"_s), u"11"_s);
    EXPECT_EQ(value(u"select titul from def_prehledy where id = 1"_s), u"Adresář zákazníků"_s);
    // QString() compares equal to an empty string as well as a null one, so this check does not
    // tell them apart.
    EXPECT_EQ(value(u"select concat(param, iniho, pripr) from def_prehledy where id = 1"_s),
              QString());
    // Every parameter type in report 2.
    QString types;
    // Fields count from 0, so this takes the third part of each line. The letters join in line
    // order, which makes the expected text fix the order of the parameters too.
    for (const QString& line : value(u"select param from def_prehledy where id = 2"_s).split(u'\n'))
        types += common::field(line, 2, u';');
    EXPECT_EQ(types, u"DDSVVVNTL"_s);
    EXPECT_EQ(
        value(
            u"select count(*) from def_prehledy where graf = \"A\" and sesta_graf like \"<?xml%TfrxChartView%\""_s),
        u"1"_s);
    EXPECT_EQ(value(u"select id from def_prehledy where generovat_xls = \"A\""_s), u"5"_s);
    EXPECT_EQ(value(u"select id from def_prehledy where xml_generace = \"A\""_s), u"6"_s);
    EXPECT_EQ(value(u"select id from def_prehledy where editace <> \"\""_s), u"7"_s);
    EXPECT_EQ(value(u"select id from def_prehledy where vyber = \"A\""_s), u"8"_s);
    EXPECT_EQ(value(u"select id from def_prehledy where pin_pro_pristup = \"A\""_s), u"10"_s);
    // The server receives \%PDF-%, where the first percent sign is literal and the last is a
    // wildcard. A row matching in both columns counts once.
    EXPECT_EQ(
        value(
            u"select count(*) from faktury where pdf like \"\\%PDF-%\" or pdf2 like \"\\%PDF-%\""_s),
        u"4"_s);
    EXPECT_EQ(value(u"select nazev from zakaznici where id = 1"_s), u"Řeznictví Šťastný s.r.o."_s);
    EXPECT_EQ(value(u"select concat(pc, dealer, pin) from dealertopc where pc = \"07\""_s),
              u"07D077777"_s);
    EXPECT_EQ(value(u"select count(*) from historiem"_s), u"0"_s);

    db::Connection directory(testsupport::serverSettings(u"cat_demo_tanvik"_s));
    // The stored port must be that of the running server: with 3307 the text ends in "|3307".
    // concat_ws skips nulls, so a null column would shorten the text and fail the comparison.
    EXPECT_EQ(directory.queryValue(
                  u"select concat_ws(\"|\", host, user, `database`, port) from firmy where ico = "
                  u"\"12345678\""_s),
              u"127.0.0.1|test|cat_demo_firma|"_s + port);
}

// The stored templates open in the report engine and carry the objects their definitions
// name: the memos of the editing list and the chart of the graph part.
TEST_F(DemoDatabase, TemplatesOpenAndNameTheirEditableMemos) {
    db::Query row(
        *conn,
        u"select id, sesta, sesta_graf, editace from def_prehledy where id in (2, 4, 7, 8) order by id"_s);
    row.open();
    // Without this count a missing report would only shorten the loop and go unnoticed.
    ASSERT_EQ(row.rowCount(), 4);
    for (row.first(); !row.eof(); row.next()) {
        const int id = row.value(u"id"_s).toInt();
        SCOPED_TRACE("report " + std::to_string(id));
        const QByteArray bytes = row.bytes(id == 4 ? u"sesta_graf"_s : u"sesta"_s);
        try {
            engine::ReadResult read = engine::readTemplate(bytes);
            EXPECT_NE(read.report.findBand(u"MasterData1"_s), nullptr);
            EXPECT_NE(read.report.findObject(u"MemoTitul"_s), nullptr);
            if (id == 4) {
                const engine::ReportObject* chart = read.report.findObject(u"Chart1"_s);
                // Fatal, because the next line dereferences the pointer; a failure ends the whole
                // test, not just this pass.
                ASSERT_NE(chart, nullptr);
                EXPECT_EQ(chart->className, u"TfrxChartView"_s);
            }
            // The part before the first "|" is the memo's suffix, so a line starting "3|" requires
            // an object named "Memo3". An empty column gives no passes.
            for (const QString& line : row.text(u"editace"_s).split(u'\n', Qt::SkipEmptyParts)) {
                const QString memo = u"Memo"_s + common::field(line, 0, u'|');
                EXPECT_NE(read.report.findObject(memo), nullptr) << memo.toStdString();
            }
        } catch (const engine::TemplateError& e) {
            // Recorded as a non-fatal failure, so the remaining reports are still read.
            ADD_FAILURE() << e.message().toStdString();
        }
    }
}

// Every script of every report runs against the demo data; the parameter placeholders
// stand for conditions that keep every row.
TEST_F(DemoDatabase, ScriptsAndQueriesOfEveryReportRun) {
    db::Query reports(*conn, u"select * from def_prehledy order by id"_s);
    reports.open();
    db::ScriptProcessor processor(*conn);
    // Reports whose main query must return rows. The comparison below works both ways: a report
    // not listed, such as 3, must return none.
    const QList<int> nonEmpty = {1, 2, 4, 5, 6, 7, 8, 9, 10};
    for (reports.first(); !reports.eof(); reports.next()) {
        const int id = reports.value(u"id"_s).toInt();
        SCOPED_TRACE("report " + std::to_string(id));
        QString prepare = reports.text(u"pripr"_s);
        for (const QString& line : reports.text(u"param"_s).split(u'\n', Qt::SkipEmptyParts)) {
            const QString key = common::field(line, 1, u';');
            // For a key "od", "%od%" becomes 1000 when the type is L and "is not null" otherwise,
            // so "datum %od%" turns into "datum is not null". "#od#" becomes a quoted empty string
            // for either kind.
            const bool whole = common::field(line, 2, u';') == u"L"_s;
            prepare = common::replaceAll(prepare, u'%' + key + u'%',
                                         whole ? u"1000"_s : u"is not null"_s);
            prepare = common::replaceAll(prepare, u'#' + key + u'#', u"\"\""_s);
        }
        try {
            // The scripts and queries share one connection, so temporary tables made by uvod and
            // pripr are visible to the queries after them. This order must stay.
            processor.execute(reports.text(u"uvod"_s));
            processor.execute(prepare);
            db::Query main(*conn, reports.text(u"dotaz"_s));
            main.open();
            EXPECT_EQ(main.rowCount() > 0, nonEmpty.contains(id));
            if (reports.text(u"graf"_s) == u"A"_s) {
                processor.execute(reports.text(u"pripr_graf"_s));
                db::Query graph(*conn, reports.text(u"dotaz_graf"_s));
                graph.open();
                EXPECT_GT(graph.rowCount(), 0);
            }
            if (!reports.text(u"dotaz_xls"_s).isEmpty()) {
                db::Query xls(*conn, reports.text(u"dotaz_xls"_s));
                xls.open();
                EXPECT_EQ(xls.field(0).name, u"id"_s); // the workbook drops the first column
            }
            processor.execute(reports.text(u"xml_sql"_s));
        } catch (const db::Error& e) {
            // An error skips the remaining steps of this report only; the loop goes on with the
            // next one.
            ADD_FAILURE() << e.text().toStdString() << "\n" << e.statement().toStdString();
        }
    }
    // The server does the comparison and gives 1 for true, so the exact count does not matter.
    EXPECT_EQ(conn->queryValue(u"select pocet > 0 from xmlsouhrn"_s), u"1"_s);
}

} // namespace
