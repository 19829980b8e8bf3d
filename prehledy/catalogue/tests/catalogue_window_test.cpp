/*
 * Drives the real catalogue window against a database on a test server, with dialogs answered by a
 * scripted person and settings kept in a temporary program folder. Every test starts with an empty
 * def_prehledy table and a new session; it adds its reports and options first and then creates the
 * window, because the constructor already reads the tab list and fills the first tab. Later tabs
 * are read when they become active, which the tests use to change the table or the server in
 * between. Started runs are collected in a list instead of being carried out. A second fixture
 * repeats the setup on a server of its own that it can stop and restart.
 */
#include "prehledy/catalogue/catalogue_window.h"
#include "prehledy/ui/elided_label.h"

#include "prehledy/base/session.h"
#include "prehledy/ui/skins.h"

#include "common/inifile.h"
#include "db/connection.h"
#include "testsupport/application_environment.h"
#include "testsupport/program_folder.h"
#include "testsupport/scripted_interaction.h"
#include "testsupport/test_server.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>
#include <utility>

using namespace Qt::StringLiterals;
using namespace prehledy;

namespace {

// Both fixtures use this name, each on its own server.
const QString database = u"cat_window_test"_s;

// One row of def_prehledy. The default proPc "00" makes a report visible to every PC that its
// neProPc does not exclude, so tests name a PC only where visibility matters.
struct Report {
    Report(int id, QString title, QString group, QString proPc = u"00"_s, QString neProPc = {},
           QString description = {}, int groupIndex = 0)
        : id(id), title(std::move(title)), group(std::move(group)), proPc(std::move(proPc)),
          neProPc(std::move(neProPc)), description(std::move(description)), groupIndex(groupIndex) {
    }
    int id;
    QString title;
    QString group;
    QString proPc;
    QString neProPc;
    QString description;
    int groupIndex;
};

// A catalogue table of the columns the window reads, a session on it for PC "1" and a program
// folder for the settings file.
class CatalogueWindowTest : public ::testing::Test {
protected:
    // Runs once for the whole suite. The tests share the database but no rows, because SetUp makes
    // the table anew each time.
    static void SetUpTestSuite() { testsupport::recreateDatabase(database); }

    // The server and database of the catalogue.
    virtual db::ConnectionSettings settings() const {
        return testsupport::serverSettings(database);
    }

    // settings() is virtual, so the administrator's connection and the session's main connection
    // both go to the server of the fixture that is running.
    void SetUp() override {
        admin = std::make_unique<db::Connection>(settings());
        admin->execute(u"drop table if exists def_prehledy"_s);
        // The cp1250 character set can hold the Czech titles and groups, and its collation decides
        // the order of tabs and buttons that the tests expect.
        admin->execute(u"create table def_prehledy (id int primary key, titul text, skupina text, "
                       u"popis varchar(200) not null default \"\", pro_pc text, ne_pro_pc text "
                       u"not null default \"\", index_skupiny int not null default 0) "
                       u"default charset=cp1250"_s);
        session = std::make_unique<Session>(StartOptions{}, person, tracePath());
        session->mainConnection().setSettings(settings());
        // PC "1" is matched as a substring, so "10" and "21" in the PC columns contain it too.
        session->host().pc_number = u"1"_s;
    }

    QString tracePath() const { return folder.path() + u"monitor.log"_s; }

    void add(const QList<Report>& reports) {
        // The order of the arg() calls matters, as each fills the lowest markers left: the id
        // takes %1, the five texts take %2 to %6 in one pass, and the group index takes %7.
        for (const Report& r : reports)
            admin->execute(
                u"insert into def_prehledy (id, titul, skupina, popis, pro_pc, ne_pro_pc, "
                u"index_skupiny) values (%1, %2, %3, %4, %5, %6, %7)"_s.arg(r.id)
                    .arg(admin->quoted(r.title), admin->quoted(r.group),
                         admin->quoted(r.description), admin->quoted(r.proPc),
                         admin->quoted(r.neProPc))
                    .arg(r.groupIndex));
    }
    // `count` reports of a group, numbered from `firstId`, titled so that they sort by number.
    void addGroup(const QString& group, int count, int firstId) {
        QList<Report> reports;
        for (int i = 0; i < count; ++i)
            reports.append(
                {firstId + i, group + u" %1"_s.arg(i + 1, 3, 10, QLatin1Char('0')), group});
        add(reports);
    }

    std::unique_ptr<CatalogueWindow> open() {
        // The window is not shown here, yet its tabs and the first tab's buttons already exist.
        // Tests that depend on geometry, focus or the screen show it themselves.
        auto window =
            std::make_unique<CatalogueWindow>(*session, [this](int tag) { started.append(tag); });
        return window;
    }

