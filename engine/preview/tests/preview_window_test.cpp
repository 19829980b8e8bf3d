/*
 * Tests the preview window through its own widgets: a report of 120 rows is prepared from memory,
 * a window is opened on it, and the tests trigger actions, send keys and clicks, then read the
 * outcome. Report and window look at the same pages, so a click, a load or a new prepare shows in
 * report.pages() as well as in the window. A call that opens a modal dialog blocks until the
 * dialog closes, so such tests arm a timer before that call to answer it. Printed and exported
 * files are read back with outside programs (pdfinfo, Python with openpyxl), which must be
 * installed where the tests run.
 */
#include "engine/preview/page_view.h"
#include "engine/preview/preview_window.h"
#include "engine/preview/printing.h"
#include "engine/preview/warnings_notice.h"
#include "testsupport/application_environment.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QKeySequence>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QWidgetAction>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// A list of 120 rows, about 40 to a page; the value memo of every row carries the hand cursor,
// and a frame drawn over the row must not take its clicks.
const char* const listTemplate = R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport Version="4.11.4">
  <Datasets><item DataSet="frxDBDataset1" DataSetName="frxDBDataset1"/></Datasets>
  <TfrxReportPage Name="Page1" PaperWidth="210" PaperHeight="297" PaperSize="9" LeftMargin="10" RightMargin="10" TopMargin="10" BottomMargin="10">
    <TfrxReportTitle Name="ReportTitle1" Height="30" Left="0" Top="10" Width="718">
      <TfrxMemoView Name="MemoTitle" Left="0" Top="0" Width="718" Height="24" Font.Height="-16" Font.Name="Arial" Text="Seznam řádků"/>
    </TfrxReportTitle>
    <TfrxMasterData Name="MasterData1" Height="24" Left="0" Top="60" Width="718" DataSet="frxDBDataset1" DataSetName="frxDBDataset1">
      <TfrxMemoView Name="MemoName" Left="0" Top="0" Width="300" Height="22" Font.Height="-13" Font.Name="Arial" Text="[frxDBDataset1.&#34;name&#34;]"/>
      <TfrxMemoView Name="MemoValue" Left="320" Top="0" Width="200" Height="22" Cursor="crHandPoint" Tag="7" Font.Height="-13" Font.Name="Arial" Text="[frxDBDataset1.&#34;value&#34;]"/>
      <TfrxShapeView Name="RowFrame" Left="0" Top="0" Width="718" Height="22"/>
    </TfrxMasterData>
  </TfrxReportPage>
</TfrxReport>)";

// Pictures of the preview for people go into the build folder.
QString picturePath(const QString& name) {
    // With the variable unset or empty the picture lands in the working directory, as "./name". No
    // folder is created here: a name with a subfolder needs mkpath first.
    const QByteArray dir = qgetenv("PREHLEDY_BINARY_DIR");
    return (dir.isEmpty() ? u"."_s : QString::fromLocal8Bit(dir)) + u"/"_s + name;
}

// Gives a test its own data, prepared report and a window that is built but not yet shown, so that
// a test can set hooks and sizes before showPreview.
class Preview : public ::testing::Test {
protected:
    void SetUp() override {
        // Rows count from 1, so the texts carry the row number: "Řádek 11" is also the beginning
        // of "Řádek 110" to "Řádek 119", which the find test relies on.
        for (int i = 1; i <= 120; ++i)
            data.addRow({u"Řádek %1"_s.arg(i), u"hodnota %1"_s.arg(i)});
        // The name must equal the DataSet of the template's band, and the source must be set
        // before prepare(), which fills the rows from it.
        report.setDataSource(u"frxDBDataset1"_s, &data);
        report.loadFromData(QByteArray(listTemplate));
        // A failed ASSERT in SetUp keeps Google Test from running the test body, so no test meets
        // a null window.
        ASSERT_TRUE(report.prepare());
        // Three pages are the least the tests need: they select thumbnail row 2, set page index 2
        // and print pages 2 to 3.
        ASSERT_GE(report.pages().count(), 3);
        window = std::make_unique<engine::preview::PreviewWindow>(report);
    }
    // The first object of page `page` whose text is `text`; -1 when none.
    int itemIndex(int page, const QString& text) const {
        // The whole text is compared, case included, so "hodnota 3" does not stop at "hodnota 30".
        // A click that changes a text makes the old text unfindable, so callers take the index
        // before they click.
        auto p = report.pages().page(page);
        for (size_t i = 0; i < p->items.size(); ++i)
            if (p->items[i].text == text)
                return int(i);
        return -1;
    }
    // Centre of an object of the current page in page-view coordinates.
    QPoint centreOf(int index) const {
        // The index must lie within the current page; -1 from itemIndex would turn into a huge
        // size_t here.
        const engine::PageItem& it =
            report.pages().page(window->currentPage())->items[size_t(index)];
        const double z = window->zoom();
        // The view has an edge of 10 pixels that does not scale with the zoom. For an object with
        // x 320 and width 200 the centre is at 10 + 420 = 430 at zoom 1 and at 10 + 525 = 535 at
        // zoom 1.25.
        return QPoint(int(10 + (it.x + it.w / 2) * z), int(10 + (it.y + it.h / 2) * z));
    }

    // The order of these members matters: they are destroyed from last to first, so the window
    // goes before the report it refers to, and the report before its data.
    engine::MemoryDataSource data{{u"name"_s, u"value"_s}};
    engine::Report report;
    std::unique_ptr<engine::preview::PreviewWindow> window;
};

