#pragma once
// Runs of whole reports against the test database, for the export tests: a session as
// start-up leaves it, a scripted person, previews recorded instead of shown.

#include "prehledy/catalogue/catalogue_tables.h"
#include "prehledy/render/render_stage.h"
#include "prehledy/run/run_driver.h"
#include "testsupport/application_environment.h"
#include "testsupport/program_folder.h"
#include "testsupport/scripted_interaction.h"

#include "db/query.h"
#include "db/row_editor.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

namespace exporttest {

using namespace Qt::StringLiterals;

inline const QString database = u"prehledy_export"_s;

// Runs a Python script of the system's Python (where the distribution's readers are) with
// the arguments; its standard output as UTF-8 (the error output is appended so that a
// failing reader shows why).
inline QString python(const QString& script, const QStringList& arguments) {
    QProcess process;
    const QString system = u"/usr/bin/python3"_s;
    process.start(QFileInfo::exists(system) ? system : u"python3"_s,
                  QStringList{u"-c"_s, script} + arguments);
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
}

struct Program : prehledy::Session {
    using Session::Session;
    prehledy::render::RenderStage render{*this};
};

class ExportRun : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        testsupport::recreateDatabase(database);
        db::Connection c(testsupport::serverSettings(database));
        c.execute(testsupport::baseCatalogue);
        prehledy::checkAndUpgradeCatalogue(c);
    }

    // Runs the definition as if picked in the catalogue (the person confirms the parameters
    // unchanged); withId: as a one-report run ("/id=N").
    prehledy::RunResult run(const db::ColumnValues& definition, QStringList arguments = {},
                            bool withId = false) {
        db::ColumnValues values = definition;
        values.append({u"graf"_s, u"N"_s});
        const int id =
            static_cast<int>(db::TableEditor(connection, u"def_prehledy"_s).insert(values));
        if (withId)
            arguments << u"/id="_s + QString::number(id);
        Program program(prehledy::parseStartOptions(arguments), person,
                        folder.path() + u"monitor.log"_s);
        program.mainConnection().setSettings(testsupport::serverSettings(database));
        program.render.setPreviewPresenter(
            [](engine::Report&, const prehledy::render::PreviewRequest&) {});
        prehledy::RunDriver driver(program, program.render);
        driver.run(id);
        return driver.result();
    }

    // The last message shown, or an empty text.
    QString lastMessage() const {
        return person.messages.empty() ? QString() : person.messages.back().text;
    }

    static QByteArray bytesOf(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    testsupport::ProgramFolder folder;
    prehledy::ScriptedInteraction person;
    db::Connection connection{testsupport::serverSettings(database)};
};

} // namespace exporttest
