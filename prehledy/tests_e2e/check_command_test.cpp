// The installed program's catalogue check ("prehledy --check") over a catalogue of this test's
// own (data/check_catalogue.sql: one clean definition, then one per kind of finding) and over
// the demo catalogue, on a server of its own whose general log shows what reached it: only
// reading statements, session settings and statements prepared and closed again.

#include "prehledy/tests_e2e/installed_program.h"
#include "testsupport/test_server.h"

#include "common/codec.h"
#include "common/inifile.h"
#include "db/connection.h"
#include "db/query.h"
#include "db/script_processor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace Qt::StringLiterals;

namespace {

// Runs the installed executable as a child process and judges it from outside, by exit code,
// output streams, report files and the server's log. The suite prepares one fixture for its tests:
// a private server, a catalogue whose templates are filled in at load time, and a program folder
// whose settings point at that catalogue. Most runs go through check(), which starts the program
// there and returns an Outcome. A test that needs other connection settings makes a site folder
// with a changed copy of the settings file and passes it as --site, so the shared settings stay as
// they were.
const QString catalogueDb = u"e2e_check"_s;
const QString demoDb = u"e2e_check_demo"_s;

// PREHLEDY_SOURCE_DIR has to be set: unset, it reads as an empty string and the path would begin
// at the root of the file system.
QString sourceData(const QString& name) {
    return qEnvironmentVariable("PREHLEDY_SOURCE_DIR") + u"/prehledy/tests_e2e/data/"_s + name;
}

// A file that cannot be opened gives a null string, just as if it held no text. A test that some
// text is absent therefore needs another one showing that the file has content.
QString readUtf8(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The exit code stays -1 when the program did not start, ran out of time or crashed, so such a run
// cannot match the codes 0, 1 and 2 that the tests expect.
struct Outcome {
    int exitCode = -1;
    QString out, err;
};

class CheckCommand : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The order of the steps matters: the database must exist before a connection names it,
        // the table before its rows, and the rows before the templates are written into them.
        server = new testsupport::OwnServer(u"check"_s);
        ASSERT_TRUE(server->ok()) << server->error().toStdString();
        testsupport::recreateDatabase(server->settings(), catalogueDb);
        db::Connection load(server->settings(catalogueDb));
        load.connect();
        // The catalogue table in the layout of the demo's, then the test's own rows.
        bool catalogue = false;
        // Of the demo schema only this one statement is run. The match is on the exact beginning
        // with its closing space, so a table with a longer name is passed over, and a reworded
        // statement (say with IF NOT EXISTS) is caught by the flag.
        for (const QString& statement : db::ScriptProcessor::split(
                 readUtf8(qEnvironmentVariable("PREHLEDY_SOURCE_DIR") + u"/demo/schema.sql"_s)))
            if (statement.startsWith(u"CREATE TABLE def_prehledy "_s)) {
                load.execute(statement);
                catalogue = true;
            }
        ASSERT_TRUE(catalogue) << "demo/schema.sql creates no def_prehledy";
        for (const QString& statement :
             db::ScriptProcessor::split(readUtf8(sourceData(u"check_catalogue.sql"_s))))
            load.execute(statement);
        // The templates: one base with its variants.
        const QString base = readUtf8(sourceData(u"check_template.fr3"_s));
        // Works on a copy, so the base keeps its placeholders for the next variant. Each variant
        // departs from the healthy one in a single value: definition 5 gets the field "neni", and
        // the finding is then expected at MemoCastka.
        const auto variant = [&base](const QString& script, const QString& font,
                                     const QString& field, const QString& extra) {
            QString t = base;
            return t.replace(u"@SCRIPT@"_s, script)
                .replace(u"@FONT@"_s, font)
                .replace(u"@FIELD@"_s, field)
                .replace(u"@EXTRA@"_s, extra);
        };
        // CR and LF are written as XML character references, so that the line breaks survive the
        // reading of the XML. The expected places count on them: in template 3 the broken
        // assignment is on the second script line, hence "sesta:script:2"; in template 7 the Zapis
        // call is on the third.
        const QString plain = u"begin&#13;&#10;end."_s;
        // Keyed by the id of the definition. Templates 1 and 15 are the healthy variant; the
        // finding expected for 15 comes from its editing line, not from its template.
        const std::map<int, QString> templates = {
            {1, variant(plain, u"Arial"_s, u"castka"_s, {})},
            {2, u"toto není šablona"_s},
            {3, variant(u"begin&#13;&#10;  x := ;&#13;&#10;end."_s, u"Arial"_s, u"castka"_s, {})},
            {4, variant(plain, u"Neexistující Písmo XY"_s, u"castka"_s, {})},
            {5, variant(plain, u"Arial"_s, u"neni"_s, {})},
            {15, variant(plain, u"Arial"_s, u"castka"_s, {})},
            {6, variant(plain, u"Arial"_s, u"castka"_s,
                        u"<TfrxOLEView Name=\"OLE1\" Left=\"300\" Top=\"0\" Width=\"50\" "
                        u"Height=\"18\"/>"_s)},
            {7,
             variant(u"procedure MemoCisloOnClick(Sender: TfrxComponent);&#13;&#10;begin&#13;&#10;"
                     u"  Zapis('faktury;neni;AN;id;Zaplatit?;Zrušit?', '1');&#13;&#10;end;&#13;"
                     u"&#10;&#13;&#10;begin&#13;&#10;end."_s,
                     u"Arial"_s, u"castka"_s, {})},
        };
        // An update of an id that has no row changes nothing and raises no error, so each key
        // above needs its row in check_catalogue.sql.
        for (const auto& [id, text] : templates)
            load.execute(u"update def_prehledy set sesta = "_s +
                         load.literal(QVariant(text.toUtf8())) + u" where id = "_s +
                         QString::number(id));

        dir = new QTemporaryDir;
        // Ends with a slash because file names are appended to it directly; folders given to
        // pointAt() must do the same.
        program = dir->path() + u"/program/"_s;
        const QString error = e2etest::installProgram(program, u"e2e_check_tanvik"_s);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        // Comes after the installation, so that these connection values are the ones left in the
        // settings file.
        pointAt(program, server->settings(catalogueDb));
    }
    // Both pointers are still null if the setup stopped before creating them, and deleting null
    // does nothing. Deleting the temporary folder removes the program, the site folders and the
    // reports in it.
    static void TearDownTestSuite() {
        delete dir;
        delete server;
    }