    static QStringList visibleCaptions(const CatalogueWindow& w) {
        QStringList out;
        // All 40 pages exist whatever the catalogue holds, so the count says nothing; only the
        // visible tabs belong to the list.
        for (int k = 0; k < w.pageControl()->count(); ++k)
            if (w.pageControl()->isTabVisible(k))
                out << w.pageControl()->tabText(k);
        return out;
    }
    static QStringList buttonCaptions(const CatalogueWindow& w) {
        QStringList out;
        for (const QPushButton* b : w.reportButtons())
            out << b->text();
        return out;
    }
    static QList<int> buttonIds(const CatalogueWindow& w) {
        QList<int> out;
        for (const QPushButton* b : w.reportButtons())
            out << b->property(CatalogueWindow::reportIdProperty).toInt();
        return out;
    }

    // Members are destroyed in reverse order, so the session goes before the person it asks and
    // before the folder that holds its trace file. The windows are locals of the tests and are
    // gone earlier still.
    testsupport::ProgramFolder folder;
    ScriptedInteraction person;
    std::unique_ptr<db::Connection> admin;
    std::unique_ptr<Session> session;
    QList<int> started;
};

} // namespace

TEST_F(CatalogueWindowTest, GroupOfEighteenTakesOneTabAndOfNineteenTwoHalves) {
    addGroup(u"Eighteen"_s, 18, 100);
    addGroup(u"Nineteen"_s, 19, 200);
    // addGroup() gives no description, so the one needed for the tool tip is written directly,
    // before the window reads the table.
    admin->execute(u"update def_prehledy set popis = \"Tržby za měsíc\" where id = 100"_s);
    auto w = open();
    EXPECT_TRUE(w->buildError().isEmpty());
    EXPECT_EQ(visibleCaptions(*w), (QStringList{u"Eighteen"_s, u"Nineteen;1"_s, u"Nineteen;2"_s}));

    // All 40 pages exist under their names; those beyond the list are hidden and disabled.
    for (int k = 1; k <= 40; ++k)
        ASSERT_NE(w->findChild<QScrollArea*>(u"suiTabSheet"_s + QString::number(k)), nullptr);
    EXPECT_EQ(w->pageControl()->count(), 40);
    // Index 3 is the first page beyond the three entries of the list.
    EXPECT_FALSE(w->pageControl()->isTabEnabled(3));
    EXPECT_FALSE(w->pageControl()->isTabVisible(39));

    // Tab 1 is filled at once, the others when they become active.
    ASSERT_EQ(w->reportButtons().size(), 18);
    const QPushButton* first = w->reportButtons()[0];
    EXPECT_EQ(first->text(), u"Eighteen 001 (100)"_s);
    EXPECT_EQ(first->toolTip(), u"Tržby za měsíc"_s);
    // Buttons stand 35 pixels apart from a top of 10: the first at 10, the second at 10 + 35 = 45.
    EXPECT_EQ(first->geometry(), QRect(10, 10, 440, 30));
    EXPECT_EQ(w->reportButtons()[1]->geometry(), QRect(10, 45, 440, 30));
    EXPECT_TRUE(w->reportButtons()[1]->toolTip().isEmpty());

    w->pageControl()->setCurrentIndex(1);
    EXPECT_EQ(w->reportButtons().size(), 18);
    // The first half holds ids 200 to 217. The 19th report, 200 + 18 = 218, is alone in the second
    // half.
    EXPECT_EQ(buttonIds(*w).first(), 200);
    w->pageControl()->setCurrentIndex(2);
    EXPECT_EQ(buttonCaptions(*w), QStringList{u"Nineteen 019 (218)"_s});
}

TEST_F(CatalogueWindowTest, LargeGroupsAndCataloguesAreCutAsDesigned) {
    // A group of 40 shows its reports from the 19th on in the second half, however many.
    addGroup(u"A velká"_s, 40, 1000);
    // The large group gives two entries and these give 44 more. Two tabs go to the halves, so the
    // 40 pages end with "Skupina 38" and six groups have no tab.
    for (int g = 0; g < 44; ++g)
        addGroup(u"Skupina %1"_s.arg(g + 1, 2, 10, QLatin1Char('0')), 1, 2000 + g);
    auto w = open();
    const QStringList captions = visibleCaptions(*w);
    ASSERT_EQ(captions.size(), 40); // 46 entries, 40 tab pages
    EXPECT_EQ(captions.mid(0, 3), (QStringList{u"A velká;1"_s, u"A velká;2"_s, u"Skupina 01"_s}));
    EXPECT_EQ(captions.last(), u"Skupina 38"_s);
    w->pageControl()->setCurrentIndex(1);
    // Half two starts at the 19th row and has no upper limit: 40 - 18 = 22 buttons, ids 1018 to
    // 1039.
    ASSERT_EQ(w->reportButtons().size(), 22);
    EXPECT_EQ(buttonIds(*w).first(), 1018);
    EXPECT_EQ(buttonIds(*w).last(), 1039);
}

