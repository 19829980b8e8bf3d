// The small window offscreen: its label, its six buttons with their fields, what a click
// passes on, and the program's handling of the buttons (previews, problems, the designer,
// a server that cannot be reached). Saves a picture of the window.

#include "Tdranel/main_window.h"
#include "Tdranel/program.h"
#include "Tdranel/tests/recording_presenter.h"
#include "Tdranel/tests/test_server.h"
#include "Tdranel/window_presenter.h"

#include "testsupport/application_environment.h"

#include "engine/designer/data_tree.h"
#include "engine/designer/designer_window.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace tdranel;

// Clicks the window's buttons with simulated mouse events and checks what reaches the other side.
// The first test puts its own onProduce handler on a bare window; the later ones join window,
// Generator and presenter through attachWindow and gather reported problems in a vector instead of
// showing them. After the window is shown, one round of processEvents lets the program connect,
// and only then do the clicks follow. The fixture's tests share one demo database, while the
// reconnect test runs its own server because it stops and restarts it.
TEST(MainWindow, LabelButtonsAndFieldsAsTheProgramStarts) {
    MainWindow window;
    window.show();
    EXPECT_EQ(window.findChild<QLabel*>(u"label"_s)->text(), u"navazuji spojení se serverem IIS"_s);
    const struct {
        DocumentKind kind;
        const char16_t* caption;
        const char16_t* value;
    } cases[] = {
        {DocumentKind::DeliveryNote, u"DL (pdf)", u"2204002"},
        {DocumentKind::Invoice, u"FA pdf", u"23170001"},
        {DocumentKind::OrderList, u"sestava", u"where datum=\"2021-04-16\""},
        {DocumentKind::Receipt, u"prij", u"1503"},
        {DocumentKind::InvoiceList, u"sestava2", u"where datum=\"2021-04-16\""},
        {DocumentKind::Statement, u"vypis", u"DU"},
    };
    std::vector<std::pair<DocumentKind, DocumentInput>> clicked;
    window.onProduce = [&](DocumentKind kind, const DocumentInput& input) {
        clicked.emplace_back(kind, input);
    };
    // Set before the loop, so each kind is clicked with a title present; only OrderList may pass
    // it on.
    window.titleField()->setText(u"datum: 16.04.2021"_s);
    for (const auto& c : cases) {
        EXPECT_EQ(window.button(c.kind)->text(), QString::fromUtf16(c.caption));
        EXPECT_EQ(window.field(c.kind)->text(), QString::fromUtf16(c.value));
        // Proves that a click reads the field as it stands now, not the starting value: "1503"
        // must arrive as "15031".
        window.field(c.kind)->setText(window.field(c.kind)->text() + u"1"_s);
        QTest::mouseClick(window.button(c.kind), Qt::LeftButton);
        // Fatal, because back() on an empty vector is undefined.
        ASSERT_FALSE(clicked.empty());
        EXPECT_EQ(clicked.back().first, c.kind);
        EXPECT_EQ(clicked.back().second.value, QString::fromUtf16(c.value) + u"1"_s);
        EXPECT_EQ(clicked.back().second.title,
                  c.kind == DocumentKind::OrderList ? u"datum: 16.04.2021"_s : QString());
    }
    // back() alone would not notice a click reported twice; six in total means one call per
    // button.
    EXPECT_EQ(clicked.size(), size_t(6));

    // A picture of the window as it starts, for people.
    MainWindow fresh;
    // A second window, because the fields and the title of the first were edited above.
    fresh.show();
    // The variable must be set and its Tdranel folder must exist, since saving an image creates no
    // folders.
    const QString picture = qEnvironmentVariable("PREHLEDY_BINARY_DIR") + u"/Tdranel/window.png"_s;
    ASSERT_TRUE(fresh.grab().save(picture));
    // Reads the file back; an unreadable picture would load as a null image of width 0.
    EXPECT_GT(QImage(picture).width(), 300);
}

namespace {

// One call of the callback given to attachWindow. In these tests warning is true when the document
// was stored but its copy failed, and false when no document came out.
struct Problem {
    QString text;
    bool warning;
};

class ProgramWindow : public ::testing::Test {
protected:
    // Runs once before the fixture's first test, so what one test stores in the database is still
    // there for the next.
    static void SetUpTestSuite() {
        const QString error = tdraneltest::loadDemo(database);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    }

