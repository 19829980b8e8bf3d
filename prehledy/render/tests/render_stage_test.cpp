/*
 * Runs the rendering stage against a real database and the delivered templates, then examines the
 * results: the PDF and HTML files through external tools, the preview requests, the messages and
 * the trace log. The fixture fills a table in SetUp(), start() builds a session, a stage and a run
 * context for given program arguments, and render() performs the two rendering steps. start()
 * resets the context x and writes the default templates again, so a test changes x or replaces a
 * template only after calling it. The scripted person and the recorded previews are shared by all
 * runs within one test.
 */
#include "prehledy/render/render_stage.h"

#include "test_support.h"
#include "testsupport/test_server.h"

#include "prehledy/base/session.h"
#include "prehledy/ui/wait_cursor.h"
#include "testsupport/scripted_interaction.h"

#include "common/codec.h"
#include "common/files.h"
#include "common/paths.h"
#include "db/query.h"
#include "db/row_editor.h"
#include "engine/preview/preview_window.h"
#include "engine/report.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace rendertest;
namespace render = prehledy::render;

namespace {

// Pages count from 1 and both ends are included; the last argument "-" sends the text to standard
// output, where it is read as UTF-8.
QString pageText(const QString& pdf, int first, int last) {
    QProcess p;
    p.start(u"pdftotext"_s,
            {u"-f"_s, QString::number(first), u"-l"_s, QString::number(last), pdf, u"-"_s});
    p.waitForFinished();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// A program folder with the delivered files, a database with invoices and a session whose
// main query reads them; the rendering stage runs as the run driver calls it.
class RenderStage : public ::testing::Test {
protected:
    // Enough rows to make the default template run over one page, which the first test checks.
    static constexpr int rows = 70;

    // The delivered templates are copied, so a test can write INI files, logs and outputs beside
    // them without touching the source folder.
    void SetUp() override {
        ASSERT_TRUE(database.ok());
        program = tmp.path() + u"/prog/"_s;
        QDir().mkpath(program);
        const QString dist = qEnvironmentVariable("PREHLEDY_SOURCE_DIR") + u"/prehledy/dist"_s;
        for (const QString& name : {u"vzor.fr3"_s, u"vzor_graf.fr3"_s, u"prazdny_vystup.fr3"_s})
            ASSERT_TRUE(common::copyFile(dist + u'/' + name, program + name));
        // This setting belongs to the whole process, not to the fixture; TearDown() clears it
        // again for the next test.
        common::setProgramFolder(program);
        db::Connection& c = database.connection();
        c.execute(u"create table faktury (id int primary key, firma varchar(40), "
                  u"castka decimal(12,2), datum date, pdf mediumblob)"_s);
        // Row 30 gets the name "Odběratel č. 30", the amount 30000.5 and the date 2024-03-03,
        // since 1 + 30 % 28 = 3. The day stays within 1 to 28 and is padded to two digits. The
        // first arg() fills both places marked %1.
        for (int i = 1; i <= rows; ++i)
            c.execute(
                u"insert into faktury values (%1, 'Odběratel č. %1', %2, '2024-03-%3', null)"_s
                    .arg(i)
                    .arg(i * 1000 + 0.5)
                    .arg(1 + i % 28, 2, 10, QChar(u'0')));
    }
    void TearDown() override {
        // The stage goes first because it uses the session without owning it.
        stage.reset();
        controller.reset();
        common::setProgramFolder(QString());
    }

    // May be called several times in one test to change the arguments or the query. The program
    // folder, the recorded previews and what the scripted person has collected carry over, so a
    // test clears them itself where it counts them.
    void start(const QStringList& arguments,
               const QString& sql = u"select id, firma, castka, datum from faktury order by id"_s) {
        // The old stage must be gone before its session is replaced in the next statement.
        stage.reset();
        controller = std::make_unique<prehledy::Session>(prehledy::parseStartOptions(arguments),
                                                         person, program + u"monitor.log"_s);
        // The session gets the settings of the test database, so that its main query sees the
        // table filled in SetUp().
        controller->mainConnection().setSettings(database.connection().settings());
        stage = std::make_unique<render::RenderStage>(*controller);
        // Records the request instead of opening a window. The page count is taken at once because
        // the report object is used again by the next run.
        stage->setPreviewPresenter([this](engine::Report& report, const render::PreviewRequest& r) {
            previews.push_back(r);
            previewPages.push_back(report.pages().count());
        });
        db::Query& q = controller->mainQuery();
        q.setSql(sql);
        // The report's data set reads this query, so it is opened before any rendering.
        q.open();
        x = prehledy::RunContext();
        x.definition_id = 12;
        x.report_title = u"Faktury"_s;
        x.report_caption = u"Faktury (12)"_s;
        x.report_folder_name = u"Faktury"_s;
        x.report_folder = program + u"Faktury/"_s;
        x.condition_summary = u"Datum od >= 01.03.2024, firma 'Odběratel'"_s;
        x.graph = false;
        x.main_query = &q;
        x.main_sql_text = sql;
        QDir().mkpath(x.report_folder);
        // As a definition without templates writes them: the default templates.
        db::Query none(database.connection(), u"select null as sesta, null as sesta_graf"_s);
        none.open();
        render::writeTemplateFiles(none, x);
    }
    // Drops the result of renderReport(); tests that care about a cancelled run call the two steps
    // themselves.
    void render() {
        stage->prepareReportObject(x);
        stage->renderReport(x);
    }
    // Looks for the caption, the condition text, the column names used as headers and all the
    // customers.
    void expectEveryRow(const QString& text) {
        EXPECT_TRUE(text.contains(u"Faktury (12)"_s)) << text.left(300).toStdString();
        EXPECT_TRUE(text.contains(u"Datum od >= 01.03.2024, firma 'Odběratel'"_s));
        for (const QString& column : {u"firma"_s, u"castka"_s, u"datum"_s})
            EXPECT_TRUE(text.contains(column)) << column.toStdString();
        // The character after the number is part of the search, otherwise "č. 7" would be found
        // inside "č. 70" and a missing row would go unnoticed.
        for (int i = 1; i <= rows; ++i)
            EXPECT_TRUE(text.contains(u"Odběratel č. %1\n"_s.arg(i)) ||
                        text.contains(u"Odběratel č. %1 "_s.arg(i)))
                << i;
    }

    // Members are destroyed in reverse order: the database and the person are declared before the
    // session, and the session before the stage that uses it.
    testsupport::TestDatabase database{u"render_stage_test"_s};
    QTemporaryDir tmp;
    QString program;
    prehledy::ScriptedInteraction person;
    std::unique_ptr<prehledy::Session> controller;
    std::unique_ptr<render::RenderStage> stage;
    prehledy::RunContext x;
    std::vector<render::PreviewRequest> previews;
    // Filled beside previews by the presenter of start(). A test that clears only previews can no
    // longer match the two by index.
    std::vector<int> previewPages;
};

// Two pages at least prove that the report continues after the first page; the row check then
// shows that nothing was lost at the break.
TEST_F(RenderStage, WebPdfHoldsTitleSubtitleAndEveryRowOfTheMainQuery) {
    start({u"/php=pdf"_s, u"/idfile=web_out"_s, u"/id=12"_s});
    render();
    const QString out = program + u"web_out.pdf"_s;
    ASSERT_TRUE(QFileInfo::exists(out));
    EXPECT_TRUE(qpdfCheck(out));
    EXPECT_GE(pdfPages(out), 2);
    expectEveryRow(pdfText(out));
    EXPECT_FALSE(QFileInfo::exists(x.report_folder + u"prehled.pdf"_s)); // web mode writes none
    EXPECT_TRUE(previews.empty());
    EXPECT_TRUE(QFileInfo(program + u"pdf"_s).isDir());
    // The definition row of start() has NULL templates, so the file in the report folder must
    // equal the default one byte for byte.
    EXPECT_EQ(bytesOf(x.report_folder + u"sesta.fr3"_s), bytesOf(program + u"vzor.fr3"_s));
}

TEST_F(RenderStage, WebHtmlHoldsTheSameRows) {
    start({u"/php=html"_s, u"/idfile=web_out"_s, u"/id=12"_s});
    render();
    const QString out = program + u"web_out.html"_s;
    ASSERT_TRUE(QFileInfo::exists(out));
    EXPECT_FALSE(QFileInfo::exists(program + u"web_out.pdf"_s));
    const QString html = QString::fromUtf8(bytesOf(out));
    EXPECT_TRUE(html.contains(u"Faktury (12)"_s));
    // The "<" of the closing tag ends the number here, as the space or line end does in the PDF
    // text.
    for (int i = 1; i <= rows; ++i)
        EXPECT_TRUE(html.contains(u"Odběratel č. %1<"_s.arg(i))) << i;
}

// Without arguments the run is interactive: one rendering has to give the file, its copy and a
// preview that does not block the program.
TEST_F(RenderStage, InteractiveRunWritesPrehledPdfItsCopyAndShowsTheNonModalPreview) {
    start({});
    // Neither "kopie" nor "sub" exists yet, so the copy succeeds only if the missing folders are
    // created.
    x.pdf_path = tmp.path() + u"/kopie/sub/faktury.pdf"_s;
    render();
    const QString pdf = x.report_folder + u"prehled.pdf"_s;
    ASSERT_TRUE(QFileInfo::exists(pdf));
    EXPECT_TRUE(qpdfCheck(pdf));
    expectEveryRow(pdfText(pdf));
    EXPECT_EQ(bytesOf(x.pdf_path), bytesOf(pdf));
    ASSERT_EQ(previews.size(), 1u);
    EXPECT_FALSE(previews[0].modal);
    EXPECT_TRUE(previews[0].maximized);
    EXPECT_TRUE(previews[0].extensions);
    EXPECT_FALSE(previews[0].editing);
    // Preview and file must come from the same prepared pages, hence the same count.
    EXPECT_EQ(previewPages[0], pdfPages(pdf));

    // A PDF path naming the report's own file leaves it whole.
    previews.clear();
    // Source and target of the copy are now one file; opening the target for writing first would
    // empty the source.
    x.pdf_path = x.report_folder + u"prehled.pdf"_s;
    render();
    EXPECT_TRUE(qpdfCheck(pdf));
    expectEveryRow(pdfText(pdf));
}

TEST_F(RenderStage, TheCopyOfAWindowsPathGoesThroughDrivesOrIsRefusedWithItsReason) {
    // prehledy.INI [Drives] C= a folder whose "export" is in lower case.
    QDir(tmp.path()).mkpath(u"c/export"_s);
    // The settings are written before start(), so that the session and the stage created there
    // find them.
    ASSERT_TRUE(common::writeCp1250File(program + u"prehledy.INI"_s,
                                        u"[Drives]\r\nC="_s + tmp.path() + u"/c\r\n"_s));
    start({});
    // "C:\EXPORT\tisk\po.pdf" has to end as "c/export/tisk/po.pdf" under the temporary folder: the
    // drive comes from the settings, "EXPORT" matches the existing folder despite its case, and
    // "tisk" is created.
    x.pdf_path = u"C:\\EXPORT\\tisk\\po.pdf"_s;
    render();
    EXPECT_EQ(bytesOf(tmp.path() + u"/c/export/tisk/po.pdf"_s),
              bytesOf(x.report_folder + u"prehled.pdf"_s));
    EXPECT_TRUE(person.messages.empty());

    // Drive D has no folder: the report is still shown, the copy is refused with a message.
    previews.clear();
    x.pdf_path = u"D:\\tisk\\po.pdf"_s;
    render();
    // A refused copy must not cost the person the report, so the preview is expected as well as
    // the message.
    EXPECT_EQ(previews.size(), 1u);
    ASSERT_EQ(person.messages.size(), 1u);
    EXPECT_TRUE(person.messages[0].text.startsWith(u"Cestu \"D:\\tisk\\po.pdf\" nelze použít"_s))
        << person.messages[0].text.toStdString();
    // On a file system where a colon and a backslash are ordinary characters, an untranslated path
    // would create one file with the whole path as its name. The search through all subfolders
    // shows that none appeared.
    QDirIterator all(tmp.path(), QDir::AllEntries | QDir::NoDotAndDotDot,
                     QDirIterator::Subdirectories);
    while (all.hasNext()) {
        const QString name = QFileInfo(all.next()).fileName();
        EXPECT_FALSE(name.contains(u':') || name.contains(u'\\')) << name.toStdString();
    }
}

TEST_F(RenderStage, OneReportRunsShowAModalPreviewOrOpenTheFile) {
    start({u"/id=12"_s}); // unattended
    // Starts as true, so that the check below fails also when the presenter is never called.
    bool busyWhileShown = true;
    // Replaces the recording presenter of start() for this run only; the next start() creates a
    // new stage with the usual one.
    stage->setPreviewPresenter([&](engine::Report&, const render::PreviewRequest& r) {
        previews.push_back(r);
        busyWhileShown = QGuiApplication::overrideCursor() != nullptr;
    });
    {
        prehledy::WaitCursor runIsBusy; // as the run driver holds it around rendering
        render();
        // Checked while runIsBusy still lives: the busy cursor lifted for the modal preview must
        // be put back for the rest of the run.
        EXPECT_NE(QGuiApplication::overrideCursor(), nullptr); // back after the preview
    }
    ASSERT_EQ(previews.size(), 1u);
    EXPECT_TRUE(previews[0].modal);
    EXPECT_FALSE(previews[0].extensions);
    EXPECT_FALSE(busyWhileShown); // the modal preview is worked in with the normal cursor

    previews.clear();
    // With "/param" the finished file is handed over for opening and no preview is requested.
    start({u"/id=12"_s, u"/param"_s});
    render();
    EXPECT_TRUE(previews.empty());
    EXPECT_EQ(person.openedFiles, QStringList({x.report_folder + u"prehled.pdf"_s}));
}

// The graph part has its own SQL files in the report folder: the first prepares a table, the
// second selects from it.
TEST_F(RenderStage, GraphReportAppendsTheGraphPagesAfterTheMainPages) {
    start({u"/php=pdf"_s, u"/idfile=graf_out"_s, u"/id=12"_s});
    x.graph = true;
    // The columns get names that the main query does not have, so finding "obrat_grafu" on a page
    // tells that it is a graph page. The files are written after start(), which creates the
    // folder.
    common::writeCp1250File(
        x.report_folder + u"pripr_graf.sql"_s,
        u"drop table if exists _graf;\r\ncreate table _graf select firma as "
        u"odberatel_grafu, castka as obrat_grafu from faktury where id <= 6;\r\n"_s);
    common::writeCp1250File(x.report_folder + u"dotaz_graf.sql"_s, u"select * from _graf"_s);
    render();
    const QString out = program + u"graf_out.pdf"_s;
    ASSERT_TRUE(QFileInfo::exists(out));
    EXPECT_TRUE(qpdfCheck(out));
    const int pages = pdfPages(out);
    // Two pages at least for the main rows and one for the graph.
    ASSERT_GE(pages, 3);
    // All pages but the last must hold the complete main report; the graph is expected on the last
    // page alone.
    expectEveryRow(pageText(out, 1, pages - 1));
    const QString last = pageText(out, pages, pages);
    EXPECT_TRUE(last.contains(u"obrat_grafu"_s)) << last.toStdString();
    // The default chart draws the first two columns: six bars labelled with the customers,
    // besides the six rows of the table under it.
    EXPECT_GE(last.count(u"Odběratel"_s), 12) << last.toStdString();
    EXPECT_FALSE(pageText(out, 1, pages - 1).contains(u"obrat_grafu"_s));
    EXPECT_EQ(controller->mainQuery().sql(), u"select * from _graf"_s); // the driver restores it
}

// English mode: the graph query's values of the main table lose their diacritics too.
TEST_F(RenderStage, EnglishGraphPagesShowTheMainTableWithoutDiacritics) {
    start({u"/php=pdf"_s, u"/idfile=graf_en"_s, u"/id=12"_s, u"/aj"_s});
    x.graph = true;
    // Names the table whose values are to lose their diacritics; the fixture otherwise leaves it
    // unset.
    x.main_table = u"faktury"_s;
    common::writeCp1250File(x.report_folder + u"dotaz_graf.sql"_s,
                            u"select firma, castka from faktury where id <= 3"_s);
    render();
    const QString out = program + u"graf_en.pdf"_s;
    const QString last = pageText(out, pdfPages(out), pdfPages(out));
    EXPECT_TRUE(last.contains(u"Odberatel c. 3"_s)) << last.toStdString();
    // The search includes "č." because the condition text set by start() also contains the word
    // "Odběratel"; only the row values are meant here.
    EXPECT_FALSE(last.contains(u"Odběratel č."_s)) << last.toStdString();
}

TEST_F(RenderStage, AttachmentsMergeAfterTheReportAndWebOutputStaysWithout) {
    // Only rows 1 to 3 get an attachment, each a PDF with its own text. The source file may be
    // overwritten in each pass, as its bytes are stored before the next one.
    for (int id : {1, 2, 3}) {
        const QString src = tmp.filePath(u"a.pdf"_s);
        makePdf(src, {u"Attachment%1"_s.arg(id)});
        db::TableEditor(database.connection(), u"faktury"_s)
            .writeBlob({{u"id"_s, id}}, u"pdf"_s, bytesOf(src));
    }
    // Twelve rows are selected but nine have NULL in the pdf column, so the merge also has to pass
    // over records without an attachment.
    const QString sql = u"select id, firma, pdf from faktury where id <= 12 order by id"_s;

    // Web mode: the delivered page is the report; the report folder gets the attachments alone.
    start({u"/php=pdf"_s, u"/idfile=web_pdf"_s, u"/id=12"_s}, sql);
    render();
    stage->mergePdfAttachments(x);
    // The length of the report without attachments, kept as the measure for the unattended run
    // below.
    const int reportPages = pdfPages(program + u"web_pdf.pdf"_s);
    EXPECT_FALSE(pdfText(program + u"web_pdf.pdf"_s).contains(u"Attachment1"_s));
    const QString merged = x.report_folder + u"prehled.pdf"_s;
    // Three pages, one for each attachment: a web run puts no report into this file.
    EXPECT_EQ(pdfPages(merged), 3);
    EXPECT_TRUE(inOrder(pdfText(merged), {u"Attachment1"_s, u"Attachment2"_s, u"Attachment3"_s}));

    // Unattended: the report first, then the attachments; nothing is opened with the shell.
    start({u"/id=12"_s}, sql);
    render();
    stage->mergePdfAttachments(x);
    EXPECT_EQ(pdfPages(merged), reportPages + 3);
    // "Odběratel č. 12" is the last row of the report; finding it before "Attachment1" shows that
    // the whole report precedes the attachments.
    EXPECT_TRUE(inOrder(pdfText(merged), {u"Faktury (12)"_s, u"Odběratel č. 12"_s, u"Attachment1"_s,
                                          u"Attachment2"_s, u"Attachment3"_s}));
    EXPECT_TRUE(qpdfCheck(merged));
    EXPECT_TRUE(person.openedFiles.isEmpty());
    EXPECT_TRUE(previews.size() == 1u && previews[0].modal); // PDF column mode with report_id

    // An interactive run in PDF column mode shows no preview and opens the merged file.
    previews.clear();
    start({}, sql);
    render();
    stage->mergePdfAttachments(x);
    EXPECT_TRUE(previews.empty());
    // No file had been opened up to this run, so the list holds exactly one entry.
    EXPECT_EQ(person.openedFiles, QStringList({merged}));
}

TEST_F(RenderStage, EmptyOneReportRunShowsTheDeliveredEmptyTemplate) {
    start({u"/id=12"_s});
    // Called without prepareReportObject() or renderReport(): the empty preview needs neither the
    // main query's rows nor the templates in the report folder.
    stage->showEmptyPreview();
    ASSERT_EQ(previews.size(), 1u);
    EXPECT_TRUE(previews[0].modal);
    EXPECT_TRUE(previews[0].maximized);
    EXPECT_EQ(previewPages[0], 1);
    bool found = false;
    // The text is looked up among the items of the prepared page, because this path is checked
    // without a PDF.
    for (const engine::PageItem& item : stage->report().pages().page(0)->items)
        found = found || item.text == u"Prázdný výběr!"_s;
    EXPECT_TRUE(found);
}

} // namespace

namespace {

TEST_F(RenderStage, TheRealPreviewWindowStaysOpenAndGuardsTheNextRun) {
    start({});
    // An empty presenter brings back the default one, so a real window opens and previewShowing()
    // has something to report.
    stage->setPreviewPresenter(nullptr); // the engine's window
    EXPECT_FALSE(stage->previewShowing());
    render();
    ASSERT_TRUE(stage->previewShowing());
    engine::preview::PreviewWindow* window = nullptr;
    // The window belongs to the stage and is not handed out, so it is found among the top-level
    // widgets by its type; hidden ones do not count.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<engine::preview::PreviewWindow*>(w); p && p->isVisible())
            window = p;
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), u"Faktury (12)"_s);
    EXPECT_EQ(window->pageCount(), pdfPages(x.report_folder + u"prehled.pdf"_s));
    EXPECT_TRUE(window->isMaximized());
    // Row 70 is the last one, so the search has to reach the end of the report.
    EXPECT_TRUE(window->find(u"Odběratel č. 70"_s));
    window->close();
    // Lets the events caused by closing run before the guard is asked again.
    QApplication::processEvents();
    EXPECT_FALSE(stage->previewShowing());
}

