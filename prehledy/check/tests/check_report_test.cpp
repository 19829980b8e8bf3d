// The check's reports: the JSON read back field by field, the HTML parsed as XML with every text
// escaped, the PDF read back as text and its first page saved as a picture, the error of a file
// that cannot be written, and the time a large catalogue's reports take.

#include "prehledy/check/check_report.h"

#include "engine/template/reader.h"
#include "testsupport/application_environment.h"
#include "testsupport/program_folder.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <functional>

namespace check {
namespace {

// Texts from outside: SQL with < & and quotes, Czech letters, brackets a template would take
// for an expression.
const QString errorTitle = u"Tržby <měsíc> & \"DPH\" 's'"_s;
// JSON and HTML have to give this text back unchanged, line break included. The PDF test looks for
// the piece [titul] alone, which shows that the brackets were printed as they stand and not
// evaluated.
const QString sqlText = u"Server odmítl příkaz: select * from faktury where castka < 3 & "
                        u"typ = \"Ž\" [titul]\nřádek 2"_s;
// The PDF test searches for this text as one piece, after turning the line breaks of pdftotext
// into blanks.
const QString fontText = u"Písmo „Wingdings“ chybí; tiskne se Liberation Sans."_s;
const QString cleanTitle = u"Čistá sestava: ěščřžýáíéůú ĚŠČŘŽÝÁÍÉŮÚ"_s;

// One definition for each state the reports tell apart: 12 has an error and a warning, 13 a
// warning alone, 14 something not checked, 15 nothing. The tests rest on these numbers (1 error, 2
// warnings, 1 not checked, ids rising by one from 12), so a change here has to be carried into
// their expected counts and lists.
CheckResult smallResult() {
    CheckResult r;
    r.database = u"účetnictví"_s;
    r.server = u"10.11.6-MariaDB"_s;
    r.checkedAt = u"2027-01-05 10:30:00"_s;
    // JSON keeps the raw 1234, while the HTML and PDF tests expect it in seconds with one decimal:
    // 1.2 s in English, 1,2 s in Czech.
    r.milliseconds = 1234;
    r.definitions = {
        {12,
         errorTitle,
         {{kind::sqlStatement, Severity::Error, u"dotaz:2"_s, sqlText},
          {kind::templateFont, Severity::Warning, u"sesta:Memo<1>"_s, fontText}}},
        {13,
         u"Upozornění"_s,
         {{kind::templateObject, Severity::Warning, u"sesta:Chart1"_s,
           u"Objekt se nevykreslí."_s}}},
        {14,
         u"Neověřená"_s,
         {{kind::sqlObject, Severity::NotChecked, u"pripr:1"_s,
           u"Tabulku tmp_obraty vytváří skript."_s}}},
        {15, cleanTitle, {}},
    };
    return r;
}

// A file that cannot be opened gives empty bytes, which neither the JSON nor the XML parser
// accepts, so a report that was never written fails the test at its parse check.
QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Gives back the standard output alone. A program that does not start leaves it empty, so the
// caller's search for expected texts fails and no separate check of the start is needed. The wait
// ends after 60 seconds.
QString run(const QString& program, const QStringList& arguments) {
    QProcess p;
    p.start(program, arguments);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// GoogleTest makes a new fixture object for each test, so each one writes into its own temporary
// folder, which goes away with the fixture.
class CheckReport : public ::testing::Test {
protected:
    // Only builds the path; the file comes into being when a writer or the test itself opens it.
    QString file(const QString& name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};

TEST_F(CheckReport, JsonReadsBackFieldByField) {
    writeJson(smallResult(), file(u"k.json"_s));
    QJsonParseError error;
    const QJsonObject o = QJsonDocument::fromJson(bytesOf(file(u"k.json"_s)), &error).object();
    // Has to stop the test: after a parse error the object is empty, and the checks below would
    // add a row of failures that hide the cause.
    ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    EXPECT_EQ(o[u"database"_s].toString(), u"účetnictví"_s);
    EXPECT_EQ(o[u"server"_s].toString(), u"10.11.6-MariaDB"_s);
    EXPECT_EQ(o[u"checked_at"_s].toString(), u"2027-01-05 10:30:00"_s);
    EXPECT_EQ(o[u"milliseconds"_s].toInteger(), 1234);
    // The summary counts findings over the whole catalogue, except with_errors, which counts
    // definitions. The two warnings come from different definitions, one from 12 and one from 13.
    const QJsonObject s = o[u"summary"_s].toObject();
    EXPECT_EQ(s[u"definitions"_s].toInt(), 4);
    EXPECT_EQ(s[u"with_errors"_s].toInt(), 1);
    EXPECT_EQ(s[u"errors"_s].toInt(), 1);
    EXPECT_EQ(s[u"warnings"_s].toInt(), 2);
    EXPECT_EQ(s[u"not_checked"_s].toInt(), 1);

    const QJsonArray d = o[u"definitions"_s].toArray();
    ASSERT_EQ(d.size(), 4);
    // Definition 14 has nothing but a NotChecked finding and still counts as ok here. The HTML
    // page marks the same definition as not_checked, so the two lists of expected states differ on
    // purpose.
    const QStringList statuses{u"error"_s, u"warning"_s, u"ok"_s, u"ok"_s};
    for (qsizetype i = 0; i < 4; ++i) {
        EXPECT_EQ(d[i][u"id"_s].toInteger(), 12 + i);
        EXPECT_EQ(d[i][u"status"_s].toString(), statuses[i]) << i;
    }
    EXPECT_EQ(d[0][u"title"_s].toString(), errorTitle);
    EXPECT_EQ(d[3][u"title"_s].toString(), cleanTitle);
    EXPECT_TRUE(d[3][u"findings"_s].toArray().isEmpty());
    const QJsonArray f = d[0][u"findings"_s].toArray();
    ASSERT_EQ(f.size(), 2);
    EXPECT_EQ(f[0][u"kind"_s].toString(), u"sql_statement"_s);
    EXPECT_EQ(f[0][u"severity"_s].toString(), u"error"_s);
    EXPECT_EQ(f[0][u"where"_s].toString(), u"dotaz:2"_s);
    EXPECT_EQ(f[0][u"text"_s].toString(), sqlText);
    EXPECT_EQ(f[1][u"severity"_s].toString(), u"warning"_s);
    EXPECT_EQ(f[1][u"text"_s].toString(), fontText);
    EXPECT_EQ(d[2][u"findings"_s][0][u"severity"_s].toString(), u"not_checked"_s);
}

// The page is well-formed XML: whatever a finding holds comes back as text, never as markup.
TEST_F(CheckReport, HtmlParsesAsXmlWithEveryTextEscaped) {
    for (const bool english : {false, true}) {
        const QString path = file(english ? u"en.html"_s : u"cs.html"_s);
        writeHtml(smallResult(), path, english);
        const QByteArray bytes = bytesOf(path);
        QXmlStreamReader xml(bytes);
        // One pass over the page fills these: the classes of the list entries, the classes of the
        // table rows and the text inside the clean section, each in page order.
        QStringList texts, tocClasses, rowClasses;
        QString cleanList;
        bool inClean = false;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement()) {
                const QString cls = xml.attributes().value(u"class"_s).toString();
                // The title attribute tells the entries of interest from other list items, so the
                // page has to keep it on them for this list to fill.
                if (xml.name() == u"li" && xml.attributes().hasAttribute(u"title"_s))
                    tocClasses << cls;
                // Rows without a class are passed over, which leaves one entry per finding.
                if (xml.name() == u"tr" && !cls.isEmpty())
                    rowClasses << cls;
                // Set anew at the start of each section, so a later section of another class
                // switches the collecting off again.
                if (xml.name() == u"section")
                    inClean = cls == u"clean";
            }
            if (xml.isCharacters()) {
                // The reader may hand over one text in several pieces. They are joined without a
                // separator below, so that a text cut between two pieces is still found whole.
                texts << xml.text().toString();
                if (inClean)
                    cleanList += xml.text();
            }
        }
        // The loop also ends at the first syntax error, because atEnd() is then true. Without this
        // check a page read only in part would be judged by the lists collected so far.
        ASSERT_FALSE(xml.hasError())
            << xml.errorString().toStdString() << " at line " << xml.lineNumber();
        const QString all = texts.join(QString());
        for (const QString& outside :
             {errorTitle, sqlText, fontText, cleanTitle, u"sesta:Memo<1>"_s, u"účetnictví"_s})
            EXPECT_TRUE(all.contains(outside)) << outside.toStdString();
        // Looks at the bytes as written, before any parser has turned entities back into
        // characters: the raw < of the three texts must not occur.
        EXPECT_FALSE(bytes.contains("<měsíc>") || bytes.contains("< 3 &") ||
                     bytes.contains("Memo<1>"));
        // One entry per definition in the order 12 to 15, with the class of its worst finding.
        EXPECT_EQ(tocClasses, (QStringList{u"error"_s, u"warning"_s, u"not_checked"_s, u"ok"_s}));
        // Four findings give four rows: two of definition 12, then one each of 13 and 14. The
        // clean definition adds none.
        EXPECT_EQ(rowClasses,
                  (QStringList{u"error"_s, u"warning"_s, u"warning"_s, u"not_checked"_s}));
        EXPECT_TRUE(cleanList.contains(cleanTitle));
        EXPECT_FALSE(cleanList.contains(errorTitle));
        EXPECT_TRUE(all.contains(english ? u"Severity"_s : u"Závažnost"_s));
        EXPECT_TRUE(all.contains(english ? u"1.2 s"_s : u"1,2 s"_s));
        // Matches definition 12, which has one finding of each sort; the whole result holds two
        // warnings.
        EXPECT_TRUE(
            all.contains(english ? u"errors: 1, warnings: 1"_s : u"chyb: 1, upozornění: 1"_s));
    }
}

// Reads the template on its own first, so that a fault in it shows as a list of warnings and not
// merely as a text missing from the PDF. The PDF is then written in Czech and afterwards in
// English.
TEST_F(CheckReport, PdfThroughTheDeliveredTemplate) {
    const testsupport::ProgramFolder program;
    const QStringList warnings =
        engine::readTemplateFile(program.path() + u"kontrola.fr3"_s).warnings;
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(u'\n').toStdString();
    const QString path = file(u"k.pdf"_s);
    writePdf(smallResult(), path, false);
    // The argument "-" makes pdftotext write to its standard output, which run() returns.
    const QString text = run(u"pdftotext"_s, {path, u"-"_s});
    // pdftotext may break a long text where the memo wrapped it.
    const QString flat = QString(text).replace(u'\n', u' ');
    // "Strana 1 / 1" requires the whole small result to fit on one page, so a longer smallResult()
    // may need another page count here.
    for (const QString& expected :
         {u"Kontrola katalogu sestav"_s, u"účetnictví"_s, u"2027-01-05 10:30:00"_s, u"1,2 s"_s,
          errorTitle, cleanTitle, fontText, u"[titul]"_s, u"dotaz:2"_s, u"Závažnost"_s, u"chyba"_s,
          u"upozornění"_s, u"neověřeno"_s, u"bez nálezů"_s, u"Strana 1 / 1"_s,
          u"Definice prošla všemi kontrolami."_s})
        EXPECT_TRUE(flat.contains(expected)) << expected.toStdString() << "\n"
                                             << text.toStdString();
    // Lies outside the temporary folder, so the picture can still be looked at after the test has
    // ended.
    const QString picture =
        qEnvironmentVariable("PREHLEDY_BINARY_DIR") + u"/prehledy/check/check-report"_s;
    // A picture left by an earlier run would satisfy the check for its existence below.
    QFile::remove(picture + u".png"_s);
    // With -f 1 and -l 1 only the first page is drawn, and -singlefile keeps the page number out
    // of the name, so the result is exactly picture plus .png.
    EXPECT_EQ(QProcess::execute(u"pdftoppm"_s, {u"-png"_s, u"-r"_s, u"60"_s, u"-f"_s, u"1"_s,
                                                u"-l"_s, u"1"_s, u"-singlefile"_s, path, picture}),
              0);
    EXPECT_TRUE(QFile::exists(picture + u".png"_s));

    // Goes to the same path, so the English report has to replace the Czech one.
    writePdf(smallResult(), path, true);
    const QString english = run(u"pdftotext"_s, {path, u"-"_s});
    for (const QString& expected :
         {u"Report catalogue check"_s, u"Severity"_s, u"Page 1 / 1"_s, u"1.2 s"_s, u"clean"_s})
        EXPECT_TRUE(english.contains(expected)) << expected.toStdString();
}

TEST_F(CheckReport, AFileThatCannotBeWrittenNamesItself) {
    // Needed for the PDF writer: without its template it would fail over that and not over the
    // path under test.
    const testsupport::ProgramFolder program;
    QFile plain(file(u"soubor"_s));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    const QString path = file(u"soubor/zpráva"_s); // below a plain file: never writable
    // Wraps the writers into one signature, so that the same checks of the error run over all
    // three.
    const std::pair<const char*, std::function<void(const QString&)>> writers[] = {
        {"json", [](const QString& p) { writeJson(smallResult(), p); }},
        {"html", [](const QString& p) { writeHtml(smallResult(), p, false); }},
        {"pdf", [](const QString& p) { writePdf(smallResult(), p, true); }},
    };
    for (const auto& [name, write] : writers) {
        try {
            write(path);
            ADD_FAILURE() << name << ": no error";
        } catch (const common::Error& error) {
            // text() gives the Czech sentence and wording(true) the English one, whatever language
            // the report was asked for in. Both have to name the path.
            EXPECT_TRUE(error.text().startsWith(u"Nelze zapsat soubor "_s + path))
                << name << ": " << error.text().toStdString();
            EXPECT_TRUE(error.wording(true).startsWith(u"Cannot write the file "_s + path)) << name;
            EXPECT_EQ(error.place().file, path) << name;
        }
        EXPECT_FALSE(QFile::exists(path));
    }
}

// Nothing checked still gives whole reports; a site without the template is told its name.
TEST_F(CheckReport, AnEmptyCheckAndAMissingTemplate) {
    const testsupport::ProgramFolder program;
    CheckResult empty;
    empty.database = u"prazdna"_s;
    writeHtml(empty, file(u"e.html"_s), false);
    EXPECT_TRUE(QString::fromUtf8(bytesOf(file(u"e.html"_s)))
                    .contains(u"Žádná definice nebyla zkontrolována."_s));
    writePdf(empty, file(u"e.pdf"_s), false);
    EXPECT_TRUE(run(u"pdftotext"_s, {file(u"e.pdf"_s), u"-"_s}).contains(u"prazdna"_s));

    // Comes after the empty PDF above, which still needs the template.
    ASSERT_TRUE(QFile::remove(program.path() + u"kontrola.fr3"_s));
    try {
        writePdf(empty, file(u"m.pdf"_s), false);
        ADD_FAILURE() << "no error";
    } catch (const common::Error& error) {
        EXPECT_TRUE(error.text().contains(u"kontrola.fr3"_s)) << error.text().toStdString();
        EXPECT_TRUE(error.wording(true).contains(u"template"_s));
    }
    // The name m.pdf is used by no earlier step, so a file found here could only come from the
    // failed call.
    EXPECT_FALSE(QFile::exists(file(u"m.pdf"_s)));
}

TEST_F(CheckReport, AThousandDefinitionsAreWrittenQuickly) {
    const testsupport::ProgramFolder program;
    CheckResult large = smallResult();
    large.definitions.clear();
    for (int i = 1; i <= 1000; ++i) {
        DefinitionResult d{i, u"Sestava č. %1 – přehled tržeb podle středisek"_s.arg(i), {}};
        // k runs from 0 to 4, so the severities get the values 0, 1, 2, 0, 1 and each definition
        // mixes all three.
        for (int k = 0; k < 5; ++k)
            d.findings.append({kind::sqlObject, Severity(k % 3), u"dotaz:%1"_s.arg(k + 1),
                               u"Tabulka „obraty_%1“ neexistuje; dotaz čte sloupce castka, "
                               u"stredisko a datum, které nelze ověřit."_s.arg(k)});
        large.definitions.append(d);
    }
    const std::pair<const char*, std::function<void()>> writers[] = {
        {"json", [&] { writeJson(large, file(u"l.json"_s)); }},
        {"html", [&] { writeHtml(large, file(u"l.html"_s), false); }},
        {"pdf", [&] { writePdf(large, file(u"l.pdf"_s), false); }},
    };
    for (const auto& [name, write] : writers) {
        QElapsedTimer timer;
        timer.start();
        write();
        const qint64 ms = timer.elapsed();
        std::printf("1000 definitions x 5 findings, %s: %lld ms\n", name, qlonglong(ms));
        // The limit of 15 seconds applies to each writer by itself, not to the three together.
        EXPECT_LT(ms, 15000) << name;
    }
    // Guards the timing: a PDF that was quick because little was written into it would be too
    // small.
    EXPECT_GT(QFile(file(u"l.pdf"_s)).size(), 100000);
}

} // namespace
} // namespace check