TEST_F(Preview, ZoomAndNavigationFollowTheToolBarAndTheThumbnails) {
    // Not modal, so the call returns at once and the test goes on with the window open.
    window->showPreview(false, false);
    const int pages = report.pages().count();
    EXPECT_EQ(window->pageCount(), pages);
    EXPECT_EQ(window->findChild<QListWidget*>(u"thumbnails"_s)->count(), pages);
    EXPECT_EQ(window->currentPage(), 0);

    window->action(u"actionNext"_s)->trigger();
    EXPECT_EQ(window->currentPage(), 1);
    window->action(u"actionLast"_s)->trigger();
    EXPECT_EQ(window->currentPage(), pages - 1);
    window->action(u"actionNext"_s)->trigger(); // stays on the last page
    EXPECT_EQ(window->currentPage(), pages - 1);
    window->action(u"actionFirst"_s)->trigger();
    EXPECT_EQ(window->currentPage(), 0);

    auto* pageEdit = window->findChild<QLineEdit*>(u"pageEdit"_s);
    pageEdit->setText(u"2"_s);
    // Setting the text alone does not move the page; Return does. The field counts from 1, so "2"
    // means page index 1.
    QTest::keyClick(pageEdit, Qt::Key_Return);
    EXPECT_EQ(window->currentPage(), 1);
    // Thumbnail rows count from 0 and the page field from 1, so row 2 gives page index 2 and the
    // text "3". This also shows that a page chosen elsewhere is written back to the field.
    window->findChild<QListWidget*>(u"thumbnails"_s)->setCurrentRow(2);
    EXPECT_EQ(window->currentPage(), 2);
    EXPECT_EQ(pageEdit->text(), u"3"_s);

    const int width = window->pageView()->width();
    window->action(u"actionZoomIn"_s)->trigger();
    // One step multiplies the zoom by 1.25.
    EXPECT_DOUBLE_EQ(window->zoom(), 1.25);
    // The view's edge keeps its 10 pixels at any zoom, so the view grows by slightly less than
    // 1.25 times; 1.2 leaves room for that.
    EXPECT_GT(window->pageView()->width(), width * 1.2);
    // Far above the upper limit: 100 is cut to 8, not refused.
    window->setZoom(100);
    EXPECT_DOUBLE_EQ(window->zoom(), 8);
    // An A4 page at 96 dpi is about 794 by 1123 pixels, so showing it whole in this window takes a
    // zoom below 1.
    window->zoomWholePage();
    EXPECT_LT(window->zoom(), 1);
}

TEST_F(Preview, FindGoesFromMatchToMatchAcrossPages) {
    window->showPreview(false, false);
    // The capitals differ from the rows' text in accented letters too, so ignoring case has to
    // work beyond ASCII.
    ASSERT_TRUE(window->find(u"ŘÁDEK 11"_s)); // ignoring case: 11, then 110..119
    const int first = window->foundPage();
    EXPECT_EQ(report.pages().page(first)->items[size_t(window->foundIndex())].text, u"Řádek 11"_s);
    // The same text again goes on after the last match. Rows 12 to 109 do not contain "Řádek 11",
    // so the next match is row 110.
    ASSERT_TRUE(window->find(u"ŘÁDEK 11"_s));
    EXPECT_EQ(report.pages().page(window->foundPage())->items[size_t(window->foundIndex())].text,
              u"Řádek 110"_s);
    // At about 40 rows to a page, row 11 is on the first page and row 110 on a later one, so the
    // search had to cross pages.
    EXPECT_GT(window->foundPage(), first);
    EXPECT_EQ(window->currentPage(), window->foundPage());
    // A search without a match also drops the earlier one: the found page goes back to -1 instead
    // of staying at row 110.
    EXPECT_FALSE(window->find(u"nic takového"_s));
    EXPECT_EQ(window->foundPage(), -1);

    auto* edit = window->findChild<QLineEdit*>(u"findEdit"_s);
    edit->setText(u"Řádek 120"_s);
    // Return in the field runs the same search. Row 120 is the last one, so its page is the last
    // page.
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(window->currentPage(), report.pages().count() - 1);
}

TEST_F(Preview, TheHookAddsButtonsBeforeTheWindowShowsAndOnlyOnce) {
    int calls = 0;
    // Starts as true so that a hook that did not run fails the check below as well.
    bool visibleInHook = true;
    window->onPreview = [&](engine::preview::PreviewWindow& w) {
        ++calls;
        visibleInHook = w.isVisible();
        auto* button = new QPushButton(u"odeslat klientem"_s, w.toolBar());
        // The object name is what findChild looks for after the window is shown.
        button->setObjectName(u"hostButton"_s);
        w.toolBar()->addWidget(button);
    };
    window->showPreview(false, true);
    window->hide();
    window->showPreview(false, true);
    // The window was shown twice, yet the hook ran once; a second run would put a second button on
    // the bar.
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(visibleInHook);
    auto* button = window->toolBar()->findChild<QPushButton*>(u"hostButton"_s);
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isVisible());
    EXPECT_TRUE(window->isMaximized());
}

