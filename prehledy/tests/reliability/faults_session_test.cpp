// A connection killed in the middle of the statements that start-up and a design run send: the
// history record of a desktop start, and the template stored back after the designer. Each
// ends with the server's reason shown; nothing half-stored, nothing of the person's work lost.

#include "prehledy/catalogue/catalogue_tables.h"
#include "prehledy/render/render_stage.h"
#include "prehledy/run/run_driver.h"
#include "prehledy/startup/controller.h"
#include "prehledy/tests/reliability/killer.h"
#include "prehledy/ui/texts.h"
#include "testsupport/application_environment.h"
#include "testsupport/program_folder.h"
#include "testsupport/scripted_interaction.h"

#include "db/row_editor.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace prehledy;
using reliabilitytest::ConnectionKiller;

namespace {

const QString sessionDb = u"rel_session_faults"_s;

class SessionFaults : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        testsupport::recreateDatabase(sessionDb);
        db::Connection c(testsupport::serverSettings(sessionDb));
        c.execute(testsupport::baseCatalogue);
        checkAndUpgradeCatalogue(c);
        c.execute(testsupport::historyTable);
        // Both statements take long enough to be killed while they run.
        c.execute(u"create trigger slow_history before insert on historiem for each row "
                  u"do sleep(5)"_s);
        c.execute(u"create trigger slow_template before update on def_prehledy for each row "
                  u"do sleep(5)"_s);
    }
};

TEST_F(SessionFaults, AConnectionLostWhileTheHistoryRecordIsWrittenEndsTheStart) {
    testsupport::ProgramFolder folder;
    folder.logOnTo(sessionDb);
    ScriptedInteraction person;
    Controller controller(parseStartOptions({}), person, folder.path() + u"monitor.log"_s);
    Ending ending;
    {
        ConnectionKiller killer(u"%sleep(5)%"_s); // the insert, in its trigger
        ending = controller.startUp();
        EXPECT_TRUE(killer.killed());
    }
    // A lost connection is a failed connection: its message, and the program ends.
    EXPECT_TRUE(ending.endProgram);
    EXPECT_EQ(ending.exitCode, 1);
    ASSERT_EQ(person.messages.size(), 1u) << person.messageTexts().join(u'|').toStdString();
    EXPECT_TRUE(person.messages[0].text.startsWith(texts::connectionError(sessionDb) + u'\r'))
        << person.messages[0].text.toStdString();
}

struct Program : Session {
    using Session::Session;
    render::RenderStage render{*this};
};

TEST_F(SessionFaults, AConnectionLostWhileTheTemplateIsStoredBackKeepsTheDesignedFile) {
    testsupport::ProgramFolder folder;
    db::Connection c(testsupport::serverSettings(sessionDb));
    const int id = static_cast<int>(db::TableEditor(c, u"def_prehledy"_s)
                                        .insert({{u"titul"_s, u"Návrh"_s},
                                                 {u"dotaz"_s, u"select 1 as x"_s},
                                                 {u"graf"_s, u"N"_s},
                                                 {u"sesta"_s, QByteArray("<report puvodni/>")}}));
    ScriptedInteraction person;
    person.questionAnswers = {true}; // store the designed template
    person.onDesignTemplate = [](const DesignRequest& request) {
        QFile file(request.templatePath);
        return file.open(QIODevice::WriteOnly) && file.write("<report novy/>") > 0;
    };
    Program p(parseStartOptions({}), person, folder.path() + u"monitor.log"_s);
    p.mainConnection().setSettings(testsupport::serverSettings(sessionDb));
    p.design_request = true;
    // The definition editor of the design run shows first; it is closed unchanged.
    QTimer closeEditor;
    closeEditor.setInterval(5);
    QObject::connect(&closeEditor, &QTimer::timeout, [] {
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    });
    closeEditor.start();
    RunResult result;
    {
        ConnectionKiller killer(u"%sleep(5)%"_s); // the update, in its trigger
        RunDriver driver(p, p.render);
        driver.run(id);
        result = driver.result();
        EXPECT_TRUE(killer.killed());
    }
    EXPECT_EQ(result, RunResult::Failed);
    ASSERT_FALSE(person.messages.empty());
    EXPECT_FALSE(person.messages.back().text.isEmpty());
    // The row kept its template; the designer's file is still in the report folder.
    EXPECT_EQ(c.queryValue(u"select sesta from def_prehledy where id = "_s + QString::number(id))
                  .toStdString(),
              "<report puvodni/>");
    EXPECT_EQ(folder.read(u"Návrh/sesta.fr3"_s).toStdString(), "<report novy/>");
}

} // namespace
