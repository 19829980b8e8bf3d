// The templates of a definition checked without running them: loading, the script, objects,
// fonts, the data sets and fields against the query's columns, Zapis/Test actions.

#include "prehledy/check/template_check.h"

#include "common/site.h"
#include "engine/pages/text.h"
#include "testsupport/application_environment.h"
#include "testsupport/program_folder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A small template over the host's data set: `objects` go into its master band, `script`
// is its script (XML-escaped by the caller where needed).
QByteArray fixture(const QString& objects, const QString& script = u"begin&#13;&#10;end."_s,
                   const QString& masterDataSet = u"frxDBDataset1"_s) {
    // The multi-argument arg() fills the three places in one pass, so a percent sign inside a
    // script or memo text is not taken for another place. The values land inside XML attributes,
    // so callers write quotes and angle brackets as character references; line ends need them too,
    // because an XML reader turns a raw line break in an attribute into a space, and the script
    // line numbers expected below would shift. MemoTitul is part of each fixture: its [podtitul]
    // is not among the declared variables, yet the clean case expects no finding for it.
    return uR"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport Version="4.11.4" ScriptLanguage="PascalScript" ScriptText.Text="%1">
  <Datasets><item DataSet="frxDBDataset1" DataSetName="frxDBDataset1"/></Datasets>
  <Variables><item Name=" Prehledy"/><item Name="titul" Value="''"/><item Name="mez" Value="100"/></Variables>
  <TfrxReportPage Name="Page1" PaperWidth="210" PaperHeight="297" PaperSize="9">
    <TfrxReportTitle Name="ReportTitle1" Height="40" Top="0" Width="718">
      <TfrxMemoView Name="MemoTitul" Width="400" Height="18" Font.Name="Arial" ParentFont="False" Text="[titul] [podtitul] [mez] [Date] [Page#]"/>
    </TfrxReportTitle>
    <TfrxMasterData Name="MasterData1" Height="18" Top="60" Width="718" DataSet="%2" DataSetName="%2">
      %3
    </TfrxMasterData>
  </TfrxReportPage>
</TfrxReport>
)"_s.arg(script, masterDataSet, objects)
        .toUtf8();
}

// The numbers, not the positions, tie the values to their places: the font is %3 although it
// stands before the text, which is %2. The text must arrive already escaped for an attribute.
QString memo(const QString& name, const QString& text, const QString& font = u"Arial"_s) {
    return uR"(<TfrxMemoView Name="%1" Left="0" Width="100" Height="18" Font.Name="%3" ParentFont="False" Text="%2"/>)"_s
        .arg(name, text, font);
}

// Builds a definition with just the three columns these tests need. An absent optional means a
// NULL column, which makes the check turn to the delivered default; an empty byte array is a
// stored but empty template, which is reported as one that does not load. By default the report is
// no graph report ("N"), so sestaGraf matters only together with graf "A".
check::Definition definition(const std::optional<QByteArray>& sesta, const QString& graf = u"N"_s,
                             const std::optional<QByteArray>& sestaGraf = std::nullopt) {
    check::Definition d;
    d.id = 1;
    d.title = u"Faktury"_s;
    const auto column = [](const std::optional<QByteArray>& bytes) {
        check::Definition::Column c;
        // Null is kept apart from the content, since an empty text alone could not tell a NULL
        // column from a stored empty one.
        c.null = !bytes;
        if (bytes) {
            c.bytes = *bytes;
            // The same content is given both raw and decoded; the templates declare UTF-8, so the
            // decoding agrees with their header.
            c.text = QString::fromUtf8(*bytes);
        }
        return c;
    };
    d.columns.insert(u"sesta"_s, column(sesta));
    d.columns.insert(u"sesta_graf"_s, column(sestaGraf));
    d.columns.insert(u"graf"_s, column(graf.toUtf8()));
    return d;
}

