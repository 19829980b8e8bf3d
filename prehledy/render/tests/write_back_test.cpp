// The report script functions Zapis and Test, the record key of editable memos and the
// write-back of values clicked in the preview, the preview's highlight and e-mail buttons: each
// through a rendering of the stage over a table of the test server.

#include "prehledy/render/editing_list.h"
#include "prehledy/render/preview_extensions.h"
#include "prehledy/render/render_stage.h"
#include "prehledy/render/report_actions.h"
#include "prehledy/render/write_back.h"

#include "test_support.h"
#include "testsupport/environment_guard.h"
#include "testsupport/scripted_interaction.h"
#include "testsupport/test_server.h"

#include "prehledy/base/session.h"

#include "common/codec.h"
#include "common/files.h"
#include "common/paths.h"
#include "db/query.h"
#include "engine/preview/page_view.h"
#include "engine/preview/preview_window.h"
#include "engine/report.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace rendertest;
namespace render = prehledy::render;

namespace {

// Escaping has to come first: done the other way round, toHtmlEscaped would turn the "&" of the
// line break references into "&amp;". Line breaks are written as character references because an
// XML reader turns a raw line break inside an attribute into a space, which would run the script's
// lines together.
QString xmlAttribute(const QString& text) {
    QString t = text.toHtmlEscaped();
    t.replace(u"\n"_s, u"&#13;&#10;"_s);
    return t;
}

// A memo of the band; MemoCastka has a colour of its own.
QString memo(const QString& name, const QString& text, int left, int width) {
    // Each arg() call fills the lowest numbered marker still left, so the text goes in last: a
    // "%1" inside it can no longer be taken for a marker. For a memo other than MemoCastka the
    // fourth marker becomes nothing and the element has no Color attribute, which the highlight
    // test relies on to tell the two kinds of memo apart.
    return u"<TfrxMemoView Name=\"%1\" Left=\"%2\" Top=\"0\" Width=\"%3\" Height=\"18\" "
           u"Font.Name=\"Arial\" Font.Height=\"-13\" Frame.Typ=\"15\" %4Text=\"%5\"/>"_s.arg(name)
               .arg(left)
               .arg(width)
               .arg(name == u"MemoCastka" ? u"Color=\"13434879\" "_s : QString())
               .arg(xmlAttribute(text));
}

// A template of one master data band over frxDBDataset1 with the memos and the band's
// OnBeforePrint handler.
QByteArray reportTemplate(const QString& memos, const QString& handlerBody) {
    // The handler is named as the band's OnBeforePrint attribute names it, so the body runs once
    // for each row of the main query. The closing "begin end." is the script's main block, left
    // empty. An empty body is accepted too and gives a report without any action of its own.
    const QString script = u"procedure MasterData1OnBeforePrint(Sender: TfrxComponent);\n"
                           u"begin\n"_s +
                           handlerBody + u"\nend;\n\nbegin\nend."_s;
    // Only the script is escaped here. The memos come in as finished markup from memo(), which has
    // already escaped their texts; escaping them again would turn the elements into plain text.
    return (u"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
            u"<TfrxReport Version=\"4.11.4\" ScriptLanguage=\"PascalScript\" ScriptText.Text=\""_s +
            xmlAttribute(script) +
            u"\">\n<TfrxReportPage Name=\"Page1\" PaperWidth=\"210\" PaperHeight=\"297\" "
            u"PaperSize=\"9\" LeftMargin=\"10\" RightMargin=\"10\" TopMargin=\"10\" "
            u"BottomMargin=\"10\">\n"
            u"<TfrxMasterData Name=\"MasterData1\" Left=\"0\" Top=\"20\" Width=\"718\" "
            u"Height=\"18\" DataSet=\"frxDBDataset1\" DataSetName=\"frxDBDataset1\" "
            u"OnBeforePrint=\"MasterData1OnBeforePrint\">\n"_s +
            memos + u"\n</TfrxMasterData>\n</TfrxReportPage>\n</TfrxReport>\n"_s)
        .toUtf8();
}

// The column sizes are part of the tests. castka holds ten digits before the point and two after
// it, and poznamka 200 characters, and TheStoredValueIsShownAndAMissingRowIsTold goes beyond both.
// The remaining columns give each type code of Zapis a column to work on; all but the key may be
// NULL.
const QString createInvoices =
    u"create table faktury (id int primary key, cislo varchar(10), castka decimal(12,2), "
    u"zaplaceno char(1), poznamka varchar(200), datum date, cas datetime, razitko varchar(30))"_s;

// A program folder, a database with invoices and a session whose main query reads them, with a
// scripted person; the stage renders as the run driver calls it.
class WriteBack : public ::testing::Test {
protected:
    // The three rows cover the flag as 'N', 'A' and NULL, and tests address them by id and by
    // their order on the page. The option table volby is created without rows: the scripted person
    // supplies the chosen value, so only the reading of the list is exercised. With an empty
    // sql_mode the server cuts values that do not fit instead of refusing them.
    void SetUp() override {
        ASSERT_TRUE(database.ok());
        program = tmp.path() + u"/prog/"_s;
        QDir().mkpath(program);
        common::setProgramFolder(program);
        db::Connection& c = database.connection();
        c.execute(u"set sql_mode = ''"_s);
        c.execute(createInvoices);
        c.execute(u"insert into faktury (id, cislo, castka, zaplaceno, poznamka) values "
                  u"(1, 'FA-1', 100.50, 'N', 'první'), (2, 'FA-2', 200, 'A', NULL), "
                  u"(3, 'FA-3', 300, NULL, 'třetí')"_s);
        c.execute(u"create table volby (poradi int, hodnota char(1))"_s);
    }
    // The stage was built on a reference to the session, so it goes first. The program folder is
    // set for the whole process and is cleared so that the next test does not start with the path
    // of a deleted temporary folder.
    void TearDown() override {
        stage.reset();
        session.reset();
        common::setProgramFolder(QString());
    }