TEST_F(CatalogueWindowTest, VisibilityIsASubstringTestOfThePcNumber) {
    // For PC "1", report 1 passes because "10" contains "1". Report 2 passes by "00" but is
    // excluded because "21" contains "1" as well. Report 3 matches neither "1" nor "00".
    add({{1, u"Pro desítku"_s, u"G"_s, u"10"_s},
         {2, u"Pro všechny kromě jedničky"_s, u"G"_s, u"00"_s, u"21"_s},
         {3, u"Pro pětku"_s, u"G"_s, u"05"_s},
         {4, u"Pro všechny"_s, u"G"_s, u"00"_s}});
    {
        auto w = open();
        EXPECT_EQ(buttonIds(*w), (QList<int>{1, 4}));
    }
    session->options().ignore_pc = true;
    auto all = open();
    EXPECT_EQ(buttonIds(*all), (QList<int>{1, 3, 4, 2})); // by title
}

TEST_F(CatalogueWindowTest, GroupIndexShowsOneTabOfTheSelectedReportsByTitle) {
    // Reports 1 and 2 have index 3 although their groups differ, so they share one tab. Report 3
    // has another index, and report 4 has the right index but is meant for PC "05": the visibility
    // filter still applies.
    add({{1, u"Zeta"_s, u"Prodej"_s, u"00"_s, {}, {}, 3},
         {2, u"Alfa & Omega"_s, u"Sklad"_s, u"00"_s, {}, {}, 3},
         {3, u"Beta"_s, u"Prodej"_s, u"00"_s, {}, {}, 2},
         {4, u"Skrytá"_s, u"Prodej"_s, u"05"_s, {}, {}, 3}});
    session->options().group_index = 3;
    auto w = open();
    EXPECT_EQ(visibleCaptions(*w), QStringList{u"Seznam vybraných sestav"_s});
    // An "&" of a title is shown, not taken as a shortcut mark.
    EXPECT_EQ(buttonCaptions(*w), (QStringList{u"Alfa && Omega (2)"_s, u"Zeta (1)"_s}));
}

TEST_F(CatalogueWindowTest, QuotesAndBackslashesInPcNumberAndGroupChangeNoStatement) {
    const QString group = u"Sk\"upina\\"_s;
    // The pro_pc of report 3 contains the odd PC number below letter for letter, so it must be
    // found as plain text. Reports 1 and 4 would appear only if the condition had changed its
    // meaning.
    add({{1, u"Jen pro pětku"_s, u"Prodej"_s, u"05"_s},
         {2, u"Pro všechny"_s, group, u"00"_s},
         {3, u"Pro to divné PC"_s, group, u"ab7\" or \"1\"=\"1cd"_s},
         {4, u"Jen pro šestku"_s, group, u"06"_s}});
    // Were the PC number part of the statement, "or "1"="1"" would list every report.
    session->host().pc_number = u"7\" or \"1\"=\"1"_s;
    {
        auto w = open();
        EXPECT_TRUE(w->buildError().isEmpty()) << w->buildError().toStdString();
        // "Prodej" gets no tab, because its only report is for PC "05".
        EXPECT_EQ(visibleCaptions(*w), QStringList{group});
        EXPECT_EQ(buttonIds(*w), (QList<int>{3, 2})); // by title
    }
    // This one begins with a backslash, which would cancel the escaping of the quote after it if
    // it were not doubled itself. No pro_pc contains this text, so only the report for "00" is
    // left.
    session->host().pc_number = u"\\\") or (\"1\"=\"1"_s;
    auto w = open();
    EXPECT_EQ(buttonIds(*w), QList<int>{2});

    // The trace file holds the statements in their final form, so the escaping is checked in what
    // the window really used, including the group name that ends in a backslash.
    const QString trace = common::readCp1250File(tracePath());
    EXPECT_TRUE(trace.contains(u"(pro_pc like \"%7\\\" or \\\"1\\\"=\\\"1%\")"_s))
        << trace.toStdString();
    EXPECT_TRUE(trace.contains(u"and skupina = \"Sk\\\"upina\\\\\" order by titul"_s));
    EXPECT_FALSE(trace.contains(u" error "_s)) << trace.toStdString();
}