// The check over one definition, with no server behind the connection: nothing may reach it.
struct Checked {
    QList<check::Finding> findings;
    check::TemplateFacts facts;
};

// Runs the check with a fixed schema of one table, so the expected Zapis and Test findings depend
// on no database. The columns argument stands for what the query would return, and english
// switches the language of the finding texts.
Checked runCheck(const check::Definition& d, const check::QueryColumns& columns,
                 bool english = false) {
    db::Connection unopened;
    check::Schema schema;
    // The table name is in lower case on purpose of the comparison: an action on 'Faktury' is
    // expected to give an error, while 'faktury' passes. A test that uses another table or column
    // in an action has to add it here.
    schema.addTable(u"faktury"_s, {u"id"_s, u"zaplaceno"_s, u"poznamka"_s});
    check::CheckContext context{unopened, schema, {}, {}, english};
    Checked c;
    // The collector writes into the list inside c, so c has to be declared before it; the findings
    // are then returned together with the facts.
    check::Findings findings(c.findings);
    c.facts = check::checkTemplates(d, columns, context, findings);
    return c;
}

// One finding a case waits for. Kind, severity and place must be equal, while the text need only
// contain the given part, so wording around it may change without breaking the test.
struct Expected {
    QString kind;
    check::Severity severity;
    QString where;
    QString text; // a part of the finding's text
};

// Lists the findings one per line for failure messages. Each starts with a line break, so the list
// stands apart from the words before it; an empty list gives an empty string.
std::string describe(const QList<check::Finding>& findings) {
    QString s;
    for (const check::Finding& f : findings)
        s += u"\n  %1 %2 %3: %4"_s.arg(f.kind, check::severityName(f.severity), f.where, f.text);
    return s.toStdString();
}

// Mixed case matters here: the clean case reads "castka" and "CISLO" against Castka and Cislo, so
// it fails if field names start to be compared by case.
const QStringList demoColumns = {u"id"_s, u"Cislo"_s, u"Castka"_s, u"datum"_s, u"akce"_s};

} // namespace

