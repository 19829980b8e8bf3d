// The program with windows over the demo database, as workstation 01 of a Kalvor05 host: the
// catalogue after the show sequence, a report started from it with the parameter dialog placed
// over its button, the marked button, the one-report run on its timer, the hot key and the
// indicator window, and an SQL error of start-up.
#include "prehledy/catalogue/catalogue_window.h"
#include "prehledy/params/parameter_dialog.h"
#include "prehledy/render/render_stage.h"
#include "prehledy/startup/desktop_program.h"
#include "prehledy/startup/indicator_window.h"
#include "prehledy/startup/start_splash.h"
#include "prehledy/ui/skins.h"
#include "testsupport/application_environment.h"
#include "testsupport/program_folder.h"
#include "testsupport/scripted_interaction.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace prehledy;

namespace {

const QString company = u"desk_demo_firma"_s;

class DesktopProgramTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        loadError =
            testsupport::loadDemoDatabases(company, u"desk_demo_tanvik"_s, u"desk_demo_dranel"_s);
    }

    void SetUp() override {
        ASSERT_TRUE(loadError.isEmpty()) << loadError.toStdString();
        hostIni(company);
    }

    // The host's settings file beside the program folder: the server, the database and PC 01.
    void hostIni(const QString& database) { folder.kalvorHostOn(database, u"01"_s); }

    std::unique_ptr<DesktopProgram> program(const QStringList& arguments) {
        auto p = std::make_unique<DesktopProgram>(parseStartOptions(arguments), person,
                                                  folder.path() + u"monitor.log"_s);
        p->setVersionCheck([this](DesktopProgram&) {
            ++versionChecks;
            return false;
        });
        p->controller().renderStage().setPreviewPresenter(
            [this](engine::Report&, const render::PreviewRequest& request) {
                previews.push_back(request);
            });
        return p;
    }

    static QPushButton* buttonOf(CatalogueWindow* window, int reportId) {
        for (QPushButton* button : window->reportButtons())
            if (button->property(CatalogueWindow::reportIdProperty).toInt() == reportId)
                return button;
        return nullptr;
    }

    static inline QString loadError;
    testsupport::ProgramFolder folder;
    ScriptedInteraction person;
    int versionChecks = 0;
    std::vector<render::PreviewRequest> previews;
};

QString picturesFolder() {
    const QString dir = qEnvironmentVariable("PREHLEDY_BINARY_DIR") + u"/docs-pictures/"_s;
    QDir().mkpath(dir);
    return dir;
}

} // namespace