// What the engine did not render goes to monitor.log ("warning report: ..."), also when the
// preparation stops; the page limit of one preparation is prehledy.INI [Engine] MaxPages.
TEST_F(RenderStage, EngineWarningsGoToTheTraceAndThePageLimitComesFromTheSettings) {
    // Builds a template around the given band with two things that the engine reports as warnings:
    // a script that does not parse ("if then") and an OLE object. The rest of the page must still
    // be rendered.
    const auto sesta = [](const QString& band) {
        return u"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<TfrxReport Version=\"4.11.4\" "
               "ScriptLanguage=\"PascalScript\" ScriptText.Text=\"begin if then end.\">"
               "<TfrxReportPage Name=\"Page1\">"_s +
               band +
               u"<TfrxOLEView Name=\"Ole1\" Left=\"0\" Top=\"0\" Width=\"10\" Height=\"10\"/>"
               "</TfrxReportPage></TfrxReport>"_s;
    };
    // Hides the fixture's row count of the same name. The &#34; stands for a double quote inside
    // the XML attribute, so the memo reads the field "firma".
    const QString rows =
        u"<TfrxMasterData Name=\"MasterData1\" Height=\"20\" Top=\"40\" Width=\"700\" "
        "DataSetName=\"frxDBDataset1\"><TfrxMemoView Name=\"M\" Width=\"300\" Height=\"20\" "
        "Text=\"[frxDBDataset1.&#34;firma&#34;]\"/></TfrxMasterData>"_s;
    start({u"/php=pdf"_s, u"/idfile=web_out"_s, u"/id=12"_s});
    // Overwrites the default template that start() has just written.
    writeFileOrFail(x.report_folder + u"sesta.fr3"_s, sesta(rows).toUtf8());
    render();
    // Page 9 is only an upper bound; the point is that the last row is printed despite both
    // warnings.
    EXPECT_TRUE(pageText(program + u"web_out.pdf"_s, 1, 9).contains(u"Odběratel č. 70"_s));
    QString log = common::readCp1250File(program + u"monitor.log"_s);
    EXPECT_TRUE(log.contains(u"warning report: script error"_s)) << log.toStdString();
    EXPECT_TRUE(log.contains(u"warning report: "_s) && log.contains(u"Ole1"_s))
        << log.toStdString();

    // A row count of 1e300 would never be reached, so only the page limit can end this
    // preparation.
    const QString endless =
        u"<TfrxMasterData Name=\"Endless\" Height=\"20\" Top=\"40\" Width=\"700\" "
        "RowCount=\"1e300\"><TfrxMemoView Name=\"L\" Width=\"300\" Height=\"20\" "
        "Text=\"[Line#]\"/></TfrxMasterData>"_s;
    writeFileOrFail(program + u"prehledy.INI"_s, "[Engine]\r\nMaxPages=3\r\n");
    start({u"/php=pdf"_s, u"/idfile=web_out2"_s, u"/id=12"_s});
    writeFileOrFail(x.report_folder + u"sesta.fr3"_s, sesta(endless).toUtf8());
    try {
        // Must leave by the exception; the line after it is reached only if the limit did not
        // work.
        render();
        ADD_FAILURE() << "the endless report ended";
    } catch (const common::Error& e) {
        EXPECT_TRUE(e.text().contains(u"more than 3 pages"_s)) << e.text().toStdString();
    }
    // The limit stops the run before anything is written, so no partial file may be left.
    EXPECT_FALSE(QFileInfo::exists(program + u"web_out2.pdf"_s));
    log = common::readCp1250File(program + u"monitor.log"_s);
    // One warning from the first run and one from this one: the log is continued, and the warnings
    // reach it although the preparation ended with an exception.
    EXPECT_EQ(log.count(u"warning report: script error"_s), 2) << log.toStdString();
}