    // Builds a whole new run and may be called several times in a test, as the loops do. The
    // database, the person and the log path are kept, while session, stage and context are new, so
    // references taken from the former stage are no longer valid after a call. The old stage is
    // dropped before the session it refers to is replaced.
    void start(const QByteArray& sesta, const QString& editace = QString(),
               const QStringList& arguments = {},
               const QString& sql = u"select * from faktury order by id"_s) {
        stage.reset();
        session = std::make_unique<prehledy::Session>(prehledy::parseStartOptions(arguments),
                                                      person, program + u"monitor.log"_s);
        // The session gets a connection of its own to the same database. sql_mode belongs to a
        // connection, so the setting made in SetUp does not reach this one and has to be made
        // again.
        session->mainConnection().setSettings(database.connection().settings());
        session->mainConnection().execute(u"set sql_mode = ''"_s);
        // Centre and computer number together form the "0107" that begins a stamp of type ID. With
        // the fixed clock below, the stamp comes out as 0107 followed by 240305083015, the same at
        // each run of the test.
        session->host().centre = u"01"_s;
        session->host().pc_number = u"07"_s;
        stage = std::make_unique<render::RenderStage>(*session);
        stage->actions().setNow(QDateTime(QDate(2024, 3, 5), QTime(8, 30, 15)));
        // The presenter takes the place of the program's preview window. It is called from inside
        // renderReport, so the body of onPreview runs while the run is still open; what the run
        // does after the preview closes happens once that body returns.
        stage->setPreviewPresenter([this](engine::Report&, const render::PreviewRequest& r) {
            requests.push_back(r);
            if (onPreview)
                onPreview(r);
        });
        db::Query& q = session->mainQuery();
        q.setSql(sql);
        q.open();
        // The context is cleared first so that nothing from an earlier start() in the same test
        // remains, such as a title changed by the test. It keeps only a pointer to the session's
        // main query, so it is of use only as long as that session exists.
        x = prehledy::RunContext();
        x.definition_id = 7;
        x.report_title = u"Úhrady"_s;
        x.report_caption = u"Úhrady (7)"_s;
        x.report_folder_name = u"Úhrady"_s;
        x.report_folder = program + u"Úhrady/"_s;
        x.main_query = &q;
        QDir().mkpath(x.report_folder);
        // The template goes into the report folder as UTF-8, as its XML header says, while the
        // editing list is written in code page 1250. Without a list an empty editace.dat is
        // written, which makes the run one without editing.
        writeFileOrFail(x.report_folder + u"sesta.fr3"_s, sesta);
        common::writeCp1250File(x.report_folder + u"editace.dat"_s, editace);
    }
    // The template's script runs during this call, so person.questionAnswers and onPreview must be
    // set before it. Both steps work on the same context x, which start() has to fill first.
    void render() {
        stage->prepareReportObject(x);
        stage->renderReport(x);
    }
    // Reads through the test's own connection, not the session's, so a value seen here has really
    // reached the server. An SQL NULL comes back as a null string, which the tests tell apart from
    // an empty one with isNull().
    QString value(const QString& sql) { return database.connection().queryValue(sql); }
    QString trace() { return QString::fromUtf8(bytesOf(program + u"monitor.log"_s)); }
    // Texts of the page's objects of that name, in page order.
    QStringList texts(const QString& name) {
        // Looks at the first page only; the three invoices at most fit on it. With a query limited
        // to one row the list has one entry, so comparing it with a one-item list also proves that
        // the band was printed once.
        QStringList out;
        for (const engine::PageItem& item : stage->report().pages().page(0)->items)
            if (item.name == name)
                out << item.text;
        return out;
    }

