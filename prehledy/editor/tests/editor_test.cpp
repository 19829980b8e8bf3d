/*
 * Drives the design run end to end against a real test database: a report definition is inserted,
 * a RunDriver runs it with the design request on, and the test checks the rows, the messages and
 * the scripted designer's calls. The definition editor is a real modal window, so each test first
 * leaves an action with whenEditorShows() and only then calls run(), which blocks until that
 * action has closed the window. The fixture's db() is a second connection beside the program's
 * own, so the checks read what reached the server. Rows stay in the database from test to test of
 * a suite; a second fixture repeats the stores on a server that it can restart. Two further tests
 * take the editor window and the choice of its skin without a run.
 */
#include "prehledy/base/host.h"
#include "prehledy/catalogue/catalogue_tables.h"
#include "prehledy/editor/definition_editor.h"
#include "prehledy/render/render_stage.h"
#include "prehledy/run/run_driver.h"
#include "prehledy/ui/skins.h"
#include "testsupport/application_environment.h"
#include "testsupport/program_folder.h"
#include "testsupport/scripted_interaction.h"
#include "testsupport/test_server.h"

#include "db/query.h"
#include "db/row_editor.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

using namespace prehledy;
using prehledy::editor::DefinitionEditor;

namespace {

// Both fixtures use this name, each on its own server, and each suite recreates the database
// before its first test.
const QString editorDb = u"editor_design"_s;

// A session together with the render stage that RunDriver needs beside it. The stage is a member
// initialised from *this, which works because the Session base is complete before the members are
// built.
struct Program : Session {
    using Session::Session;
    render::RenderStage render{*this};
};

// Reads either kind of text control. The control must be a QLineEdit or a QPlainTextEdit: anything
// that is not the first is taken for the second without a check. Line breaks of a memo come back
// as "\n", whatever the database holds.
QString lineText(QWidget* control) {
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        return edit->text();
    return qobject_cast<QPlainTextEdit*>(control)->toPlainText();
}

// The event goes to the viewport because a scroll area such as QPlainTextEdit gets its mouse
// events through it. sendEvent() returns after the event was handled, so the caller can check the
// geometry at once. It also reaches a memo that lies under an enlarged one, which a real click
// could not.
void doubleClick(QPlainTextEdit* memo) {
    QWidget* view = memo->viewport();
    const QPointF at(10, 10);
    QMouseEvent event(QEvent::MouseButtonDblClick, at, view->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &event);
}

// Design runs of a demo-like report over the test database, with a scripted person; the
// definition editor is a real window, driven once it shows modally.
class DesignRun : public ::testing::Test {
protected:
    // Runs once for the suite. The trigger comes last because it needs the table def_prehledy; it
    // fires on updates only, so demoReport() can insert freely and just the editor's store of that
    // one title fails.
    static void SetUpTestSuite() {
        testsupport::recreateDatabase(editorDb);
        db::Connection c(testsupport::serverSettings(editorDb));
        c.execute(testsupport::baseCatalogue);
        checkAndUpgradeCatalogue(c);
        // A title "odmítnout" cannot be stored: the store error of the editor.
        c.execute(u"create trigger def_odmitnout before update on def_prehledy for each row "
                  "if new.titul = 'odmítnout' then "
                  "signal sqlstate '45000' set message_text = 'definice odmítnuta'; end if"_s);
    }

    // An empty sql_mode leaves strict mode and ANSI_QUOTES off: an insert may omit columns, and
    // double quotes enclose text, as the query for the copy by its skupina needs.
    void SetUp() override { db().execute(u"set sql_mode = ''"_s); }

    // The server and database of the runs.
    virtual db::ConnectionSettings settings() const {
        return testsupport::serverSettings(editorDb);
    }

    // Opened on first use and not in the constructor: settings() is virtual, and a call from the
    // constructor would not reach the override of the derived fixture. The connection lasts for
    // one test, as googletest builds a new fixture object for each.
    db::Connection& db() {
        if (!db_) {
            db_ = std::make_unique<db::Connection>(settings());
            db_->setSessionStatements({u"set sql_mode = ''"_s});
        }
        // Checked at every access, since a restart also drops this connection and not just the
        // program's.
        db_->ensureOpen(); // a test may have restarted the server
        return *db_;
    }