// A template with a dialog page: a person at the desktop answers it before the report (here the
// scripted interaction types a name and presses OK, or cancels); web and unattended runs show
// nothing and print the stored value.
TEST_F(RenderStage, DialogPagesAreAnsweredByThePersonOnly) {
    // The memo prints the text of the edit field, so the PDF shows whether the typed or the stored
    // value was used. ModalResult 1 closes the page as confirmed, 2 as cancelled.
    const QByteArray sesta = R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport Version="4.11.4" ScriptLanguage="PascalScript" ScriptText.Text="begin end.">
  <TfrxReportPage Name="Page1">
    <TfrxReportTitle Name="T" Height="40" Top="0" Width="700">
      <TfrxMemoView Name="M" Width="400" Height="20" Text="Odběratel: [Edit1.Text]"/>
    </TfrxReportTitle>
  </TfrxReportPage>
  <TfrxDialogPage Name="Vyber" Caption="Výběr" Width="300" Height="120">
    <TfrxEditControl Name="Edit1" Left="10" Top="10" Width="200" Height="21" Text="uložený"/>
    <TfrxButtonControl Name="Ok" Left="10" Top="50" Width="75" Height="25" Caption="OK" ModalResult="1"/>
    <TfrxButtonControl Name="Storno" Left="100" Top="50" Width="75" Height="25" Caption="Storno" ModalResult="2"/>
  </TfrxDialogPage>
</TfrxReport>)";
    start({});
    writeFileOrFail(x.report_folder + u"sesta.fr3"_s, sesta);
    // Plays the person: changes the field, presses the button and returns the result of the
    // dialog.
    person.onReportDialog = [](engine::dialog::DialogRun& run) {
        run.page().find(u"Edit1"_s)->text = u"Zadaný Odběratel"_s;
        run.click(u"Ok"_s);
        return run.result();
    };
    stage->prepareReportObject(x);
    EXPECT_TRUE(stage->renderReport(x));
    EXPECT_EQ(person.reportDialogPages, QStringList{u"Vyber"_s});
    EXPECT_TRUE(
        pdfText(x.report_folder + u"prehled.pdf"_s).contains(u"Odběratel: Zadaný Odběratel"_s));
    EXPECT_EQ(previews.size(), 1u);

    // Storno: no file, no preview, the run ends as cancelled.
    QFile::remove(x.report_folder + u"prehled.pdf"_s);
    previews.clear();
    person.onReportDialog = [](engine::dialog::DialogRun& run) {
        run.click(u"Storno"_s);
        return run.result();
    };
    // The same session and template are used again; prepareReportObject() clears what the first
    // run left in the report object.
    stage->prepareReportObject(x);
    EXPECT_FALSE(stage->renderReport(x));
    EXPECT_FALSE(QFileInfo::exists(x.report_folder + u"prehled.pdf"_s));
    EXPECT_TRUE(previews.empty());

    // Web and unattended runs: nobody is asked, the stored value prints.
    for (const QStringList& arguments :
         {QStringList{u"/php=pdf"_s, u"/idfile=web_dialog"_s, u"/id=12"_s},
          QStringList{u"/id=12"_s}}) {
        // The handler from the cancelled run is still set, so a dialog shown by mistake would be
        // recorded here and would also cancel the rendering.
        person.reportDialogPages.clear();
        start(arguments);
        writeFileOrFail(x.report_folder + u"sesta.fr3"_s, sesta);
        stage->prepareReportObject(x);
        EXPECT_TRUE(stage->renderReport(x));
        EXPECT_TRUE(person.reportDialogPages.isEmpty()) << arguments.join(u' ').toStdString();
        // Three arguments mean the web run, whose output is named by "/idfile"; the unattended run
        // writes into the report folder.
        const QString pdf = arguments.size() == 3 ? program + u"web_dialog.pdf"_s
                                                  : x.report_folder + u"prehled.pdf"_s;
        EXPECT_TRUE(pdfText(pdf).contains(u"Odběratel: uložený"_s)) << pdf.toStdString();
    }
}