    // The order of the members matters, because they are destroyed from the last to the first: the
    // stage goes before the session, the session before the person it talks to, and the database
    // last of all.
    testsupport::TestDatabase database{u"write_back_test"_s};
    QTemporaryDir tmp;
    QString program;
    prehledy::ScriptedInteraction person;
    std::unique_ptr<prehledy::Session> session;
    std::unique_ptr<render::RenderStage> stage;
    prehledy::RunContext x;
    std::vector<render::PreviewRequest> requests;
    std::function<void(const render::PreviewRequest&)> onPreview;
};

// Covers the reading of editace.dat lines and the search for the line of a memo, without any
// rendering. A sixth field that is present but empty counts as a missing one: both give the type
// T.
TEST(EditingList, FieldsTypesAndMatching) {
    const render::EditingLine five = render::parseEditingLine(u"Cena|zbozi|id|cena|id"_s);
    EXPECT_EQ(five.type, u'T'); // fewer than six fields: text
    EXPECT_EQ(five.column, u"cena"_s);
    const render::EditingLine trailing = render::parseEditingLine(u"Cena|zbozi|id|cena|id|"_s);
    EXPECT_EQ(trailing.type, u'T');

    // The search goes on past a V line without a source. For MemoCena line one gives V with no
    // source, line two is skipped because of its small c, and line three gives V with volby and
    // ends the search. Stopping at the first match would lose the source, and running to the end
    // would give D.
    const QStringList lines{u"Cena|zbozi|id|cena|id|V"_s, u"cena|x|id|c|id|N"_s,
                            u"Cena|zbozi|id|cena|id|V|volby,poradi,hodnota"_s,
                            u"Cena|zbozi|id|cena|id|D"_s};
    // MemoCena matches Cena, not cena; the V line with a source ends the search.
    const render::EditorSetting s = render::editorSetting(lines, u"MemoCena"_s);
    EXPECT_EQ(s.type, u'V');
    EXPECT_EQ(s.optionSource, u"volby,poradi,hodnota"_s);
    EXPECT_EQ(render::editorSetting(lines, u"Memocena"_s).type, u'N');
    EXPECT_EQ(render::editorSetting(lines, u"MemoJine"_s).type, u'T');
    // The memo prefix is recognised in capitals too, but the name after it must match exactly:
    // "MEMOCena" finds Cena. This function takes the first matching line as it is.
    EXPECT_EQ(render::firstEditingLine(lines, u"MEMOCena"_s)->type, u'V');
    EXPECT_FALSE(render::editingListEmpty({u" \r\n"_s, u"Cena|t|id|c|id"_s}));
    EXPECT_TRUE(render::editingListEmpty({u" "_s, u"\r\n"_s}));
}

// Checks how the current value and the type code decide two things: whether the column counts as
// set, and what a confirmed question would write. For AN, only a capital N, an empty value and
// NULL count as not set, so "n" is set and becomes "N". For ID an empty string already counts as
// set, unlike NULL. An unlisted code is not set and writes an empty string.
TEST(ReportActions, StateByTypeCode) {
    const QDateTime now(QDate(2024, 3, 5), QTime(8, 30, 15));
    const struct {
        const char16_t* type;
        QString current;
        bool set;
        QString written;
    } cases[] = {
        {u"AN", u"A"_s, true, u"N"_s},
        {u"AN", u"n"_s, true, u"N"_s},
        {u"AN", u"N"_s, false, u"A"_s},
        {u"AN", QString(), false, u"A"_s},
        {u"AN", u""_s, false, u"A"_s},
        {u"DA", u"2024-01-02"_s, true, QString()},
        {u"DA", QString(), false, u"2024-03-05"_s},
        {u"DT", QString(), false, u"2024-03-05 08:30:15"_s},
        {u"ID", QString(), false, u"0107240305083015"_s},
        {u"ID", u""_s, true, QString()},
        {u"XX", u"cokoli"_s, false, u""_s},
    };
    // Qt's comparison treats a null and an empty string as equal, so isNull() is compared on its
    // own. The difference matters in the database: a null value is written as SQL NULL, an empty
    // one as an empty text.
    for (const auto& c : cases) {
        const render::ActionState s =
            render::actionState(QString::fromUtf16(c.type), c.current, u"0107"_s, now);
        EXPECT_EQ(s.set, c.set) << QString::fromUtf16(c.type).toStdString();
        EXPECT_EQ(s.newValue, c.written) << QString::fromUtf16(c.type).toStdString();
        EXPECT_EQ(s.newValue.isNull(), c.written.isNull());
    }
    // The key goes into the statement without quotes, as in "where id = 1", so nothing but a whole
    // number may pass. Spaces around it are trimmed and a minus is allowed; for anything else, the
    // empty string included, no value comes back.
    EXPECT_EQ(render::wholeNumber(u" 42 "_s), u"42"_s);
    EXPECT_EQ(render::wholeNumber(u"-3"_s), u"-3"_s);
    for (const QString& bad : {u"1 or 1=1"_s, u""_s, u"1.5"_s, u"1;drop"_s})
        EXPECT_FALSE(render::wholeNumber(bad)) << bad.toStdString();
}

// Plain and no-break spaces between the digits go away, the decimal comma becomes a point and
// closing zeros after it are dropped: "1 234,50" gives "1234.5". Input that is no number, such as
// "12;5", and empty input come back unchanged.
TEST(WriteBackNumbers, TypedNumbersInTheDatabaseForm) {
    const struct {
        const char16_t* typed;
        const char16_t* stored;
    } cases[] = {{u"1 234,50", u"1234.5"}, {u"1\u00a0234,5", u"1234.5"}, {u"7.25", u"7.25"},
                 {u"-0,1", u"-0.1"},       {u"12;5", u"12;5"},           {u"", u""}};
    for (const auto& c : cases)
        EXPECT_EQ(render::numberForDatabase(QString::fromUtf16(c.typed)),
                  QString::fromUtf16(c.stored));
}

// Zapis and Test called by the template's script while the run's report is prepared: Test's
// value decides the text of one memo, Zapis's the other.
TEST_F(WriteBack, ZapisAndTestInTheTemplateScriptForEveryColumnType) {
    // An action reads table;column;type;key column;question when not set;question when set. Test
    // runs before Zapis in the script, so the expected Test value describes the column before the
    // write. In the first case 'n' counts as set: Test says "ano", the last question is asked, and
    // agreeing stores "N". A null pointer in the last field stands for an expected SQL NULL.
    const struct {
        const char16_t* action;
        const char16_t* before; // the column's value before (SQL literal)
        bool answer;            // "pokračovat"
        const char16_t* question;
        const char16_t* test;   // what Test said
        const char16_t* zapis;  // what Zapis said
        const char16_t* column; // the column's value after
    } cases[] = {
        {u"zaplaceno;AN;id;Zaplatit?;Zrušit?", u"'n'", true, u"Zrušit?", u"ano", u"zapsano", u"N"},
        {u"zaplaceno;AN;id;Zaplatit?;Zrušit?", u"NULL", true, u"Zaplatit?", u"ne", u"zapsano",
         u"A"},
        {u"zaplaceno;AN;id;Zaplatit?;Zrušit?", u"'N'", false, u"Zaplatit?", u"ne", u"beze", u"N"},
        {u"datum;DA;id;Datovat?;Smazat datum?", u"'2024-01-02'", true, u"Smazat datum?", u"ano",
         u"zapsano", nullptr},
        {u"datum;DA;id;Datovat?;Smazat datum?", u"NULL", true, u"Datovat?", u"ne", u"zapsano",
         u"2024-03-05"},
        {u"cas;DT;id;Orazítkovat?;Smazat?", u"NULL", true, u"Orazítkovat?", u"ne", u"zapsano",
         u"2024-03-05 08:30:15"},
        {u"razitko;ID;id;Orazítkovat?;Smazat?", u"NULL", true, u"Orazítkovat?", u"ne", u"zapsano",
         u"0107240305083015"},
        {u"razitko;ID;id;Orazítkovat?;Smazat?", u"'x'", false, u"Smazat?", u"ano", u"beze", u"x"},
        {u"poznamka;XX;id;Vyprázdnit?;Nikdy", u"'něco'", true, u"Vyprázdnit?", u"ne", u"zapsano",
         u""},
        // The row is found but already holds the value: still written (found rows count).
        {u"poznamka;XX;id;Vyprázdnit?;Nikdy", u"''", true, u"Vyprázdnit?", u"ne", u"zapsano", u""},
    };
    const QString memos = memo(u"MemoTest"_s, QString(), 0, 100) +
                          memo(u"MemoZapis"_s, QString(), 100, 100) +
                          memo(u"MemoCislo"_s, u"[frxDBDataset1.\"cislo\"]"_s, 200, 100);
    for (const auto& c : cases) {
        const QString action = u"faktury;"_s + QString::fromUtf16(c.action);
        SCOPED_TRACE(action.toStdString());
        const QString column = action.section(u';', 1, 1);
        database.connection().execute(u"update faktury set "_s + column + u" = "_s +
                                      QString::fromUtf16(c.before) + u" where id = 1"_s);
        // The query returns only row 1, so the handler runs once and a single question is due.
        // Test receives the key as a number and Zapis as a string, which covers both ways a
        // template may pass it. Both "%1" markers are filled by the one arg() call.
        start(reportTemplate(
                  memos,
                  u"  if Test('%1', <frxDBDataset1.\"id\">) then MemoTest.Text := 'ano'\n"
                  u"  else MemoTest.Text := 'ne';\n"
                  u"  if Zapis('%1', IntToStr(<frxDBDataset1.\"id\">)) then\n"
                  u"    MemoZapis.Text := 'zapsano' else MemoZapis.Text := 'beze';"_s.arg(action)),
              QString(), {}, u"select * from faktury where id = 1"_s);
        // The person lives through all the cases, so the questions of the case before are cleared.
        // Exactly one answer is laid ready, since only Zapis asks; Test just reads the column.
        person.questions.clear();
        person.questionAnswers = {c.answer};
        render();
        ASSERT_EQ(person.questions.size(), 1u);
        EXPECT_EQ(person.questions[0].text, QString::fromUtf16(c.question));
        EXPECT_EQ(person.questions[0].caption, u"Prehledy"_s);
        EXPECT_EQ(person.questions[0].acceptButton, u"pokračovat"_s);
        EXPECT_EQ(person.questions[0].rejectButton, u"storno"_s);
        EXPECT_EQ(texts(u"MemoTest"_s), QStringList{QString::fromUtf16(c.test)});
        EXPECT_EQ(texts(u"MemoZapis"_s), QStringList{QString::fromUtf16(c.zapis)});
        const QString after = value(u"select "_s + column + u" from faktury where id = 1"_s);
        // A null string compared with an empty one would be equal, so a column expected to be NULL
        // is checked with isNull() instead.
        if (c.column)
            EXPECT_EQ(after, QString::fromUtf16(c.column));
        else
            EXPECT_TRUE(after.isNull()) << after.toStdString();
        EXPECT_TRUE(person.messages.empty());
    }
    // The statement as the trace recorded it: a cleared date is written as " null ".
    const QString statements = trace().simplified();
    // The log path is the same for every session of the loop, so statements of earlier cases are
    // still found here. simplified() reduces runs of spaces to one, which lets the text be
    // compared although " null " brings its own spaces.
    EXPECT_TRUE(statements.contains(u"update faktury set datum = null where id = 1"_s))
        << trace().right(600).toStdString();
    EXPECT_TRUE(statements.contains(u"update faktury set zaplaceno = \"A\" where id = 1"_s));
}

// A template laid out twice (it prints the page count) asks and writes in the final pass
// only: one question, and the flag flips once.
TEST_F(WriteBack, ATwoPassTemplateAsksOnceAndWritesOnce) {
    // The starting value makes a double write visible: 'N' flipped once ends as 'A', while a
    // second flip would bring it back to 'N'.
    database.connection().execute(u"update faktury set zaplaceno = 'N' where id = 1"_s);
    const QString memos = memo(u"MemoZapis"_s, QString(), 0, 100) +
                          memo(u"MemoStrany"_s, u"[Page#]/[TotalPages#]"_s, 100, 100);
    start(reportTemplate(memos,
                         u"  if Zapis('faktury;zaplaceno;AN;id;Zaplatit?;Zrušit?', "
                         u"IntToStr(<frxDBDataset1.\"id\">)) then\n"
                         u"    MemoZapis.Text := 'zapsano' else MemoZapis.Text := 'beze';"_s),
          QString(), {}, u"select * from faktury where id = 1"_s);
    person.questions.clear();
    // Two answers are ready although one question is expected. If the first pass asked as well, it
    // would be accepted too, and both the number of questions and the stored flag would show it.
    person.questionAnswers = {true, true};
    render();
    ASSERT_EQ(person.questions.size(), 1u);
    EXPECT_EQ(person.questions[0].text, u"Zaplatit?"_s);
    EXPECT_EQ(value(u"select zaplaceno from faktury where id = 1"_s), u"A"_s);
    EXPECT_EQ(texts(u"MemoZapis"_s), QStringList{u"zapsano"_s});
    EXPECT_EQ(texts(u"MemoStrany"_s), QStringList{u"1/1"_s});
    EXPECT_FALSE(stage->report().measuring());
}

TEST_F(WriteBack, ABadKeyOrAnIncompleteDefinitionIsShownAndChangesNothing) {
    // The first two cases have a sound definition and a bad key, the others a good key and a
    // definition without a column, without a table or with too few fields. Both Zapis and Test
    // must refuse each of them.
    const struct {
        const char16_t* action;
        const char16_t* key;
        const char16_t* message;
    } cases[] = {
        {u"faktury;zaplaceno;AN;id;Q;Q", u"1 or 1=1",
         u"Chybný klíč záznamu (není celé číslo): 1 or 1=1"},
        {u"faktury;zaplaceno;AN;id;Q;Q", u"", u"Chybný klíč záznamu (není celé číslo): "},
        {u"faktury;;AN;id;Q;Q", u"1", u"Chyba při zpracování požadavku - chyba definice"},
        {u";zaplaceno;AN;id;Q;Q", u"1", u"Chyba při zpracování požadavku - chyba definice"},
        {u"faktury;zaplaceno;AN", u"1", u"Chyba při zpracování požadavku - chyba definice"},
    };
    // Nothing is rendered here: the actions are called directly, so the template needs no handler
    // body.
    start(reportTemplate(memo(u"MemoCislo"_s, u"[frxDBDataset1.\"cislo\"]"_s, 0, 100), {}));
    render::ReportActions& actions = stage->actions();
    for (const auto& c : cases) {
        const QString action = QString::fromUtf16(c.action);
        const QString key = QString::fromUtf16(c.key);
        person.messages.clear();
        // Agreeing answers are supplied on purpose. Should a question be asked after all, it would
        // be accepted and the change would appear in the table check after the loop.
        person.questionAnswers = {true, true};
        EXPECT_FALSE(actions.zapis(action, key));
        EXPECT_FALSE(actions.test(action, key));
        ASSERT_EQ(person.messages.size(), 2u);
        EXPECT_EQ(person.messages[0].text, QString::fromUtf16(c.message));
        EXPECT_EQ(person.messages[0].caption, u"Prehledy"_s);
        EXPECT_EQ(person.messages[0].button, u"pokračovat"_s);
        EXPECT_TRUE(person.questions.empty());
    }
    // group_concat leaves NULL out, so the third row's flag is turned into "-" to keep its place.
    // "N,A,-" is exactly what SetUp inserted.
    EXPECT_EQ(value(u"select group_concat(coalesce(zaplaceno, '-') order by id) from faktury"_s),
              u"N,A,-"_s);
    EXPECT_FALSE(trace().contains(u"1 or 1=1"_s));

    // English mode.
    start(reportTemplate(memo(u"MemoCislo"_s, u"x"_s, 0, 100), {}), {}, {u"/aj"_s});
    // start() has replaced the stage, so the reference taken above is gone and the actions are
    // fetched again from the new one.
    person.messages.clear();
    EXPECT_FALSE(stage->actions().zapis(u"faktury;;AN;id"_s, u"1"_s));
    EXPECT_EQ(person.messages.at(0).text, u"Request processing error - definition error"_s);
}

// Each line serves one case of the click tests. Castka is a number, Zaplaceno has an option list,
// and Poznamka and Cislo have five fields and are therefore text. Chybna names a column the table
// does not have, to provoke a database error, and Jen has no table, so its edits stay on the page.
const QString editingLines = u"Castka|faktury|id|castka|id|N\r\n"
                             u"Zaplaceno|faktury|id|zaplaceno|id|V|volby,poradi,hodnota\r\n"
                             u"Poznamka|faktury|id|poznamka|id\r\n"
                             u"Cislo|faktury|id|cislo|id\r\n"
                             u"Chybna|faktury|id|neni_takova|id\r\n"
                             u"Jen|||||T\r\n"_s;

// The template of the editing report: every editable memo but MemoCislo gets the row's key in
// its Tag; MemoCastka through the host's answer while proindex names it.
QByteArray editingTemplate() {
    const QString memos = memo(u"MemoCislo"_s, u"[frxDBDataset1.\"cislo\"]"_s, 0, 80) +
                          memo(u"MemoCastka"_s, u"[frxDBDataset1.\"castka\"]"_s, 80, 120) +
                          memo(u"MemoZaplaceno"_s, u"[frxDBDataset1.\"zaplaceno\"]"_s, 200, 60) +
                          memo(u"MemoPoznamka"_s, u"[frxDBDataset1.\"poznamka\"]"_s, 260, 300) +
                          memo(u"MemoChybna"_s, u"chyba"_s, 560, 60) +
                          memo(u"MemoJen"_s, u"jen náhled"_s, 620, 90);
    // While proindex names MemoCastka, klic answers with the key of the current row; the name is
    // cleared again before the other memos take the id directly. MemoCislo gets no Tag and keeps
    // 0, which makes it uneditable in spite of its line in the list. The closing Test call reads
    // the flag for each row, and the e-mail test counts those reads to see whether the script ran
    // again.
    return reportTemplate(memos, u"  Set('proindex', 'MemoCastka');\n"
                                 u"  MemoCastka.Tag := klic;\n"
                                 u"  Set('proindex', '');\n"
                                 u"  MemoZaplaceno.Tag := <frxDBDataset1.\"id\">;\n"
                                 u"  MemoPoznamka.Tag := <frxDBDataset1.\"id\">;\n"
                                 u"  MemoChybna.Tag := <frxDBDataset1.\"id\">;\n"
                                 u"  MemoJen.Tag := <frxDBDataset1.\"id\">;\n"
                                 u"  Test('faktury;zaplaceno;AN;id;;', <frxDBDataset1.\"id\">);"_s);
}

// The engine's preview window of the run, decorated by the stage as the program shows it, but
// not modal, so that the test can work in it.
struct OpenPreview {
    // Tests declare this as a local variable outside onPreview, so the pages can still be examined
    // after render(). It is destroyed at the end of the test body, before TearDown removes the
    // stage whose report the window shows.
    std::unique_ptr<engine::preview::PreviewWindow> window;

