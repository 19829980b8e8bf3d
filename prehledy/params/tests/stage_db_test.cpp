// The parameter stages against the real server: remembered values through def_ini and
// "iniho.ini", the web-mode filling, the copy from linked reports and the data collation with
// typed values that try to leave their literal.

#include "common/codec.h"
#include "db/connection.h"
#include "db/query.h"
#include "db/script_processor.h"
#include "db/statement_trace.h"
#include "params_database.h"
#include "prehledy/params/param_error.h"
#include "prehledy/params/parameter_stage.h"
#include "testsupport/scripted_interaction.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

using namespace params;

namespace {

QString s(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Gives each test a fresh def_ini table, an open connection whose statements are traced, and an
// empty temporary folder for the files the stages write.
class StageDb : public ::testing::Test {
protected:
    void SetUp() override {
        connection = std::make_unique<db::Connection>(paramstest::settings(), &trace);
        // The database is made once for the test binary, so rows left by an earlier test would
        // spoil the row counts unless the table is dropped here.
        connection->execute(u"drop table if exists def_ini"_s);
        connection->execute(u"create table def_ini (`id` int(6) NOT NULL AUTO_INCREMENT, "
                            "`iniho` text, `idp` int(4), `pcp` char(2), PRIMARY KEY (`id`))"_s);
        // A fatal failure in SetUp skips the test body, so no test runs without its folder.
        ASSERT_TRUE(dir.isValid());
        // File names are appended directly, so the folder has to end with a slash.
        folder = dir.path() + u'/';
    }

    QString readFile(const QString& name) { return common::readCp1250File(folder + name); }
    // The condition enters the statement as it stands, so the caller writes the quotes around text
    // values. Ordering by the growing id returns the rows in the order of insertion.
    QStringList defIni(const QString& where) {
        db::Query q(*connection, u"select iniho from def_ini where "_s + where + u" order by id"_s);
        q.open();
        QStringList rows;
        for (q.first(); !q.eof(); q.next())
            rows << q.text(0);
        return rows;
    }

    // Declared before the connection, which holds a pointer to it: members are destroyed in
    // reverse order, so the trace outlives the connection.
    db::StatementTrace trace{QString()};
    std::unique_ptr<db::Connection> connection;
    QTemporaryDir dir;
    QString folder;
};

// Builds entries from parameter lines alone. The callback returns an empty list, so this suits
// only parameters that need no option list.
ParameterEntries textEntries(const QStringList& lines) {
    ParameterSupport sup;
    sup.parameterLines = lines;
    return ParameterEntries(sup, false, [](const QString&) { return QStringList(); });
}

} // namespace

// The operator is stored as its position and the parameter of the unknown type X leaves no line,
// so three parameters give two saved lines.
TEST_F(StageDb, RememberedValuesRoundTripThroughDefIniAndIniho) {
    ParameterEntries e = textEntries({s("Text;t;S"), s("Datum;d;D"), s("Jiný;x;X")});
    e.rows[0].operatorIndex = 6;
    // The value holds both kinds of quotes, a backslash, a semicolon and comment marks; file and
    // table must keep it character for character.
    e.rows[0].text = s("a\"b\\c'; -- #");
    e.rows[1].dateText = s("01.02.2024");
    const QStringList saved = saveRememberedValues(e, *connection, folder, 12, s("07"));
    const QString expected = s("t;6;a\"b\\c'; -- #\r\nd;0;01.02.2024\r\n");
    // The returned lines carry no line ends, while the file and the column end every line, the
    // last one too, with CR LF.
    EXPECT_EQ(saved.join(u"\r\n"_s) + u"\r\n"_s, expected);
    EXPECT_EQ(readFile(u"iniho.ini"_s), expected);
    EXPECT_EQ(defIni(u"idp = 12 and pcp = \"07\""_s), QStringList{expected});

    // A second save updates the row of this PC and report.
    e.rows[0].text = s("Škoda");
    saveRememberedValues(e, *connection, folder, 12, s("07"));
    // Report and PC together identify a row: 12/07 is updated, 12/08 and 13/07 are new, which
    // makes the three rows counted below.
    saveRememberedValues(e, *connection, folder, 12, s("08"));
    saveRememberedValues(e, *connection, folder, 13, s("07"));
    EXPECT_EQ(defIni(u"idp = 12 and pcp = \"07\""_s),
              QStringList{s("t;6;Škoda\r\nd;0;01.02.2024\r\n")});
    EXPECT_EQ(defIni(u"true"_s).size(), 3);

    // The values read back as the initial values of the next run.
    ParameterSupport sup;
    sup.parameterLines = {s("Text;t;S"), s("Datum;d;D")};
    sup.initialLines = common::splitLines(readFile(u"iniho.ini"_s));
    ParameterEntries next(sup, false, [](const QString&) { return QStringList(); });
    EXPECT_EQ(next.rows[0].text, s("Škoda"));
    EXPECT_EQ(next.rows[0].operatorText(true), s("CONTAINS"));
    EXPECT_EQ(next.rows[1].dateText, s("01.02.2024"));
}

TEST_F(StageDb, WebModeFillsInihoFromTheValuesOfItsPc) {
    // The doubled backslashes leave \r\n for the server, which turns them into a real line end
    // inside the stored text.
    connection->execute(u"insert into def_ini (iniho, idp, pcp) values "
                        "(\"t;0;pc05\\r\\n\", 5, \"05\"), (\"t;0;pc07\\r\\n\", 5, \"07\")"_s);
    fillWebRememberedValues(*connection, folder, 5, s("07"), false);
    EXPECT_EQ(readFile(u"iniho.ini"_s), s("t;0;pc07\r\n"));
    // A PC code with a quote cannot change the statement; nothing matches.
    fillWebRememberedValues(*connection, folder, 5, s("07\" or \"1"), false);
    // When nothing matches, the file is emptied and not left alone; otherwise the values of the
    // previous call, pc07, would pass for those of this one.
    EXPECT_EQ(readFile(u"iniho.ini"_s), QString());
    EXPECT_TRUE(QFile::exists(folder + u"iniho.ini"_s));
    // With the last argument true and no PC code, the row of PC 05 is read.
    fillWebRememberedValues(*connection, folder, 5, QString(), true);
    EXPECT_EQ(readFile(u"iniho.ini"_s), s("t;0;pc05\r\n"));
    fillWebRememberedValues(*connection, folder, 6, s("07"), false);
    EXPECT_EQ(readFile(u"iniho.ini"_s), QString());
}

TEST_F(StageDb, CopyFromLinkedReportsAsksAndCopies) {
    connection->execute(u"insert into def_ini (iniho, idp, pcp) values "
                        "(\"sklad_id;0;3\\r\\nsklad_id;1;4\\r\\n\", 12, \"07\")"_s);
    ParameterSupport sup;
    sup.linkLines = {s("sklad,12,sklad_id")};
    // The support is put together by hand here, so the flag has to be set along with the link
    // lines.
    sup.hasLinks = true;
    sup.initialLines = {s("sklad;0;0")};

    prehledy::ScriptedInteraction person;
    // The answers are used in order: the first call is refused, the second accepted.
    person.questionAnswers = {false, true};
    // The refused call works on a copy, so its result can be compared with the untouched original.
    ParameterSupport refused = sup;
    copyFromLinkedReports(refused, *connection, s("07"), person);
    EXPECT_EQ(refused.initialLines, sup.initialLines);
    copyFromLinkedReports(sup, *connection, s("07"), person);
    EXPECT_EQ(sup.initialLines, QStringList{s("sklad;1;4")});
    // Fatal on a wrong count, because the lines below index the first question.
    ASSERT_EQ(person.questions.size(), 2u);
    EXPECT_EQ(person.questions[0].text, s("Převzít hodnoty parametrů z připojeného přehledu?"));
    EXPECT_EQ(person.questions[0].caption, s("Prehledy"));
    EXPECT_EQ(person.questions[0].acceptButton, s("převzít"));
    EXPECT_EQ(person.questions[0].rejectButton, s("storno"));

    // Web mode: nobody answers, nothing is asked and nothing copied.
    prehledy::ScriptedInteraction web;
    // An accepting answer stands ready, so a question asked by mistake would show up as copied
    // values.
    web.isAttended = false;
    web.questionAnswers = {true};
    sup.initialLines = {s("sklad;0;0")};
    copyFromLinkedReports(sup, *connection, s("07"), web);
    EXPECT_TRUE(web.questions.empty());
    EXPECT_EQ(sup.initialLines, QStringList{s("sklad;0;0")});
}

// Runs typed values with quotes, backslashes and comment marks through a real script. They must
// stay data: each insert writes its rows only if its condition compares with the complete value.
TEST_F(StageDb, CollationKeepsTheStatementStructureForHostileValues) {
    connection->execute(u"drop table if exists sklady"_s);
    connection->execute(u"create table sklady (nazev varchar(20), cislo varchar(20))"_s);
    connection->execute(
        u"insert into sklady values (\"Hlavní\", \"H\\\"1\"), (\"Je\\\"n\", \"J\")"_s);
    connection->execute(u"drop table if exists vysledek"_s);

    ParameterSupport sup;
    // For Sklad the first pair names the table and column shown, the second the column whose value
    // enters the statement: item 0 shows Hlavní and yields H"1.
    sup.parameterLines = {s("Text;t;S"), s("Seznam;m;S"),
                          s("Sklad;sklad;T;sklady,nazev;sklady,cislo"), s("Počet;n;N")};
    // The first text ends in a backslash, which would swallow the closing quote if it were not
    // doubled. Operator 7 splits its text at the commas into three values, and 2,5 becomes 2.5.
    sup.initialLines = {s("t;0;x\" or 1=1 -- \\"), s("m;7;a\\\",b'/*,c#"), s("sklad;0;0"),
                        s("n;1;2,5")};
    ParameterEntries e = buildEntries(sup, false, *connection);
    ASSERT_EQ(e.rows[2].listItems, (QStringList{s("Hlavní"), s("Je\"n")}));

    // #key# is replaced by the value alone, %key% by the operator with the value, so "3 %n%"
    // becomes a comparison of 3 with >= 2.5.
    const QString script =
        s("create table vysledek (k varchar(10), v varchar(60));\r\n"
          "insert into vysledek select \"t\", #t# from dual where 1 %t% or 1;\r\n"
          "insert into vysledek select \"m\", nazev from sklady where \"b'/*\" %m% and "
          "\"a\\\\\\\"\" %m% and \"c#\" %m%;\r\n"
          "insert into vysledek select \"sklad\", #sklad# from dual where \"H\\\"1\" %sklad%;\r\n"
          "insert into vysledek select \"n\", #n# from dual where 3 %n%;\r\n");
    db::ScriptProcessor processor(*connection);
    // Forgets the statements of the preparation, so that the count below covers the script only.
    trace.clearMemory();
    const QString summary =
        collateParameters(e, script, {s(" = \"07\""), {}, {}}, *connection, folder,
                          [&](const QString& text) { processor.execute(text); });
    // The finished script is also kept in a file, where the inner quote has its backslash and the
    // backslash is doubled.
    EXPECT_TRUE(readFile(u"hotov.sql"_s).contains(s("\"x\\\" or 1=1 -- \\\\\"")));

    db::Query q(*connection, u"select k, v from vysledek order by k"_s);
    q.open();
    QStringList rows;
    for (q.first(); !q.eof(); q.next())
        rows << q.text(0) + u'=' + q.text(1);
    EXPECT_EQ(rows, (QStringList{s("m=Hlavní"), s("m=Je\"n"), s("n=2.5"), s("sklad=H\"1"),
                                 s("t=x\" or 1=1 -- \\")}));
    // Five statements reached the server, as the author wrote them.
    int executed = 0;
    // One create table and four inserts make five; a value that broke out of its literal could
    // change this number.
    for (const QString& line : trace.lines())
        executed += line.contains(u" execute "_s) ? 1 : 0;
    EXPECT_EQ(executed, 5) << trace.lines().join(u'\n').toStdString();
    // The summary, which the person reads, shows the values as they were typed or read.
    EXPECT_EQ(summary, s(" Text = \"x\" or 1=1 -- \\\", Seznam  IN (\"a\\\"\",\"b'/*\",\"c#\"), "
                         "Sklad = \"H\"1\", Počet >= 2.5"));

    // A number that is not a number is a parameter error; nothing is run.
    e.rows[3].text = s("1; drop table vysledek");
    // The callback only notes that it was called, which shows that the number is checked before
    // any part of the script runs.
    bool ran = false;
    EXPECT_THROW(
        collateParameters(e, script, {}, *connection, folder, [&](const QString&) { ran = true; }),
        ParameterError);
    EXPECT_FALSE(ran);
}