    // A session as started without arguments, with the scripted person and the design request on.
    // The preview presenter holds this, so the program must not outlive the fixture; the tests
    // keep it in a local variable.
    std::unique_ptr<Program> program() {
        auto made = std::make_unique<Program>(parseStartOptions({}), person,
                                              folder.path() + u"monitor.log"_s);
        // Follows settings() as db() does, so the program and the checks always meet on the same
        // server.
        made->mainConnection().setSettings(settings());
        made->render.setPreviewPresenter(
            [this](engine::Report&, const render::PreviewRequest&) { ++previews; });
        made->design_request = true;
        return made;
    }

    // Inserts one definition and returns the key of the new row, the id that run() takes.
    int define(const db::ColumnValues& values) {
        return static_cast<int>(db::TableEditor(db(), u"def_prehledy"_s).insert(values));
    }

    // The two templates carry the word "puvodni" (original) and the scripted designer writes other
    // texts, so a later read tells a stored template from an untouched one. The graph columns are
    // filled even for graf "N": what decides about the graph is graf alone.
    int demoReport(const QString& title, const QString& graph = u"N"_s) {
        return define({{u"titul"_s, title},
                       {u"skupina"_s, u"Prodej"_s},
                       {u"param"_s, u"Odběratel;S;odberatel;"_s},
                       {u"pripr"_s, u"select 1;"_s},
                       {u"dotaz"_s, u"select 1 as x"_s},
                       {u"graf"_s, graph},
                       {u"pripr_graf"_s, u"select 2;"_s},
                       {u"dotaz_graf"_s, u"select 2 as y"_s},
                       {u"popis"_s, u"Odběratelé podle obratu"_s},
                       {u"sesta"_s, QByteArray("<report puvodni/>")},
                       {u"sesta_graf"_s, QByteArray("<graf puvodni/>")}});
    }

    QString value(const QString& sql) { return db().queryValue(sql); }

    // Acts on the definition editor once it shows modally, then closes it with "zpět".
    void whenEditorShows(std::function<void(DefinitionEditor&)> act) {
        // Must be set before run(): the window's exec() blocks, and only the timer's ticks inside
        // its event loop get back to the test. A new call replaces the earlier timer. Locals that
        // act holds by reference have to live until run() returns.
        watch_ = std::make_unique<QTimer>();
        watch_->setInterval(5);
        QObject::connect(watch_.get(), &QTimer::timeout, [this, act] {
            // Null while no modal window is up, and also for a modal window of another type; both
            // cases wait for the next tick, 5 ms later.
            auto* editor = dynamic_cast<DefinitionEditor*>(QApplication::activeModalWidget());
            if (!editor)
                return;
            // Stopped before the action, so that an event loop started inside it cannot call the
            // action a second time.
            watch_->stop();
            ++editorsShown;
            act(*editor);
            // An action may have closed the window itself. If it did not, the click ends exec();
            // without it run() would never return.
            if (editor->isVisible())
                editor->backButton()->click();
        });
        watch_->start();
    }

    // Runs the report as a click on its button does.
    RunResult run(Program& p, int id) {
        // The driver is made anew for every run while the program is kept, so a test can run twice
        // with the state the first run left in the session.
        RunDriver driver(p, p.render);
        driver.run(id);
        return driver.result();
    }

