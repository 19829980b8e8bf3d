/*
 * Runs whole reports through the run driver against a test database and checks what each run
 * leaves behind: its result, exit code, messages, files and database rows. A test inserts a
 * definition, builds a program from command-line switches, binds a driver to it and runs it; the
 * program must outlive the driver, which holds references into it. A scripted person answers the
 * dialogs and records what was shown, and a presenter counts previews in place of windows. Tests
 * of one suite share the database but not the program folder. Later fixtures add record selection
 * and a server that can be stopped during a test.
 */
#include "prehledy/base/web_output.h"
#include "prehledy/catalogue/catalogue_tables.h"
#include "prehledy/params/entries.h"
#include "prehledy/render/render_stage.h"
#include "prehledy/run/run_driver.h"
#include "testsupport/program_folder.h"
#include "testsupport/scripted_interaction.h"
#include "testsupport/test_server.h"

#include "db/query.h"
#include "db/row_editor.h"
#include "testsupport/application_environment.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

using namespace prehledy;

namespace {

// A file that cannot be read gives an empty string, so a "contains" check on a missing page fails
// instead of passing.
QString utf8(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

const QString runDb = u"core_run_driver"_s;

// The session and the stage state a run needs, as the program's controller keeps them.
struct Program : Session {
    using Session::Session;
    // The Session base is complete before this member is built from it, and it is destroyed after
    // it, so the stage can refer to the session for its whole life.
    render::RenderStage render{*this};
};

// The driver can be neither copied nor moved, since it declares a destructor and owns a
// unique_ptr. Returning it works because the object is built directly in the caller's variable.
RunDriver driverOf(Program& program) {
    return RunDriver(program, program.render);
}

// A session on the test database, as start-up leaves it, with a scripted person.
class Driver : public ::testing::Test {
protected:
    // Runs once for each suite, and again for Selection, which inherits it. Definitions and tables
    // made by one test therefore stay visible to the later tests of the same suite, so tests must
    // look up their own ids.
    static void SetUpTestSuite() {
        testsupport::recreateDatabase(runDb);
        db::Connection c(testsupport::serverSettings(runDb));
        c.execute(testsupport::baseCatalogue);
        checkAndUpgradeCatalogue(c);
        c.execute(u"set sql_mode = ''"_s);
    }

    // The server and database of the runs.
    virtual db::ConnectionSettings settings() const { return testsupport::serverSettings(runDb); }

    // Builds a program the way start-up would for these switches. The person belongs to the
    // fixture, so all programs of one test share it and its messages pile up until a test clears
    // them.
    std::unique_ptr<Program> controller(const QStringList& arguments) {
        auto made = std::make_unique<Program>(parseStartOptions(arguments), person,
                                              folder.path() + u"monitor.log"_s);
        // The connection comes from the virtual settings(), so a derived fixture moves every run
        // to another server by overriding that one function.
        made->mainConnection().setSettings(settings());
        // The tests rely on these two values: "07" is the PC looked for in the run log, and "4321"
        // is the one PIN that opens a locked report.
        made->host().pc_number = u"07"_s;
        made->host().dealer_pin = u"4321"_s;
        // Previews are recorded, not shown: a modal window would wait for a person.
        Program* raw = made.get();
        // The raw pointer stays valid when the unique_ptr is handed to the test, because that
        // moves only the pointer and not the program it owns.
        made->render.setPreviewPresenter(
            [this, raw](engine::Report&, const render::PreviewRequest&) {
                ++previews;
                // Reads the main query at the moment the preview would appear, after moving back
                // to its first row. An open query without rows, or a closed one, leaves previewRow
                // empty.
                db::Query& q = raw->mainQuery();
                if (q.isOpen())
                    q.first();
                previewRow = q.isOpen() && !q.eof() ? q.text(0) : QString();
            });
        return made;
    }

    // Adds a definition and returns its id.
    int define(const db::ColumnValues& values) {
        // Uses a connection of its own, so a definition can be added whatever state the program's
        // connection is in.
        db::Connection c(settings());
        return static_cast<int>(db::TableEditor(c, u"def_prehledy"_s).insert(values));
    }

    // Reads over a new connection, separate from the session's. It sees the stored tables, but not
    // temporary tables that a run made on its own connection.
    QString value(const QString& sql) { return db::Connection(settings()).queryValue(sql); }

    testsupport::ProgramFolder folder;
    ScriptedInteraction person;
    int previews = 0;
    QString previewRow; // first column of the main query's first row when a preview showed
};

} // namespace

TEST(RunLog, ExemptWhenThePcNumberOccursInTheText) {
    // The test is a plain, case-sensitive search in the text, not a comparison of list items: "2"
    // is exempt because it occurs in "02", while "AG" does not match "ag". An empty PC number is
    // never exempt, although an empty string occurs in every text.
    const struct {
        const char16_t* pc;
        const char16_t* exempt;
        bool expected;
    } cases[] = {
        {u"02", u"01,02", true},  {u"2", u"01,02", true},
        {u"03", u"01,02", false}, {u"ag", u"Ag,DU,JA,ag,af", true},
        {u"AG", u"ag", false},    {u"", u"Ag,DU", false},
        {u"07", u"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RunDriver::runLogExempt(QString::fromUtf16(c.pc), QString::fromUtf16(c.exempt)),
                  c.expected)
            << QString::fromUtf16(c.pc).toStdString() << " in "
            << QString::fromUtf16(c.exempt).toStdString();
}

// One definition is run four times with four answers: cancelled, wrong, empty and right. Three of
// the runs share one program, which shows that the PIN is asked again in each run and not
// remembered by the session.
TEST_F(Driver, PinLockAsksInEveryRunAndComparesInTheProgram) {
    const int id = define(
        {{u"titul"_s, u"Zamčená"_s}, {u"pin_pro_pristup"_s, u"A"_s}, {u"dotaz"_s, u"select 1"_s}});
    const QString idArg = u"/id="_s + QString::number(id);

    // storno: the run stops without a message; the folder is not made.
    person.inputAnswers = {std::nullopt};
    auto c = controller({idArg});
    RunDriver cancelled = driverOf(*c);
    Ending ending = cancelled.run(0);
    EXPECT_EQ(cancelled.result(), RunResult::Cancelled);
    EXPECT_TRUE(ending.endProgram); // a one-report run ends the program
    EXPECT_EQ(ending.exitCode, 0);
    EXPECT_TRUE(person.messages.empty());
    ASSERT_EQ(person.inputs.size(), 1u);
    EXPECT_EQ(person.inputs[0].caption, u"Přehledové sestavy"_s);
    EXPECT_EQ(person.inputs[0].prompt, u"PIN pro přístup"_s);
    EXPECT_TRUE(person.inputs[0].password);
    EXPECT_EQ(person.inputs[0].okButton, u"OK"_s);
    EXPECT_EQ(person.inputs[0].cancelButton, u"storno"_s);
    // The PIN comes before the definition files, so a person who cannot open the report does not
    // get its scripts written to disk either.
    EXPECT_FALSE(QFileInfo::exists(folder.path() + u"Zamčená"_s));

    // A wrong PIN, in English.
    person.inputAnswers = {u"1234\" or \"1\"=\"1"_s};
    auto english = controller({idArg, u"/aj"_s});
    RunDriver wrong = driverOf(*english);
    ending = wrong.run(0);
    EXPECT_EQ(wrong.result(), RunResult::Refused);
    EXPECT_NE(ending.exitCode, 0);
    // English mode shortens the prompt and translates the message, while the caption of the
    // message box stays Czech.
    EXPECT_EQ(person.inputs.back().prompt, u"PIN"_s);
    ASSERT_EQ(person.messages.size(), 1u);
    EXPECT_EQ(person.messages[0].text, u"Wrong PIN!"_s);
    EXPECT_EQ(person.messages[0].caption, u"Přehledy - chyba"_s);

    // An empty answer is wrong unless the PC's PIN is empty.
    person.messages.clear();
    person.inputAnswers = {u""_s};
    RunDriver empty = driverOf(*c);
    empty.run(0);
    EXPECT_EQ(empty.result(), RunResult::Refused);
    EXPECT_EQ(person.messages.at(0).text, u"Chybný PIN!"_s);

    // The right PIN opens the way: the report folder is made.
    person.messages.clear();
    person.inputAnswers = {u"4321"_s};
    RunDriver right = driverOf(*c);
    right.run(0);
    // Only the passing of the PIN is at issue here, so any later outcome is accepted. The report
    // folder proves that the run got past the lock.
    EXPECT_NE(right.result(), RunResult::Refused);
    EXPECT_TRUE(QFileInfo(folder.path() + u"Zamčená"_s).isDir());
}

TEST_F(Driver, WebRunOfAPinReportDeliversTheErrorPage) {
    const int id = define({{u"titul"_s, u"Web PIN"_s}, {u"pin_pro_pristup"_s, u"A"_s}});
    // With nobody at the screen there is no one to type the PIN, so the run is refused without
    // opening the input box.
    person.isAttended = false;
    auto c = controller({u"/php=html"_s, u"/idfile=vystup"_s, u"/id="_s + QString::number(id)});
    RunDriver driver = driverOf(*c);
    const Ending ending = driver.run(0);
    EXPECT_EQ(driver.result(), RunResult::Refused);
    EXPECT_TRUE(person.inputs.empty());
    EXPECT_TRUE(ending.endProgram);
    // The error page is delivered, yet the exit code is a failure. A refused run differs in this
    // from one with failing parameters, which ends with 0 once its page is written.
    EXPECT_NE(ending.exitCode, 0);
    EXPECT_TRUE(utf8(folder.path() + u"vystup.html"_s).contains(u"Chyba zadaných parametrů"_s));
}

TEST_F(Driver, DefinitionFilesLandInTheTrimmedTitleAndTheOpeningScriptRuns) {
    // The title has spaces on both sides to show where they are kept: in the context's title and
    // caption, but not in the folder name. The caption is the title followed by the number in
    // brackets, so for number 5 it would be "  Přehled tržeb   (5)".
    const int id = define(
        {{u"titul"_s, u"  Přehled tržeb  "_s},
         {u"uvod"_s, u"drop table if exists uvod_stopa;\r\ncreate table uvod_stopa (i int);"_s},
         {u"pripr"_s, u"select 1;"_s},
         {u"dotaz"_s, u"select * from uvod_stopa"_s},
         {u"nesledovat_pc"_s, u""_s}});
    auto c = controller({u"/id="_s + QString::number(id)});
    RunDriver driver = driverOf(*c);
    driver.run(0);
    const RunContext& x = driver.context();
    EXPECT_EQ(x.definition_id, id);
    EXPECT_EQ(x.report_title, u"  Přehled tržeb  "_s);
    EXPECT_EQ(x.report_caption, u"  Přehled tržeb   ("_s + QString::number(id) + u")"_s);
    EXPECT_EQ(x.report_folder, folder.path() + u"Přehled tržeb/"_s);
    EXPECT_EQ(folder.read(u"Přehled tržeb/dotaz.sql"_s), u"select * from uvod_stopa\r\n"_s);
    // The count can only be read if the table exists, so "0" shows that the opening script has
    // run. The main query needs that table too, which is why uvod must be executed before it.
    EXPECT_EQ(value(u"select count(*) from uvod_stopa"_s), u"0"_s);
}

TEST_F(Driver, AStageNotBuiltYetEndsTheRunWithAnError) {
    // The designer is not part of this version: a web run that asks for it ends with that
    // error, the error page and a failure exit code.
    const int id = define({{u"titul"_s, u"Nedostupná"_s},
                           {u"graf"_s, u"N"_s},
                           {u"pripr"_s, u"select 1;"_s},
                           {u"dotaz"_s, u"select 1 as x"_s}});
    auto c = controller({u"/php=pdf"_s, u"/idfile=nedostupna"_s, u"/id="_s + QString::number(id)});
    // The design request is set on the session directly, and the run takes it from there when it
    // reaches rendering.
    c->design_request = true;
    RunDriver driver = driverOf(*c);
    const Ending ending = driver.run(0);
    EXPECT_EQ(driver.result(), RunResult::Failed);
    ASSERT_FALSE(person.messages.empty());
    EXPECT_EQ(person.messages.back().text,
              u"Tato část programu zatím není k dispozici: návrhář sestavy (report designer)"_s);
    EXPECT_TRUE(ending.endProgram);
    // An error of this kind gives exit code 2 even though the caller receives an output file, so
    // the code and not the file tells success from failure.
    EXPECT_EQ(ending.exitCode, 2);
    EXPECT_TRUE(QFileInfo(folder.path() + u"nedostupna.pdf"_s).size() > 0);
}

// The run goes through its database stages normally and fails only when the PDF is opened for
// writing, which makes the file error the sole cause of the result.
TEST_F(Driver, AReportThatCannotBeWrittenEndsTheRunWithTheReasonShownAndTraced) {
    const int id = define(
        {{u"titul"_s, u"Nezapsatelny"_s}, {u"graf"_s, u"N"_s}, {u"dotaz"_s, u"select 1 as x"_s}});
    // A folder holds the temporary name of "prehled.pdf": the file cannot be opened.
    const QString pdf = folder.path() + u"Nezapsatelny/prehled.pdf"_s;
    // mkpath also creates the report folder. The run has to accept a folder that already exists.
    ASSERT_TRUE(QDir().mkpath(pdf + u".part"_s));
    auto c = controller({});
    RunDriver driver = driverOf(*c);
    driver.run(id);
    EXPECT_EQ(driver.result(), RunResult::Failed);
    // The message names the final file, not the temporary ".part" name, and ends with the system's
    // own reason for opening a folder as a file.
    const QString expected =
        u"Nelze zapsat soubor "_s + pdf + u": "_s + QString::fromLocal8Bit(std::strerror(EISDIR));
    ASSERT_FALSE(person.messages.empty());
    EXPECT_EQ(person.messages.back().text, expected);
    // The same text must reach the statement trace, so that a failure can be traced after the
    // message box is closed.
    EXPECT_TRUE(folder.read(u"monitor.log"_s).contains(u" error "_s + expected));
    // The PDF is written before the preview opens, so a failed write shows no preview.
    EXPECT_EQ(previews, 0);
}

TEST_F(Driver, WebOutputNameStaysInTheProgramFolder) {
    // The output name tries to climb out of the folder. The resolved path has to lie directly in
    // the program folder; absolutePath gives no closing slash, so one is added for the comparison.
    StartOptions options = parseStartOptions({u"/php=pdf"_s, u"/idfile=../../etc/x"_s});
    EXPECT_EQ(QFileInfo(webOutputPath(options)).absolutePath() + u'/', folder.path());
    ASSERT_TRUE(deliverWebOutput(options, WebOutputKind::Empty));
    EXPECT_TRUE(QFileInfo::exists(webOutputPath(options)));
    // Deleting works from the same options as delivering, so both must arrive at the same path.
    deleteWebOutputs(options);
    EXPECT_FALSE(QFileInfo::exists(webOutputPath(options)));
}

TEST_F(Driver, EmptyResultInEachMode) {
    // The ini value gives the parameter the condition = "NIC". The script's where clause then
    // compares 'A' with "NIC", which is false, so the table is created without rows and the main
    // query comes back empty.
    const int id = define({{u"titul"_s, u"Prázdná"_s},
                           {u"param"_s, u"Kód;kod;S"_s},
                           {u"iniho"_s, u"kod;0;NIC"_s},
                           {u"pripr"_s, u"drop table if exists _prazdna;\r\ncreate table "
                                        u"_prazdna select 1 as x from dual where 'A' %kod%;"_s},
                           {u"dotaz"_s, u"select * from _prazdna"_s}});
    const QString idArg = u"/id="_s + QString::number(id);

    // Interactive: the message only; nothing else follows and the program stays.
    auto interactive = controller({});
    RunDriver asked = driverOf(*interactive);
    Ending ending = asked.run(id);
    EXPECT_EQ(asked.result(), RunResult::EmptyResult);
    EXPECT_FALSE(ending.endProgram);
    // The dialog is shown although the ini file already supplies a value: in an interactive run
    // that value is only the offer.
    EXPECT_EQ(person.parameterDialogs, 1);
    ASSERT_EQ(person.messages.size(), 1u);
    EXPECT_EQ(person.messages[0].text, u"Prázdný výběr!"_s);
    EXPECT_EQ(person.messages[0].caption, u"Přehledy"_s);
    EXPECT_EQ(person.messages[0].icon, MessageIcon::Stop);
    EXPECT_TRUE(asked.context().empty_result);
    EXPECT_EQ(asked.context().condition_summary, u" Kód = \"NIC\""_s);

    // Web mode: the empty page as the output, exit code 0, no message shown.
    person.messages.clear();
    auto web = controller({u"/php=pdf"_s, u"/idfile=prazdna"_s, idArg});
    RunDriver headless = driverOf(*web);
    ending = headless.run(0);
    EXPECT_EQ(headless.result(), RunResult::EmptyResult);
    EXPECT_TRUE(ending.endProgram);
    EXPECT_EQ(ending.exitCode, 0);
    EXPECT_TRUE(person.messages.empty());
    // The delivered page is recognised by its size, which must equal that of the ready-made empty
    // page in the program folder.
    EXPECT_EQ(QFileInfo(folder.path() + u"prazdna.pdf"_s).size(),
              QFileInfo(folder.path() + u"zadnyvystup.pdf"_s).size());

    // A one-report run with /param and without /fr3 opens the empty PDF and ends.
    auto withDialog = controller({idArg, u"/param"_s});
    RunDriver opened = driverOf(*withDialog);
    ending = opened.run(0);
    EXPECT_TRUE(ending.endProgram);
    EXPECT_EQ(ending.exitCode, 0);
    // The list covers every run of this test, so it also shows that neither the interactive run
    // nor the web run opened a file.
    EXPECT_EQ(person.openedFiles, QStringList{folder.path() + u"zadnyvystup.pdf"_s});
}

TEST_F(Driver, FailingPreparationScriptIsAParameterError) {
    // The first statement succeeds and the second reads a table that does not exist, so the script
    // breaks off in the middle with its first effect already in the database.
    const int id = define({{u"titul"_s, u"Chybná"_s},
                           {u"pripr"_s, u"create table if not exists _prvni (i int);\r\n"
                                        u"select * from neni_tabulka;"_s},
                           {u"dotaz"_s, u"select 1"_s}});
    auto interactive = controller({});
    RunDriver asked = driverOf(*interactive);
    EXPECT_FALSE(asked.run(id).endProgram);
    EXPECT_EQ(asked.result(), RunResult::ParameterFailure);
    // Two messages come in a fixed order: first the script processor's warning about the
    // statement, then the driver's message about the parameters. The processor counts from zero,
    // so "1" is the second statement.
    ASSERT_EQ(person.messages.size(), 2u);
    // The processor's warning names statement 1; the first one has already run.
    EXPECT_TRUE(person.messages[0].text.startsWith(u"1 "_s));
    EXPECT_EQ(person.messages[0].icon, MessageIcon::Warning);
    EXPECT_EQ(person.messages[1].text, u"Chyba zadaných parametrů!"_s);
    EXPECT_EQ(person.messages[1].caption, u"Prehledy"_s);
    // The table can be counted, so the first statement was not undone by the failure of the
    // second.
    EXPECT_EQ(value(u"select count(*) from _prvni"_s), u"0"_s);
    // The script holds no parameter placeholders, so the processed text in hotov.sql equals the
    // source in pripr.sql.
    EXPECT_EQ(folder.read(u"Chybná/hotov.sql"_s), folder.read(u"Chybná/pripr.sql"_s));

    person.messages.clear();
    auto web = controller({u"/php=html"_s, u"/idfile=chyba"_s, u"/id="_s + QString::number(id)});
    RunDriver headless = driverOf(*web);
    const Ending ending = headless.run(0);
    EXPECT_EQ(headless.result(), RunResult::ParameterFailure);
    // A web run whose parameters fail ends with 0 as long as the error page was delivered; the
    // page is the answer the caller gets.
    EXPECT_EQ(ending.exitCode, 0);
    EXPECT_EQ(person.messages.size(), 1u); // only the processor's warning
    EXPECT_TRUE(utf8(folder.path() + u"chyba.html"_s).contains(u"Chyba zadaných parametrů"_s));

    // Without its error page the web caller gets nothing: that is a failure.
    ASSERT_TRUE(QFile::remove(folder.path() + u"chyba.html"_s));
    ASSERT_TRUE(QFile::rename(folder.path() + u"chybahodnot.html"_s,
                              folder.path() + u"chybahodnot.html.bak"_s));
    auto lost = controller({u"/php=html"_s, u"/idfile=chyba"_s, u"/id="_s + QString::number(id)});
    RunDriver nothing = driverOf(*lost);
    EXPECT_NE(nothing.run(0).exitCode, 0);
    ASSERT_TRUE(QFile::rename(folder.path() + u"chybahodnot.html.bak"_s,
                              folder.path() + u"chybahodnot.html"_s));

    // An unattended run ends with exit code 0: failing parameters are the report's outcome.
    auto unattended = controller({u"/id="_s + QString::number(id)});
    RunDriver alone = driverOf(*unattended);
    const Ending quiet = alone.run(0);
    EXPECT_EQ(alone.result(), RunResult::ParameterFailure);
    EXPECT_TRUE(quiet.endProgram);
    EXPECT_EQ(quiet.exitCode, 0);
}

TEST_F(Driver, AParameterErrorNamesTheParameterAndKeepsWhatWasTyped) {
    // The parameter is of the numeric kind and starts with the valid value 100, so the error can
    // only come from what is typed in the dialog.
    const int id = define({{u"titul"_s, u"Ceník"_s},
                           {u"param"_s, u"Cena od;cena;N"_s},
                           {u"iniho"_s, u"cena;0;100"_s},
                           {u"pripr"_s, u"select %cena%;"_s},
                           {u"dotaz"_s, u"select 1"_s}});
    for (const bool english : {false, true}) {
        SCOPED_TRACE(english ? "/aj" : "Czech");
        person.messages.clear();
        // Stands in for the person: it overwrites the first entry and returns true, which
        // continues the run as OK would. The text "12 Kč" is kept as typed and turns out not to be
        // a number only when the conditions are built.
        person.onParameterDialog = [](params::ParameterEntries& entries,
                                      const params::ParameterDialogOptions&) {
            entries.rows[0].text = u"12 Kč"_s;
            return true;
        };
        auto program = controller(english ? QStringList{u"/aj"_s} : QStringList{});
        RunDriver driver = driverOf(*program);
        driver.run(id);
        EXPECT_EQ(driver.result(), RunResult::ParameterFailure);
        ASSERT_EQ(person.messages.size(), 1u);
        // The general message comes first, then a carriage return and the parameter with the
        // rejected text. The parameter's own name comes from the definition and is not translated.
        EXPECT_EQ(person.messages[0].text,
                  english ? u"Error parameters!\rParameter \"Cena od\": '12 Kč' is not a number"_s
                          : u"Chyba zadaných parametrů!\rParametr „Cena od“: '12 Kč' není číslo"_s);
        // The next dialog offers what was typed; no value was remembered in the database.
        EXPECT_TRUE(folder.read(u"Ceník/iniho.ini"_s).contains(u"12 Kč"_s))
            << folder.read(u"Ceník/iniho.ini"_s).toStdString();
    }
    // Values are stored in the database only when they are usable. The rejected text stays in the
    // report folder's ini file, and neither of the two runs adds a row to def_ini.
    EXPECT_EQ(value(u"select count(*) from def_ini where idp = "_s + QString::number(id)), u"0"_s);
}

TEST_F(Driver, AReportNumberWithoutADefinitionWritesNothing) {
    // The count is taken before the runs and compared afterwards, because other tests of the suite
    // add rows to the same log.
    const QString runs = value(u"select count(*) from def_run"_s);
    for (const bool english : {false, true}) {
        person.messages.clear();
        auto program =
            controller(english ? QStringList{u"/aj"_s, u"/id=4711"_s} : QStringList{u"/id=4711"_s});
        RunDriver driver = driverOf(*program);
        const Ending ending = driver.run(0);
        EXPECT_EQ(driver.result(), RunResult::Failed);
        // The number comes from the command line, so this is a one-report run and the missing
        // definition must show in the exit code as well as in the message.
        EXPECT_NE(ending.exitCode, 0);
        ASSERT_EQ(person.messages.size(), 1u);
        EXPECT_EQ(person.messages[0].text,
                  english ? u"Report 4711 does not exist."_s : u"Sestava 4711 neexistuje."_s);
    }
    EXPECT_EQ(value(u"select count(*) from def_run"_s), runs);
    // Only the delivered files and the statement trace are in the program folder.
    EXPECT_FALSE(QFileInfo::exists(folder.path() + u"param.dat"_s));
    // A missing definition has no title to name a report folder, so files written by mistake would
    // turn up directly in the program folder.
    EXPECT_TRUE(QDir(folder.path()).entryList({u"*.sql"_s}, QDir::Files).isEmpty());
}

TEST_F(Driver, RunLogUnlessThePcIsExempt) {
    // Counts only rows of PC "07", the number the fixture gives to every program.
    auto count = [this](int id) {
        return value(u"select count(*) from def_run where id_def = "_s + QString::number(id) +
                     u" and id_pc = '07'"_s);
    };
    // The main query returns no rows, which keeps the run short. The run is logged all the same,
    // so the log row does not depend on the report having data.
    const int logged = define({{u"titul"_s, u"Sledovaná"_s},
                               {u"dotaz"_s, u"select 1 from "
                                            u"dual where 0"_s}});
    // The list "01,07" contains the PC number, and that alone makes the difference between the two
    // definitions.
    const int exempt = define({{u"titul"_s, u"Nesledovaná"_s},
                               {u"nesledovat_pc"_s, u"01,07"_s},
                               {u"dotaz"_s, u"select 1 from dual where 0"_s}});
    auto c = controller({});
    // A driver serves one run here and is dropped after it; the session carries on to the next.
    driverOf(*c).run(logged);
    driverOf(*c).run(exempt);
    EXPECT_EQ(count(logged), u"1"_s);
    EXPECT_EQ(count(exempt), u"0"_s);
}

TEST_F(Driver, EnglishModeRewritesTheRowsTheReportReadsNotTheTable) {
    db::Connection c(testsupport::serverSettings(runDb));
    c.execute(u"drop table if exists _anglicky"_s);
    // Accented text in a varchar and in a text column gives the rewriting both kinds to deal with.
    c.execute(u"create table _anglicky (nazev varchar(30), poznamka text)"_s);
    c.execute(u"insert into _anglicky values ('Žlutá řepa', 'Dlouhá poznámka')"_s);
    const int id = define({{u"titul"_s, u"Anglicky"_s},
                           {u"graf"_s, u"N"_s},
                           {u"dotaz"_s, u"select * from _anglicky"_s}});
    auto english = controller({u"/aj"_s});
    RunDriver driver = driverOf(*english);
    driver.run(id);
    // The report reads the rewritten rows (seen when the preview shows); the table stays.
    EXPECT_EQ(driver.context().main_table, u"_anglicky"_s);
    EXPECT_EQ(previews, 1) << (person.messages.empty() ? std::string()
                                                       : person.messages.back().text.toStdString());
    // The presenter reads the session's main query, so this is what the report itself would print.
    EXPECT_EQ(previewRow, u"Zluta repa"_s);
    // Read over the test's own connection, the stored row still has its accents, so the rewriting
    // did not reach the shared table.
    EXPECT_EQ(c.queryValue(u"select nazev from _anglicky"_s), u"Žlutá řepa"_s);
}

namespace {

// Runs of a report of ten rows with record selection; its preparation script makes the rows.
class Selection : public Driver {
protected:
    // The script drops and refills its table, so each run starts from the same ten rows whatever
    // an earlier run did. The table seq_1_to_10 is generated by MariaDB's Sequence engine and
    // supplies the numbers 1 to 10.
    int report(const QString& title, const QString& xls = u"N"_s) {
        return define({{u"titul"_s, title},
                       {u"graf"_s, u"N"_s},
                       {u"vyber"_s, u"a"_s},
                       {u"generovat_xls"_s, xls},
                       {u"pripr"_s, u"drop table if exists vyber_radky;\r\n"
                                    u"create table vyber_radky (id int, nazev varchar(20));\r\n"
                                    u"insert into vyber_radky select seq, concat('Řádek ', seq) "
                                    u"from seq_1_to_10;"_s},
                       {u"dotaz"_s, u"select id, nazev\r\nfrom vyber_radky order by id"_s}});
    }
    // The rows "Řádek N" in the text of a PDF.
    static QList<int> rowsIn(const QString& pdf) {
        // The "-" makes pdftotext write to standard output. If the tool cannot be started or the
        // PDF is missing, the text is empty and so is the list, which fails a comparison with
        // expected rows.
        QProcess p;
        p.start(u"pdftotext"_s, {pdf, u"-"_s});
        p.waitForFinished();
        const QString text = QString::fromUtf8(p.readAllStandardOutput());
        QList<int> rows;
        // The word boundary after the number keeps "Řádek 1" from being found inside "Řádek 10".
        for (int i = 1; i <= 10; ++i)
            if (text.contains(QRegularExpression(u"Řádek %1\\b"_s.arg(i))))
                rows << i;
        return rows;
    }
    // Marks these record numbers, after checking what the dialog is given.
    void mark(const QList<qint64>& rows) {
        // The rows are captured by value because the callback runs long after mark() has returned.
        // A list means "continue with these records"; an empty optional would mean cancel.
        person.onSelectRecords = [rows](db::Query& query) -> std::optional<QList<qint64>> {
            EXPECT_EQ(query.rowCount(), 10);
            return rows;
        };
    }
};

TEST_F(Selection, TheMarkedRowsAloneGoIntoTheReport) {
    const int id = report(u"Výběr řádků"_s);
    // These are record numbers in the order of the query. The query sorts by id and the ids run
    // from 1 to 10, so here they equal the ids.
    mark({2, 5, 9});
    auto c = controller({});
    RunDriver driver = driverOf(*c);
    driver.run(id);
    EXPECT_EQ(driver.result(), RunResult::Finished)
        << person.messageTexts().join(u'|').toStdString();
    EXPECT_EQ(person.recordSelections, 1);
    // After the selection the run works on the table _uvyber. The driver's main table and query
    // text both change to it, so the later stages need not know that a selection took place.
    EXPECT_EQ(driver.context().main_table, u"_uvyber"_s);
    // Only the table name is exchanged; the column list, the line break and the ordering stay, and
    // the text ends with CR LF.
    EXPECT_EQ(driver.context().main_sql_text,
              u"select id, nazev\r\nfrom _uvyber order by id\r\n"_s);
    EXPECT_EQ(rowsIn(folder.path() + u"Výběr řádků/prehled.pdf"_s), (QList<int>{2, 5, 9}));
    // The first column is the id, so the first record in the preview is number 2 and not number 1.
    EXPECT_EQ(previewRow, u"2"_s);
    // The definition's table keeps every row.
    EXPECT_EQ(value(u"select count(*) from vyber_radky"_s), u"10"_s);
    EXPECT_TRUE(folder.read(u"monitor.log"_s)
                    .contains(u"create temporary table _uvyber select id, nazev"_s));
}

// Compares two answers that are easily confused: an empty list continues with all rows, and no
// list at all cancels the run.
TEST_F(Selection, NothingMarkedKeepsEveryRowAndStornoStopsTheRun) {
    const int id = report(u"Výběr storno"_s);
    auto c = controller({});
    RunDriver all = driverOf(*c);
    all.run(id); // the scripted person continues without marking
    EXPECT_EQ(all.result(), RunResult::Finished);
    // With nothing marked, no selection table takes over and the definition's own table stays the
    // main one.
    EXPECT_EQ(all.context().main_table, u"vyber_radky"_s);
    EXPECT_EQ(rowsIn(folder.path() + u"Výběr storno/prehled.pdf"_s),
              (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));

    // The PDF of the first run is removed, so that its absence at the end proves the cancelled run
    // stopped before writing one.
    QFile::remove(folder.path() + u"Výběr storno/prehled.pdf"_s);
    previews = 0;
    person.onSelectRecords = [](db::Query&) { return std::optional<QList<qint64>>(); };
    RunDriver cancelled = driverOf(*c);
    const Ending ending = cancelled.run(id);
    EXPECT_EQ(cancelled.result(), RunResult::Cancelled);
    // The catalogue started this run, so cancelling the selection returns to it instead of ending
    // the program.
    EXPECT_FALSE(ending.endProgram);
    EXPECT_EQ(previews, 0);
    EXPECT_FALSE(QFileInfo::exists(folder.path() + u"Výběr storno/prehled.pdf"_s));
}

TEST_F(Selection, AnUnattendedRunSelectsOnlyWithVyber) {
    const int id = report(u"Výběr bez obsluhy"_s);
    const QString idArg = u"/id="_s + QString::number(id);
    // The answer is prepared before both runs. The first must not ask for it, although the
    // definition itself has selection switched on.
    mark({3});
    auto plain = controller({idArg});
    RunDriver without = driverOf(*plain);
    without.run(0);
    EXPECT_EQ(without.result(), RunResult::Finished);
    EXPECT_EQ(person.recordSelections, 0);

    // The switch brings the selection back for a run started with a report number. Both conditions
    // are then met: the column in the definition and the request on the command line.
    auto asked = controller({idArg, u"/vyber"_s});
    RunDriver with = driverOf(*asked);
    with.run(0);
    EXPECT_EQ(with.result(), RunResult::Finished);
    EXPECT_EQ(person.recordSelections, 1);
    EXPECT_EQ(rowsIn(folder.path() + u"Výběr bez obsluhy/prehled.pdf"_s), QList<int>{3});
}

// Combines three stages that build on each other: the selection narrows the rows, English mode
// removes the accents, and the PDF and the workbook are made from the narrowed rows.
TEST_F(Selection, EnglishModeAndTheWorkbookSeeTheSelection) {
    const int id = report(u"Výběr XLS"_s, u"A"_s);
    mark({4, 6});
    auto c = controller({u"/aj"_s});
    RunDriver driver = driverOf(*c);
    driver.run(id);
    EXPECT_EQ(driver.result(), RunResult::Finished)
        << person.messageTexts().join(u'|').toStdString();
    // The report reads the selected rows without diacritics.
    EXPECT_EQ(previewRow, u"4"_s);
    QProcess pdf;
    pdf.start(u"pdftotext"_s, {folder.path() + u"Výběr XLS/prehled.pdf"_s, u"-"_s});
    pdf.waitForFinished();
    const QString report = QString::fromUtf8(pdf.readAllStandardOutput());
    EXPECT_TRUE(report.contains(u"Radek 4"_s) && report.contains(u"Radek 6"_s))
        << report.toStdString();
    // "Řádek" would mean that the accents were left in, "Radek 5" that an unselected row got
    // through.
    EXPECT_FALSE(report.contains(u"Řádek"_s) || report.contains(u"Radek 5"_s));
    // The workbook is named after the title and lies in the program folder, next to the report
    // folder and not inside it.
    const QString workbook = folder.path() + u"Výběr XLS.xlsx"_s;
    ASSERT_TRUE(QFileInfo::exists(workbook)) << person.messageTexts().join(u'|').toStdString();
    QString sheet;
    // A cell's text can stand in the sheet itself or in the shared strings of the workbook, so
    // both parts are joined before searching. A part that does not exist adds nothing.
    for (const QString& part : {u"xl/worksheets/sheet1.xml"_s, u"xl/sharedStrings.xml"_s}) {
        QProcess unzip;
        unzip.start(u"unzip"_s, {u"-p"_s, workbook, part});
        unzip.waitForFinished();
        sheet += QString::fromUtf8(unzip.readAllStandardOutput());
    }
    // The workbook holds the two selected rows only.
    EXPECT_TRUE(sheet.contains(u"dek 4<"_s)) << sheet.toStdString();
    EXPECT_TRUE(sheet.contains(u"dek 6<"_s));
    EXPECT_FALSE(sheet.contains(u"dek 5<"_s));
    // Neither the selection nor the removal of accents has changed the stored row.
    EXPECT_EQ(value(u"select nazev from vyber_radky where id = 4"_s), u"Řádek 4"_s);
}

} // namespace

namespace {

// Runs on a server of the test's own, which it may restart.
class DriverReconnect : public Driver {
protected:
    // Hides the set-up inherited from Driver, so this suite prepares its database on its own
    // server and can stop that server without disturbing other tests.
    static void SetUpTestSuite() {
        // The object is kept even when the server did not start. The set-up then returns early,
        // and SetUp fails the test with the server's own error text.
        server = new testsupport::OwnServer(u"run"_s);
        if (!server->ok())
            return;
        testsupport::recreateDatabase(server->settings(), runDb);
        db::Connection c(server->settings(runDb));
        c.execute(testsupport::baseCatalogue);
        checkAndUpgradeCatalogue(c);
    }
    // Deleted when the suite ends instead of at process exit, so the server does not stay in use
    // while other suites run.
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(server->ok()) << server->error().toStdString(); }
    // Definitions, queries and programs of the fixture all take their connection from here, which
    // moves them to the suite's own server together.
    db::ConnectionSettings settings() const override { return server->settings(runDb); }

    static testsupport::OwnServer* server;
};

testsupport::OwnServer* DriverReconnect::server = nullptr;

} // namespace

// The catalogue's runs, one after the other on the session's connection: a run after the
// server dropped the connection (KILL from a second connection, a restart) opens it again and
// finishes; a connection lost inside a run ends that run with the connection message and the
// next run connects anew; a server that is down ends the run the same way (web: the error
// page and exit code 2).
TEST_F(DriverReconnect, RunsAfterAndDuringALostConnection) {
    const int id = define({{u"titul"_s, u"Spojení"_s},
                           {u"graf"_s, u"N"_s},
                           {u"pripr"_s, u"select 1;"_s},
                           {u"dotaz"_s, u"select 1 as x"_s}});
    // The main query kills the connection it runs on. The loss therefore happens inside the run,
    // after the connection was opened and used, and not between two runs.
    const int lost = define({{u"titul"_s, u"Ztracené spojení"_s},
                             {u"graf"_s, u"N"_s},
                             {u"dotaz"_s, u"kill connection connection_id()"_s}});
    auto c = controller({});
    // Each run gets a new driver, but all of them share one program and so one connection, as when
    // reports are started one after another from the catalogue.
    const auto runOnce = [&](int report) {
        RunDriver driver = driverOf(*c);
        driver.run(report);
        return driver.result();
    };
    // Only the start of the message is compared: the heading and the database name between
    // carriage returns. What follows is the reason for the failure, which differs from case to
    // case.
    const QString connectionMessage = u"Chyba připojení k SQL!\r"_s + runDb + u'\r';
    ASSERT_EQ(runOnce(id), RunResult::Finished);
    ASSERT_EQ(previews, 1);

    // The connection is dropped while no run is active. The next run has to notice this and
    // connect again before its first statement.
    testsupport::killConnection(c->mainConnection());
    EXPECT_EQ(runOnce(id), RunResult::Finished);
    ASSERT_TRUE(server->restart()) << server->error().toStdString();
    EXPECT_EQ(runOnce(id), RunResult::Finished);
    EXPECT_EQ(previews, 3);
    // Both recoveries are silent: the person sees the two reports and no message.
    EXPECT_TRUE(person.messages.empty()) << person.messageTexts().join(u'|').toStdString();

    EXPECT_EQ(runOnce(lost), RunResult::Failed);
    ASSERT_EQ(person.messages.size(), 1u);
    EXPECT_TRUE(person.messages[0].text.startsWith(connectionMessage))
        << person.messages[0].text.toStdString();
    EXPECT_EQ(runOnce(id), RunResult::Finished);
    // The counter moves from 3 to 4 across two runs, so the run that lost its connection showed no
    // preview.
    EXPECT_EQ(previews, 4);

    // From here no new connection can be made, so the run fails on connecting, with the same
    // message as for a connection lost midway.
    ASSERT_TRUE(server->stop());
    person.messages.clear();
    EXPECT_EQ(runOnce(id), RunResult::Failed);
    ASSERT_EQ(person.messages.size(), 1u);
    EXPECT_TRUE(person.messages[0].text.startsWith(connectionMessage))
        << person.messages[0].text.toStdString();
    // A web run needs other switches and therefore a program of its own, which has not connected
    // before.
    auto web = controller({u"/php=pdf"_s, u"/idfile=spojeni"_s, u"/id="_s + QString::number(id)});
    RunDriver headless = driverOf(*web);
    const Ending ending = headless.run(0);
    EXPECT_EQ(headless.result(), RunResult::Failed);
    EXPECT_EQ(ending.exitCode, 2);
    // The ready-made error page needs no database, so it can be delivered while the server is
    // down. It is recognised by its size.
    EXPECT_EQ(QFileInfo(folder.path() + u"spojeni.pdf"_s).size(),
              QFileInfo(folder.path() + u"chybahodnot.pdf"_s).size());
    ASSERT_TRUE(server->start()) << server->error().toStdString();
    // The same session that failed a moment ago works again once the server is back, so a failed
    // run leaves nothing behind that blocks the next.
    EXPECT_EQ(runOnce(id), RunResult::Finished);
    EXPECT_EQ(previews, 5);
}