    // A desktop run connects with the program's own settings (no host beside it).
    static void pointAt(const QString& folder, const db::ConnectionSettings& s) {
        common::IniFile ini(folder + u"prehledy.INI"_s);
        ini.setValue(u"LogOn"_s, u"IP"_s, s.host);
        ini.setValue(u"LogOn"_s, u"SQLport"_s, QString::number(s.port));
        ini.setValue(u"LogOn"_s, u"User"_s, s.user);
        ini.setValue(u"LogOn"_s, u"Password"_s, s.password);
        ini.setValue(u"LogOn"_s, u"Database"_s, s.database);
        // A failed ASSERT leaves only this helper: the failure is recorded, but the calling test
        // goes on.
        ASSERT_TRUE(ini.save());
    }

    static Outcome check(const QStringList& arguments) {
        QProcess p;
        p.setWorkingDirectory(program);
        p.start(program + u"prehledy"_s, QStringList{u"--check"_s} + arguments);
        Outcome r;
        // Also false when the program could not be started. After a kill the second wait lets the
        // process end before the QProcess object is destroyed.
        if (!p.waitForFinished(120000)) {
            p.kill();
            p.waitForFinished();
            return r;
        }
        // After a crash the exit code has no meaning, so it is replaced by -1.
        r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
        r.err = QString::fromLocal8Bit(p.readAllStandardError());
        return r;
    }

    // A missing or malformed file gives an empty object, and its lookups give empty arrays, so a
    // test fails on its counts instead of crashing.
    static QJsonObject json(const QString& path) {
        return QJsonDocument::fromJson(readUtf8(path).toUtf8()).object();
    }

    static testsupport::OwnServer* server;
    static QTemporaryDir* dir;
    static QString program;
};

testsupport::OwnServer* CheckCommand::server = nullptr;
QTemporaryDir* CheckCommand::dir = nullptr;
QString CheckCommand::program;

// kind, severity and place of a finding, "kind/severity at where"
using Found = std::multiset<std::string>;