// Table-driven: each case is a stored template, the query's columns and the full set of findings.
// Adding a kind of finding means adding a row; a new finding on an existing row breaks its count.
TEST(TemplateCheck, FindingsOfEachKind) {
    using S = check::Severity;
    // The replacement font is asked from the engine instead of being written out, so the expected
    // text follows the engine's own mapping.
    const QString standIn = engine::mapFontFamily(u"Kalvor Grotesk"_s);
    struct Case {
        const char* name;
        QByteArray sesta;
        // Without a value the query's columns are unknown, and the fields then give a single
        // NotChecked finding instead of one error per field.
        std::optional<QStringList> columns;
        // Must be complete, since the number of findings is compared too. A template_load finding
        // has to come first, because the loaded flag is judged from the first entry.
        QList<Expected> expected;
    };
    // Places read as column, then object or script line: a bad assignment on the second script
    // line is "sesta:script:2". Repeats are folded per object, so "splatnost" twice in Memo1 is
    // one finding, while a missing data set or font is reported once for the template at the first
    // object using it: frxDBDataset2 is placed at MasterData1 though Memo1 reads it as well. A
    // broken expression does not hide the next one in the same memo: "(1 + " gives a warning and
    // the missing field beside it still gives an error.
    const QList<Case> cases = {
        {"a clean template over matching columns",
         fixture(
             memo(u"Memo1"_s,
                  u"[frxDBDataset1.&#34;castka&#34;] [frxDBDataset1.&#34;CISLO&#34;]"_s) +
                 memo(u"Memo2"_s, u"[SUM(&#60;frxDBDataset1.&#34;Castka&#34;&#62;,MasterData1)]"_s,
                      u"Tahoma"_s) +
                 uR"(<TfrxMemoView Name="Memo3" Width="50" Height="18" DataSet="frxDBDataset1" DataField="datum"/>)"_s,
             u"var n: integer;&#13;&#10;begin&#13;&#10;  n := "
             u"&#60;frxDBDataset1.&#34;id&#34;&#62;;&#13;&#10;"
             u"  if Test('faktury;zaplaceno;AN;id;a;b', '1') then n := 0;&#13;&#10;end."_s),
         demoColumns,
         {}},
        {"a file that is no template",
         QByteArray("<html><body>no template</body></html>"),
         demoColumns,
         {{u"template_load"_s, S::Error, u"sesta"_s, u"Šablona se nenačte"_s}}},
        {"an empty stored template",
         QByteArray(""),
         demoColumns,
         {{u"template_load"_s, S::Error, u"sesta"_s, u"Šablona se nenačte"_s}}},
        {"a script that does not compile",
         fixture(memo(u"Memo1"_s, u"x"_s), u"begin&#13;&#10;  x := ;&#13;&#10;end."_s),
         demoColumns,
         {{u"template_script"_s, S::Error, u"sesta:script:2"_s, u"nepřeloží"_s}}},
        {"a memo expression that does not compile, beside one that names a missing field",
         fixture(memo(u"Memo1"_s, u"[(1 + ] [frxDBDataset1.&#34;splatnost&#34;]"_s)),
         demoColumns,
         {{u"template_object"_s, S::Warning, u"sesta:Memo1"_s, u"nepřeloží"_s},
          {u"template_data"_s, S::Error, u"sesta:Memo1"_s, u"splatnost"_s}}},
        {"a missing field, once per object",
         fixture(
             memo(u"Memo1"_s,
                  u"[frxDBDataset1.&#34;splatnost&#34;] [frxDBDataset1.&#34;splatnost&#34;]"_s) +
             memo(u"Memo2"_s, u"[IIF(&#60;frxDBDataset1.&#34;Castka&#34;&#62; &#62; mez, 'A', "
                              u"&#60;frxDBDataset1.&#34;sleva&#34;&#62;)]"_s)),
         demoColumns,
         {{u"template_data"_s, S::Error, u"sesta:Memo1"_s, u"splatnost"_s},
          {u"template_data"_s, S::Error, u"sesta:Memo2"_s, u"sleva"_s}}},
        {"a field in the script",
         fixture(
             memo(u"Memo1"_s, u"x"_s),
             u"begin&#13;&#10;  Memo1.Text := &#60;frxDBDataset1.&#34;nazev&#34;&#62;;&#13;&#10;end."_s),
         demoColumns,
         {{u"template_data"_s, S::Error, u"sesta:script:2"_s, u"nazev"_s}}},
        {"an unknown data set of a band and a memo",
         fixture(memo(u"Memo1"_s, u"[frxDBDataset2.&#34;id&#34;]"_s), {}, u"frxDBDataset2"_s),
         demoColumns,
         {{u"template_data"_s, S::Error, u"sesta:MasterData1"_s,
           u"frxDBDataset2 (v MasterData1, Memo1) neexistuje"_s}}},
        {"unknown columns: one finding for all fields",
         fixture(memo(u"Memo1"_s, u"[frxDBDataset1.&#34;a&#34;] [frxDBDataset1.&#34;b&#34;]"_s) +
                 memo(u"Memo2"_s, u"[frxDBDataset1.&#34;c&#34;]"_s)),
         std::nullopt,
         {{u"template_data"_s, S::NotChecked, u"sesta"_s, u"dotaz"_s}}},
        {"an unmapped font names its stand-in, a mapped one is fine",
         fixture(memo(u"Memo1"_s, u"a"_s, u"Kalvor Grotesk"_s) +
                 memo(u"Memo2"_s, u"b"_s, u"Kalvor Grotesk"_s) +
                 memo(u"Memo3"_s, u"c"_s, u"Times New Roman"_s)),
         demoColumns,
         {{u"template_font"_s, S::Warning, u"sesta:Memo1"_s,
           u"Kalvor Grotesk není nainstalováno ani mapováno; místo něj se tiskne "_s + standIn}}},
        {"an object the engine does not draw; a barcode's expression is checked",
         fixture(
             uR"(<TfrxOleView Name="Ole1" Width="50" Height="18"/>)"_s
             uR"(<TfrxBarCodeView Name="BarCode1" Width="50" Height="18" Expression="&#60;frxDBDataset1.&#34;kod&#34;&#62;"/>)"_s),
         demoColumns,
         {{u"template_object"_s, S::Warning, u"sesta:Ole1"_s, u"TfrxOleView"_s},
          {u"template_data"_s, S::Error, u"sesta:BarCode1"_s, u"kod"_s}}},
        {"an event handler the script does not define",
         fixture(
             uR"(<TfrxMemoView Name="Memo1" Width="50" Height="18" OnBeforePrint="Memo1OnBeforePrint" Text="a"/>)"_s),
         demoColumns,
         {{u"template_script"_s, S::Warning, u"sesta:Memo1"_s, u"Memo1OnBeforePrint"_s}}},
        {"Zapis and Test: missing column, table in another case, unknown type, computed action",
         fixture(
             memo(u"Memo1"_s,
                  u"[Zapis('faktury;zaplaceno;XX;id;;', &#60;frxDBDataset1.&#34;id&#34;&#62;)]"_s) +
                 memo(u"Memo2"_s, u"[Test(&#60;frxDBDataset1.&#34;akce&#34;&#62;, '1')]"_s),
             u"begin&#13;&#10;  if Test('faktury;zaplatil;AN;id;a;b', '1') then&#13;&#10;"
             u"    Zapis('Faktury;zaplaceno;DA;cislo;a;b', '2');&#13;&#10;end."_s),
         demoColumns,
         {{u"template_action"_s, S::Warning, u"sesta:Memo1"_s, u"XX"_s},
          {u"template_action"_s, S::NotChecked, u"sesta:Memo2"_s, u"Test"_s},
          {u"template_action"_s, S::Error, u"sesta:script:2"_s, u"zaplatil"_s},
          {u"template_action"_s, S::Error, u"sesta:script:3"_s, u"Faktury"_s}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The graph query's columns can stay unknown, because the definition is no graph report by
        // default.
        const Checked checked = runCheck(definition(c.sesta), {c.columns, std::nullopt});
        // A count that differs ends the whole test, not just this case, so the rows after it are
        // not run. Together with the search below it catches both a lost finding and an extra one.
        ASSERT_EQ(checked.findings.size(), c.expected.size()) << describe(checked.findings);
        for (const Expected& e : c.expected) {
            // Searches the whole list, so the order in which the check reports its findings is not
            // fixed by this test.
            const bool found = std::any_of(
                checked.findings.cbegin(), checked.findings.cend(), [&e](const check::Finding& f) {
                    return f.kind == e.kind && f.severity == e.severity && f.where == e.where &&
                           f.text.contains(e.text);
                });
            EXPECT_TRUE(found) << e.kind.toStdString() << " " << e.where.toStdString() << " "
                               << e.text.toStdString() << describe(checked.findings);
        }
        // A template counts as loaded unless its first expected finding is template_load; errors
        // in the script, data or actions leave it loaded. The empty list is tested first, as there
        // is no first entry to read then.
        EXPECT_EQ(checked.facts.loaded,
                  c.expected.isEmpty() || c.expected[0].kind != u"template_load")
            << describe(checked.findings);
    }
}

TEST(TemplateCheck, FactsAndEnglishTexts) {
    // The last argument asks for English texts; the missing field "suma" gives one finding whose
    // wording can be compared.
    const Checked checked =
        runCheck(definition(fixture(memo(u"MemoCastka"_s, u"[frxDBDataset1.&#34;suma&#34;]"_s))),
                 {demoColumns, std::nullopt}, true);
    EXPECT_TRUE(checked.facts.loaded);
    // The names come in template order, with the title's memo before the one in the master band.
    // The bands ReportTitle1 and MasterData1 are not part of the list.
    EXPECT_EQ(checked.facts.objectNames, (QStringList{u"MemoTitul"_s, u"MemoCastka"_s}));
    ASSERT_EQ(checked.findings.size(), 1) << describe(checked.findings);
    EXPECT_TRUE(
        checked.findings[0].text.startsWith(u"Field frxDBDataset1.\"suma\" in MemoCastka"_s))
        << describe(checked.findings);
}

// NULL templates are checked as the delivered defaults a run copies; the graph template only
// for a graph report, over the graph query's columns.
TEST(TemplateCheck, DefaultTemplatesWhereNull) {
    // Has to exist before the first check: the default templates are read from this folder, and
    // the steps below overwrite and delete files in it. The intact defaults must therefore be
    // tested first.
    testsupport::ProgramFolder folder;
    // Both templates are NULL and graf is "A", so both defaults are checked, each against its own
    // query's columns.
    Checked clean = runCheck(definition(std::nullopt, u"A"_s),
                             {demoColumns, QStringList{u"mesic"_s, u"suma"_s}});
    EXPECT_TRUE(clean.findings.isEmpty()) << describe(clean.findings);
    EXPECT_TRUE(clean.facts.loaded);
    // This MemoTitul belongs to the delivered default, as no fixture takes part in this run; it
    // shows that the facts describe the default when the column is NULL.
    EXPECT_TRUE(clean.facts.objectNames.contains(u"MemoTitul"_s));

    // A graph template of the definition's own over the graph query.
    const QByteArray graph = fixture(memo(u"Memo1"_s, u"[frxDBDataset1.&#34;suma&#34;] "
                                                      u"[frxDBDataset1.&#34;Castka&#34;]"_s));
    // The graph query returns mesic and suma, so "suma" is found. "Castka" is a column of the main
    // query only, and the one finding proves that the two sets of columns are not mixed.
    Checked own = runCheck(definition(std::nullopt, u"A"_s, graph),
                           {demoColumns, QStringList{u"mesic"_s, u"suma"_s}});
    ASSERT_EQ(own.findings.size(), 1) << describe(own.findings);
    EXPECT_EQ(own.findings[0].where, u"sesta_graf:Memo1"_s);
    // The text names the graph query's column, so a reader is sent to the query that lacks the
    // field.
    EXPECT_TRUE(own.findings[0].text.contains(u"dotaz_graf"_s));
    // The chart of the delivered graph template reads X and Y, which the host gives it as the
    // first two columns; a chart of another name reads the fields its series name.
    QFile delivered(folder.path() + u"vzor_graf.fr3"_s);
    ASSERT_TRUE(delivered.open(QIODevice::ReadOnly));
    // Only the chart's name changes. As AutoGraf it has X and Y filled from mesic and suma; as
    // Graf1 it has to find columns with those very names, and neither exists, hence two findings.
    const QByteArray renamed = delivered.readAll().replace("Name=\"AutoGraf\"", "Name=\"Graf1\"");
    Checked chart = runCheck(definition(std::nullopt, u"A"_s, renamed),
                             {demoColumns, QStringList{u"mesic"_s, u"suma"_s}});
    ASSERT_EQ(chart.findings.size(), 2) << describe(chart.findings);
    // Read by position, so X is expected before Y.
    EXPECT_EQ(chart.findings[0].where, u"sesta_graf:Graf1"_s);
    EXPECT_TRUE(chart.findings[0].text.contains(u"frxDBDataset1.\"X\""_s))
        << describe(chart.findings);
    EXPECT_TRUE(chart.findings[1].text.contains(u"frxDBDataset1.\"Y\""_s))
        << describe(chart.findings);
    // Not a graph report: the graph template is not looked at.
    EXPECT_TRUE(
        runCheck(definition(std::nullopt, u"N"_s, graph), {demoColumns, {}}).findings.isEmpty());

    // A delivered template that does not load is named.
    folder.write(u"vzor.fr3"_s, u"není šablona"_s);
    // graf is "N" here, so only vzor.fr3 is read and the altered file accounts for the single
    // finding.
    Checked broken = runCheck(definition(std::nullopt), {demoColumns, {}});
    ASSERT_EQ(broken.findings.size(), 1) << describe(broken.findings);
    EXPECT_EQ(broken.findings[0].kind, u"template_load"_s);
    EXPECT_TRUE(broken.findings[0].text.contains(u"vzor.fr3"_s)) << describe(broken.findings);

    // Checked with ASSERT because the block below means nothing while the file is still there.
    ASSERT_TRUE(QFile::remove(folder.path() + u"vzor.fr3"_s));
    // The lookup may still lead to an existing copy in another place. The case of a missing
    // default cannot be set up then and is skipped.
    if (!QFile::exists(common::dataFile(u"vzor.fr3"_s))) {
        Checked missing = runCheck(definition(std::nullopt), {demoColumns, {}});
        ASSERT_EQ(missing.findings.size(), 1) << describe(missing.findings);
        EXPECT_EQ(missing.findings[0].kind, u"template_load"_s);
        EXPECT_TRUE(missing.findings[0].text.contains(u"vzor.fr3"_s));
        EXPECT_FALSE(missing.facts.loaded);
    }
}

// The real-world templates of the engine's tests: none crashes the check, only the inherited
// template whose parent is not kept fails to load, and each takes a few milliseconds (a
// catalogue of 1 000 definitions is checked in under a minute).
TEST(TemplateCheck, CorpusTemplates) {
    // The folder comes from the environment; if the variable is unset, the path leads to no
    // templates and the count at the end fails the test.
    const QString root = qEnvironmentVariable("PREHLEDY_SOURCE_DIR") + u"/engine/tests/data/"_s;
    int templates = 0, notLoaded = 0;
    qint64 slowest = 0;
    QString slowestName;
    QElapsedTimer all;
    all.start();
    for (const QString& sub : {u"fr3"_s, u"corpus"_s, u"corpus3"_s}) {
        QDir dir(root + sub);
        for (const QString& name : dir.entryList({u"*.fr3"_s, u"*.FR3"_s}, QDir::Files)) {
            SCOPED_TRACE(name.toStdString());
            QFile f(dir.filePath(name));
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            const QByteArray bytes = f.readAll();
            QElapsedTimer one;
            // Starts after the file is read, so the time per template covers the check alone,
            // while the total also includes the reading.
            one.start();
            // No columns are given, so this run exercises loading, scripts and objects but cannot
            // judge fields against a query.
            const Checked checked = runCheck(definition(bytes), {});
            const qint64 ms = one.elapsed();
            // Starting from zero, the name stays empty when no check takes a full millisecond.
            if (ms > slowest) {
                slowest = ms;
                slowestName = name;
            }
            ++templates;
            // Taken from the raw bytes, independently of the loader, so the expectation is not
            // derived from the result it tests.
            const bool inherited = bytes.contains("<inherited ParentReport=");
            EXPECT_EQ(checked.facts.loaded, !inherited) << describe(checked.findings);
            notLoaded += checked.facts.loaded ? 0 : 1;
        }
    }
    const qint64 total = all.elapsed();
    std::printf("[ corpus   ] %d templates checked in %lld ms (%.1f ms each; slowest %lld ms: %s); "
                "%d did not load\n",
                templates, qint64(total), double(total) / templates, qint64(slowest),
                qPrintable(slowestName), notLoaded);
    // Guards against a run that passes because the folders were empty or not found.
    EXPECT_GE(templates, 100);
    // 60 ms for each of 1 000 definitions makes 60 seconds, which is the minute promised above.
    // The average is limited, not the slowest template.
    EXPECT_LT(double(total) / templates, 60.0);
}