TEST_F(Preview, AClickReachesTheHostAndAModifiedObjectIsRedrawn) {
    window->showPreview(false, false);
    const int index = itemIndex(0, u"hodnota 3"_s);
    ASSERT_GE(index, 0);
    // The hand cursor over objects that carry it, the arrow elsewhere.
    QTest::mouseMove(window->pageView(), centreOf(index));
    // RowFrame is drawn after the memo and covers the same point, so the hand shows that the
    // memo's cursor wins over the frame on top.
    EXPECT_EQ(window->pageView()->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseMove(window->pageView(), centreOf(itemIndex(0, u"Řádek 3"_s)));
    EXPECT_EQ(window->pageView()->cursor().shape(), Qt::ArrowCursor);

    engine::preview::ClickEvent seen;
    window->onClickObject = [&](engine::preview::ClickEvent& e) {
        // Copied before the change below, so `seen` keeps the text as it was at the click while
        // the page gets the new one.
        seen = e;
        // In the template the value memo alone has a Tag (7). One handler therefore covers both
        // cases: a value is changed, a name is left as it is.
        if (e.item.tag > 0) {
            e.item.text = u"změněno"_s;
            e.modified = true;
        }
    };
    // The click is delivered within the call, so handler and write-back are done when it returns.
    QTest::mouseClick(window->pageView(), Qt::LeftButton, {}, centreOf(index));
    EXPECT_EQ(seen.item.text, u"hodnota 3"_s);
    EXPECT_EQ(seen.item.tag, 7);
    EXPECT_EQ(seen.index, index);
    // The changed object takes the place of the old one, so its index still holds.
    EXPECT_EQ(report.pages().page(0)->items[size_t(index)].text, u"změněno"_s);

    // Without `modified` nothing changes.
    const int other = itemIndex(0, u"Řádek 4"_s);
    QTest::mouseClick(window->pageView(), Qt::LeftButton, {}, centreOf(other));
    EXPECT_EQ(seen.item.text, u"Řádek 4"_s);
    EXPECT_EQ(report.pages().page(0)->items[size_t(other)].text, u"Řádek 4"_s);
}

TEST_F(Preview, PagesFileSavedAndLoadedBack) {
    // The folder and the files in it are deleted when this object goes out of scope.
    QTemporaryDir tmp;
    const QString path = tmp.filePath(u"_obj.fp3"_s);
    const int pages = report.pages().count();
    // A file that cannot be written is reported by an exception, not by a return value.
    ASSERT_NO_THROW(window->savePages(path));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The template writes the cursor by name, crHandPoint; the pages file holds it as a number.
    EXPECT_TRUE(f.readAll().contains("Cursor=\"-21\" "));
    f.close();

    // The pages are emptied first, so whatever shows after loadPages must have come from the file.
    // The refresh brings the window in line with the emptied report.
    report.pages().clear();
    window->refresh();
    EXPECT_EQ(window->pageCount(), 0);
    ASSERT_TRUE(window->loadPages(path));
    EXPECT_EQ(window->pageCount(), pages);
    EXPECT_EQ(window->findChild<QListWidget*>(u"thumbnails"_s)->count(), pages);
    EXPECT_GE(itemIndex(0, u"hodnota 1"_s), 0);
    // A load that fails leaves the pages already there untouched, as the count after it shows.
    EXPECT_FALSE(window->loadPages(tmp.filePath(u"missing.fp3"_s)));
    EXPECT_EQ(window->pageCount(), pages);
}

TEST_F(Preview, ModalPreviewReturnsWhenClosed) {
    bool ran = false;
    // Must be armed before the modal showPreview, which does not return until the window closes.
    // With the window as context the timer does nothing once the window is gone.
    QTimer::singleShot(50, window.get(), [&] {
        ran = window->isModalPreview() && window->isVisible();
        window->close();
    });
    window->showPreview(true, true);
    // Set inside the timer, so true means that the window was visible and modal while the call was
    // still waiting.
    EXPECT_TRUE(ran);
    EXPECT_FALSE(window->isVisible());
    // The modal state ends with the closing, so the same window can be shown again in either way.
    EXPECT_FALSE(window->isModalPreview());
}

TEST_F(Preview, PrintsEveryPageAndExportsPdf) {
    // The Czech word for the default printer and an empty name both mean the system's printer; a
    // name of some other printer does not.
    EXPECT_TRUE(engine::preview::isDefaultPrinterName(u"Předvolená"_s));
    EXPECT_TRUE(engine::preview::isDefaultPrinterName(QString()));
    EXPECT_FALSE(engine::preview::isDefaultPrinterName(u"HP LaserJet"_s));

    QTemporaryDir tmp;
    QPrinter printer(QPrinter::HighResolution);
    // With PDF output the print job goes to a file, so no real printer is needed.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(tmp.filePath(u"printed.pdf"_s));
    // Both ends count from 1 and are included: 2 to 3 gives 3 - 2 + 1 = 2 pages, the number
    // expected of the printed file below.
    ASSERT_TRUE(window->print(printer, 2, 3));
    ASSERT_NO_THROW(window->exportPdf(tmp.filePath(u"export.pdf"_s)));
    for (const auto& [file, pages] :
         {std::pair{u"printed.pdf"_s, 2}, {u"export.pdf"_s, report.pages().count()}}) {
        QProcess info;
        info.start(u"pdfinfo"_s, {tmp.filePath(file)});
        ASSERT_TRUE(info.waitForFinished());
        // The line break right after the number keeps 2 from matching a count such as 20.
        EXPECT_TRUE(QString::fromUtf8(info.readAllStandardOutput())
                        .contains(QRegularExpression(u"Pages:\\s+%1\\n"_s.arg(pages))))
            << file.toStdString();
    }
}

} // namespace