    // The window of a program whose generator uses presenter, wired as main() wires it.
    void start(Presenter& presenter, const Settings& settings, bool editMode = false) {
        generator =
            std::make_unique<Generator>(settings, tdraneltest::sourceFolder(), presenter, editMode);
        window = std::make_unique<MainWindow>(editMode);
        // The callback only collects; a modal message box here would block the test.
        attachWindow(*window, *generator, CommandLine{}, [this](const QString& text, bool warning) {
            problems.push_back({text, warning});
        });
        window->show();
        // No event loop runs in a test, so without this call a failed connection would not yet be
        // in problems when start() returns.
        QCoreApplication::processEvents(); // the connection once the loop runs
    }

    // Both copy folders are missing on purpose: storing an invoice then reaches the warning about
    // its copy.
    Settings demoSettings() {
        Settings s;
        s.connection = tdraneltest::serverSettings(database);
        s.deliveryNoteFolder = s.invoiceFolder = u"/nonexistent-tdranel-folder/"_s;
        return s;
    }

    // Static because SetUpTestSuite needs it before any fixture object exists.
    static inline const QString database = u"tdranel_window"_s;
    // Declared before window and so destroyed after it.
    std::unique_ptr<Generator> generator;
    std::unique_ptr<MainWindow> window;
    std::vector<Problem> problems;
};

} // namespace

// The lists are not cleared between clicks, so the expected number of problems grows from 0 to 3
// while previews stays at 1.
TEST_F(ProgramWindow, ButtonsShowTheirDocumentsAndTheirProblems) {
    tdraneltest::RecordingPresenter presenter;
    start(presenter, demoSettings());
    // The streamed part is evaluated only when the check fails, so front() is not called on an
    // empty vector.
    ASSERT_TRUE(problems.empty()) << problems.front().text.toStdString();

    QTest::mouseClick(window->button(DocumentKind::Statement), Qt::LeftButton);
    ASSERT_EQ(presenter.previews.size(), size_t(1));
    EXPECT_TRUE(presenter.previews.front().text.contains(u"Výpis otevřených položek"_s));
    EXPECT_EQ(window->status(), u"vypis: hotovo"_s);
    EXPECT_TRUE(problems.empty());

    // A stored invoice whose copy folder is missing: stored, and the person is warned.
    QTest::mouseClick(window->button(DocumentKind::Invoice), Qt::LeftButton);
    ASSERT_EQ(problems.size(), size_t(1));
    EXPECT_TRUE(problems.back().warning);
    EXPECT_TRUE(problems.back().text.contains(u"uložen v tabulce doklady, ale kopie nevznikla"_s))
        << problems.back().text.toStdString();

    window->field(DocumentKind::Statement)->setText(u"x.y"_s);
    QTest::mouseClick(window->button(DocumentKind::Statement), Qt::LeftButton);
    ASSERT_EQ(problems.size(), size_t(2));
    EXPECT_FALSE(problems.back().warning);
    EXPECT_TRUE(problems.back().text.startsWith(u"Kód výpisu \"x.y\" není platný"_s));
    EXPECT_EQ(window->status(), u"vypis: chyba"_s);

    window->field(DocumentKind::InvoiceList)->setText(u"where neni_sloupec = 1"_s);
    QTest::mouseClick(window->button(DocumentKind::InvoiceList), Qt::LeftButton);
    ASSERT_EQ(problems.size(), size_t(3));
    EXPECT_TRUE(problems.back().text.contains(u"neni_sloupec"_s));
    // Still the one from the first click: neither the stored invoice nor the two failed documents
    // opened a preview.
    EXPECT_EQ(presenter.previews.size(), size_t(1));
}

// In the edit mode a button opens its template in the designer over the document's data;
// closed unchanged, it leaves the file as it was and stores nothing.
TEST_F(ProgramWindow, EditModeOpensTheTemplateInTheDesigner) {
    WindowPresenter presenter;
    start(presenter, demoSettings(), true);
    EXPECT_TRUE(window->status().contains(u"návrháři"_s));
    const QString path = tdraneltest::sourceFolder() + u"fr3/fa1.fr3"_s;
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    QString title;
    QStringList dataSets;
    int fields = 0;
    // Must be queued before the click: mouseClick does not return while the modal designer is
    // open, so this runs inside the designer's own event loop.
    QTimer::singleShot(0, [&] {
        auto* designer =
            qobject_cast<engine::designer::DesignerWindow*>(QApplication::activeModalWidget());
        // A fatal check leaves only this lambda, not the test; title then stays empty and the
        // check after the click fails too.
        ASSERT_NE(designer, nullptr);
        title = designer->windowTitle();
        QTreeWidgetItem* data = designer->dataTree()->topLevelItem(0);
        // The children of the first top item are the data sets, and their children are the fields.
        for (int i = 0; i < data->childCount(); ++i) {
            dataSets << data->child(i)->text(0);
            fields += data->child(i)->childCount();
        }
        designer->grab().save(qEnvironmentVariable("PREHLEDY_BINARY_DIR", QDir::currentPath()) +
                              u"/designer-tdranel-fa1.png"_s);
        // Ends the modal loop, which lets the mouseClick below return.
        designer->close();
    });
    QTest::mouseClick(window->button(DocumentKind::Invoice), Qt::LeftButton);
    EXPECT_TRUE(problems.empty()) << problems.front().text.toStdString();
    EXPECT_TRUE(title.contains(u"fr3/fa1.fr3"_s)) << title.toStdString();
    // The extra parentheses keep the macro from splitting the list at its commas.
    EXPECT_EQ(dataSets, (QStringList{u"frxDBDataset1"_s, u"frxDBDataset2"_s, u"frxDBDataset3"_s}));
    EXPECT_GT(fields, 3); // the invoice query's columns
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
}

