// Design runs of the desktop program over the demo database: the design request switched on
// by the hot key, the definition editor on the report's row, the template designer of the
// desktop interaction over the run's data (a band and a field memo added by drag and drop,
// moved, resized, edited in the property grid, undone and redone, saved), the template stored
// back into the row, and the next run, switched back by Ctrl+Shift on "pokračovat", printing
// the new memo. A graph report's design run switches the request off.
#include "prehledy/catalogue/catalogue_window.h"
#include "prehledy/editor/definition_editor.h"
#include "prehledy/params/parameter_dialog.h"
#include "prehledy/render/render_stage.h"
#include "prehledy/startup/desktop_interaction.h"
#include "prehledy/startup/desktop_program.h"
#include "testsupport/application_environment.h"
#include "testsupport/program_folder.h"
#include "testsupport/scripted_interaction.h"

#include "db/connection.h"
#include "db/query.h"
#include "engine/designer/data_tree.h"
#include "engine/designer/designer_window.h"
#include "engine/designer/page_canvas.h"
#include "engine/designer/property_grid.h"
#include "engine/report.h"

#include <QAction>
#include <QMimeData>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>

using namespace Qt::StringLiterals;
using namespace prehledy;
using engine::designer::DesignerWindow;

namespace {

const QString company = u"design_demo_firma"_s;

// The person of these runs: scripted answers, but the parameter dialog and the designer are
// the desktop's own windows.
class DesktopPerson : public ScriptedInteraction {
public:
    bool parameterDialog(params::ParameterEntries& entries,
                         const params::ParameterDialogOptions& options) override {
        ++parameterDialogs;
        return onParameterDialog ? onParameterDialog(entries, options)
                                 : desktop.parameterDialog(entries, options);
    }
    bool designTemplate(const DesignRequest& request) override {
        designedTemplates << request.templatePath;
        return desktop.designTemplate(request);
    }
    DesktopInteraction desktop;
};

// Acts once on each modal window of type W that shows, while it lives.
template <class W> class WhenShown {
public:
    explicit WhenShown(std::function<void(W&)> act) {
        QObject::connect(&timer_, &QTimer::timeout, [this, act] {
            auto* w = dynamic_cast<W*>(QApplication::activeModalWidget());
            if (!w || w->property("designTestSeen").toBool())
                return;
            w->setProperty("designTestSeen", true);
            ++shown;
            act(*w);
        });
        timer_.start(10);
    }
    int shown = 0;

private:
    QTimer timer_;
};

// A drop of a data tree's field on a point of the designer's page, through real drag events.
bool dropField(DesignerWindow& w, const QString& field, const QPointF& pagePos) {
    QTreeWidgetItem* item = w.dataTree()->findItem(u"frxDBDataset1"_s, field);
    if (!item)
        return false;
    std::unique_ptr<QMimeData> mime(
        w.dataTree()->model()->mimeData({w.dataTree()->indexFromItem(item)}));
    const QPoint at = w.canvas()->toView(pagePos).toPoint();
    QDragEnterEvent enter(at, Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w.canvas(), &enter);
    QDropEvent drop(at, Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w.canvas(), &drop);
    return drop.isAccepted();
}

class DesignRunTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        loadError = testsupport::loadDemoDatabases(company, u"design_demo_tanvik"_s,
                                                   u"design_demo_dranel"_s);
    }

    void SetUp() override {
        ASSERT_TRUE(loadError.isEmpty()) << loadError.toStdString();
        folder.kalvorHostOn(company, u"01"_s);
    }

    std::unique_ptr<DesktopProgram> program() {
        auto p = std::make_unique<DesktopProgram>(parseStartOptions({}), person,
                                                  folder.path() + u"monitor.log"_s);
        p->setVersionCheck([](DesktopProgram&) { return false; });
        p->controller().renderStage().setPreviewPresenter(
            [this](engine::Report& report, const render::PreviewRequest&) {
                printed.clear();
                for (int i = 0; i < report.pages().count(); ++i)
                    for (const engine::PageItem& it : report.pages().page(i)->items)
                        printed << it.name + u'=' + it.text;
            });
        return p;
    }

    // Starts a report from its catalogue button.
    static void startReport(CatalogueWindow* catalogue, int reportId) {
        for (int tab = 0; tab < catalogue->pageControl()->count(); ++tab) {
            catalogue->pageControl()->setCurrentIndex(tab);
            for (QPushButton* button : catalogue->reportButtons())
                if (button->property(CatalogueWindow::reportIdProperty).toInt() == reportId) {
                    QTest::mouseClick(button, Qt::LeftButton);
                    return;
                }
        }
        ADD_FAILURE() << "no button of report " << reportId;
    }

    QString sesta(int id) {
        db::Connection c(testsupport::serverSettings(company));
        db::Query q(c, u"select sesta from def_prehledy where id = "_s + QString::number(id));
        q.open();
        return QString::fromUtf8(q.value(0).toByteArray());
    }

    static inline QString loadError;
    testsupport::ProgramFolder folder;
    DesktopPerson person;
    QStringList printed; // name=text of every item of the last preview
};

} // namespace