    // nth counts from 0 among the objects of that name, so with rows ordered by id the index 2 is
    // the invoice with id 3. The result is a copy: after an edit it must be fetched again to show
    // the new text. A name that is not found gives a default item.
    engine::PageItem item(const QString& name, int nth = 0) const {
        for (const engine::PageItem& it : window->report().pages().page(0)->items)
            if (it.name == name && nth-- == 0)
                return it;
        return {};
    }
    // A real mouse click on the middle of the object.
    void click(const QString& name, int nth = 0) const {
        const engine::PageItem it = item(name, nth);
        engine::preview::PageView* view = window->pageView();
        // toPage gives the page position under the view's top left corner, so the distance from
        // there times the zoom is the pixel to click. With the corner at -10, a centre at 140 and
        // a zoom of 1.5, the click goes to 225. This takes the scroll position into account, but
        // the object itself must be visible.
        const QPointF origin = view->toPage(QPointF(0, 0));
        const QPointF centre(it.x + it.w / 2, it.y + it.h / 2);
        const QPointF at = (centre - origin) * window->zoom();
        QTest::mouseClick(view, Qt::LeftButton, {}, at.toPoint());
    }
};

// The whole editing session happens inside onPreview, where each click that opens an editor uses
// up the next value answer. The database, the trace, the pages and the PDF are examined after
// render() has returned.
TEST_F(WriteBack, ClickedValuesAreEditedAndWrittenToTheRowOfTheMemo) {
    start(editingTemplate(), editingLines);
    OpenPreview preview;
    QString shownAmount;
    // The text holds the double quote that delimits values in the statement, a single quote, a
    // backslash, comment starters and a semicolon. It must be stored letter for letter, and the
    // row count below shows that the part after the semicolon was not executed.
    const QString typed = u"a\"b'c\\d -- x /* y # ; drop table faktury"_s;
    onPreview = [&](const render::PreviewRequest& r) {
        EXPECT_TRUE(r.modal);
        EXPECT_TRUE(r.editing);
        preview.window = std::make_unique<engine::preview::PreviewWindow>(stage->report());
        stage->decoratePreview(*preview.window, r);
        preview.window->showPreview(false, false);

        // The record key: the host's answer for MemoCastka, the script's for the others.
        EXPECT_EQ(preview.item(u"MemoCastka"_s, 1).tag, 2);
        EXPECT_EQ(preview.item(u"MemoPoznamka"_s, 2).tag, 3);
        EXPECT_EQ(preview.item(u"MemoCislo"_s).tag, 0);
        EXPECT_EQ(preview.item(u"MemoCastka"_s).cursor, -21);

        // Kept before the click, since the edit replaces the text on the page. The editor has to
        // open with exactly what was shown.
        shownAmount = preview.item(u"MemoCastka"_s).text;
        // A number in the Czech form.
        person.valueAnswers = {u"1 234,50"_s};
        preview.click(u"MemoCastka"_s);
        // A text with quotes, a backslash and comment starters.
        person.valueAnswers.push_back(typed);
        preview.click(u"MemoPoznamka"_s, 2);
        // The option list's value; then a cancelled edit.
        person.valueAnswers.push_back(u"A"_s);
        preview.click(u"MemoZaplaceno"_s);
        // nullopt means that the person cancelled, and nothing is written. An empty QString is a
        // different answer: it is an emptied value, which is written.
        person.valueAnswers.push_back(std::nullopt);
        preview.click(u"MemoPoznamka"_s);
        // Tag 0: nothing, even though the memo is in the list.
        preview.click(u"MemoCislo"_s);
        // A line without a table changes only the page.
        person.valueAnswers.push_back(u"jen tady"_s);
        preview.click(u"MemoJen"_s);
        // A database error is shown; the page stays.
        person.valueAnswers.push_back(u"x"_s);
        preview.click(u"MemoChybna"_s);
    };
    render();
    ASSERT_TRUE(preview.window);
    // Seven clicks give six editors, because the memo with Tag 0 opens none. The requests are in
    // click order: amount, note, flag, the cancelled note, the page-only memo and the one with the
    // unknown column.
    ASSERT_EQ(person.valueEdits.size(), 6u);
    const prehledy::ValueEditRequest& castka = person.valueEdits[0];
    EXPECT_EQ(castka.type, u'N');
    EXPECT_EQ(castka.value, shownAmount);
    EXPECT_TRUE(castka.value.startsWith(u"100"_s)) << castka.value.toStdString();
    EXPECT_EQ(castka.place.width(), 250); // the memo is 120 wide: at least 250
    EXPECT_EQ(castka.connection, &session->mainConnection());
    const prehledy::ValueEditRequest& zaplaceno = person.valueEdits[2];
    EXPECT_EQ(zaplaceno.type, u'V');
    EXPECT_EQ(zaplaceno.optionSource, u"volby,poradi,hodnota"_s);
    EXPECT_EQ(person.valueEdits[1].type, u'T');
    // This memo is 300 wide, above the minimum of 250, so the editor keeps the memo's own width.
    EXPECT_EQ(person.valueEdits[1].place.width(), 300);

    // The typed "1 234,50" reaches the server as 1234.5 and reads back with the two decimals of
    // the column.
    EXPECT_EQ(value(u"select castka from faktury where id = 1"_s), u"1234.50"_s);
    EXPECT_EQ(value(u"select poznamka from faktury where id = 3"_s), typed);
    EXPECT_EQ(value(u"select zaplaceno from faktury where id = 1"_s), u"A"_s);
    EXPECT_EQ(value(u"select poznamka from faktury where id = 1"_s), u"první"_s);
    EXPECT_EQ(value(u"select count(*) from faktury"_s), u"3"_s);
    // In the statement the value stands in double quotes, with a backslash put before each quote
    // and each backslash. The literal here doubles those once more for C++.
    EXPECT_TRUE(trace().contains(
        u"update faktury set poznamka = \"a\\\"b\\'c\\\\d -- x /* y # ; drop table faktury\" "
        u"where id = 3"_s))
        << trace().right(800).toStdString();

    // The page shows what was typed; the cancelled and refused edits left their values.
    EXPECT_EQ(preview.item(u"MemoCastka"_s).text, u"1 234,50"_s);
    EXPECT_EQ(preview.item(u"MemoPoznamka"_s, 2).text, typed);
    EXPECT_EQ(preview.item(u"MemoPoznamka"_s).text, u"první"_s);
    EXPECT_EQ(preview.item(u"MemoJen"_s).text, u"jen tady"_s);
    EXPECT_EQ(preview.item(u"MemoChybna"_s).text, u"chyba"_s);
    // The only message comes from the unknown column. For the amount, "1 234,50" and the stored
    // 1234.50 are the same number, so no warning about a different value appears and the page
    // keeps the form that was typed.
    ASSERT_EQ(person.messages.size(), 1u);
    EXPECT_TRUE(person.messages[0].text.contains(u"neni_takova"_s))
        << person.messages[0].text.toStdString();

    // "prehled.pdf" is written again when the preview closes, with the edited values.
    const QString pdf = pdfText(x.report_folder + u"prehled.pdf"_s);
    EXPECT_TRUE(pdf.contains(u"1 234,50"_s)) << pdf.toStdString();
    EXPECT_TRUE(pdf.contains(u"jen tady"_s));
}

// The preview stood open while the server dropped the connection (KILL from a second
// connection): the click opens it again and the value is stored.
TEST_F(WriteBack, AValueIsStoredAfterTheConnectionWasDropped) {
    start(editingTemplate(), editingLines);
    OpenPreview preview;
    onPreview = [&](const render::PreviewRequest& r) {
        preview.window = std::make_unique<engine::preview::PreviewWindow>(stage->report());
        stage->decoratePreview(*preview.window, r);
        preview.window->showPreview(false, false);
        // The connection is killed only after the window is up, so the click is the first thing to
        // meet the dead connection. Killing it earlier would test the preparation of the report
        // instead.
        testsupport::killConnection(session->mainConnection());
        person.valueAnswers = {u"A"_s}; // its option list is read on the new connection
        preview.click(u"MemoZaplaceno"_s);
    };
    render();
    ASSERT_TRUE(preview.window);
    // One editor and no message: the new connection is made without the person noticing, and the
    // value is not asked for again.
    EXPECT_EQ(person.valueEdits.size(), 1u);
    EXPECT_TRUE(person.messages.empty()) << person.messageTexts().join(u'|').toStdString();
    EXPECT_EQ(value(u"select zaplaceno from faktury where id = 1"_s), u"A"_s);
}

// What the server keeps of a value (with the program's empty SQL mode it cuts instead of
// refusing) is what the page shows, and the person is told; a row deleted meanwhile takes
// nothing.
TEST_F(WriteBack, TheStoredValueIsShownAndAMissingRowIsTold) {
    start(editingTemplate(), editingLines);
    OpenPreview preview;
    const QString longNote = QString(250, u'x');
    onPreview = [&](const render::PreviewRequest& r) {
        preview.window = std::make_unique<engine::preview::PreviewWindow>(stage->report());
        stage->decoratePreview(*preview.window, r);
        preview.window->showPreview(false, false);
        // The answers are used up in the order of the clicks below. The third is an empty string,
        // not a cancel, so it is written.
        person.valueAnswers = {u"123456789012345"_s, longNote, QString(), u"nové"_s};
        preview.click(u"MemoCastka"_s);      // beyond decimal(12,2)
        preview.click(u"MemoPoznamka"_s, 1); // beyond varchar(200)
        preview.click(u"MemoCastka"_s, 1);   // emptied: the server keeps 0
        // The row is deleted through the other connection after the page was made, so the memo
        // still carries the key 3 although no such row exists.
        database.connection().execute(u"delete from faktury where id = 3"_s);
        preview.click(u"MemoPoznamka"_s, 2);
    };
    render();
    ASSERT_TRUE(preview.window);
    // decimal(12,2) leaves ten digits before the point, so the fifteen typed digits are cut to the
    // largest value the column holds. Unlike a number that was stored as typed, it is shown on the
    // page in the database's own form.
    EXPECT_EQ(value(u"select castka from faktury where id = 1"_s), u"9999999999.99"_s);
    EXPECT_EQ(preview.item(u"MemoCastka"_s).text, u"9999999999.99"_s);
    EXPECT_EQ(preview.item(u"MemoPoznamka"_s, 1).text, QString(200, u'x'));
    EXPECT_EQ(preview.item(u"MemoCastka"_s, 1).text, u"0.00"_s);
    EXPECT_EQ(preview.item(u"MemoPoznamka"_s, 2).text, u"třetí"_s);
    // One message for each of the four clicks: three for values the server changed, one for the
    // missing row, whose memo keeps its former text.
    ASSERT_EQ(person.messages.size(), 4u) << person.messageTexts().join(u'|').toStdString();
    const QString otherwise = u"Databáze uložila jinou hodnotu, než byla zadána: "_s;
    EXPECT_EQ(person.messages[0].text, otherwise + u"9999999999.99"_s);
    EXPECT_EQ(person.messages[0].icon, prehledy::MessageIcon::Warning);
    EXPECT_EQ(person.messages[1].text, otherwise + QString(200, u'x'));
    EXPECT_EQ(person.messages[2].text, otherwise + u"0.00"_s);
    EXPECT_EQ(person.messages[3].text, u"Záznam už v databázi není, hodnota nebyla zapsána."_s);
}

TEST_F(WriteBack, HighlightGoesOnAndOffThroughTheSavedPagesFile) {
    start(editingTemplate(), editingLines);
    OpenPreview preview;
    QByteArray plain, on, off, resaved;
    onPreview = [&](const render::PreviewRequest& r) {
        preview.window = std::make_unique<engine::preview::PreviewWindow>(stage->report());
        stage->decoratePreview(*preview.window, r);
        preview.window->showPreview(false, false);
        // The untouched pages are saved before the first click, as the measure for the state after
        // switching the highlight off.
        stage->report().savePreparedPages(tmp.path() + u"/plain.fp3"_s);
        plain = bytesOf(tmp.path() + u"/plain.fp3"_s);

        auto* highlight = preview.window->findChild<QPushButton*>(u"highlightEditing"_s);
        auto* mail = preview.window->findChild<QPushButton*>(u"sendByMail"_s);
        // An ASSERT in a lambda leaves only the lambda; render() then goes on and the checks after
        // it still run.
        ASSERT_TRUE(highlight && mail);
        EXPECT_EQ(highlight->text(), u"zvýraznit editaci"_s);
        EXPECT_EQ(highlight->geometry(), QRect(5, 0, 120, 22));
        EXPECT_EQ(mail->text(), u"odeslat klientem"_s);
        EXPECT_EQ(mail->geometry(), QRect(130, 0, 120, 22));

        QTest::mouseClick(highlight, Qt::LeftButton);
        on = bytesOf(render::PreviewExtensions::savedPagesPath());
        EXPECT_EQ(preview.item(u"MemoCastka"_s).mark, QColor(0xEE, 0xEE, 0xEE));
        // The picture is made for a person to look at; no check depends on it. The window is
        // widened first so that the whole width of the page is in it.
        preview.window->resize(1300, 420);
        preview.window->zoomToPageWidth();
        preview.window->grab().save(qEnvironmentVariable("PREHLEDY_BINARY_DIR") +
                                    u"/prehledy/render/preview_highlight.png"_s);
        QTest::mouseClick(highlight, Qt::LeftButton);
        off = bytesOf(render::PreviewExtensions::savedPagesPath());
        // Saving once more from the report shows that the loaded pages themselves are back to
        // their former state, not only the file the button works with.
        stage->report().savePreparedPages(tmp.path() + u"/resaved.fp3"_s);
        resaved = bytesOf(tmp.path() + u"/resaved.fp3"_s);
    };
    render();
    // Without this check a callback that never ran would leave all the byte arrays empty, and the
    // comparisons of off and resaved with plain would pass.
    ASSERT_FALSE(plain.isEmpty());
    // The marker colour sits right after the hand cursor, before the memo's own colour.
    EXPECT_TRUE(on.contains("Cursor=\"-21\" Color=\"15658734\" Tag=\"1\""));
    EXPECT_TRUE(on.contains("Color=\"13434879\""));
    // Every object with the hand cursor gets the marker and nothing else does. The memo's own
    // colour stays in the text beside it, so switching off only has to take the marker out again.
    EXPECT_EQ(on.count("Color=\"15658734\""), plain.count("Cursor=\"-21\" "));
    EXPECT_EQ(off, plain);
    EXPECT_EQ(resaved, plain);

    // Pages without the hand cursor stay as they are.
    const QString none = u"<page><TfrxMemoView Name=\"M\" Tag=\"0\" Text=\"x\"/></page>"_s;
    EXPECT_EQ(render::toggleHighlight(none), none);
}

// A stand-in for xdg-email that records its arguments (one a line) and ends with `code`.
QString standInMailer(const QString& folder, int code) {
    // The file bears the name xdg-email because the program is found through PATH. A second call
    // for the same folder replaces the script, which is how the e-mail test changes the exit code.
    const QString path = folder + u"/xdg-email"_s;
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"%1\"\n"
                           "exit %2\n")
                .arg(folder + u"/args.txt"_s)
                .arg(code)
                .toUtf8());
    f.close();
    f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    return path;
}