// The report prepared again with fewer pages while the window shows a later one: the window
// shows the last page there is instead of reading past the end.
TEST_F(Preview, FewerPagesAfterPreparingAgainWhileOpen) {
    window->showPreview(false, false);
    // The last of at least three pages, so the index lies past the end once a single page is left.
    window->setCurrentPage(2);
    engine::MemoryDataSource few({u"name"_s, u"value"_s}, {{u"jediný"_s, u"1"_s}});
    report.setDataSource(u"frxDBDataset1"_s, &few);
    ASSERT_TRUE(report.prepare());
    ASSERT_EQ(report.pages().count(), 1);
    // repaint() draws at once, inside the call. The window has not been told of the new pages by
    // refresh(), so drawing must cope with an old page number by itself.
    window->pageView()->repaint();
    // currentPage() clamps on reading: the stored 2 is held between 0 and max(0, 1 - 1) = 0.
    EXPECT_EQ(window->currentPage(), 0);
    // Moving the mouse looks up the object under it, another path that reads the current page.
    QTest::mouseMove(window->pageView(), QPoint(100, 100));
    // Without pages currentPage() still gives 0, from max(0, 0 - 1), although there is no page 0.
    // Drawing therefore has to handle the empty report too.
    report.clear();
    window->pageView()->repaint();
    EXPECT_EQ(window->pageCount(), 0);
}

// The report's warnings reach the person: a notice with their count in the status bar and
// their list on a click; a report without warnings shows no notice.
TEST_F(Preview, WarningsShowAsANoticeWithTheirList) {
    window->showPreview(false, false);
    // The notice exists from the start and is just hidden, so the same pointer serves for the
    // whole test.
    engine::preview::WarningsNotice* notice = window->warningsNotice();
    ASSERT_NE(notice, nullptr);
    ASSERT_TRUE(report.warnings().isEmpty());
    EXPECT_FALSE(notice->isVisible());

    // Two changes for two warnings: the title memo refers to the unknown name [Nadpis], and an
    // object of type TfrxOLEView is added to the band. The searched texts must match listTemplate
    // exactly, since replace() without a match changes nothing and the count of 2 would fail.
    QByteArray broken = QByteArray(listTemplate)
                            .replace("Text=\"Seznam řádků\"", "Text=\"Seznam [Nadpis] řádků\"")
                            .replace("<TfrxShapeView", "<TfrxOLEView Name=\"Ole1\" Left=\"0\" "
                                                       "Top=\"0\" Width=\"10\" Height=\"10\"/>"
                                                       "<TfrxShapeView");
    report.loadFromData(broken);
    ASSERT_TRUE(report.prepare());
    const QStringList warnings = report.warnings();
    ASSERT_EQ(warnings.size(), 2) << warnings.join(u"\n"_s).toStdString();
    // Preparing alone does not speak to the window; refresh() follows so that the notice takes up
    // the new warnings.
    window->refresh();
    EXPECT_TRUE(notice->isVisible());
    EXPECT_TRUE(notice->text().contains(u"upozornění: 2"_s)) << notice->text().toStdString();
    // Lets the event loop run for a moment, so that layout and drawing are finished before the
    // picture is taken.
    QTest::qWait(20);
    EXPECT_TRUE(window->grab().save(picturePath(u"engine-preview-warnings.png"_s)));

    // The list opens without blocking: the click returns while the dialog is still visible, so no
    // timer is needed here.
    QTest::mouseClick(notice, Qt::LeftButton);
    auto* details = window->findChild<QDialog*>(u"warningsDetails"_s);
    ASSERT_NE(details, nullptr);
    EXPECT_TRUE(details->isVisible());
    const QString listed = details->findChild<QPlainTextEdit*>(u"warningsList"_s)->toPlainText();
    for (const QString& w : warnings)
        EXPECT_TRUE(listed.contains(w)) << w.toStdString();
    // The warnings name the objects they come from, so a person can find them in the template.
    EXPECT_TRUE(listed.contains(u"Ole1"_s));
    EXPECT_TRUE(listed.contains(u"MemoTitle"_s));
    EXPECT_TRUE(details->grab().save(picturePath(u"engine-preview-warnings-list.png"_s)));

    // prepared again without them: the notice goes
    report.loadFromData(QByteArray(listTemplate));
    ASSERT_TRUE(report.prepare());
    window->refresh();
    EXPECT_FALSE(notice->isVisible());
}

// Saving the pages where they cannot be written says so instead of doing nothing.
TEST_F(Preview, AFailedSaveIsReported) {
    window->showPreview(false, false);
    QString warning;
    // Armed before saveAs, which stays inside the warning box until it is closed. The timer fires
    // in the box's own event loop.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // A failed ASSERT leaves just this lambda, not the test; the second timer then closes
        // whatever dialog is still open.
        ASSERT_NE(box, nullptr);
        warning = box->text();
        box->accept();
    });
    QTimer::singleShot(5000, [] { // never hang the test
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    });
    // The parent folder does not exist, so opening the file fails with ENOENT, the reason looked
    // for below.
    EXPECT_FALSE(window->saveAs(u"/nonexistent-folder/nahled.fp3"_s));
    EXPECT_TRUE(warning.contains(u"/nonexistent-folder/nahled.fp3"_s)) << warning.toStdString();
    EXPECT_TRUE(warning.contains(QString::fromLocal8Bit(std::strerror(ENOENT)))) // and why
        << warning.toStdString();
}