TEST_F(DesktopProgramTest, TheCatalogueStartsAReportWithItsDialogOverTheButtonAndMarksIt) {
    auto p = program({});
    ASSERT_TRUE(p->start()) << person.messageTexts().join(u'|').toStdString();
    ASSERT_EQ(p->splashes().size(), 1u); // the Kalvor05 host's splash
    EXPECT_EQ(p->hotKey() != nullptr, true);
    EXPECT_EQ(p->indicator(), nullptr);

    p->showSequence();
    EXPECT_EQ(versionChecks, 1);
    EXPECT_TRUE(p->catalogueTimer().isActive());
    EXPECT_EQ(p->catalogueTimer().interval(), 500);
    EXPECT_FALSE(p->generationTimer().isActive());
    CatalogueWindow* catalogue = p->catalogue();
    ASSERT_NE(catalogue, nullptr);
    EXPECT_FALSE(catalogue->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([catalogue] { return catalogue->isVisible(); }, 3000));
    EXPECT_TRUE(p->controller().catalogue_shown);
    EXPECT_EQ(catalogue->windowTitle(), u"Kalvor05 - přehledy"_s);
    EXPECT_TRUE(person.messages.empty()) << person.messageTexts().join(u'|').toStdString();

    // Report 2 (tab "Prodej") asks for parameters: the dialog is placed over the clicked button
    // and skinned.
    const QList<catalogue::TabEntry>& tabs = catalogue->tabEntries();
    const auto sales = std::find_if(tabs.begin(), tabs.end(), [](const catalogue::TabEntry& tab) {
        return tab.group == u"Prodej"_s;
    });
    ASSERT_NE(sales, tabs.end());
    catalogue->pageControl()->setCurrentIndex(static_cast<int>(sales - tabs.begin()));
    QPushButton* button = buttonOf(catalogue, 2);
    ASSERT_NE(button, nullptr);
    std::optional<params::ParameterDialogOptions> asked;
    person.onParameterDialog = [&asked, catalogue](params::ParameterEntries& entries,
                                                   const params::ParameterDialogOptions& options) {
        asked = options;
        // The real dialog where the person would see it, for the README's picture.
        params::ParameterDialog dialog(entries, options);
        dialog.move(dialog.placement());
        dialog.show();
        QPixmap screen(catalogue->frameGeometry().united(dialog.frameGeometry()).size());
        screen.fill(Qt::white);
        const QPoint origin = catalogue->frameGeometry().united(dialog.frameGeometry()).topLeft();
        catalogue->render(&screen, catalogue->geometry().topLeft() - origin);
        dialog.render(&screen, dialog.geometry().topLeft() - origin);
        QPainter frame(&screen); // offscreen windows have no frames: outline the dialog
        frame.setPen(QColor(0x2e, 0x8b, 0x57));
        frame.drawRect(
            QRect(dialog.geometry().topLeft() - origin, dialog.size()).adjusted(0, 0, -1, -1));
        frame.end();
        screen.save(picturesFolder() + u"prehledy-parameter-dialog.png"_s);
        dialog.close();
        return false; // storno
    };
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(asked.has_value());
    EXPECT_EQ(asked->catalogue, catalogue->frameGeometry());
    // The button's top in its tab below the page control's top, as the dialog reckons it.
    EXPECT_EQ(asked->buttonTop, catalogue->pageControl()->y() + button->y());
    EXPECT_EQ(asked->styleSheet, skins::styleSheet(skins::emeraldColor2));
    EXPECT_TRUE(previews.empty()); // cancelled: nothing rendered

    // The button of the run stays marked; the others keep the host's skin.
    EXPECT_EQ(button->styleSheet(), skins::styleSheet(skins::emeraldColor1));
    for (QPushButton* other : catalogue->reportButtons()) {
        if (other != button) {
            EXPECT_NE(other->styleSheet(), skins::styleSheet(skins::emeraldColor1));
        }
    }
    catalogue->grab().save(picturesFolder() + u"prehledy-catalogue-demo.png"_s);

    // Report 1 from the search runs through to the preview beside the catalogue.
    person.onParameterDialog = nullptr; // confirmed as it stands
    person.inputAnswers = {u"1"_s};
    catalogue->search();
    ASSERT_EQ(previews.size(), 1u) << person.messageTexts().join(u'|').toStdString();
    EXPECT_FALSE(previews[0].modal);
    EXPECT_TRUE(person.messages.empty()) << person.messageTexts().join(u'|').toStdString();
    // The search opened report 1's tab (the buttons of the other tab are gone): only its
    // button is marked there.
    for (QPushButton* shown : catalogue->reportButtons()) {
        const bool marked = shown->styleSheet() == skins::styleSheet(skins::emeraldColor1);
        EXPECT_EQ(marked, shown->property(CatalogueWindow::reportIdProperty).toInt() == 1);
    }

    // Closing the catalogue ends the program with 0.
    QSignalSpy finished(p.get(), &DesktopProgram::finished);
    catalogue->close();
    ASSERT_EQ(finished.size(), 1);
    EXPECT_EQ(finished[0][0].toInt(), 0);
}

TEST_F(DesktopProgramTest, OneReportRunsTwoSecondsAfterStartUpBehindTheIndicatorAndEnds) {
    auto p = program({u"/id=1"_s, u"/hotkey=ne"_s});
    ASSERT_TRUE(p->start());
    EXPECT_TRUE(p->splashes().empty()); // the host's splash only without a report
    EXPECT_EQ(p->hotKey(), nullptr);
    ASSERT_NE(p->indicator(), nullptr);
    EXPECT_TRUE(p->indicator()->isVisible());

    QSignalSpy finished(p.get(), &DesktopProgram::finished);
    p->showSequence();
    EXPECT_TRUE(p->generationTimer().isActive());
    EXPECT_EQ(p->generationTimer().interval(), 2000);
    EXPECT_FALSE(p->catalogueTimer().isActive());
    ASSERT_TRUE(finished.wait(15000));
    EXPECT_EQ(finished[0][0].toInt(), 0);
    ASSERT_EQ(previews.size(), 1u);
    EXPECT_TRUE(previews[0].modal);     // the one-report preview is modal
    EXPECT_EQ(p->indicator(), nullptr); // closed when the run ended
    EXPECT_FALSE(p->catalogue()->isVisible());
    EXPECT_FALSE(p->controller().catalogue_shown);
}