TEST_F(CheckCommand, EveryKindOfFindingOnceAndOnlyReadingReachesTheServer) {
    // This connection's own statements can reach the log too; they are left out further down by
    // its thread id.
    db::Connection admin(server->settings());
    admin.connect();
    // Logging to a table lets the test read the log with a query. The table is emptied before
    // logging is switched on, so no earlier entries are counted. These are global settings of the
    // server, which is why it must not be shared.
    admin.execute(u"set global log_output = 'TABLE'"_s);
    admin.execute(u"truncate table mysql.general_log"_s);
    admin.execute(u"set global general_log = 1"_s);
    const QString out = dir->path() + u"/out/"_s;
    ASSERT_TRUE(QDir().mkpath(out));
    const Outcome run = check({u"--json"_s, out + u"kontrola.json"_s, u"--html"_s,
                               out + u"kontrola.html"_s, u"--pdf"_s, out + u"kontrola.pdf"_s});
    // Switched off before the first assertion on the run, so that a failed check does not leave
    // the log running for the tests that follow.
    admin.execute(u"set global general_log = 0"_s);
    ASSERT_EQ(run.exitCode, 1) << run.out.toStdString() << run.err.toStdString();

    const QJsonObject report = json(out + u"kontrola.json"_s);
    // A multiset keeps repeated findings: definition 9 must report the same kind at the same place
    // twice, which a plain set would show as one.
    std::map<qint64, Found> found;
    std::map<qint64, QJsonArray> findings;
    for (const QJsonValue d : report[u"definitions"_s].toArray()) {
        const QJsonObject o = d.toObject();
        const qint64 id = o[u"id"_s].toInteger();
        findings[id] = o[u"findings"_s].toArray();
        for (const QJsonValue f : findings[id]) {
            const QJsonObject fo = f.toObject();
            EXPECT_FALSE(fo[u"text"_s].toString().isEmpty());
            EXPECT_FALSE(fo[u"where"_s].toString().isEmpty());
            // Not checked is information; the errors and warnings are compared exactly.
            if (fo[u"severity"_s].toString() != u"not_checked")
                found[id].insert((fo[u"kind"_s].toString() + u'/' + fo[u"severity"_s].toString() +
                                  u" at "_s + fo[u"where"_s].toString())
                                     .toStdString());
        }
    }
    // Definitions 14 and 19 are empty here like the clean one, because this comparison leaves out
    // findings with severity not_checked.
    const std::map<qint64, Found> expected = {
        {1, {}},
        {2, {"template_load/error at sesta"}},
        {3, {"template_script/error at sesta:script:2"}},
        {4, {"template_font/warning at sesta:MemoTitul"}},
        {5, {"template_data/error at sesta:MemoCastka"}},
        {6, {"template_object/warning at sesta:OLE1"}},
        {7, {"template_action/error at sesta:script:3"}},
        {8, {"parameter_line/error at param:1"}},
        // The list's own column and the lookup of its value both name the missing column.
        {9, {"option_source/error at param:1", "option_source/error at param:1"}},
        {10, {"initial_value/error at iniho:1"}},
        {11, {"generated_list/error at param:1"}},
        {12, {"sql_statement/error at dotaz"}},
        {13, {"sql_object/error at dotaz"}},
        {14, {}},
        {15, {"editing_line/error at editace:1"}},
        {16, {"output_path/error at pdf_cesta"}},
        {17, {"xml_placeholder/warning at xml_telo:3"}},
        {18, {"remote_copy/error at connect_sql"}},
        {19, {}},
    };
    // Needed beside the loop below: found[id] creates an empty entry for an unknown id, so a
    // definition absent from the report would otherwise pass wherever nothing is expected.
    EXPECT_EQ(qint64(report[u"definitions"_s].toArray().size()), qint64(expected.size()));
    for (const auto& [id, kinds] : expected) {
        const Found& got = found[id];
        EXPECT_EQ(got, kinds) << "definition " << id << ": "
                              << QJsonDocument(findings[id]).toJson().toStdString();
    }
    // The clean definition has nothing at all to say.
    EXPECT_TRUE(findings[1].isEmpty()) << QJsonDocument(findings[1]).toJson().toStdString();
    // The statement the server cannot prepare is listed, never run.
    bool notPrepared = false;
    for (const QJsonValue f : findings[19])
        notPrepared |= f.toObject()[u"severity"_s].toString() == u"not_checked";
    EXPECT_TRUE(notPrepared) << QJsonDocument(findings[19]).toJson().toStdString();
    // The case variant of the table is named; the second server's password is nowhere.
    EXPECT_TRUE(QJsonDocument(findings[13]).toJson().contains("faktury"));
    // A missing file would pass these as well; the JSON report was already compared above, and the
    // HTML one must name the second server further down.
    EXPECT_FALSE(readUtf8(out + u"kontrola.json"_s).contains(u"tajneheslo42"_s));
    EXPECT_FALSE(readUtf8(out + u"kontrola.html"_s).contains(u"tajneheslo42"_s));
    EXPECT_FALSE(run.out.contains(u"tajneheslo42"_s) || run.err.contains(u"tajneheslo42"_s));
    // Counts definitions, not findings: 2, 3, 5, 7 to 13, 15, 16 and 18 make 13. Definition 9
    // counts once despite its two errors, and 4, 6 and 17 have only warnings.
    EXPECT_EQ(report[u"summary"_s].toObject()[u"with_errors"_s].toInt(), 13);
    // The size of a missing file is 0, so this also requires that the PDF was written.
    EXPECT_TRUE(QFile(out + u"kontrola.pdf"_s).size() > 1000);
    // The first page for people to look at (the README shows it).
    QProcess picture;
    // Needs pdftoppm on the path. Only page 1 is drawn, and -singlefile keeps the page number out
    // of the name, giving prehledy-check-catalogue.png.
    picture.start(u"pdftoppm"_s,
                  {u"-png"_s, u"-r"_s, u"70"_s, u"-f"_s, u"1"_s, u"-l"_s, u"1"_s, u"-singlefile"_s,
                   out + u"kontrola.pdf"_s,
                   qEnvironmentVariable("PREHLEDY_BINARY_DIR") + u"/prehledy-check-catalogue"_s});
    EXPECT_TRUE(picture.waitForFinished(60000) && picture.exitCode() == 0);
    EXPECT_TRUE(readUtf8(out + u"kontrola.html"_s).contains(u"Druhý server"_s));

    // What reached the server: of the check's connections only connecting, reading, session
    // settings and statements prepared and closed; nothing executed that could change data.
    const QString ownThread = admin.queryValue(u"select connection_id()"_s);
    // The columns are read by position below: 0 is the command type, 1 its text, 2 the thread.
    db::Query log(admin, u"select command_type, convert(argument using utf8mb4), thread_id from "
                         u"mysql.general_log order by event_time"_s);
    log.open();
    // SELECT and SHOW need only begin the statement, while transaction statements must match as a
    // whole: START TRANSACTION without READ ONLY is refused. SET passes only for the listed
    // variables with at most SESSION before them, so SET GLOBAL sql_mode fails.
    const QRegularExpression reading(
        uR"(^\s*(select|show|set\s+(session\s+)?(sql_mode|names|autocommit|max_statement_time)\b)|^\s*set\s+sql_mode|^\s*(start\s+transaction\s+read\s+only|commit|rollback)\s*$)"_s,
        QRegularExpression::CaseInsensitiveOption);
    int prepared = 0;
    int queries = 0;
    for (log.first(); !log.eof(); log.next()) {
        if (log.text(2) == ownThread)
            continue;
        const QString command = log.text(0);
        const QString argument = log.text(1);
        // The text of a prepared statement is not examined, because preparing does not run it.
        // Running one would be logged as Execute, which ends in the last branch and fails.
        if (command == u"Prepare"_s) {
            ++prepared;
        } else if (command == u"Query"_s) {
            ++queries;
            EXPECT_TRUE(reading.match(argument).hasMatch()) << argument.toStdString();
        } else {
            EXPECT_TRUE(command == u"Connect"_s || command == u"Quit"_s ||
                        command == u"Close stmt"_s || command == u"Init DB"_s)
                << command.toStdString() << ": " << argument.toStdString();
        }
    }
    // Without these two counts the loop would also pass on an empty log. The bound is the number
    // of definitions in the catalogue.
    EXPECT_GT(prepared, 19);
    EXPECT_GT(queries, 0);
    // The data is as it was.
    EXPECT_EQ(admin.queryValue(u"select count(*) from e2e_check.faktury"_s), u"2"_s);
    // In LIKE the underscore stands for any one character, so this looks for a four-character name
    // ending in p14; a null value means that no table matched.
    EXPECT_TRUE(admin.queryValue(u"show tables from e2e_check like '_p14'"_s).isNull());
}