// The demo's customer list (demo report 1: "select ico, nazev, ulice, mesto, psc, email from
// zakaznici order by nazev", table as in demo/schema.sql, rows as in demo/data.sql) with the
// default template: every IČO and postcode prints whole, and no header wraps.
TEST_F(RenderStage, DemoCustomerListPrintsEveryIcoAndPostcodeWhole) {
    db::Connection& c = database.connection();
    c.execute(u"CREATE TABLE zakaznici (`id` int(11) NOT NULL AUTO_INCREMENT, "
              u"`ico` char(8) NOT NULL DEFAULT \"\", `nazev` varchar(60) NOT NULL, "
              u"`ulice` varchar(60) NOT NULL DEFAULT \"\", `mesto` varchar(40) NOT NULL DEFAULT "
              u"\"\", `psc` varchar(6) NOT NULL DEFAULT \"\", `email` varchar(60) NOT NULL "
              u"DEFAULT \"\", PRIMARY KEY (`id`)) ENGINE=InnoDB DEFAULT CHARSET=cp1250"_s);
    c.execute(
        u"INSERT INTO zakaznici (id, ico, nazev, ulice, mesto, psc, email) VALUES "
        u"(1, \"27148611\", \"Řeznictví Šťastný s.r.o.\", \"Náměstí Míru 12\", \"Písek\", "
        u"\"39701\", \"objednavky@rezeni-stastny.cz\"), "
        u"(2, \"28731522\", \"Žlutý kůň a.s.\", \"Koněvova 2660/141\", \"Praha 3\", \"13000\", "
        u"\"info@zlutykun.cz\"), "
        u"(4, \"60720844\", \"Ústecká stavební, spol. s r.o.\", \"Hrnčířská 1520\", "
        u"\"Ústí nad Labem\", \"40001\", \"faktury@ustecka-stavebni.cz\")"_s);
    start({u"/php=pdf"_s, u"/idfile=zakaznici"_s, u"/id=1"_s},
          u"select ico, nazev, ulice, mesto, psc, email\nfrom zakaznici\norder by nazev"_s);
    render();
    const QString out = program + u"zakaznici.pdf"_s;
    ASSERT_TRUE(QFileInfo::exists(out));
    // Splitting at white space turns a wrapped value into two words: "27148611" broken after
    // "2714" would no longer be in the list.
    const QStringList words = pageText(out, 1, 1).split(QRegularExpression(u"\\s+"_s));
    for (const QString& whole :
         {u"ico"_s, u"nazev"_s, u"ulice"_s, u"mesto"_s, u"psc"_s, u"email"_s, u"27148611"_s,
          u"28731522"_s, u"60720844"_s, u"39701"_s, u"13000"_s, u"40001"_s})
        EXPECT_TRUE(words.contains(whole)) << whole.toStdString() << "\n"
                                           << words.join(u' ').toStdString();
}