TEST_F(DesignRunTest, TheDesignerChangesTheTemplateAndTheNextRunPrintsIt) {
    auto p = program();
    ASSERT_TRUE(p->start()) << person.messageTexts().join(u'|').toStdString();
    p->showSequence();
    CatalogueWindow* catalogue = p->catalogue();
    ASSERT_TRUE(QTest::qWaitFor([catalogue] { return catalogue->isVisible(); }, 3000));
    bool& design = p->controller().design_request;
    QTest::keyClick(catalogue, Qt::Key_F10, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(design);

    // The first run: "pokračovat" as it is, the editor on row 2 closed unchanged, then the
    // designer over sesta.fr3 and the run's rows.
    std::optional<WhenShown<params::ParameterDialog>> dialogs;
    dialogs.emplace(
        [](params::ParameterDialog& d) { QTest::mouseClick(d.continueButton(), Qt::LeftButton); });
    QString editorId;
    WhenShown<editor::DefinitionEditor> editors([&](editor::DefinitionEditor& e) {
        editorId = e.record().text(u"id"_s);
        e.backButton()->click();
    });
    QString designed, footer;
    QStringList steps;
    std::optional<WhenShown<DesignerWindow>> designers;
    designers.emplace([&](DesignerWindow& w) {
        designed = w.document().path();
        w.action(u"insertBand_Footer"_s)->trigger();
        footer = w.document().selectedBand();
        const engine::Band& band = w.document().page().bands[size_t(
            engine::designer::findBandIndex(w.document().page(), footer))];
        const QRectF r = engine::designer::bandRect(w.document().page(), band);
        if (!dropField(w, u"mesto"_s, r.topLeft() + QPointF(20, 2)))
            steps << u"drop refused"_s;
        const QString memo = w.document().selectedObjects().value(0);
        // Moved 40 right with the mouse, 4 down with a key, 40 wider with Shift+Right x10.
        auto place = [&] {
            return engine::designer::objectAt(
                w.document().report(),
                *engine::designer::findObjectPlace(w.document().report(), memo));
        };
        const QPoint at = w.canvas()->toView(r.topLeft() + QPointF(30, 6)).toPoint();
        QTest::mousePress(w.canvas(), Qt::LeftButton, {}, at);
        QTest::mouseMove(w.canvas(), at + QPoint(40, 0));
        QTest::mouseRelease(w.canvas(), Qt::LeftButton, {}, at + QPoint(40, 0));
        QTest::keyClick(w.canvas(), Qt::Key_Down);
        for (int i = 0; i < 10; ++i)
            QTest::keyClick(w.canvas(), Qt::Key_Right, Qt::ShiftModifier);
        steps << u"%1,%2 %3"_s.arg(place().left).arg(place().top).arg(place().width);
        // Bold in the grid; undone and redone.
        w.properties()->setValue(u"Font.Bold"_s, u"True"_s);
        QTest::qWait(20);
        steps << QString::number(place().font.style);
        w.action(u"undo"_s)->trigger();
        steps << QString::number(place().font.style);
        w.action(u"redo"_s)->trigger();
        steps << QString::number(place().font.style);
        steps << (w.save() ? u"saved"_s : u"not saved"_s);
        w.grab().save(qEnvironmentVariable("PREHLEDY_BINARY_DIR") + u"/designer-design-run.png"_s);
        w.close();
    });
    person.questionAnswers = {true}; // "Uložit upravenou sestavu na SQL?": uložit
    startReport(catalogue, 2);
    EXPECT_EQ(editorId, u"2"_s);
    ASSERT_EQ(designers->shown, 1);
    EXPECT_TRUE(designed.endsWith(u"/sesta.fr3"_s)) << designed.toStdString();
    EXPECT_EQ(footer, u"Footer1"_s);
    EXPECT_EQ(steps, (QStringList{u"60,8 140"_s, u"1"_s, u"0"_s, u"1"_s, u"saved"_s}));
    ASSERT_EQ(person.questions.size(), 1u);
    EXPECT_EQ(person.questions[0].text, u"Uložit upravenou sestavu na SQL?"_s);
    EXPECT_TRUE(sesta(2).contains(u"TfrxFooter"_s));
    EXPECT_TRUE(sesta(2).contains(u"DataField=\"mesto\""_s)) << sesta(2).toStdString();
    EXPECT_TRUE(printed.isEmpty()); // a design run shows no preview
    EXPECT_TRUE(design);            // not a graph report: the request stays on

    // The next run: Ctrl+Shift on "pokračovat" switches the request off and the report prints
    // with its new memo.
    dialogs.emplace([](params::ParameterDialog& d) {
        QTest::mouseClick(d.continueButton(), Qt::LeftButton,
                          Qt::ControlModifier | Qt::ShiftModifier);
    });
    startReport(catalogue, 2);
    EXPECT_FALSE(design);
    EXPECT_EQ(designers->shown, 1);
    EXPECT_EQ(editors.shown, 1);
    const QStringList cities = printed.filter(u"Memo1="_s);
    ASSERT_EQ(cities.size(), 1) << printed.join(u'|').toStdString();
    EXPECT_GT(cities.front().size(), QString(u"Memo1="_s).size());

    // A graph report's design run switches the request off: its two designers closed as they
    // are, neither template stored.
    QTest::keyClick(catalogue, Qt::Key_F10, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(design);
    person.onParameterDialog = [](params::ParameterEntries&,
                                  const params::ParameterDialogOptions&) { return true; };
    dialogs.reset();
    designers.emplace([](DesignerWindow& w) { w.close(); });
    person.questionAnswers = {false, false};
    startReport(catalogue, 4);
    EXPECT_EQ(designers->shown, 2);
    EXPECT_EQ(editors.shown, 2);
    EXPECT_FALSE(design);
    EXPECT_EQ(person.designedTemplates.size(), 3);
    EXPECT_TRUE(person.designedTemplates.last().endsWith(u"/sesta_graf.fr3"_s));
}