// Goes through the three exit codes: 0 for a clean definition, 1 for one with an error, 2 when the
// request or the connection does not allow a check.
TEST_F(CheckCommand, OneDefinitionAndTheExitCodes) {
    const QString out = dir->path() + u"/one.json"_s;
    Outcome run = check({u"--id=1"_s, u"--json"_s, out});
    EXPECT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
    EXPECT_EQ(json(out)[u"definitions"_s].toArray().size(), 1);
    // The switch is accepted with a slash as well as with two dashes.
    run = check({u"/id=12"_s});
    EXPECT_EQ(run.exitCode, 1);
    // Without a report file the findings are told on standard output.
    EXPECT_TRUE(run.out.contains(u"sql_statement"_s)) << run.out.toStdString();
    run = check({u"--id=999"_s});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.err.contains(u"999"_s)) << run.err.toStdString();
    run = check({u"--json"_s});
    EXPECT_EQ(run.exitCode, 2);
    // Nobody, not even root, can create a folder under /proc, so this path fails whichever user
    // runs the test.
    run = check({u"--json"_s, u"/proc/nelze/kontrola.json"_s});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.err.contains(u"kontrola.json"_s)) << run.err.toStdString();
    // ... told before the check, not after it.
    EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
    run = check({u"--html"_s, dir->path()});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.err.contains(u"je to složka"_s)) << run.err.toStdString();
    EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
    // Two reports into one file would leave only the later one.
    const QString same = dir->path() + u"/same-report"_s;
    // The "/./" spells the same file differently, so comparing the two arguments as plain text
    // would not notice the clash.
    run = check({u"--json"_s, same, u"--html"_s, dir->path() + u"/./same-report"_s});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.err.contains(u"same-report"_s)) << run.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(same));
    // A report named twice: only the later one would be written.
    run = check({u"--json"_s, same, u"--json="_s + same + u"2"_s});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.err.contains(u"--json"_s)) << run.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(same + u"2"_s));

    // A site whose server cannot be reached: nothing could be checked.
    const QString site = dir->path() + u"/site-down/"_s;
    ASSERT_TRUE(QDir().mkpath(site));
    // QFile::copy() does not overwrite, so each test needs a site folder name of its own. The copy
    // comes first, then pointAt() changes the connection in it.
    ASSERT_TRUE(QFile::copy(program + u"prehledy.INI"_s, site + u"prehledy.INI"_s));
    db::ConnectionSettings down = server->settings(catalogueDb);
    // Nothing is expected to listen on port 1, so the connection fails while the other settings
    // stay valid.
    down.port = 1;
    pointAt(site, down);
    run = check({u"--site="_s + site});
    EXPECT_EQ(run.exitCode, 2);
    // The cause and the settings file each on a line of their own: a CR between them would
    // leave only the last one visible on a terminal.
    EXPECT_FALSE(run.err.contains(u'\r')) << run.err.toStdString();
    // Empty parts are dropped, so the line end after the last message does not count as a line.
    const QStringList lines = run.err.split(u'\n', Qt::SkipEmptyParts);
    EXPECT_TRUE(lines.size() >= 3 && lines.last().contains(site + u"prehledy.INI"_s))
        << run.err.toStdString();
    // A site folder without settings: the message says so.
    const QString bare = dir->path() + u"/site-bare/"_s;
    ASSERT_TRUE(QDir().mkpath(bare));
    run = check({u"--site="_s + bare});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.err.contains(u"Soubor nastavení "_s + bare + u"prehledy.INI neexistuje"_s))
        << run.err.toStdString();
}