TEST_F(WriteBack, EmailSendsAPdfCopyFromTheReportFolderAndRestoresThePreview) {
    start(editingTemplate(), editingLines);
    // Changed only after start(), so the report folder already exists under its plain name and
    // just the subject and the name of the PDF are affected.
    x.report_title = u"Úhrady 1/2"_s; // a separator in the title stays out of the path
    QTemporaryDir bin;
    standInMailer(bin.path(), 0);
    OpenPreview preview;
    QStringList arguments;
    int pagesBefore = 0, pagesAfter = 0;
    QString textBefore, textAfter;
    int selectsBefore = 0, selectsAfter = 0;
    onPreview = [&](const render::PreviewRequest& r) {
        preview.window = std::make_unique<engine::preview::PreviewWindow>(stage->report());
        stage->decoratePreview(*preview.window, r);
        preview.window->showPreview(false, false);
        // The page is edited before sending so that the attachment can be told from a report
        // prepared afresh: the new text has to be in the PDF.
        person.valueAnswers = {u"upraveno"_s};
        preview.click(u"MemoPoznamka"_s);
        pagesBefore = preview.window->pageCount();
        textBefore = preview.item(u"MemoPoznamka"_s).text;
        selectsBefore = int(trace().count(u"select zaplaceno from faktury"_s));
        {
            // The guard changes PATH only within the braces. The folder with the test's script
            // comes first, so it is taken before a mail program installed on the machine.
            testsupport::EnvironmentGuard path("PATH", bin.path() + u":/usr/bin:/bin"_s);
            QTest::mouseClick(preview.window->findChild<QPushButton*>(u"sendByMail"_s),
                              Qt::LeftButton);
        }
        arguments = QString::fromUtf8(bytesOf(bin.path() + u"/args.txt"_s)).split(u'\n');
        pagesAfter = preview.window->pageCount();
        textAfter = preview.item(u"MemoPoznamka"_s).text;
        selectsAfter = int(trace().count(u"select zaplaceno from faktury"_s));

        // A mail program that fails, and none at all: the number is shown.
        standInMailer(bin.path(), 3);
        {
            // PATH holds only the script's folder here. The script still starts, because its first
            // line names /bin/sh in full.
            testsupport::EnvironmentGuard path("PATH", bin.path());
            stage->extensions()->sendByMail(*preview.window);
        }
        {
            // This folder has no xdg-email, so the program cannot be started at all and the
            // message carries -1 in place of an exit code.
            testsupport::EnvironmentGuard path("PATH", tmp.path());
            stage->extensions()->sendByMail(*preview.window);
        }
    };
    render();
    // Four arguments give five parts, since the script ends each with a line break and the split
    // leaves an empty part after the last.
    ASSERT_EQ(arguments.size(), 5) << arguments.join(u'|').toStdString();
    EXPECT_EQ(arguments[0], u"--subject"_s);
    EXPECT_TRUE(arguments[1].startsWith(u"Úhrady 1/2 ("_s)) << arguments[1].toStdString();
    EXPECT_EQ(arguments[2], u"--attach"_s);
    const QString file = arguments[3];
    EXPECT_EQ(QFileInfo(file).absolutePath() + u'/', x.report_folder);
    // "Úhrady 1/2 (" is twelve characters long, so mid(12) is the rest of the subject with its
    // closing bracket. The file name must equal the subject except that the slash has become an
    // underscore.
    EXPECT_EQ(QFileInfo(file).fileName(), u"Úhrady 1_2 ("_s + arguments[1].mid(12) + u".pdf"_s);
    ASSERT_TRUE(QFileInfo::exists(file));
    EXPECT_TRUE(qpdfCheck(file));
    EXPECT_TRUE(pdfText(file).contains(u"upraveno"_s));
    // The pages as before; the report was not prepared again (its script did not run).
    EXPECT_EQ(pagesAfter, pagesBefore);
    EXPECT_EQ(textAfter, u"upraveno"_s);
    EXPECT_EQ(textBefore, textAfter);
    EXPECT_EQ(selectsAfter, selectsBefore);
    // Two messages for three sendings: the successful first one says nothing.
    EXPECT_EQ(person.messageTexts(), (QStringList{u"Chyba při generování emailu! (3)"_s,
                                                  u"Chyba při generování emailu! (-1)"_s}));
}

