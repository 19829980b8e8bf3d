// Hostile values in the settings files: the workstation number and the centre of the own
// settings file reach the history record, the run log, the remembered values and the
// catalogue's filter. A desktop start and one report run send statements of the same structure
// as with plain values.

#include "prehledy/catalogue/catalogue_tables.h"
#include "prehledy/render/render_stage.h"
#include "prehledy/startup/controller.h"
#include "prehledy/tests/reliability/statement_shape.h"
#include "testsupport/application_environment.h"
#include "testsupport/program_folder.h"
#include "testsupport/scripted_interaction.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace prehledy;
using reliabilitytest::traceShapes;

namespace {

const QString settingsDb = u"rel_hostile_settings"_s;

// Starts the program as a person does (no report number) with the workstation number `pc`
// and the centre `centre` in its settings, runs report 1 from the catalogue and gives the
// statements' shapes. The catalogue is made once, the run log and the remembered values are
// emptied, so that every start sends the same statements.
QStringList startAndRun(const QString& pc, const QString& centre, QStringList& messages) {
    db::Connection c(testsupport::serverSettings(settingsDb));
    c.execute(u"delete from def_ini"_s);
    c.execute(u"delete from def_run"_s);
    testsupport::ProgramFolder folder;
    folder.logOnTo(settingsDb);
    folder.setSetting(u"LogOn"_s, u"CisloPC"_s, pc);
    folder.setSetting(u"LogOn"_s, u"Stredisko"_s, centre);
    ScriptedInteraction person;
    const QString trace = folder.path() + u"monitor.log"_s;
    {
        Controller controller(parseStartOptions({}), person, trace);
        controller.renderStage().setPreviewPresenter(
            [](engine::Report&, const render::PreviewRequest&) {});
        EXPECT_FALSE(controller.startUp().endProgram);
        controller.runReport(1);
    }
    messages = person.messageTexts();
    return traceShapes(trace);
}

TEST(HostileSettings, WorkstationNumberAndCentreNeverChangeAStatement) {
    testsupport::recreateDatabase(settingsDb);
    {
        db::Connection c(testsupport::serverSettings(settingsDb));
        c.execute(testsupport::baseCatalogue);
        c.execute(testsupport::historyTable);
        checkAndUpgradeCatalogue(c);
        c.execute(u"insert into def_prehledy (id, titul, skupina, param, pripr, dotaz, graf, "
                  u"pro_pc) values (1, 'Zboží', 'Sklad', 'Název;nazev;S', 'select 1 from dual "
                  u"where \"x\" %nazev%;', 'select 1 as x', 'N', '00')"_s);
    }
    QStringList messages;
    const QStringList plain = startAndRun(u"07"_s, u"S1"_s, messages);
    ASSERT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
    ASSERT_TRUE(plain.join(u'\n').contains(u"historiem"_s));
    ASSERT_TRUE(plain.join(u'\n').contains(u"def_run"_s));

    const QString values[] = {u"0\"; drop table def_prehledy; -- "_s,
                              u"0'1"_s,
                              u"0\\"_s,
                              u"/* 1"_s,
                              u"# 1"_s,
                              QString(3000, u'9'),
                              u"Ř日本"_s};
    for (const QString& v : values) {
        SCOPED_TRACE(v.left(40).toStdString());
        const QStringList shapes = startAndRun(v, v, messages);
        EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
        EXPECT_EQ(shapes.join(u'\n').toStdString(), plain.join(u'\n').toStdString());
    }
    db::Connection c(testsupport::serverSettings(settingsDb));
    EXPECT_EQ(c.queryValue(u"select count(*) from def_prehledy"_s), u"1"_s);
}

} // namespace