// A database without the catalogue table: nothing is checked. A table that only a LIKE pattern
// would match is not the catalogue; one spelt in another case is named.
TEST_F(CheckCommand, NoCatalogueTable) {
    // "named" is the table the message must mention, empty if none. The underscore of
    // def_prehledy, read as a LIKE pattern, would match the X of defXprehledy. The second case
    // needs a server that distinguishes case in table names, as is the default on Linux.
    const struct {
        QString database, table, named;
    } cases[] = {{u"e2e_check_like"_s, u"defXprehledy"_s, {}},
                 {u"e2e_check_case"_s, u"DEF_PREHLEDY"_s, u"DEF_PREHLEDY"_s}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.database.toStdString());
        testsupport::recreateDatabase(server->settings(), c.database);
        db::Connection load(server->settings(c.database));
        load.connect();
        load.execute(u"create table "_s + c.table + u" (id int primary key, titul text)"_s);
        const QString site = dir->path() + u"/site-"_s + c.database + u'/';
        ASSERT_TRUE(QDir().mkpath(site));
        ASSERT_TRUE(QFile::copy(program + u"prehledy.INI"_s, site + u"prehledy.INI"_s));
        pointAt(site, server->settings(c.database));
        const Outcome run = check({u"--site="_s + site});
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.err.contains(u"není katalog sestav (tabulka def_prehledy)"_s))
            << run.err.toStdString();
        // One comparison serves both cases: the other spelling must be mentioned exactly when the
        // case names one.
        EXPECT_EQ(run.err.contains(u"tabulka DEF_PREHLEDY"_s), !c.named.isEmpty())
            << run.err.toStdString();
    }
}