TEST(PreviewExport, TheFormatFollowsTheNameOrTheFilterAndANameWithoutExtensionGetsIt) {
    using engine::preview::ExportTarget;
    using Format = ExportTarget::Format;
    // A known extension wins over the filter in any letter case: "/t/r7.HTML" with the PDF filter
    // gives HTML and keeps its spelling. Without an extension the filter decides and its extension
    // is added. An unknown one, as in "zprava.v2", leaves the format to the filter but the name
    // stays as it is.
    const struct {
        const char16_t* path;
        const char16_t* filter;
        Format format;
        const char16_t* target;
    } cases[] = {
        {u"/t/r7", u"HTML (*.html)", Format::Html, u"/t/r7.html"},
        {u"/t/r7", u"XLSX (*.xlsx)", Format::Xlsx, u"/t/r7.xlsx"},
        {u"/t/r7", u"PDF (*.pdf)", Format::Pdf, u"/t/r7.pdf"},
        {u"/t/r7.HTML", u"PDF (*.pdf)", Format::Html, u"/t/r7.HTML"},
        {u"/t/r7.xlsx", u"HTML (*.html)", Format::Xlsx, u"/t/r7.xlsx"},
        {u"/t/r7.pdf", u"XLSX (*.xlsx)", Format::Pdf, u"/t/r7.pdf"},
        {u"/t/zprava.v2", u"HTML (*.html)", Format::Html, u"/t/zprava.v2"},
    };
    for (const auto& c : cases) {
        const ExportTarget t =
            engine::preview::exportTarget(QString::fromUtf16(c.path), QString::fromUtf16(c.filter));
        EXPECT_EQ(t.format, c.format) << QString::fromUtf16(c.path).toStdString();
        EXPECT_EQ(t.path, QString::fromUtf16(c.target));
    }
}

// Runs action once the next modal window is up, with that window.
void whenModal(const std::function<void(QWidget*)>& action) {
    // Looks again after 20 ms until a modal window is up, so call it before the code that opens
    // one, and only when one will follow. The action is copied into the timer, but what it
    // captured by reference must still exist when it runs.
    QTimer::singleShot(20, [action] {
        if (QWidget* modal = QApplication::activeModalWidget())
            action(modal);
        else
            whenModal(action);
    });
}

TEST_F(Preview, TheKeysOfADesktopPreview) {
    window->showPreview(false, false);
    window->activateWindow();
    // Key shortcuts and focus work in the active window, so the test waits until the window is
    // active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QWidget* view = window->pageView();
    // Puts the focus on the page, so that keys such as Home and End go there and not to a text
    // field of the bar.
    view->setFocus();
    const int last = report.pages().count() - 1;
    // The rows build on each other, since page and zoom carry over. Two steps in give 1 × 1.25 =
    // 1.25 and 1.25 × 1.25 = 1.5625, one step out returns to 1.25, and Ctrl+0 sets 1. Ctrl+= does
    // the same as Ctrl++.
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int page;
        double zoom;
    } cases[] = {
        {Qt::Key_PageDown, Qt::NoModifier, 1, 1},
        {Qt::Key_PageDown, Qt::NoModifier, 2, 1},
        {Qt::Key_PageUp, Qt::NoModifier, 1, 1},
        {Qt::Key_End, Qt::NoModifier, last, 1},
        {Qt::Key_Home, Qt::NoModifier, 0, 1},
        {Qt::Key_Plus, Qt::ControlModifier, 0, 1.25},
        {Qt::Key_Equal, Qt::ControlModifier, 0, 1.5625},
        {Qt::Key_Minus, Qt::ControlModifier, 0, 1.25},
        {Qt::Key_0, Qt::ControlModifier, 0, 1},
    };
    for (const auto& c : cases) {
        // Names the key in the message when one of the checks in this round fails.
        SCOPED_TRACE(QKeySequence(c.key | c.modifiers).toString().toStdString());
        QTest::keyClick(view, c.key, c.modifiers);
        EXPECT_EQ(window->currentPage(), c.page);
        EXPECT_DOUBLE_EQ(window->zoom(), c.zoom);
    }
    auto* zoomBox = window->findChild<QComboBox*>(u"zoomBox"_s);
    ASSERT_NE(zoomBox, nullptr);
    EXPECT_EQ(zoomBox->currentText(), u"100 %"_s);
    // A bare number is taken as per cent: "150" gives zoom 1.5, and the box then rewrites it as
    // "150 %".
    zoomBox->lineEdit()->setText(u"150"_s);
    QTest::keyClick(zoomBox->lineEdit(), Qt::Key_Return);
    EXPECT_DOUBLE_EQ(window->zoom(), 1.5);
    EXPECT_EQ(zoomBox->currentText(), u"150 %"_s);

    // Ctrl+F goes to the find field; Enter there finds.
    QTest::keyClick(view, Qt::Key_F, Qt::ControlModifier);
    auto* find = window->findChild<QLineEdit*>(u"findEdit"_s);
    EXPECT_TRUE(find->hasFocus());
    find->setText(u"Řádek 120"_s);
    QTest::keyClick(find, Qt::Key_Return);
    EXPECT_EQ(window->currentPage(), last);

    // Ctrl+P opens the print dialog, Ctrl+S the save dialog; Escape closes each, then the window.
    for (Qt::Key key : {Qt::Key_P, Qt::Key_S}) {
        QString shown;
        whenModal([&](QWidget* modal) {
            // Which class of dialog appears is left open; a name that is not empty proves that
            // some dialog was shown.
            shown = QString::fromLatin1(modal->metaObject()->className());
            modal->close();
        });
        // The dialog of the round before may have taken activation and focus with it, so both are
        // restored before the next key.
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        view->setFocus();
        QTest::keyClick(view, key, Qt::ControlModifier);
        EXPECT_FALSE(shown.isEmpty()) << char(key);
    }
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
}

