// The demo's reports that need a person, run as the catalogue starts them with scripted
// answers: report 7 edits values in its preview, report 8 prints the rows picked before
// printing.

#include "prehledy/render/render_stage.h"
#include "prehledy/run/run_driver.h"
#include "testsupport/application_environment.h"
#include "testsupport/program_folder.h"
#include "testsupport/scripted_interaction.h"

#include "db/query.h"
#include "engine/preview/page_view.h"
#include "engine/preview/preview_window.h"
#include "engine/report.h"

#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace prehledy;

namespace {

// The value() helper opens its own connection to this same database, so it reads what a run has
// left in ordinary tables.
const QString demoDb = u"run_demo_firma"_s;

struct Program : Session {
    using Session::Session;
    // The base class is built before this member, so the render stage is handed a session that is
    // already complete.
    render::RenderStage render{*this};
};

class DemoRuns : public ::testing::Test {
protected:
    // The databases are loaded once for the suite, so the edits that report 7 saves are still
    // there for a test that runs after it.
    static void SetUpTestSuite() {
        const QString error =
            testsupport::loadDemoDatabases(demoDb, u"run_demo_tanvik"_s, u"run_demo_dranel"_s);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    }

    // An interactive run of report `id` (the catalogue's button); `shown` sees the preview.
    RunResult run(int id, std::function<void(engine::Report&)> shown = {}) {
        // The program is kept in the fixture and not in this function, because a test may need its
        // render stage from inside the preview callback.
        program = std::make_unique<Program>(parseStartOptions({}), person,
                                            folder.path() + u"monitor.log"_s);
        program->mainConnection().setSettings(testsupport::serverSettings(demoDb));
        program->mainConnection().execute(u"set sql_mode = ''"_s);
        // The callback holds `shown` by reference, and that is a parameter of this function; it
        // may therefore be called just while the run below is going on.
        program->render.setPreviewPresenter(
            [&](engine::Report& report, const render::PreviewRequest& request) {
                // The request is stored before the callback runs, so requests.back() inside it is
                // the request of the preview being shown.
                requests.push_back(request);
                if (shown)
                    shown(report);
            });
        RunDriver driver(*program, program->render);
        driver.run(id);
        // The driver is local and its context goes with it, so the context is copied for the
        // checks that follow the run.
        context = driver.context();
        return driver.result();
    }
    QString value(const QString& sql) {
        return db::Connection(testsupport::serverSettings(demoDb)).queryValue(sql);
    }

    testsupport::ProgramFolder folder;
    ScriptedInteraction person;
    std::unique_ptr<Program> program;
    std::vector<render::PreviewRequest> requests;
    RunContext context;
};

TEST_F(DemoRuns, Report7WritesTheValuesEditedInItsPreview) {
    int clicks = 0;
    const RunResult result = run(7, [&](engine::Report& report) {
        engine::preview::PreviewWindow window(report);
        // The window is decorated before it is shown and clicked, so that the clicks meet the
        // editing set up for this request.
        program->render.decoratePreview(window, requests.back());
        window.showPreview(false, false);
        // The first row's amount, payment flag and note, clicked as a person clicks them.
        const auto click = [&](const QString& name) {
            for (const engine::PageItem& it : report.pages().page(0)->items)
                if (it.name == name) {
                    // The page position of the view's top left corner is subtracted and the rest
                    // scaled to view pixels. With a corner at (-10, -20), an item centre at (100,
                    // 50) and zoom 1.5, the click goes to (165, 105).
                    const QPointF origin = window.pageView()->toPage(QPointF(0, 0));
                    const QPointF at =
                        (QPointF(it.x + it.w / 2, it.y + it.h / 2) - origin) * window.zoom();
                    QTest::mouseClick(window.pageView(), Qt::LeftButton, {}, at.toPoint());
                    // A name that is not on the page falls out of the loop silently, so the
                    // successful clicks are counted and compared with three later.
                    ++clicks;
                    return;
                }
        };
        // The answers are used in the order of the clicks. They are written as a person types
        // them: a space between thousands, a decimal comma, and quotation marks that must survive
        // the way into the database.
        person.valueAnswers = {u"12 345,60"_s, u"A"_s, u"Zaplaceno \"hotově\""_s};
        click(u"MemoCastka"_s);
        click(u"MemoZaplaceno"_s);
        click(u"MemoPoznamka"_s);
    });
    EXPECT_EQ(result, RunResult::Finished) << person.messageTexts().join(u'|').toStdString();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_TRUE(requests[0].modal && requests[0].editing);
    ASSERT_EQ(clicks, 3);
    // The first row of the report (the run's own table keeps the values it printed).
    const QString id = value(u"select id from _uhrady order by splatnost, cislo limit 1"_s);
    ASSERT_EQ(person.valueEdits.size(), 3u);
    EXPECT_EQ(person.valueEdits[0].type, u'N');
    EXPECT_EQ(person.valueEdits[1].type, u'V');
    EXPECT_EQ(person.valueEdits[1].optionSource, u"volby_zaplaceno,poradi,hodnota"_s);
    EXPECT_EQ(person.valueEdits[2].type, u'T');
    // The typed "12 345,60" is stored as the number 12345.60.
    EXPECT_EQ(value(u"select castka from faktury where id = "_s + id), u"12345.60"_s);
    EXPECT_EQ(value(u"select zaplaceno from faktury where id = "_s + id), u"A"_s);
    EXPECT_EQ(value(u"select poznamka from faktury where id = "_s + id), u"Zaplaceno \"hotově\""_s);
    EXPECT_TRUE(person.messages.empty()) << person.messageTexts().join(u'|').toStdString();
}

TEST_F(DemoRuns, Report8PrintsTheRowsPickedBeforePrinting) {
    QStringList picked;
    person.onSelectRecords = [&](db::Query& query) -> std::optional<QList<qint64>> {
        // Two rows are picked, so at least four are required to leave some that must be absent
        // from the print.
        EXPECT_GE(query.rowCount(), 4);
        for (const qint64 row : {1, 3}) {
            // Record numbers count from one. The invoice numbers are noted here because the PDF
            // can be searched for those and not for record numbers.
            query.setRecNo(row);
            picked << query.text(u"cislo"_s);
        }
        return QList<qint64>{1, 3};
    };
    EXPECT_EQ(run(8), RunResult::Finished) << person.messageTexts().join(u'|').toStdString();
    EXPECT_EQ(person.recordSelections, 1);
    EXPECT_EQ(context.main_table, u"_uvyber"_s);
    QProcess pdf;
    // The dash sends the text to standard output. The test needs the pdftotext program on the
    // search path.
    pdf.start(u"pdftotext"_s, {context.report_folder + u"prehled.pdf"_s, u"-"_s});
    pdf.waitForFinished();
    const QString text = QString::fromUtf8(pdf.readAllStandardOutput());
    // Without this an empty list would let the loop below pass without checking anything.
    ASSERT_EQ(picked.size(), 2);
    for (const QString& cislo : picked)
        EXPECT_TRUE(text.contains(cislo)) << cislo.toStdString();
    // Every other invoice of the selection dialog stays out.
    const QStringList all = value(u"select group_concat(cislo) from _vyber_faktury"_s).split(u',');
    for (const QString& cislo : all) {
        if (!picked.contains(cislo)) {
            EXPECT_FALSE(text.contains(cislo)) << cislo.toStdString();
        }
    }
}

} // namespace