// The empty editing list makes this run one without editing, and "/aj" switches the texts to
// English. The request is then not modal, unlike the one for an editing run.
TEST_F(WriteBack, APreviewWithoutEditingHasOnlyTheEmailButton) {
    start(editingTemplate(), QString(), {u"/aj"_s});
    bool checked = false;
    onPreview = [&](const render::PreviewRequest& r) {
        EXPECT_FALSE(r.modal);
        engine::preview::PreviewWindow window(stage->report());
        stage->decoratePreview(window, r);
        window.showPreview(false, false);
        EXPECT_EQ(window.findChild<QPushButton*>(u"highlightEditing"_s), nullptr);
        auto* mail = window.findChild<QPushButton*>(u"sendByMail"_s);
        ASSERT_NE(mail, nullptr);
        EXPECT_EQ(mail->text(), u"send with eml.cl."_s);
        // The e-mail button keeps the place it has beside the highlight button and does not move
        // to the left edge.
        EXPECT_EQ(mail->x(), 130);
        // Without editing the memos carry no record key from the host and clicks do nothing.
        EXPECT_FALSE(window.onClickObject);
        // Set as the last step, so the check after render() fails both when the preview was never
        // requested and when the ASSERT above left the lambda early.
        checked = true;
    };
    render();
    EXPECT_TRUE(checked);
}

} // namespace