TEST_F(CatalogueWindowTest, SearchOpensTheTabPointsAtTheButtonAndStartsTheRun) {
    for (int g = 0; g < 5; ++g)
        addGroup(u"Skupina %1"_s.arg(g + 1), 3, 10 * (g + 1));
    // "Hledaná" sorts before the "Skupina 5 ..." titles, so report 57 is the first button of the
    // fifth tab.
    add({{57, u"Hledaná"_s, u"Skupina 5"_s}});
    auto w = open();
    w->show();
    // The expected cursor position is built from the window's frame, which is settled only once
    // the window is on the screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));

    person.inputAnswers = {u"abc"_s, u"57"_s};
    w->search();
    EXPECT_EQ(person.inputs.size(), 2u); // "abc" is asked again
    EXPECT_EQ(w->pageControl()->currentIndex(), 4);
    ASSERT_EQ(started, QList<int>{57});
    EXPECT_TRUE(person.messages.empty());

    const QPushButton* button = w->reportButtons()[0];
    ASSERT_EQ(button->property(CatalogueWindow::reportIdProperty).toInt(), 57);
    const QWidget* page = w->pageControl()->currentWidget();
    // The sum goes from the outer frame to the page control, then to the button inside its page,
    // and adds 60 pixels each way. The button is mapped to the page, so scrolling inside the page
    // is taken into account.
    const QPoint expected = w->frameGeometry().topLeft() + w->pageControl()->pos() +
                            button->mapTo(page, QPoint(0, 0)) + QPoint(60, 60);
    EXPECT_EQ(QCursor::pos(), expected);
    // The same point is left in the session's options as well as being set on the real cursor.
    EXPECT_EQ(session->options().cursor_pos, expected);
    // The run knows where the button sits, to place its parameter dialog.
    EXPECT_EQ(session->originator_place.catalogue, w->frameGeometry());
    // The button's top is measured from the page control's y within the window, not from the
    // screen; the frame stored beside it supplies the rest.
    EXPECT_EQ(session->originator_place.buttonTop,
              w->pageControl()->y() + button->mapTo(page, QPoint(0, 0)).y());

    // A number no visible report has: the stop message, nothing started.
    person.inputAnswers = {u"999"_s};
    // The search opens tab after tab, and a failed one does not return to the tab where it began.
    w->search();
    ASSERT_EQ(person.messages.size(), 1u);
    EXPECT_EQ(person.messages[0].text, u"Neznámý index přehledu!"_s);
    EXPECT_EQ(person.messages[0].caption, u"Přehledové sestavy"_s);
    EXPECT_EQ(person.messages[0].icon, MessageIcon::Stop);
    EXPECT_EQ(started.size(), 1);
    EXPECT_EQ(w->pageControl()->currentIndex(), 4); // the last tab examined

    // Cancel ends the search.
    person.inputAnswers = {std::nullopt};
    w->search();
    EXPECT_EQ(person.messages.size(), 1u);
    EXPECT_EQ(started.size(), 1);
}

TEST_F(CatalogueWindowTest, SearchButtonAndF1AskForTheNumber) {
    add({{1, u"Jediná"_s, u"G"_s}});
    auto w = open();
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    // The first answer serves the button's search, the second cancels the one started by F1. Two
    // recorded questions prove that both ways lead to the dialog.
    person.inputAnswers = {u"1"_s, std::nullopt};
    w->findChild<QToolButton*>(u"search"_s)->click();
    EXPECT_EQ(started, QList<int>{1});
    // The key is meant for the active window, and the run started above may have changed which
    // window that is.
    w->activateWindow();
    QTest::keyClick(w.get(), Qt::Key_F1);
    EXPECT_EQ(person.inputs.size(), 2u);
}

TEST_F(CatalogueWindowTest, PositionIsSavedOnCloseAndRestoredOnlyOnAScreen) {
    add({{1, u"Jediná"_s, u"G"_s}});
    {
        auto w = open();
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        w->move(120, 90);
        // The spy must be connected before close(), because the signal is sent while the window
        // closes.
        QSignalSpy closed(w.get(), &CatalogueWindow::closed);
        EXPECT_TRUE(w->close());
        EXPECT_EQ(closed.count(), 1);
    }
    // The file is read after the window is gone, so what is checked is the position really written
    // to it.
    const common::IniFile ini(folder.path() + u"prehledy.INI"_s);
    EXPECT_EQ(ini.value(u"TForm4"_s, u"Vlevop"_s), u"120"_s);
    EXPECT_EQ(ini.value(u"TForm4"_s, u"Hornip"_s), u"90"_s);
    {
        auto again = open();
        // The position is restored by the constructor: the window has not been shown yet.
        EXPECT_EQ(again->pos(), QPoint(120, 90));
    }
    // A left edge of -5000 lies on no screen, as after a monitor was taken away, so the stored
    // position must not be used.
    folder.setSetting(u"TForm4"_s, u"Vlevop"_s, u"-5000"_s);
    auto lost = open();
    EXPECT_NE(lost->pos().x(), -5000);
}

TEST_F(CatalogueWindowTest, ShowingSetsTheCaptionAndTheShownFlag) {
    add({{1, u"Jediná"_s, u"G"_s}});
    session->host().module_caption = u"Lomira - přehledy"_s;
    auto w = open();
    // Creating the window is not enough to set the flag; it changes only when the window is shown.
    EXPECT_FALSE(session->catalogue_shown);
    w->show();
    EXPECT_TRUE(session->catalogue_shown);
    EXPECT_EQ(w->windowTitle(), u"Lomira - přehledy"_s);
}