// The server drops the check's connection in the middle: the message says so, nothing is
// written. The check waits on a table that this test holds locked (the row count of a T list),
// so the connection is dropped while it works.
TEST_F(CheckCommand, ServerLostDuringTheCheck) {
    const QString database = u"e2e_check_lost"_s;
    testsupport::recreateDatabase(server->settings(), database);
    db::Connection admin(server->settings(database));
    admin.connect();
    admin.execute(u"create table def_prehledy (id int primary key, titul text, param text, "
                  u"iniho text, pripr text, dotaz text, graf char(1))"_s);
    admin.execute(u"create table blok (cislo int, nazev varchar(20))"_s);
    admin.execute(u"insert into def_prehledy values (1, 'Sklady', 'Sklad;sklad;T;blok,nazev;"
                  u"blok,cislo', 'sklad;1;0', '', 'select 1', 'N')"_s);
    const QString site = dir->path() + u"/site-lost/"_s;
    ASSERT_TRUE(QDir().mkpath(site));
    ASSERT_TRUE(QFile::copy(program + u"prehledy.INI"_s, site + u"prehledy.INI"_s));
    pointAt(site, server->settings(database));
    const QString out = site + u"lost.json"_s;

    // The lock belongs to this connection, which can still query information_schema while holding
    // it; other connections that touch blok have to wait.
    admin.execute(u"lock tables blok write"_s);
    QProcess p;
    p.setWorkingDirectory(program);
    // Started here and not through check(), which returns only after the program has ended, while
    // this test must act during the run.
    p.start(program + u"prehledy"_s, {u"--check"_s, u"--site="_s + site, u"--json"_s, out});
    ASSERT_TRUE(p.waitForStarted());
    QString waiting;
    // Up to 300 rounds of 100 ms, about 30 seconds. The short wait serves as the pause and also
    // lets QProcess notice that the program has ended, which stops the loop early.
    for (int i = 0; i < 300 && waiting.isEmpty() && p.state() == QProcess::Running; ++i) {
        // database() is this test's own database, so only a connection of the started check can be
        // found.
        waiting = admin.queryValue(u"select id from information_schema.processlist where db = "
                                   u"database() and state like '%metadata lock%' limit 1"_s);
        if (waiting.isEmpty())
            p.waitForFinished(100);
    }
    ASSERT_FALSE(waiting.isEmpty()) << p.readAllStandardError().toStdString();
    // The kill must come before the unlock: once the table is free, the waiting statement would go
    // on and the check could finish normally.
    admin.execute(u"kill "_s + waiting);
    admin.execute(u"unlock tables"_s);
    EXPECT_TRUE(p.waitForFinished(60000));
    const QString err = QString::fromLocal8Bit(p.readAllStandardError());
    EXPECT_EQ(p.exitCode(), 2) << err.toStdString();
    EXPECT_TRUE(err.contains(u"se během kontroly přerušilo"_s)) << err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(out));
}

TEST_F(CheckCommand, EveryDemoReportIsClean) {
    // The loader returns an error text, empty on success.
    const QString loaded = testsupport::loadDemoDatabases(
        server->settings(), demoDb, u"e2e_check_demo_tanvik"_s, u"e2e_check_demo_dranel"_s);
    ASSERT_TRUE(loaded.isEmpty()) << loaded.toStdString();
    const QString site = dir->path() + u"/site-demo/"_s;
    ASSERT_TRUE(QDir().mkpath(site));
    ASSERT_TRUE(QFile::copy(program + u"prehledy.INI"_s, site + u"prehledy.INI"_s));
    pointAt(site, server->settings(demoDb));
    const QString out = site + u"demo.json"_s;
    const Outcome run = check({u"--site="_s + site, u"--json"_s, out});
    // Findings with severity not_checked do not raise the exit code; the loop below allows them
    // and refuses every other severity.
    EXPECT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
    const QJsonArray definitions = json(out)[u"definitions"_s].toArray();
    // Keeps the loop from passing on an empty or unreadable report.
    EXPECT_GE(definitions.size(), 9);
    for (const QJsonValue d : definitions)
        for (const QJsonValue f : d.toObject()[u"findings"_s].toArray())
            EXPECT_EQ(f.toObject()[u"severity"_s].toString(), u"not_checked"_s)
                << d.toObject()[u"id"_s].toInteger() << ": "
                << QJsonDocument(f.toObject()).toJson().toStdString();
}

} // namespace