// The default template sized by the values of the query: long e-mail addresses and web
// addresses never break inside the word, and the page turns to landscape to make room.
TEST_F(RenderStage, DefaultTemplateKeepsLongWordsWholeAndTurnsToLandscape) {
    db::Connection& c = database.connection();
    c.execute(u"create table kontakty (ico char(8), nazev varchar(80), email varchar(100), "
              u"web varchar(100), poznamka varchar(200)) default charset=cp1250"_s);
    // The short third entries show that the width has to follow the longest value of a column, not
    // its first or last one.
    const QStringList emails = {u"oddeleni.fakturace.pohledavky@stavebni-spolecnost-morava.cz"_s,
                                u"reklamace.zbozi.velkoobchod@elektro-velkoobchod-jih.cz"_s,
                                u"info@a.cz"_s};
    const QStringList webs = {u"https://www.stavebni-spolecnost-morava.cz/kontakty/fakturace"_s,
                              u"https://eshop.elektro-velkoobchod-jih.cz/reklamace/formular"_s,
                              u"a.cz"_s};
    // The keys run from 27148611 to 27148613. The last arg() takes the address pair in one call,
    // so that both texts are put in together and a percent sign in the first could not be taken
    // for a place marker.
    for (int i = 0; i < 3; ++i)
        c.execute(
            u"insert into kontakty values ('%1', 'Firma s dlouhým názvem číslo %2', "
            u"'%3', '%4', 'Poznámka o několika slovech, která se může zalomit')"_s.arg(27148611 + i)
                .arg(i + 1)
                .arg(emails[i], webs[i]));
    start({u"/php=pdf"_s, u"/idfile=kontakty"_s, u"/id=1"_s},
          u"select ico, nazev, email, web, poznamka from kontakty order by ico"_s);
    render();
    // This is the template as the report holds it after rendering, with the page orientation
    // chosen for the data, not the file in the program folder.
    const engine::Template& t = stage->report().reportTemplate();
    ASSERT_FALSE(t.pages.empty());
    EXPECT_TRUE(t.pages[0].landscape);
    const QString out = program + u"kontakty.pdf"_s;
    ASSERT_TRUE(QFileInfo::exists(out));
    const QStringList words = pageText(out, 1, 1).split(QRegularExpression(u"\\s+"_s));
    for (const QString& whole : emails + webs)
        EXPECT_TRUE(words.contains(whole)) << whole.toStdString() << "\n"
                                           << words.join(u' ').toStdString();
    // Leaves a picture of the page in the build folder. The result is not checked, so the test
    // does not depend on this tool.
    QProcess::execute(u"pdftoppm"_s, {u"-png"_s, u"-r"_s, u"60"_s, u"-singlefile"_s, out,
                                      qEnvironmentVariable("PREHLEDY_BINARY_DIR") +
                                          u"/prehledy/render/default-long-words"_s});
}

} // namespace