TEST_F(CatalogueWindowTest, TheRunningReportsButtonIsMarkedWhenAHostIsPresent) {
    add({{1, u"První"_s, u"G"_s}, {2, u"Druhá"_s, u"G"_s}, {3, u"Jiná"_s, u"H"_s}});
    // Set before the window is created, so that its buttons get the host's skin from the start.
    session->host().kalvor05 = true;
    auto w = std::make_unique<CatalogueWindow>(*session, [this](int tag) {
        started.append(tag);
        // The mark follows the session's announcement of a run, not the click itself, so this
        // callback has to announce it as a real run does.
        session->announceRun(tag);
    });
    const QString host = skins::styleSheet(skins::emeraldColor2);
    const QString mark = skins::styleSheet(skins::emeraldColor1);
    w->reportButtons()[1]->click();
    EXPECT_EQ(w->reportButtons()[0]->styleSheet(), host);
    EXPECT_EQ(w->reportButtons()[1]->styleSheet(), mark);
    // Starting another report moves the mark: the earlier button returns to the host's skin.
    w->reportButtons()[0]->click();
    EXPECT_EQ(w->reportButtons()[0]->styleSheet(), mark);
    EXPECT_EQ(w->reportButtons()[1]->styleSheet(), host);

    // With a report number on the command line nothing is marked.
    session->options().report_id = u"2"_s;
    // The announcement still takes the mark off button 0, and it does not put one on report 2.
    session->announceRun(2);
    EXPECT_EQ(w->reportButtons()[1]->styleSheet(), host);
    EXPECT_EQ(w->reportButtons()[0]->styleSheet(), host);
}

TEST_F(CatalogueWindowTest, WithoutAHostNothingIsMarkedAndAButtonMayRefillItsOwnTab) {
    add({{1, u"První"_s, u"G"_s}, {2, u"Jiná"_s, u"H"_s}});
    // The callback needs the window, but the window takes the callback in its constructor. The
    // pointer is therefore captured by reference and filled in afterwards, before the first click.
    CatalogueWindow* self = nullptr;
    auto w = std::make_unique<CatalogueWindow>(*session, [&](int tag) {
        session->announceRun(tag);
        // The run lets the event loop work: the person may open another tab meanwhile.
        self->pageControl()->setCurrentIndex(1);
        QCoreApplication::processEvents();
        // Recorded after the switch, so the entry also proves that the run went on once its button
        // had been replaced.
        started.append(tag);
    });
    self = w.get();
    w->reportButtons()[0]->click();
    EXPECT_EQ(started, QList<int>{1});
    EXPECT_EQ(buttonIds(*w), QList<int>{2});
    EXPECT_TRUE(w->reportButtons()[0]->styleSheet().isEmpty()); // the window's own skin
    // Deletions put off with deleteLater() wait for an event loop, and none runs here. They are
    // carried out now, while the window still exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(CatalogueWindowTest, StatusTextAndProgressFollowTheSession) {
    add({{1, u"Jediná"_s, u"G"_s}});
    auto w = open();
    w->show();
    prehledy::ElidedLabel* status = w->statusPanel();
    auto* progress = w->findChild<QProgressBar*>(u"suiProgressBar1"_s);
    ASSERT_TRUE(status && progress);
    EXPECT_EQ(progress->size(), QSize(253, 12));
    EXPECT_FALSE(progress->isVisible());

    // No events are processed between the session's calls and the checks, so the window has to
    // follow the session at once.
    session->setStatusText(u"Zpracování dat"_s);
    EXPECT_EQ(status->text(), u"Zpracování dat"_s);
    // The first progress value also makes the bar visible; nothing else shows it.
    session->setProgress(30, 120);
    EXPECT_TRUE(progress->isVisible());
    EXPECT_EQ(progress->maximum(), 120);
    EXPECT_EQ(progress->value(), 30);
    session->hideProgress();
    EXPECT_FALSE(progress->isVisible());
    session->setStatusText(QString());
    EXPECT_TRUE(status->text().isEmpty());
}

TEST_F(CatalogueWindowTest, ALongStatusTextIsCutWithItsWholeTextInTheToolTip) {
    add({{1, u"Jediná"_s, u"G"_s}});
    auto w = open();
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    prehledy::ElidedLabel* status = w->statusPanel();
    const QString longText = u"Návrh sestavy je zapnut: spusťte sestavu, Ctrl+Shift+F10 vypne "
                             u"návrh, pokračovat lze i bez něj"_s;
    const struct {
        QString text;
        bool elided;
    } cases[] = {{u"Generace sestavy"_s, false}, {longText, true}};
    for (const auto& c : cases) {
        session->setStatusText(c.text);
        // Gives the layout a chance to settle, since whether the text fits depends on the panel's
        // final width.
        QCoreApplication::processEvents();
        EXPECT_EQ(status->text(), c.text);
        EXPECT_EQ(status->elided(), c.elided) << c.text.toStdString();
        // The tool tip is set only for a cut text and must be empty again for one that fits.
        EXPECT_EQ(status->toolTip(), c.elided ? c.text : QString());
        if (c.elided) {
            EXPECT_TRUE(status->shownText().endsWith(u'…'));
        } else {
            EXPECT_EQ(status->shownText(), c.text);
        }
        // Whatever is shown lies inside the window.
        EXPECT_LE(status->mapTo(w.get(), QPoint(status->width(), 0)).x(), w->width());
    }
}