TEST_F(ProgramWindow, AServerThatCannotBeReachedIsShownAndTheWindowStays) {
    Settings s = demoSettings();
    // Only the port changes, so the message still names the demo database.
    s.connection.port = tdraneltest::closedPort();
    tdraneltest::RecordingPresenter presenter;
    start(presenter, s);
    ASSERT_EQ(problems.size(), size_t(1));
    EXPECT_TRUE(problems.front().text.startsWith(u"Nelze se připojit k databázi tdranel_window na "
                                                 u"127.0.0.1:"_s))
        << problems.front().text.toStdString();
    EXPECT_TRUE(window->isVisible());
    // The next button tries again, and says so again.
    QTest::mouseClick(window->button(DocumentKind::Statement), Qt::LeftButton);
    EXPECT_EQ(problems.size(), size_t(2));
    EXPECT_TRUE(presenter.previews.empty());
}

// The window stands open all day: a connection that the server dropped (KILL from a second
// connection, a restart) is opened again by the next button; while the server is down a
// button says so, and the next one after it is up works.
TEST(ProgramWindowReconnect, ButtonsWorkAfterTheConnectionWasDropped) {
    // Declared first, so the server outlives the generator and its connection.
    testsupport::OwnServer server(u"tdranel"_s);
    ASSERT_TRUE(server.ok()) << server.error().toStdString();
    const QString database = u"tdranel_reconnect"_s;
    const QString loaded = testsupport::loadDemoDatabases(server.settings(), database + u"_firma"_s,
                                                          database + u"_tanvik"_s, database);
    ASSERT_TRUE(loaded.isEmpty()) << loaded.toStdString();
    Settings settings;
    settings.connection = server.settings(database);
    settings.deliveryNoteFolder = settings.invoiceFolder = u"/nonexistent-tdranel-folder/"_s;
    tdraneltest::RecordingPresenter presenter;
    Generator generator(settings, tdraneltest::sourceFolder(), presenter);
    MainWindow window;
    std::vector<Problem> problems;
    attachWindow(window, generator, CommandLine{}, [&](const QString& text, bool warning) {
        problems.push_back({text, warning});
    });
    window.show();
    QCoreApplication::processEvents(); // the connection once the loop runs
    const auto click = [&] {
        QTest::mouseClick(window.button(DocumentKind::Statement), Qt::LeftButton);
    };
    click();
    ASSERT_EQ(presenter.previews.size(), size_t(1));

    // Drops the connection while it is idle; the next click has to notice that and reopen it.
    testsupport::killConnection(generator.connection());
    click();
    // The generator gets no new settings, so the server has to come back at the same address.
    ASSERT_TRUE(server.restart()) << server.error().toStdString();
    click();
    // One preview before the drop, one after the kill and one after the restart; neither loss may
    // be reported as a problem.
    EXPECT_EQ(presenter.previews.size(), size_t(3));
    EXPECT_TRUE(problems.empty()) << problems.front().text.toStdString();
    EXPECT_EQ(window.status(), u"vypis: hotovo"_s);
    // Every opening ran the session's "SET names cp1250;" (the reopened ones too).
    EXPECT_EQ(generator.connection().queryValue(u"select @@character_set_results"_s), u"cp1250"_s);

    ASSERT_TRUE(server.stop());
    click();
    ASSERT_EQ(problems.size(), size_t(1));
    EXPECT_TRUE(
        problems[0].text.startsWith(u"Nelze se připojit k databázi tdranel_reconnect na "_s))
        << problems[0].text.toStdString();
    EXPECT_EQ(window.status(), u"vypis: chyba"_s);
    ASSERT_TRUE(server.start()) << server.error().toStdString();
    click();
    // Three from before plus this one; the click while the server was down added none.
    EXPECT_EQ(presenter.previews.size(), size_t(4));
    // Still only the problem from the stopped server.
    EXPECT_EQ(problems.size(), size_t(1));
}