TEST_F(Preview, TheProgramsButtonsStayVisibleAtNineHundredPixels) {
    window->onPreview = [](engine::preview::PreviewWindow& w) {
        auto* panel = new QWidget(w.programBar());
        // The buttons are placed by hand without a layout, so the panel must state its own size.
        // They cover 5 to 125 and 130 to 250, which fills the width of 250.
        panel->setFixedSize(250, 22);
        auto* a = new QPushButton(u"zvýraznit editaci"_s, panel);
        a->setObjectName(u"highlightEditing"_s);
        a->setGeometry(5, 0, 120, 22);
        auto* b = new QPushButton(u"odeslat klientem"_s, panel);
        b->setObjectName(u"sendByMail"_s);
        b->setGeometry(130, 0, 120, 22);
        w.programBar()->addWidget(panel);
        // The needed width has changed with the new panel, so the place of the bar is worked out
        // again.
        w.fitToolBars();
    };
    window->resize(900, 700);
    window->showPreview(false, false);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QCoreApplication::processEvents();
    // Goes wide and back to narrow, so the bars have to be placed again in both directions.
    for (int width : {900, 1400, 900}) {
        window->resize(width, 700);
        // Carries out the pending layout work; positions read before it could still be those of
        // the old width.
        QCoreApplication::processEvents();
        for (const char16_t* name : {u"highlightEditing", u"sendByMail"}) {
            auto* b = window->findChild<QPushButton*>(QString::fromUtf16(name));
            ASSERT_NE(b, nullptr);
            EXPECT_TRUE(b->isVisible()) << width;
            // Being visible is not enough, for a button can be cut off at the edge. Its whole
            // rectangle is moved into window coordinates and must lie inside the window.
            const QRect inWindow(b->mapTo(window.get(), QPoint(0, 0)), b->size());
            EXPECT_TRUE(window->rect().contains(inWindow)) << width;
        }
        // The thumbnails and the page area meet at the splitter's handle: no empty strip
        // between them (the list is narrower than the pane the splitter gives it).
        auto* thumbs = window->findChild<QListWidget*>(u"thumbnails"_s);
        auto* scroll = window->findChild<QScrollArea*>(u"pageScroll"_s);
        // The list has to be a direct child of the splitter, since geometry() is relative to the
        // parent and the two can be compared just within the same one.
        auto* splitter = qobject_cast<QSplitter*>(thumbs->parentWidget());
        ASSERT_NE(splitter, nullptr);
        // QRect::right() is the last pixel inside, hence the - 1. A list ending at pixel 179 and
        // pages starting at 184 leave 184 - 179 - 1 = 4 free pixels, which a handle 4 wide allows.
        EXPECT_LE(scroll->geometry().left() - thumbs->geometry().right() - 1,
                  splitter->handleWidth())
            << width << ": thumbnails end at " << thumbs->geometry().right() << ", pages begin at "
            << scroll->geometry().left();
        // Every action of the engine's bar is on the bar too, none in an overflow.
        for (QAction* a : window->toolBar()->actions()) {
            QWidget* w = window->toolBar()->widgetForAction(a);
            if (a->isVisible() && w) {
                // A tool bar hides the widgets that do not fit and moves them to its extension
                // menu, so a hidden widget of a visible action means an overflow.
                EXPECT_TRUE(w->isVisible()) << a->objectName().toStdString() << " " << width;
            }
        }
        // Every tool button has an icon of its own.
        for (QAction* a : window->toolBar()->actions())
            if (!a->isSeparator() && a->isVisible() && !qobject_cast<QWidgetAction*>(a)) {
                EXPECT_FALSE(a->icon().isNull()) << a->objectName().toStdString();
            }
    }
    window->resize(900, 700);
    QCoreApplication::processEvents();
    // Saving a picture does not create folders; mkpath does, and it also succeeds when the folder
    // is already there.
    QDir().mkpath(picturePath(u"docs-pictures"_s));
    EXPECT_TRUE(window->grab().save(picturePath(u"docs-pictures/engine-preview.png"_s)));
}