TEST_F(CatalogueWindowTest, TheFocusedReportButtonIsMarked) {
    add({{1, u"První"_s, u"G"_s}, {2, u"Druhá"_s, u"G"_s}, {3, u"Třetí"_s, u"G"_s}});
    auto w = open();
    w->show();
    w->activateWindow();
    // A widget has the keyboard's focus only in the active window, so being visible is not enough
    // here.
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    const QList<QPushButton*> buttons = w->reportButtons();
    ASSERT_EQ(buttons.size(), 3);
    for (QPushButton* b : buttons) {
        b->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        ASSERT_TRUE(b->hasFocus());
        QWidget* mark = w->focusMark();
        EXPECT_TRUE(mark->isVisible());
        // The mark and the button must share a parent. Only then do their geometries use the same
        // coordinates, which the comparison below relies on and which lets the mark scroll with
        // the button.
        EXPECT_EQ(mark->parentWidget(), b->parentWidget());
        EXPECT_TRUE(mark->geometry().contains(b->geometry()));
        // The mark is wider than the button, so its frame stays visible around it.
        EXPECT_GT(mark->geometry().width(), b->width());
    }
    // Tab moves the mark with the focus.
    buttons[0]->setFocus(Qt::TabFocusReason);
    QTest::keyClick(buttons[0], Qt::Key_Tab);
    QCoreApplication::processEvents();
    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    // Where Tab leads depends on the focus order and the platform. If it reaches another report
    // button the mark must surround it; if it leaves the buttons the mark must be hidden.
    if (auto* b = qobject_cast<QPushButton*>(focused); b && buttons.contains(b)) {
        EXPECT_TRUE(w->focusMark()->geometry().contains(b->geometry()));
    } else {
        EXPECT_FALSE(w->focusMark()->isVisible());
    }
    const QImage picture = w->grab().toImage();
    const QRect around =
        w->focusMark()->isVisible()
            ? QRect(w->focusMark()->mapTo(w.get(), QPoint(0, 0)), w->focusMark()->size())
            : QRect();
    if (!around.isNull()) {
        // One pixel inside the left edge at half height lies on the frame and outside the button,
        // so it must have the highlight colour. With the mark hidden there is nothing to measure
        // and the check is skipped.
        EXPECT_EQ(picture.pixelColor(around.left() + 1, around.center().y()),
                  w->palette().color(QPalette::Highlight));
    }
}

// The progress of a run: the stage in the panel, records and pages on the bar, "Storno".
TEST_F(CatalogueWindowTest, TheProgressOfARunShowsRecordsPagesAndStops) {
    add({{1, u"Jediná"_s, u"G"_s}});
    auto w = open();
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    QProgressBar* bar = w->progressBar();
    EXPECT_FALSE(w->stopButton()->isVisible());
    // Clears a cancel request, so that runProgress() returns true until "Storno" is pressed.
    session->clearCancel();
    EXPECT_TRUE(session->runProgress(u"Generace sestavy"_s, 12000, 100000, 240));
    EXPECT_EQ(w->statusPanel()->text(), u"Generace sestavy"_s);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->value(), 12000);
    EXPECT_EQ(bar->maximum(), 100000);
    // Thousands are separated by a no-break space, so a number cannot be torn apart at the end of
    // a line.
    EXPECT_EQ(bar->text(), u"12\u00a0000 / 100\u00a0000, str. 240"_s);
    EXPECT_EQ(bar->toolTip(),
              u"Generace sestavy – záznam 12\u00a0000 z 100\u00a0000, strana 240"_s);
    // The catalogue's own panel shows just the stage, because the bar beside it has the numbers;
    // the session's status text carries the whole sentence.
    EXPECT_EQ(session->statusText(), bar->toolTip()); // the main window's panel: all of it
    ASSERT_TRUE(w->stopButton()->isVisible());
    EXPECT_EQ(w->stopButton()->text(), u"storno"_s);
    QTest::mouseClick(w->stopButton(), Qt::LeftButton);
    // The button only records the wish to stop. The run learns of it from the false returned by
    // its next progress report.
    EXPECT_TRUE(session->cancelRequested());
    QTest::qWait(250); // the next report is not held back by the 200 ms interval
    EXPECT_FALSE(session->runProgress(u"Generace sestavy"_s, 12040, 100000, 241));
    session->hideProgress();
    EXPECT_FALSE(bar->isVisible());
    EXPECT_FALSE(w->stopButton()->isVisible());
}