    testsupport::ProgramFolder folder;
    // Tests that need a fresh person assign a new value to it; the object itself stays the one
    // that was handed to the session.
    ScriptedInteraction person;
    int previews = 0;
    int editorsShown = 0; // definition editors that showed modally

private:
    std::unique_ptr<db::Connection> db_;
    std::unique_ptr<QTimer> watch_;
};

// The first report is there so that the wanted row is not the only one: the editor has to find it
// by its id.
TEST_F(DesignRun, EditorShowsTheRunsRowAndStoresAnEditedScriptExactly) {
    demoReport(u"Jiná sestava"_s);
    const int id = demoReport(u"Odběratelé"_s);
    auto p = program();
    // Holds what escaping could damage: both kinds of quotes, a lone backslash, a backslash before
    // a quote and a line break. The database is to hold "\r\n", while the memo below is given
    // "\n", so storing has to turn the one into the other.
    const QString script = u"select 'a\\b', \"c\" as x\r\nfrom dual -- \\\" konec"_s;

    whenEditorShows([&](DefinitionEditor& editor) {
        EXPECT_EQ(editor.windowTitle(), u"Kalvor05 - přehledy - nová sestava"_s);
        EXPECT_EQ(lineText(editor.control(u"id"_s)), QString::number(id));
        EXPECT_EQ(lineText(editor.control(u"titul"_s)), u"Odběratelé"_s);
        EXPECT_EQ(lineText(editor.control(u"popis"_s)), u"Odběratelé podle obratu"_s);
        EXPECT_EQ(editor.control(u"sesta"_s), nullptr); // templates are not shown
        qobject_cast<QPlainTextEdit*>(editor.control(u"dotaz"_s))
            ->setPlainText(u"select 'a\\b', \"c\" as x\nfrom dual -- \\\" konec"_s);
        editor.storeButton()->click();
        EXPECT_TRUE(editor.isVisible()); // storing leaves the window open
        EXPECT_EQ(editor.editorResult(), editor::DefinitionStored);
        // grab() needs the live window, so the picture is taken inside the action. The folder is
        // made first because save() does not create folders.
        const QString pictures = qEnvironmentVariable("PREHLEDY_BINARY_DIR") + u"/docs-pictures"_s;
        QDir().mkpath(pictures);
        EXPECT_TRUE(editor.grab().save(pictures + u"/prehledy-definition-editor.png"_s));
    });
    // Finished, although designRun() returned false: ending after a store is a regular end of the
    // run and no error.
    EXPECT_EQ(run(*p, id), RunResult::Finished);
    EXPECT_EQ(editorsShown, 1);

    EXPECT_EQ(value(u"select dotaz from def_prehledy where id = "_s + QString::number(id)), script);
    // Only the changed column was written, escaped inside its quotes.
    EXPECT_TRUE(folder.read(u"monitor.log"_s)
                    .contains(u"update `def_prehledy` set `dotaz` = \"select \\'a\\\\b\\', "
                              "\\\"c\\\" as x\\r\\nfrom dual -- \\\\\\\" konec\" where `id` = "_s +
                              QString::number(id)));
    // Asserted and not merely expected, because the lines after it index the first message.
    ASSERT_EQ(person.messages.size(), 1u);
    EXPECT_EQ(person.messages[0].text, u"Opakujte výběr upravené sestavy!"_s);
    EXPECT_EQ(person.messages[0].caption, u"Přehledy"_s);
    EXPECT_EQ(person.messages[0].icon, MessageIcon::Information);
    // The run ended: no designer, no preview; the request stays on for the next run.
    EXPECT_TRUE(person.designedTemplates.isEmpty());
    EXPECT_EQ(previews, 0);
    // designRun() returned right after its message and so never came to its last step, which turns
    // the request off.
    EXPECT_TRUE(p->design_request);
}

TEST_F(DesignRun, CloneIsStoredAsANewDefinitionWithAnEmptyTitle) {
    const int id = demoReport(u"Klonovaná"_s);
    const QString count = u"select count(*) from def_prehledy"_s;
    // Kept as a number to compare with, since other tests of the suite have left rows in the
    // table.
    const QString before = value(count);
    auto p = program();

    whenEditorShows([&](DefinitionEditor& editor) {
        editor.cloneButton()->click();
        EXPECT_EQ(lineText(editor.control(u"id"_s)), u"0"_s);
        EXPECT_EQ(lineText(editor.control(u"titul"_s)), QString());
        EXPECT_EQ(lineText(editor.control(u"dotaz"_s)), u"select 1 as x"_s);
        // A clone of the clone does nothing; nothing is stored yet.
        editor.cloneButton()->click();
        EXPECT_EQ(lineText(editor.control(u"id"_s)), u"0"_s);
        EXPECT_EQ(value(count), before);
        // Gives the copy a group of its own, so the checks below can tell its row from the
        // original's.
        qobject_cast<QLineEdit*>(editor.control(u"skupina"_s))->setText(u"Kopie"_s);
        editor.storeButton()->click();
        EXPECT_EQ(editor.editorResult(), editor::CloneStored);
        EXPECT_EQ(lineText(editor.control(u"id"_s)), QString()); // no row shown any more
        // Storing again is an error of the closed row, shown; the window stays.
        editor.storeButton()->click();
        EXPECT_TRUE(editor.isVisible());
    });
    EXPECT_EQ(run(*p, id), RunResult::Finished);

    // Exactly one more row: the second click on store, with no row shown, inserted nothing.
    EXPECT_EQ(value(count).toInt(), before.toInt() + 1);
    // The copy was inserted last and so has the highest id.
    const QString newId = value(u"select max(id) from def_prehledy"_s);
    EXPECT_NE(newId.toInt(), id);
    const QString where = u" from def_prehledy where id = "_s;
    EXPECT_EQ(value(u"select titul"_s + where + newId), QString());
    EXPECT_EQ(value(u"select skupina"_s + where + newId), u"Kopie"_s);
    // sesta has no control in the window, so its equality shows that a clone takes over more than
    // the visible fields. titul is missing here because a clone empties it, and skupina because
    // the test changed it.
    for (const QString& column : {u"param"_s, u"pripr"_s, u"dotaz"_s, u"popis"_s, u"sesta"_s})
        EXPECT_EQ(value(u"select "_s + column + where + newId),
                  value(u"select "_s + column + where + QString::number(id)))
            << column.toStdString();
    EXPECT_EQ(value(u"select skupina"_s + where + QString::number(id)), u"Prodej"_s);
    // In the order in which they came: first the editor's error from the second store, then the
    // message of designRun() after the window closed.
    ASSERT_EQ(person.messages.size(), 2u);
    EXPECT_EQ(person.messages[0].text, u"Není zobrazena žádná definice sestavy."_s);
    EXPECT_EQ(person.messages[1].text, u"Vyberte nově uloženou sestavu!"_s);
}

TEST_F(DesignRun, StoreErrorIsShownAndTheWindowKeepsTheEdit) {
    const int id = demoReport(u"Chybová"_s);
    auto p = program();

    whenEditorShows([&](DefinitionEditor& editor) {
        auto* title = qobject_cast<QLineEdit*>(editor.control(u"titul"_s));
        auto* script = qobject_cast<QPlainTextEdit*>(editor.control(u"pripr"_s));
        title->setText(u"odmítnout"_s);
        script->setPlainText(u"select 3;"_s);
        editor.storeButton()->click();
        EXPECT_TRUE(editor.isVisible());
        EXPECT_EQ(editor.editorResult(), editor::NothingStored);
        EXPECT_EQ(title->text(), u"odmítnout"_s);
        EXPECT_EQ(script->toPlainText(), u"select 3;"_s);
        // A failed assertion here leaves just this lambda. whenEditorShows() then still closes the
        // window, so the test fails instead of hanging.
        ASSERT_EQ(person.messages.size(), 1u);
        EXPECT_TRUE(person.messages[0].text.contains(u"definice odmítnuta"_s));
        EXPECT_EQ(person.messages[0].icon, MessageIcon::Stop);
        // The title put right, the kept edit is stored.
        title->setText(u"Opravená"_s);
        editor.storeButton()->click();
        EXPECT_EQ(editor.editorResult(), editor::DefinitionStored);
    });
    EXPECT_EQ(run(*p, id), RunResult::Finished);
    // The script typed before the failed store arrives with the second one, without having been
    // typed again.
    EXPECT_EQ(value(u"select pripr from def_prehledy where id = "_s + QString::number(id)),
              u"select 3;"_s);
    // The last message, as the store error from inside the editor stands before it.
    EXPECT_EQ(person.messages.back().text, u"Opakujte výběr upravené sestavy!"_s);
}

TEST_F(DesignRun, TemplateQuestionStoresTheDesignedFileOrNot) {
    // Each row gives the definition's graf value and the person's answer, then what must follow:
    // the templates designed, the contents of both template columns and the state of the request.
    // Only "A" leads to the graph's template and turns the request off; small "a" behaves as "N"
    // does, because designRun() compares exactly.
    const struct {
        const char* name;
        const char16_t* graph;
        bool store;
        QStringList designed;
        QByteArray sesta, sestaGraf;
        bool requestAfter;
    } cases[] = {
        {"stored", u"N", true, {u"sesta.fr3"_s}, "<report novy/>", "<graf puvodni/>", true},
        {"storno", u"N", false, {u"sesta.fr3"_s}, "<report puvodni/>", "<graf puvodni/>", true},
        {"graph A",
         u"A",
         true,
         {u"sesta.fr3"_s, u"sesta_graf.fr3"_s},
         "<report novy/>",
         "<graf novy/>",
         false},
        // Named apart from "graph A" beyond letter case: report folders are case-blind.
        {"graph a (small)",
         u"a",
         true,
         {u"sesta.fr3"_s},
         "<report novy/>",
         "<graf puvodni/>",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString title = u"Návrh "_s + QString::fromLatin1(c.name);
        const int id = demoReport(title, QString::fromUtf16(c.graph));
        person = ScriptedInteraction();
        // Enough for both questions; a run without a graph asks only the first.
        person.questionAnswers = {c.store, c.store};
        QString graphData;
        person.onDesignTemplate = [&](const DesignRequest& request) {
            const QString& path = request.templatePath;
            // The designer saves its file; the graph's is designed over the graph data.
            QFile file(path);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            const bool graph = path.endsWith(u"sesta_graf.fr3"_s);
            // Replaces the file's contents in every case. After "storno" the file therefore holds
            // the new template while the database must still hold the old one. The file is closed
            // at the end of the handler, before offerStore() gets its path.
            file.write(graph ? "<graf novy/>" : "<report novy/>");
            return true;
        };
        auto p = program();
        // Wraps the handler only now because it needs p, which did not exist earlier. The string
        // view makes this a comparison of texts and not of pointers. The former handler is copied
        // into inner, since the assignment replaces it.
        if (c.graph == std::u16string_view(u"A"))
            person.onDesignTemplate =
                [&, inner = person.onDesignTemplate](const DesignRequest& request) {
                    // Read while the graph's designer is open, the moment for which designRun()
                    // has put the query of dotaz_graf.sql into mainQuery().
                    if (request.templatePath.endsWith(u"sesta_graf.fr3"_s))
                        graphData = p->mainQuery().sql();
                    return inner(request);
                };
        whenEditorShows([](DefinitionEditor&) {}); // closed unchanged: the design goes on
        // The counter runs on over all cases of the loop, so only the difference counts.
        const int shownBefore = editorsShown;
        EXPECT_EQ(run(*p, id), RunResult::Finished);
        EXPECT_EQ(editorsShown, shownBefore + 1);

        QStringList designed;
        for (const QString& path : person.designedTemplates) {
            EXPECT_TRUE(path.startsWith(folder.path() + title + u'/'));
            // Keeps the part after the last slash: ".../sesta.fr3" gives "sesta.fr3".
            designed << path.section(u'/', -1);
        }
        EXPECT_EQ(designed, c.designed);
        ASSERT_GE(person.questions.size(), 1u);
        EXPECT_EQ(person.questions[0].text, u"Uložit upravenou sestavu na SQL?"_s);
        EXPECT_EQ(person.questions[0].caption, u"Prehledy"_s);
        EXPECT_EQ(person.questions[0].acceptButton, u"uložit"_s);
        EXPECT_EQ(person.questions[0].rejectButton, u"storno"_s);
        EXPECT_TRUE(person.questions[0].stopIcon);
        if (designed.size() == 2) {
            ASSERT_EQ(person.questions.size(), 2u);
            EXPECT_EQ(person.questions[1].text, u"Uložit upravený graf na SQL?"_s);
            // The definition holds "select 2 as y" with no line end; the query read back from the
            // report folder's file ends with one.
            EXPECT_EQ(graphData, u"select 2 as y\r\n"_s);
        }
        const QString where = u" from def_prehledy where id = "_s + QString::number(id);
        EXPECT_EQ(value(u"select sesta"_s + where).toUtf8(), c.sesta);
        EXPECT_EQ(value(u"select sesta_graf"_s + where).toUtf8(), c.sestaGraf);
        EXPECT_EQ(p->design_request, c.requestAfter);
        EXPECT_TRUE(person.messages.empty()) << person.messageTexts().join(u" | "_s).toStdString();
        // The run went on after the design with the main query as it was.
        EXPECT_EQ(p->mainQuery().sql(), u"select 1 as x\r\n"_s);
        EXPECT_EQ(previews, 0);
    }
}

// Until it is stored, a clone exists only in the editor. The result stays NothingStored, so
// designRun() goes on with the original definition: one template and one question for graf "N".
TEST_F(DesignRun, CloneClosedWithoutStoringChangesNothingAndTheDesignGoesOn) {
    const int id = demoReport(u"Neuložený klon"_s);
    const QString count = value(u"select count(*) from def_prehledy"_s);
    auto p = program();
    whenEditorShows([](DefinitionEditor& editor) { editor.cloneButton()->click(); });
    EXPECT_EQ(run(*p, id), RunResult::Finished);
    EXPECT_EQ(editorsShown, 1);
    EXPECT_EQ(value(u"select count(*) from def_prehledy"_s), count);
    EXPECT_EQ(person.designedTemplates.size(), 1);
    EXPECT_EQ(person.questions.size(), 1u);
}

// Shows the window directly and not modally, without a run, so no timer is needed and the steps
// follow one another in the test. The program is declared before the editor and thus outlives it,
// as the editor works on its connection.
TEST_F(DesignRun, DoubleClickEnlargesOneMemoAndTheNextRestoresIt) {
    const int id = demoReport(u"Zvětšení"_s);
    auto p = program();
    DefinitionEditor editor(p->mainConnection(), [](const QString&) {});
    editor.openDefinition(id);
    editor.show();
    auto* param = qobject_cast<QPlainTextEdit*>(editor.control(u"param"_s));
    auto* xmlSql = qobject_cast<QPlainTextEdit*>(editor.control(u"xml_sql"_s));
    ASSERT_TRUE(param && xmlSql);
    // The places from the form's layout, taken first as the reference for each later return to
    // them.
    EXPECT_EQ(param->geometry(), QRect(144, 101, 226, 89));
    EXPECT_EQ(editor.control(u"pro_pc"_s)->geometry(), QRect(855, 535, 226, 30));

    doubleClick(param);
    EXPECT_EQ(param->geometry(), QRect(21, 101, 1080, 500));
    EXPECT_EQ(editor.enlargedMemo(), param);
    // A double-click on another memo only gives the enlarged one its place back.
    doubleClick(xmlSql);
    EXPECT_EQ(param->geometry(), QRect(144, 101, 226, 89));
    // Stays small: while one memo is enlarged, a double-click only restores. The next double-click
    // on the same memo, with none enlarged, does enlarge it.
    EXPECT_EQ(xmlSql->geometry(), QRect(499, 130, 226, 89));
    EXPECT_EQ(editor.enlargedMemo(), nullptr);

    // Closing gives an enlarged memo its place back.
    doubleClick(xmlSql);
    EXPECT_EQ(xmlSql->geometry(), QRect(21, 101, 1080, 500));
    editor.backButton()->click();
    EXPECT_EQ(xmlSql->geometry(), QRect(499, 130, 226, 89));
    EXPECT_EQ(editor.editorResult(), editor::NothingStored);
}

// The same design runs on a server of the test's own, which it may restart.
class DesignRunReconnect : public DesignRun {
protected:
    // Takes the place of the base suite's set-up, which does not run for this fixture; the trigger
    // that refuses a title is therefore absent here. When the server did not start, it returns
    // early and SetUp() reports the reason for each test.
    static void SetUpTestSuite() {
        server = new testsupport::OwnServer(u"editor"_s);
        if (!server->ok())
            return;
        testsupport::recreateDatabase(server->settings(), editorDb);
        db::Connection c(server->settings(editorDb));
        c.execute(testsupport::baseCatalogue);
        checkAndUpgradeCatalogue(c);
    }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }
    void SetUp() override {
        // A failed assertion in SetUp() keeps the test body from running, so nothing connects to a
        // server that is not there.
        ASSERT_TRUE(server->ok()) << server->error().toStdString();
        DesignRun::SetUp();
    }
    // The one override that moves the whole fixture, db() as well as program(), to the test's own
    // server.
    db::ConnectionSettings settings() const override { return server->settings(editorDb); }

    enum class Drop { Kill, Restart };
    // What the server's idle time-out, an administrator or a restart does while a window is
    // open: the program's connection is gone.
    static void drop(Program& p, Drop how) {
        // Kill ends the program's connection alone; Restart ends every connection to the server,
        // that of db() included.
        if (how == Drop::Kill)
            testsupport::killConnection(p.mainConnection());
        else
            ASSERT_TRUE(server->restart()) << server->error().toStdString();
    }

    static testsupport::OwnServer* server;
};

testsupport::OwnServer* DesignRunReconnect::server = nullptr;

// The editor's store, its clone (whose temporary table goes with the old connection) and the
// designer's store, each after the server dropped the connection while the window was open.
TEST_F(DesignRunReconnect, EditorCloneAndDesignerStoreAfterTheConnectionWasDropped) {
    // Both ways run in one test on one database. The title differs between the rounds, so the
    // second round does not find the copy of the first.
    for (const Drop how : {Drop::Kill, Drop::Restart}) {
        SCOPED_TRACE(how == Drop::Kill ? "KILL from a second connection" : "server restart");
        const QString title = how == Drop::Kill ? u"Po KILL"_s : u"Po restartu"_s;
        const int id = demoReport(title);
        const QString where = u" from def_prehledy where id = "_s;
        person = ScriptedInteraction();
        auto p = program();

        whenEditorShows([&](DefinitionEditor& editor) {
            drop(*p, how);
            qobject_cast<QPlainTextEdit*>(editor.control(u"dotaz"_s))
                ->setPlainText(u"select 5 as x"_s);
            editor.storeButton()->click();
            EXPECT_EQ(editor.editorResult(), editor::DefinitionStored);
            // Cloned after the store, so the copy must already have the new dotaz, "select 5 as
            // x".
            editor.cloneButton()->click();
            // Dropped between clone and store, when the copy exists but is not yet in
            // def_prehledy. The store has to succeed without what the old connection held.
            drop(*p, how);
            qobject_cast<QLineEdit*>(editor.control(u"skupina"_s))->setText(title + u" kopie"_s);
            editor.storeButton()->click();
            EXPECT_EQ(editor.editorResult(), editor::CloneStored);
        });
        EXPECT_EQ(run(*p, id), RunResult::Finished);
        EXPECT_EQ(value(u"select dotaz"_s + where + QString::number(id)), u"select 5 as x"_s);
        const QString copy =
            value(u"select max(id) from def_prehledy where skupina = \""_s + title + u" kopie\""_s);
        ASSERT_FALSE(copy.isEmpty());
        EXPECT_NE(copy.toInt(), id);
        EXPECT_EQ(value(u"select titul"_s + where + copy), QString());
        EXPECT_EQ(value(u"select dotaz"_s + where + copy), u"select 5 as x"_s);
        EXPECT_EQ(value(u"select sesta"_s + where + copy), u"<report puvodni/>"_s);
        // One message in all: neither drop led to an error that the person would see. The editor
        // stored twice, and the later result, CloneStored, decides which message designRun()
        // shows.
        EXPECT_EQ(person.messageTexts(), QStringList{u"Vyberte nově uloženou sestavu!"_s});

        // The designer's store: the connection goes while the designer is open.
        person = ScriptedInteraction();
        person.questionAnswers = {true};
        person.onDesignTemplate = [&](const DesignRequest& request) {
            // Dropped before the file is saved, so the connection is already gone when the
            // question is answered; offerStore() opens it again before it reads the row.
            drop(*p, how);
            QFile file(request.templatePath);
            return file.open(QIODevice::WriteOnly) && file.write("<report po vypadku/>") > 0;
        };
        whenEditorShows([](DefinitionEditor&) {});
        // The same program runs again. Its request is still on, because the first run ended in the
        // editor.
        EXPECT_EQ(run(*p, id), RunResult::Finished);
        EXPECT_EQ(value(u"select sesta"_s + where + QString::number(id)),
                  u"<report po vypadku/>"_s);
        EXPECT_TRUE(person.messages.empty()) << person.messageTexts().join(u'|').toStdString();
    }
}

TEST(EditorSkin, SiblingsOfAKalvor05InstallationPickItTheLastOneWinning) {
    // Without kalvor05 the siblings have no effect, and without siblings kalvor05 has none. The
    // position in the list does not decide: in the fourth case Lomira stands last, yet the skin is
    // not diamondGreen, which Lomira gives alone.
    const struct {
        bool kalvor05;
        QList<Host> siblings;
        QString skin;
    } cases[] = {
        {false, {Host::Lomira}, skins::emeraldColor1},
        {true, {}, skins::emeraldColor1},
        {true, {Host::Lomira}, skins::diamondGreen},
        {true, {Host::Brovex, Host::Lomira}, skins::sportsCyan},
        {true, {Host::Lomira, Host::Dranel}, skins::silverColor1},
    };
    for (const auto& c : cases) {
        HostProfile host;
        host.kalvor05 = c.kalvor05;
        host.siblings = c.siblings;
        EXPECT_EQ(editor::editorSkin(host), c.skin) << c.skin.toStdString();
    }
}

} // namespace