TEST_F(Preview, PageSetupAndExportMenuWithTheMailHandOver) {
    // The slash is deliberate: the title becomes a file name, where a slash would mean a folder.
    window->setWindowTitle(u"Přehled / řádků"_s);
    window->showPreview(false, false);
    QString shown;
    // Armed first, because the trigger below stays in the dialog until this closes it.
    whenModal([&](QWidget* modal) {
        shown = QString::fromLatin1(modal->metaObject()->className());
        modal->close();
    });
    window->action(u"actionPageSetup"_s)->trigger();
    EXPECT_FALSE(shown.isEmpty());

    auto* menu = window->findChild<QMenu*>(u"exportMenu"_s);
    ASSERT_NE(menu, nullptr);
    QStringList entries;
    for (QAction* a : menu->actions())
        if (!a->isSeparator())
            entries << a->text();
    EXPECT_EQ(entries,
              (QStringList{u"PDF…"_s, u"HTML…"_s, u"Excel (XLSX)…"_s, u"Odeslat e-mailem"_s}));

    QStringList sent;
    // Takes the place of the desktop's mail program and records what it would have been given; 0
    // reports success.
    window->mailSender = [&](const QString& subject, const QString& file) {
        sent << subject << file;
        return 0;
    };
    // Export and hand-over both run within the trigger, so `sent` is filled when it returns.
    window->action(u"actionMailXlsx"_s)->trigger();
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0], u"Přehled _ řádků"_s); // the title is one file name
    EXPECT_TRUE(sent[1].endsWith(u"/Přehled _ řádků.xlsx"_s)) << sent[1].toStdString();
    QFile file(sent[1]);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // An XLSX file is a ZIP archive, and those begin with the letters PK.
    EXPECT_TRUE(file.read(2) == "PK");
    // The file has to outlive the call for the mail program, so the folder made for it stays
    // behind and the test removes it.
    QDir(QFileInfo(sent[1]).absolutePath()).removeRecursively();

    // A mail program that fails is reported with its number.
    QString warning;
    whenModal([&](QWidget* modal) {
        if (auto* box = qobject_cast<QMessageBox*>(modal))
            warning = box->text();
        modal->close();
    });
    window->mailSender = [](const QString&, const QString&) { return 3; };
    const QString pdf = window->exportAndMail(engine::preview::ExportTarget::Format::Pdf);
    EXPECT_TRUE(warning.endsWith(u"(3)."_s)) << warning.toStdString();
    // The path comes back although mailing failed: an empty result stands for a failed export, and
    // this export succeeded.
    EXPECT_TRUE(pdf.endsWith(u".pdf"_s));
    QDir(QFileInfo(pdf).absolutePath()).removeRecursively();
}

namespace {

// The list with event handlers of its memos in the script: a click changes the value memo's
// text (with the clicked value) and colour, a double click makes a name bold.
QByteArray clickTemplate() {
    // `clicks` is declared outside the procedures to show that script variables keep their value
    // from one event to the next.
    const QString script =
        u"var clicks: Integer;\r\n"
        "procedure MemoValueOnClick(Sender: TfrxComponent);\r\nbegin\r\n"
        "  clicks := clicks + 1;\r\n"
        "  MemoValue.Text := 'klik ' + IntToStr(clicks) + ': ' + Sender.Text;\r\n"
        "  MemoValue.Color := clYellow;\r\nend;\r\n"
        "procedure MemoNameOnDblClick(Sender: TfrxComponent);\r\nbegin\r\n"
        "  MemoName.Font.Style := fsBold;\r\nend;\r\nbegin\r\nend."_s;
    QString xml = QString::fromUtf8(listTemplate);
    // The script goes into an XML attribute, where a parser would turn plain line breaks into
    // spaces, so they are written as character references. Escaping comes first; done afterwards
    // it would spoil the & of those references.
    xml.replace(
        u"<TfrxReport Version=\"4.11.4\">"_s,
        u"<TfrxReport Version=\"4.11.4\" ScriptLanguage=\"PascalScript\" "
        "ScriptText.Text=\"%1\">"_s.arg(
            script.toHtmlEscaped().replace(u"\r"_s, u"&#13;"_s).replace(u"\n"_s, u"&#10;"_s)));
    xml.replace(u"Name=\"MemoValue\""_s, u"Name=\"MemoValue\" OnClick=\"MemoValueOnClick\""_s);
    xml.replace(u"Name=\"MemoName\""_s, u"Name=\"MemoName\" OnDblClick=\"MemoNameOnDblClick\""_s);
    return xml.toUtf8();
}

} // namespace

// Object events of the preview run in the report's script with the clicked object and its
// value; what they change shows on the page, and the host's click handler still runs.
TEST_F(Preview, ClickEventsRunInTheReportsScript) {
    report.loadFromData(clickTemplate());
    ASSERT_TRUE(report.prepare());
    ASSERT_TRUE(report.warnings().isEmpty()) << report.warnings().join(u"\n"_s).toStdString();
    // The window was built on the pages of the fixture's template, so it has to take up the newly
    // prepared ones.
    window->refresh();
    window->showPreview(false, false);
    int hostClicks = 0;
    window->onClickObject = [&](engine::preview::ClickEvent&) { ++hostClicks; };

    const int value = itemIndex(0, u"hodnota 3"_s);
    ASSERT_GE(value, 0);
    QTest::mouseClick(window->pageView(), Qt::LeftButton, {}, centreOf(value));
    // A copy, so the checks below look at the object as it was after this click.
    const engine::PageItem clicked = report.pages().page(0)->items[size_t(value)];
    // The counter went from 0 to 1, and Sender.Text is the text of the clicked row, not the
    // expression in the template.
    EXPECT_EQ(clicked.text, u"klik 1: hodnota 3"_s);
    // An object holds the number of a style, so the colour set by the script is read through
    // styleAt().
    EXPECT_EQ(report.pages().styleAt(clicked.style).fill, QColor(255, 255, 0));
    EXPECT_EQ(hostClicks, 1);
    const int next = itemIndex(0, u"hodnota 4"_s);
    QTest::mouseClick(window->pageView(), Qt::LeftButton, {}, centreOf(next));
    // The count goes on to 2, so the script's state lives across clicks, while Sender is now the
    // other row.
    EXPECT_EQ(report.pages().page(0)->items[size_t(next)].text, u"klik 2: hodnota 4"_s);

    // a double click on a name makes it bold; a name has no click handler of its own
    const int name = itemIndex(0, u"Řádek 5"_s);
    const int styleBefore = report.pages().page(0)->items[size_t(name)].style;
    QTest::mouseClick(window->pageView(), Qt::LeftButton, {}, centreOf(name));
    // A single click must not run the double-click handler: the style number is unchanged.
    EXPECT_EQ(report.pages().page(0)->items[size_t(name)].style, styleBefore);
    QTest::mouseDClick(window->pageView(), Qt::LeftButton, {}, centreOf(name));
    const engine::PageItem bold = report.pages().page(0)->items[size_t(name)];
    EXPECT_EQ(bold.text, u"Řádek 5"_s);
    // The script's fsBold arrives as style value 1.
    EXPECT_EQ(report.pages().styleAt(bold.style).font.style, 1);
    EXPECT_TRUE(report.warnings().isEmpty()) << report.warnings().join(u"\n"_s).toStdString();
    EXPECT_TRUE(window->grab().save(picturePath(u"engine-preview-click-event.png"_s)));
}