// A run of 100 000 rows: what the catalogue is told while the report is prepared and written,
// sampled as it comes; and "Storno" in the middle of it.
TEST_F(RenderStage, TheProgressOfALongRunMovesAndStornoEndsItCleanly) {
    // The table seq_1_to_100000 is supplied by MariaDB's sequence engine, so the rows are
    // generated and nothing has to be inserted.
    const QString sql = u"select seq as id, concat('Odběratel č. ', seq) as firma, seq * 1.5 "
                        u"as castka, date('2024-03-01') as datum from seq_1_to_100000"_s;
    struct Sample {
        qint64 ms;
        QString stage;
        qint64 records, total;
        int pages;
    };
    // The complete run comes first; the second one is cancelled on the way.
    for (const bool stop : {false, true}) {
        SCOPED_TRACE(stop ? "storno" : "to the end");
        // Each pass gets a new session, so the connection made below ends with the old one and
        // does not write into the samples of the former pass.
        start({}, sql);
        std::vector<Sample> samples;
        QElapsedTimer clock;
        clock.start();
        QObject::connect(controller.get(), &prehledy::Session::runProgressChanged, controller.get(),
                         [&](const QString& stage, qint64 records, qint64 total, int pages) {
                             samples.push_back({clock.elapsed(), stage, records, total, pages});
                             // The request comes from inside the fourth report of progress, when
                             // the preparation has begun but is far from its end.
                             if (stop && samples.size() == 4)
                                 controller->requestCancel();
                         });
        const QString pdf = x.report_folder + u"prehled.pdf"_s;
        // The first pass leaves a finished file, which would spoil the check that a cancelled run
        // writes none.
        QFile::remove(pdf);
        // Takes back a cancel request before the run, so that only the one made in the handler can
        // stop it.
        controller->clearCancel();
        stage->prepareReportObject(x);
        const bool finished = stage->renderReport(x);
        if (stop) {
            EXPECT_FALSE(finished);
            EXPECT_TRUE(previews.empty());
            EXPECT_FALSE(QFileInfo::exists(pdf));
            ASSERT_GE(samples.size(), 4u);
            // Fewer records than the query has prove that the preparation really stopped and did
            // not just drop its result at the end.
            EXPECT_LT(samples.back().records, 100000); // it stopped on the way
            continue;
        }
        EXPECT_TRUE(finished);
        ASSERT_EQ(previews.size(), 1u);
        std::vector<Sample> preparing, writing;
        // Whatever is not the preparing stage is taken as writing; the check of the first entry
        // below confirms the name of that stage.
        for (const Sample& s : samples)
            (s.stage == u"Generace sestavy"_s ? preparing : writing).push_back(s);
        ASSERT_GE(preparing.size(), 5u) << samples.size();
        ASSERT_FALSE(writing.empty());
        EXPECT_EQ(writing.front().stage, u"Zápis PDF"_s);
        // Starts at the second sample because each is compared with the one before it. Pages may
        // stay equal between two samples but must not go down.
        for (size_t i = 1; i < preparing.size(); ++i) {
            EXPECT_EQ(preparing[i].total, 100000);
            EXPECT_LE(preparing[i].ms - preparing[i - 1].ms, 500) << i; // every half second
            EXPECT_GE(preparing[i].pages, preparing[i - 1].pages);
            EXPECT_GT(preparing[i].records, 0);
        }
        // The loop would also accept numbers that stand still, so the first and last samples are
        // compared for real growth.
        EXPECT_GT(preparing.back().pages, preparing.front().pages);
        EXPECT_GT(preparing.back().records, preparing.front().records);
        // While writing, the total counts pages, not records, and must agree with the pages shown
        // in the preview.
        EXPECT_EQ(writing.back().total, previewPages[0]);
        for (size_t i = 1; i < writing.size(); ++i)
            EXPECT_LE(writing[i].ms - writing[i - 1].ms, 500) << i;
        EXPECT_TRUE(QFileInfo::exists(pdf));
        // Cleared for the second pass, which expects no preview at all.
        previews.clear();
        previewPages.clear();
    }
}