TEST_F(CatalogueWindowTest, TheWindowNeverGrowsPastTheScreenAndItsButtonsScroll) {
    addGroup(u"Velká"_s, 40, 1);
    addGroup(u"Malá"_s, 2, 100);
    // Written before the window is created, because the constructor reads the position.
    folder.setSetting(u"TForm4"_s, u"Vlevop"_s, u"40"_s);
    folder.setSetting(u"TForm4"_s, u"Hornip"_s, u"500"_s); // placed low
    auto w = open();
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    const QRect area = w->screen()->availableGeometry();

    // Tabs "Malá", "Velká;1", "Velká;2".
    EXPECT_EQ(w->height(), 45 + 135);     // two buttons
    w->pageControl()->setCurrentIndex(2); // 22 buttons: 745 + 135 is more than the screen
    QCoreApplication::processEvents();
    // The window starts at y = 500 and has to grow, so keeping inside the work area may mean
    // moving up as well as limiting the height.
    EXPECT_TRUE(area.contains(w->frameGeometry()))
        << w->frameGeometry().y() << "+" << w->frameGeometry().height() << " in " << area.height();
    auto* sheet = w->findChild<QScrollArea*>(u"suiTabSheet3"_s);
    EXPECT_GT(sheet->verticalScrollBar()->maximum(), 0);
    // The page itself keeps its full height: 22 buttons end at 10 + 21 * 35 + 30 = 775, and what
    // does not fit is reached by scrolling.
    EXPECT_GE(sheet->widget()->height(), 10 + 21 * 35 + 30);
}

TEST_F(CatalogueWindowTest, WithoutTheCatalogueTableTheWindowHasNoTabsAndTellsTheError) {
    // The table goes before the window is created, so the very first query, the one for the tab
    // list, fails.
    admin->execute(u"drop table def_prehledy"_s);
    auto w = open();
    EXPECT_TRUE(w->buildError().contains(u"def_prehledy"_s)) << w->buildError().toStdString();
    EXPECT_TRUE(visibleCaptions(*w).isEmpty());
    EXPECT_TRUE(w->reportButtons().isEmpty());
    EXPECT_TRUE(person.messages.empty()); // start-up shows it
    w->show();
    person.inputAnswers = {u"1"_s};
    // With no tabs the search has nothing to walk through and must end with the usual message for
    // an unknown number.
    w->search();
    EXPECT_EQ(person.messageTexts(), QStringList{u"Neznámý index přehledu!"_s});
}

TEST_F(CatalogueWindowTest, AnErrorWhileFillingATabIsShownAndTheTabStaysEmpty) {
    add({{1, u"První"_s, u"G"_s}, {2, u"Jiná"_s, u"H"_s}});
    auto w = open();
    // The first tab is already filled and the list of tabs is known, so the loss shows only when
    // the second tab is read. Such an error goes to the person as a message, unlike one during
    // construction.
    admin->execute(u"drop table def_prehledy"_s);
    w->pageControl()->setCurrentIndex(1);
    EXPECT_TRUE(w->reportButtons().isEmpty());
    ASSERT_EQ(person.messages.size(), 1u);
    EXPECT_TRUE(person.messages[0].text.contains(u"def_prehledy"_s));
    EXPECT_EQ(person.messages[0].icon, MessageIcon::Stop);
}

TEST_F(CatalogueWindowTest, PictureOfADemoCatalogue) {
    add({{1, u"Adresář zákazníků"_s, u"Obchod"_s, u"00"_s, {}, u"Zákazníci s adresou a e-mailem"_s},
         {10, u"Kontakty zákazníků (PIN)"_s, u"Obchod"_s},
         {2, u"Faktury podle parametrů"_s, u"Prodej"_s},
         {4, u"Tržby středisek za sezónu (graf)"_s, u"Prodej"_s},
         {8, u"Výběr faktur k tisku"_s, u"Prodej"_s},
         {5, u"Kniha faktur do XLS"_s, u"Účetnictví"_s},
         {6, u"Export faktur do XML"_s, u"Účetnictví"_s},
         {7, u"Úhrady faktur (úpravy v náhledu)"_s, u"Účetnictví"_s},
         {11, u"Faktury po splatnosti"_s, u"Účetnictví"_s},
         {3, u"Prázdný výběr (ukázka)"_s, u"Ukázky"_s},
         {9, u"Faktury s přílohami PDF"_s, u"Ukázky"_s}});
    // With a host present the buttons have its skin and the started report can be marked in the
    // picture.
    session->host().kalvor05 = true;
    auto w =
        std::make_unique<CatalogueWindow>(*session, [this](int tag) { session->announceRun(tag); });
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    w->pageControl()->setCurrentIndex(2);
    w->reportButtons()[2]->click(); // the last report started stays marked
    session->setStatusText(u"Generace sestavy"_s);
    session->setProgress(40, 100);
    const QString folderPath = qEnvironmentVariable("PREHLEDY_BINARY_DIR") + u"/docs-pictures"_s;
    QDir().mkpath(folderPath);
    const QString picture = folderPath + u"/prehledy-catalogue.png"_s;
    ASSERT_TRUE(w->grab().save(picture));
    // The picture is loaded again from the file, so the check covers what was saved and not just
    // the grab in memory.
    const QImage image(picture);
    EXPECT_EQ(image.size(), w->size());
}