// The export from the menu counts its pages in a progress box whose "storno" stops it.
TEST_F(Preview, AnExportCountsItsPagesAndCanBeStopped) {
    window->showPreview(false, false);
    QTemporaryDir tmp;
    const QString path = tmp.filePath(u"sestava.pdf"_s);
    EXPECT_TRUE(window->exportTo({engine::preview::ExportTarget::Format::Pdf, path}));
    EXPECT_TRUE(QFile::exists(path));

    // The box processes the events at every page: "storno" pressed there stops the export.
    const QString stopped = tmp.filePath(u"zastaveno.pdf"_s);
    int seenMaximum = 0;
    QTimer timer;
    // An interval of 0 fires whenever the event loop runs, so the box is caught during the export,
    // whose progress box processes events.
    timer.setInterval(0);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (auto* box = window->findChild<QProgressDialog*>(u"exportProgress"_s)) {
            seenMaximum = box->maximum();
            box->cancel();
        }
    });
    timer.start();
    EXPECT_FALSE(window->exportTo({engine::preview::ExportTarget::Format::Pdf, stopped}));
    timer.stop();
    // Stays 0 if the box was not found, so this also proves that it appeared, with one step for
    // each page.
    EXPECT_EQ(seenMaximum, report.pages().count());
    // A stopped export leaves neither the target file nor the ".part" file beside it.
    EXPECT_FALSE(QFile::exists(stopped));
    EXPECT_FALSE(QFile::exists(stopped + u".part"_s));
}

// The preview's XLSX export reads the display formats of the template's memos: amounts and
// dates become typed cells (read back with openpyxl), texts stay texts.
TEST(PreviewXlsx, AmountsAndDatesAreTypedByTheMemosFormats) {
    const char* const xml = R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport Version="4.11.4">
  <TfrxReportPage Name="Page1" PaperWidth="210" PaperHeight="297" LeftMargin="10" RightMargin="10" TopMargin="10" BottomMargin="10">
    <TfrxMasterData Name="MasterData1" Height="22" Left="0" Top="20" Width="718" DataSet="ds" DataSetName="ds">
      <TfrxMemoView Name="MemoFirma" Left="0" Top="0" Width="300" Height="22" Text="[ds.&#34;firma&#34;]"/>
      <TfrxMemoView Name="MemoDatum" Left="300" Top="0" Width="100" Height="22" DisplayFormat.FormatStr="dd.mm.yyyy" DisplayFormat.Kind="fkDateTime" Text="[ds.&#34;datum&#34;]"/>
      <TfrxMemoView Name="MemoCastka" Left="400" Top="0" Width="120" Height="22" DisplayFormat.FormatStr="%2.2n" DisplayFormat.Kind="fkNumeric" Text="[ds.&#34;castka&#34;]"/>
    </TfrxMasterData>
  </TfrxReportPage>
</TfrxReport>)";
    // The values go in as a date and a number, not as text, so that the export has something to
    // type the cells by.
    engine::MemoryDataSource data{{u"firma"_s, u"datum"_s, u"castka"_s}};
    data.addRow({u"Novák"_s, QDate(2026, 1, 1), 157605.5});
    engine::Report report;
    report.setDataSource(u"ds"_s, &data);
    report.loadFromData(QByteArray(xml));
    ASSERT_TRUE(report.prepare());
    engine::preview::PreviewWindow window(report);
    QTemporaryDir tmp;
    const QString path = tmp.filePath(u"nahled.xlsx"_s);
    window.exportXlsx(path);
    QProcess python;
    // Prints the number of columns and, for the cells of the first row, the type, value and number
    // format as openpyxl reads them.
    python.start(u"/usr/bin/python3"_s,
                 {u"-c"_s,
                  u"import sys, openpyxl\n"
                  u"ws = openpyxl.load_workbook(sys.argv[1]).active\n"
                  u"print(ws.max_column, [(type(c.value).__name__, str(c.value), c.number_format) "
                  u"for c in ws[1]])\n"_s,
                  path});
    // Allows 60 seconds instead of Qt's default 30, as starting Python with the module can be
    // slow.
    ASSERT_TRUE(python.waitForFinished(60000));
    // The error output is joined on, so a Python failure shows its message in the comparison. The
    // date format passes through as "dd.mm.yyyy", "%2.2n" becomes "#,##0.00", and a memo without a
    // format stays "General".
    EXPECT_EQ(QString::fromUtf8(python.readAllStandardOutput() + python.readAllStandardError())
                  .trimmed()
                  .toStdString(),
              "3 [('str', 'Novák', 'General'), ('datetime', '2026-01-01 00:00:00', "
              "'dd.mm.yyyy'), ('float', '157605.5', '#,##0.00')]");
}