TEST_F(DesktopProgramTest, ASiblingHostsSplashClosesBeforeAOneReportRun) {
    // A Brovex host beside the program (no Kalvor05 settings): its splash shows also with /id=.
    QFile::remove(folder.path() + u"../kalvor05.ini"_s);
    folder.write(u"brovex.exe"_s);
    folder.logOnTo(company);
    auto p = program({u"/id=1"_s});
    ASSERT_TRUE(p->start()) << person.messageTexts().join(u'|').toStdString();
    ASSERT_EQ(p->splashes().size(), 1u);
    EXPECT_NE(p->splashes()[0]->splashWindow(), nullptr);
    QSignalSpy finished(p.get(), &DesktopProgram::finished);
    p->showSequence();
    // Gone before the run: it stays on top and would cover the run's dialogs and preview.
    EXPECT_EQ(p->splashes()[0]->splashWindow(), nullptr);
    ASSERT_TRUE(finished.wait(15000));
}

TEST_F(DesktopProgramTest, AClickWhileARunGoesOnStartsNoSecondRun) {
    auto p = program({});
    ASSERT_TRUE(p->start()) << person.messageTexts().join(u'|').toStdString();
    int dialogs = 0;
    bool nestedEnded = true;
    person.onParameterDialog = [&](params::ParameterEntries&,
                                   const params::ParameterDialogOptions&) {
        ++dialogs;
        // The windows work during a run: another report button is clicked.
        EXPECT_TRUE(p->controller().running());
        nestedEnded = p->controller().runReport(1).endProgram;
        return false; // storno
    };
    p->controller().runReport(1);
    EXPECT_EQ(dialogs, 1);
    EXPECT_FALSE(nestedEnded);
    EXPECT_FALSE(p->controller().running());
    // The next run after it starts as usual.
    p->controller().runReport(1);
    EXPECT_EQ(dialogs, 2);
}

TEST_F(DesktopProgramTest, TheHotKeyTogglesTheDesignRequestOnlyInTheNormalWindowState) {
    auto p = program({});
    ASSERT_TRUE(p->start());
    p->showSequence();
    CatalogueWindow* catalogue = p->catalogue();
    ASSERT_TRUE(QTest::qWaitFor([catalogue] { return catalogue->isVisible(); }, 3000));
    bool& design = p->controller().design_request;
    EXPECT_FALSE(design);
    QTest::keyClick(catalogue, Qt::Key_F10, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(design);
    EXPECT_TRUE(p->controller().statusText().startsWith(u"Další sestavy se otevřou"_s));
    catalogue->setWindowState(Qt::WindowMinimized);
    QTest::keyClick(catalogue, Qt::Key_F10, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(design);
    catalogue->setWindowState(Qt::WindowNoState);
    QTest::keyClick(catalogue, Qt::Key_F10, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_FALSE(design);
    EXPECT_EQ(p->controller().statusText(), u"Další sestavy se vytvoří"_s);
}

TEST_F(DesktopProgramTest, AnSqlErrorOfStartUpIsShownOnceAndLeavesAnEmptyCatalogue) {
    // A database without the host's dealer table: the dealer lookup of PC 01 fails.
    const QString broken = u"desk_broken"_s;
    testsupport::recreateDatabase(broken);
    db::Connection(testsupport::serverSettings(broken)).execute(testsupport::historyTable);
    hostIni(broken);
    auto p = program({});
    ASSERT_TRUE(p->start());
    ASSERT_EQ(person.messages.size(), 1u) << person.messageTexts().join(u'|').toStdString();
    EXPECT_TRUE(person.messages[0].text.contains(u"dealertopc"_s));
    ASSERT_NE(p->catalogue(), nullptr);
    EXPECT_TRUE(p->catalogue()->tabEntries().isEmpty());
    p->showSequence();
    ASSERT_TRUE(QTest::qWaitFor([&p] { return p->catalogue()->isVisible(); }, 3000));
    EXPECT_EQ(person.messages.size(), 1u);
}