namespace {

// The catalogue on a server of the test's own, which it may restart.
class CatalogueWindowReconnect : public CatalogueWindowTest {
protected:
    // Hides the base fixture's function of the same name, so the database is made on this server
    // and not on the usual one. If the server did not start, nothing more is tried here and SetUp
    // reports the reason.
    static void SetUpTestSuite() {
        server = new testsupport::OwnServer(u"catalogue"_s);
        if (!server->ok())
            return;
        testsupport::recreateDatabase(server->settings(), database);
    }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }
    void SetUp() override {
        // Must come before the base SetUp, which connects at once. A failed assertion ends SetUp
        // and the test body does not run.
        ASSERT_TRUE(server->ok()) << server->error().toStdString();
        CatalogueWindowTest::SetUp();
    }
    // Sends both connections, the administrator's and the session's, to the server that the test
    // may stop.
    db::ConnectionSettings settings() const override { return server->settings(database); }

    // Belongs to the whole suite: made before its first test and deleted after its last.
    // settings() reads it without a check, so it may be called only in between.
    static testsupport::OwnServer* server;
};

testsupport::OwnServer* CatalogueWindowReconnect::server = nullptr;

} // namespace

// A catalogue left open while the server dropped its connection (KILL from a second
// connection, a restart) fills its next tab and finds a report as before; while the server is
// down a tab fill says so with the connection message, and the next one after it is up works.
TEST_F(CatalogueWindowReconnect, TabsAndTheSearchWorkAfterTheConnectionWasDropped) {
    // One report in each of three groups gives three tabs. Each tab is read from the server when
    // it opens, so every switch below tests the connection again.
    add({{1, u"První"_s, u"A"_s}, {2, u"Druhá"_s, u"B"_s}, {3, u"Třetí"_s, u"C"_s}});
    auto w = open();
    w->show();
    ASSERT_EQ(buttonIds(*w), QList<int>{1});
    // The connection the window itself uses; the drops must hit this one and not the
    // administrator's.
    db::Connection& main = session->mainConnection();

    // The connection is ended on the server's side and the client is not told, so the next query
    // is the first to notice. The tab must fill all the same, without a message.
    testsupport::killConnection(main);
    w->pageControl()->setCurrentIndex(1);
    EXPECT_EQ(buttonIds(*w), QList<int>{2});

    // A restart drops the connection too, but the table and its rows outlive it.
    ASSERT_TRUE(server->restart()) << server->error().toStdString();
    w->pageControl()->setCurrentIndex(2);
    EXPECT_EQ(buttonIds(*w), QList<int>{3});
    EXPECT_TRUE(person.messages.empty()) << person.messageTexts().join(u'|').toStdString();

    // The search walks the tabs: after a KILL it still finds report 1 and starts it.
    testsupport::killConnection(main);
    // The search begins at the first tab, so it has to leave the third one and read again over the
    // dropped connection.
    person.inputAnswers = {u"1"_s};
    w->search();
    EXPECT_EQ(started, QList<int>{1});
    EXPECT_TRUE(person.messages.empty()) << person.messageTexts().join(u'|').toStdString();

    ASSERT_TRUE(server->stop());
    // The search ended on the first tab, so this is a real change of tab. Setting the index that
    // is already current would read nothing.
    w->pageControl()->setCurrentIndex(1);
    EXPECT_TRUE(w->reportButtons().isEmpty());
    ASSERT_EQ(person.messages.size(), 1u);
    // The message has three parts separated by carriage returns: the heading, the database's name
    // and the reason.
    EXPECT_TRUE(
        person.messages[0].text.startsWith(u"Chyba připojení k SQL!\r"_s + database + u'\r'))
        << person.messages[0].text.toStdString();
    // The 1 stands for the carriage return after the name. A greater length means that a reason
    // really follows it.
    EXPECT_GT(person.messages[0].text.size(),
              (u"Chyba připojení k SQL!\r"_s + database).size() + 1);

    ASSERT_TRUE(server->start()) << server->error().toStdString();
    // Another tab is opened because the failed one is still current. The message count stays at 1,
    // so the window has connected again by itself.
    w->pageControl()->setCurrentIndex(2);
    EXPECT_EQ(buttonIds(*w), QList<int>{3});
    EXPECT_EQ(person.messages.size(), 1u);
}
