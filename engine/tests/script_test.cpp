/*
 * Runs small report templates with embedded Pascal scripts and compares what they print with the
 * texts, styles, pictures, variables and warnings expected. The templates are built from string
 * pieces by band(), memo() and templateXml(), loaded into a Report, given a data source and
 * prepared; the results are then read from pages(), variable() and warnings(). Variables and data
 * sources are set after loadFromData() and before prepare(). Data sources are passed by address,
 * so one must outlive the preparation that reads it. Script mistakes show up as warnings beside a
 * report that still prints, while an error thrown by a host function ends prepare().
 */
#include "common/error.h"
#include "engine/report.h"
#include "helpers.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

using namespace engine;
using namespace enginetest;

// Event handlers and the main block against the objects of the report.
TEST(Script, HandlersChangeWhatPrints) {
    // Two rows print through the memo text "[ds.n] [x]", with x starting as z. In the counting
    // case the main block sets c to 10 and x to a, so row 1 prints "1 a"; its OnAfterPrint makes c
    // 11 and stores that in x, so row 2 prints "2 11". The 12 stored after row 2 comes too late to
    // be seen.
    struct Case {
        const char* what;
        QString script;
        QString memoExtra, bandExtra;
        QStringList expected;
    } cases[] = {
        {"main block sets a variable",
         u"begin Set('x', '''z main''') end."_s,
         {},
         {},
         {u"1 z main"_s, u"2 z main"_s}},
        {"OnBeforePrint hides a memo on odd lines",
         u"procedure MOnBeforePrint(Sender: TfrxComponent);\nbegin\n  M.Visible := <Line#> mod 2 = 0;\nend;\nbegin end."_s,
         u"OnBeforePrint=\"MOnBeforePrint\""_s,
         {},
         {u"2 z"_s}},
        {"band handler sets memo text",
         u"procedure BOnBeforePrint(Sender: TfrxComponent);\nbegin\n  M.Text := 'row ' + IntToStr(<ds.\"n\">);\nend;\nbegin end."_s,
         {},
         u"OnBeforePrint=\"BOnBeforePrint\""_s,
         {u"row 1"_s, u"row 2"_s}},
        {"band hidden by script",
         u"procedure BOnBeforePrint(Sender: TfrxComponent);\nbegin\n  MasterData1.Visible := False;\nend;\nbegin end."_s,
         {},
         u"OnBeforePrint=\"BOnBeforePrint\""_s,
         {}},
        {"OnAfterData sees the value",
         u"procedure MOnAfterData(Sender: TfrxComponent);\nbegin\n  if <ds.\"n\"> = 2 then M.Font.Color := clRed;\nend;\nbegin end."_s,
         u"OnAfterData=\"MOnAfterData\""_s,
         {},
         {u"1 z"_s, u"2 z"_s}},
        {"OnAfterPrint counts rows into a global",
         u"var c: Integer;\nprocedure BOnAfterPrint(Sender: TfrxComponent);\nbegin\n  c := c + 1;\n  Set('x', IntToStr(c));\nend;\nbegin c := 10; Set('x', '''a''') end."_s,
         {},
         u"OnAfterPrint=\"BOnAfterPrint\""_s,
         {u"1 a"_s, u"2 11"_s}},
    };
    // A new Report for each case keeps script globals, variables and changed object properties of
    // one case out of the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // memoExtra and bandExtra hook the handler to the memo or to its band, so the same
        // skeleton serves both kinds of event.
        QString bands = band(u"MasterData"_s, u"MasterData1"_s, 20,
                             memo(u"M"_s, u"[ds.\"n\"] [x]"_s, 0, 0, 200, 20, c.memoExtra),
                             u"DataSetName=\"ds\" "_s + c.bandExtra);
        Report r;
        r.loadFromData(templateXml(bands, c.script));
        // The value is an expression, hence the inner quotes: [x] prints z without them. The main
        // block may replace it: in Pascal '''z main''' is the text 'z main' with its quotes, which
        // again evaluates to a string.
        r.setVariable(u"x"_s, u"'z'"_s);
        MemoryDataSource ds = numbers(2);
        r.setDataSource(u"ds"_s, &ds);
        ASSERT_TRUE(r.prepare());
        EXPECT_EQ(allTexts(r.pages()), c.expected) << r.warnings().join(u"\n"_s).toStdString();
        // The texts of this case are the same with or without the handler; only the colour shows
        // that it ran. The case is found by the start of its label, so the two have to be changed
        // together.
        if (QByteArray(c.what).startsWith("OnAfterData")) {
            auto items = named(r.pages(), 0, u"M"_s);
            ASSERT_EQ(items.size(), 2u);
            // A printed item holds an index into the style table of the pages, not a font of its
            // own. Items[1] is the memo of row 2, the one row for which the handler's condition
            // holds.
            EXPECT_EQ(r.pages().styleAt(items[1].style).font.color, QColor(255, 0, 0));
        }
    }
}

// NewPage is called while row 2 is about to print, so row 1 stays alone on the first page and row
// 2 moves to the second with row 3. The summary's handler shows Child1 twice before the summary
// itself prints, which gives pad, pad, end in that order.
TEST(Script, EngineShowBandAndNewPage) {
    QString script = u"procedure MOnBeforePrint(Sender: TfrxComponent);\nbegin\n"
                     "  if <Line#> = 2 then Engine.NewPage;\nend;\n"
                     "procedure SOnBeforePrint(Sender: TfrxComponent);\nbegin\n"
                     "  Engine.ShowBand(Child1); Engine.ShowBand(Child1);\nend;\nbegin end."_s;
    QString bands =
        band(u"MasterData"_s, u"MasterData1"_s, 20, memo(u"M"_s, u"[ds.\"n\"]"_s),
             u"DataSetName=\"ds\" OnBeforePrint=\"MOnBeforePrint\""_s, 10) +
        band(u"ReportSummary"_s, u"S"_s, 20, memo(u"Sm"_s, u"end"_s),
             u"OnBeforePrint=\"SOnBeforePrint\""_s, 50) +
        band(u"Child"_s, u"Child1"_s, 10, memo(u"C"_s, u"pad"_s, 0, 0, 100, 10), {}, 100);
    Report r;
    r.loadFromData(templateXml(bands, script));
    MemoryDataSource ds = numbers(3);
    r.setDataSource(u"ds"_s, &ds);
    ASSERT_TRUE(r.prepare());
    ASSERT_EQ(r.pages().count(), 2) << r.warnings().join(u"\n"_s).toStdString();
    EXPECT_EQ(texts(r.pages(), 0), (QStringList{u"1"_s}));
    EXPECT_EQ(texts(r.pages(), 1), (QStringList{u"2"_s, u"3"_s, u"pad"_s, u"pad"_s, u"end"_s}));
}

TEST(Script, ErrorsAndMissingHandlersAreReported) {
    // Two different failures on one band: Missing is named by the template but not defined in the
    // script, and Fails exists but breaks when it runs. Neither may keep the row from printing.
    QString bands = band(u"MasterData"_s, u"MasterData1"_s, 20, memo(u"M"_s, u"[ds.\"n\"]"_s),
                         u"DataSetName=\"ds\" OnBeforePrint=\"Missing\" OnAfterPrint=\"Fails\""_s);
    QString script =
        u"procedure Fails(Sender: TfrxComponent);\nbegin\n  NoSuchObject.Visible := False;\nend;\nbegin end."_s;
    Report r;
    r.loadFromData(templateXml(bands, script));
    MemoryDataSource ds = numbers(1);
    r.setDataSource(u"ds"_s, &ds);
    ASSERT_TRUE(r.prepare());
    EXPECT_EQ(allTexts(r.pages()), (QStringList{u"1"_s}));
    QString w = r.warnings().join(u"\n"_s);
    EXPECT_TRUE(w.contains(u"Missing is not defined"_s)) << w.toStdString();
    EXPECT_TRUE(w.contains(u"Fails"_s)) << w.toStdString();

    // The second script cannot be parsed at all, as its if has no condition. The preparation still
    // succeeds, and the syntax error is reported as a warning.
    Report broken;
    broken.loadFromData(templateXml(bands, u"begin if then end."_s));
    broken.setDataSource(u"ds"_s, &ds);
    ASSERT_TRUE(broken.prepare());
    EXPECT_TRUE(broken.warnings().join(u"\n"_s).contains(u"script error"_s));
}

// The summing idiom of two-pass reports: the first pass adds up under `if not
// Engine.FinalPass`, the title prints the sum in the second. Two passes run when the template
// or the host asks for them; the script's globals live across both.
TEST(Script, GlobalsSummedInTheFirstPassPrintInTheSecond) {
    // The title prints before the rows, so one pass cannot know the sum yet. The first pass adds
    // 1.5 + 3 + 4.5 = 9 and the second leaves Total alone. The main block's Total := 0 must not
    // take effect again between the passes, or the title would show 0.
    const QString script = u"var Total: Extended;\n"
                           "procedure MasterData1OnBeforePrint(Sender: TfrxComponent);\nbegin\n"
                           "  if not Engine.FinalPass then Total := Total + <ds.\"amount\">;\n"
                           "end;\nbegin Total := 0; end."_s;
    const QString bands =
        band(u"ReportTitle"_s, u"T"_s, 20, memo(u"Sum"_s, u"sum [Total]"_s)) +
        band(u"MasterData"_s, u"MasterData1"_s, 20, memo(u"M"_s, u"[ds.\"n\"]"_s),
             u"DataSetName=\"ds\" OnBeforePrint=\"MasterData1OnBeforePrint\""_s, 50);
    // With a single pass FinalPass is already true, so the handler's condition fails on every row
    // and Total keeps the 0 from the main block.
    const struct {
        const char* what;
        QString rootAttrs;
        bool hostDoublePass;
        QString expected;
    } cases[] = {
        {"the template asks", u"EngineOptions.DoublePass=\"True\""_s, false, u"sum 9"_s},
        {"the host asks", {}, true, u"sum 9"_s},
        {"one pass: nothing is summed", {}, false, u"sum 0"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Report r;
        r.loadFromData(templateXml(bands, script, c.rootAttrs));
        // In the first case the host passes false while the template asks for two passes: the
        // host's false does not switch the template's wish off.
        r.setDoublePass(c.hostDoublePass);
        MemoryDataSource ds = numbers(3); // amounts 1.5, 3, 4.5
        r.setDataSource(u"ds"_s, &ds);
        ASSERT_TRUE(r.prepare());
        // Each row is expected once, so the output of the first pass must not remain in the pages.
        EXPECT_EQ(allTexts(r.pages()), (QStringList{c.expected, u"1"_s, u"2"_s, u"3"_s}))
            << r.warnings().join(u"\n"_s).toStdString();
    }
}

// Rows that the script hides do not count in SUM, COUNT and AVG, in the footer and the summary.
TEST(Script, RowsHiddenByTheScriptAreNotCounted) {
    // Visibility is decided anew for each row before it prints: rows 2 and 4 are hidden, and rows
    // 3 and 5 are shown again by the same assignment.
    const QString script = u"procedure MasterData1OnBeforePrint(Sender: TfrxComponent);\nbegin\n"
                           "  MasterData1.Visible := <ds.\"n\"> mod 2 = 1;\nend;\nbegin end."_s;
    // The aggregates name the band whose rows they cover. If the hidden rows counted too, the
    // result would be 15 5 3 instead of 9 3 3, so SUM and COUNT are the values that tell the two
    // apart.
    const QString totals =
        u"[SUM(<ds.\"n\">,MasterData1)] [COUNT(MasterData1)] [AVG(<ds.\"n\">,MasterData1)]"_s;
    const QString bands =
        band(u"MasterData"_s, u"MasterData1"_s, 20, memo(u"M"_s, u"[ds.\"n\"]"_s),
             u"DataSetName=\"ds\" OnBeforePrint=\"MasterData1OnBeforePrint\""_s, 10) +
        band(u"Footer"_s, u"F"_s, 20, memo(u"Ft"_s, totals), {}, 50) +
        band(u"ReportSummary"_s, u"S"_s, 20, memo(u"Sm"_s, totals), {}, 100);
    Report r;
    r.loadFromData(templateXml(bands, script));
    MemoryDataSource ds = numbers(5);
    r.setDataSource(u"ds"_s, &ds);
    ASSERT_TRUE(r.prepare());
    // rows 1, 3 and 5 print: sum 9, count 3, average 3
    EXPECT_EQ(allTexts(r.pages()), (QStringList{u"1"_s, u"3"_s, u"5"_s, u"9 3 3"_s, u"9 3 3"_s}))
        << r.warnings().join(u"\n"_s).toStdString();
}

// variable() answers what the script set while preparing (the write-back reads proindex so),
// and before that what the host or the template set.
TEST(Script, VariableGivesTheValueSetWhilePreparing) {
    const QString script = u"procedure MOnBeforePrint(Sender: TfrxComponent);\nbegin\n"
                           "  Report.Variables['proindex'] := 'Memo' + IntToStr(<ds.\"n\">);\n"
                           "end;\nbegin end."_s;
    const QString bands =
        band(u"MasterData"_s, u"MasterData1"_s, 20,
             memo(u"M"_s, u"[ds.\"n\"]"_s, 0, 0, 200, 20, u"OnBeforePrint=\"MOnBeforePrint\""_s),
             u"DataSetName=\"ds\""_s);
    Report r;
    r.loadFromData(templateXml(bands, script));
    // The host's value is an expression for the empty string, two quote characters. Before the
    // preparation variable() gives back that text as it was set, not its evaluated value.
    r.setVariable(u"proindex"_s, u"''"_s);
    EXPECT_EQ(r.variable(u"proindex"_s), u"''"_s);
    MemoryDataSource ds = numbers(2);
    r.setDataSource(u"ds"_s, &ds);
    ASSERT_TRUE(r.prepare());
    // The handler runs for both rows and the last assignment wins: Memo1, then Memo2. The script's
    // value comes back as plain text without quotes, and the name is found whatever its letter
    // case. A name that was not set gives an empty string.
    EXPECT_EQ(r.variable(u"PROINDEX"_s), u"Memo2"_s);
    EXPECT_EQ(r.variable(u"nothing"_s), QString());
}

// An error that ends the preparation leaves the warnings found until then: they may be why.
TEST(Script, WarningsStayWhenThePreparationFails) {
    // Three troubles in one template: a script that cannot be parsed, a second band whose dataset
    // is not attached, and a memo that calls a failing host function. The first two give warnings,
    // the third ends the preparation.
    const QString bands = band(u"MasterData"_s, u"MasterData1"_s, 20,
                               memo(u"M"_s, u"[Fail(<ds.\"n\">)]"_s), u"DataSetName=\"ds\""_s) +
                          band(u"MasterData"_s, u"MasterData2"_s, 20, memo(u"M2"_s, u"x"_s),
                               u"DataSetName=\"gone\""_s, 100);
    Report r;
    r.loadFromData(templateXml(bands, u"begin if then end."_s));
    // The Pascal declaration makes Fail callable from expressions; the call itself goes to the
    // function handler set next.
    r.addFunction(u"function Fail(n: Integer): Integer"_s);
    r.setFunctionHandler([](const QString&, std::span<const expr::Value>) -> expr::Value {
        throw common::Error(u"the host function failed"_s);
    });
    // One row is enough for the memo to be evaluated and Fail to be called.
    MemoryDataSource ds = numbers(1);
    r.setDataSource(u"ds"_s, &ds);
    // The host's exception passes out of prepare() instead of turning into a false result or a
    // warning, and the report can still be asked for its warnings afterwards.
    EXPECT_THROW(r.prepare(), common::Error);
    const QString w = r.warnings().join(u"\n"_s);
    EXPECT_TRUE(w.contains(u"script error"_s)) << w.toStdString();
    EXPECT_TRUE(w.contains(u"dataset gone is not available"_s)) << w.toStdString();
}

// Published properties that scripts read and set, each case a small program: a child band
// attached by the script (a band only a script attaches prints too), display formats, fonts,
// band flags, and a read-only property refused.
TEST(Script, PropertiesThatScriptsSet) {
    // What a script sets on an object stays set for the following rows. The band flags case shows
    // it: row 1 reads Stretched as false, prints "ne" and then sets it, so row 2 prints "ano". For
    // the same reason the case with a child for one row sets nil in its else branch.
    struct Case {
        const char* what;
        QString main, handler; // the main block; MasterData1's OnBeforePrint
        QString memo;          // the text of M
        QStringList expected;
        // Empty is a strict expectation: the run must leave no warning at all, not merely none of
        // a certain kind.
        QString warning; // a part of a warning expected; empty: none
    } cases[] = {
        {"child attached in the main block",
         u"MasterData1.Child := Child1;"_s,
         {},
         u"[ds.\"n\"]"_s,
         {u"1"_s, u"pad"_s, u"2"_s, u"pad"_s},
         {}},
        {"child attached for one row only",
         {},
         u"if <ds.\"n\"> = 2 then MasterData1.Child := Child1 else MasterData1.Child := nil;"_s,
         u"[ds.\"n\"]"_s,
         {u"1"_s, u"2"_s, u"pad"_s},
         {}},
        {"the child read back",
         u"MasterData1.Child := Child1; C.Text := MasterData1.Child.Name;"_s,
         {},
         u"[ds.\"n\"]"_s,
         {u"1"_s, u"Child1"_s, u"2"_s, u"Child1"_s},
         {}},
        {"a child that is no band",
         u"MasterData1.Child := Chyba;"_s,
         {},
         u"[ds.\"n\"]"_s,
         {u"1"_s, u"2"_s},
         u"Unknown variable or name 'Chyba'"_s},
        {"display format kind and format string",
         {},
         u"M.DisplayFormat.Kind := fkNumeric; M.DisplayFormat.FormatStr := '%2.2n';"_s,
         u"[ds.\"amount\"]"_s,
         {u"1,50"_s, u"3,00"_s},
         {}},
        {"display format decimal separator",
         u"M.DisplayFormat.Kind := 1; M.DisplayFormat.FormatStr := '%2.2f';"
         " M.DisplayFormat.DecimalSeparator := '.';"_s,
         {},
         u"[ds.\"amount\"]"_s,
         {u"1.50"_s, u"3.00"_s},
         {}},
        {"display format read back",
         {},
         u"M.DisplayFormat.FormatStr := 'x'; M.Text := M.DisplayFormat.FormatStr + "
         "IntToStr(M.DisplayFormat.Kind);"_s,
         u"a"_s,
         {u"x0"_s, u"x0"_s},
         {}},
        {"font and data field read",
         {},
         u"M.Text := M.Font.Name + '/' + IntToStr(M.Font.Size);"_s,
         u"a"_s,
         {u"Arial/10"_s, u"Arial/10"_s},
         {}},
        {"band flags",
         {},
         u"if MasterData1.Stretched then M.Text := 'ano' else M.Text := 'ne'; "
         "MasterData1.Stretched := True;"_s,
         u"a"_s,
         {u"ne"_s, u"ano"_s},
         {}},
        {"a read-only property",
         {},
         u"M.Name := 'X';"_s,
         u"[ds.\"n\"]"_s,
         {u"1"_s, u"2"_s},
         u"property Name of M cannot be set"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both parts go into one program, the handler as procedure B and the main part as its
        // closing block. A part left empty gives an empty begin/end, which is valid Pascal.
        const QString script = u"procedure B(Sender: TfrxComponent);\nbegin\n"_s + c.handler +
                               u"\nend;\nbegin\n"_s + c.main + u"\nend."_s;
        // (a child band that the script does not name is reported as never printed)
        const bool child = (c.main + c.handler).contains(u"Child1"_s);
        const QString bands = band(u"MasterData"_s, u"MasterData1"_s, 20, memo(u"M"_s, c.memo),
                                   u"DataSetName=\"ds\" OnBeforePrint=\"B\""_s, 10) +
                              (child ? band(u"Child"_s, u"Child1"_s, 10,
                                            memo(u"C"_s, u"pad"_s, 0, 0, 100, 10), {}, 100)
                                     : QString());
        Report r;
        r.loadFromData(templateXml(bands, script));
        MemoryDataSource ds = numbers(2);
        r.setDataSource(u"ds"_s, &ds);
        ASSERT_TRUE(r.prepare());
        const QString warnings = r.warnings().join(u"\n"_s);
        EXPECT_EQ(allTexts(r.pages()), c.expected) << warnings.toStdString();
        if (c.warning.isEmpty())
            EXPECT_TRUE(warnings.isEmpty()) << warnings.toStdString();
        else
            EXPECT_TRUE(warnings.contains(c.warning)) << warnings.toStdString();
    }
}

// A picture the script loads from a file beside the template (named as on Windows: '\', any
// letter case), or from a field it names.
TEST(Script, PicturesThatScriptsLoad) {
    // Encodes a 2 by 2 image of one colour as PNG bytes, so that a printed picture can be
    // recognised by comparing its data.
    auto png = [](QColor color) {
        QByteArray bytes;
        QImage img(2, 2, QImage::Format_RGB32);
        img.fill(color);
        QBuffer b(&bytes);
        b.open(QIODevice::WriteOnly);
        img.save(&b, "PNG");
        return bytes;
    };
    const QByteArray red = png(Qt::red), green = png(Qt::green);
    QTemporaryDir dir;
    // Folder and file are written in lower case while the script asks for OBR\Logo.png, so on a
    // case-sensitive file system the name is found only if separator and letter case are both
    // adapted.
    QDir().mkpath(dir.path() + u"/obr"_s);
    QFile f(dir.path() + u"/obr/logo.png"_s);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(red);
    f.close();
    const QString picture = u"<TfrxPictureView Name=\"Pic\" Left=\"0\" Top=\"0\" Width=\"20\" "
                            "Height=\"20\"/>"_s;
    // Row 1 loads the file and row 2 switches the same object to the field foto, which has to
    // replace the picture loaded for row 1. The doubled backslash is a C++ escape; the script sees
    // one.
    const QString script = u"procedure B(Sender: TfrxComponent);\nbegin\n"
                           "  if <ds.\"n\"> = 1 then Pic.Picture.LoadFromFile('OBR\\Logo.png')\n"
                           "  else begin Pic.DataSet := ds; Pic.DataField := 'foto' end;\n"
                           "  M.Text := '[Page#]/[TotalPages#]';\nend;\nbegin end."_s;
    const QString bands =
        band(u"MasterData"_s, u"MasterData1"_s, 20, picture + memo(u"M"_s, {}, 0, 30, 100, 20),
             u"DataSetName=\"ds\" OnBeforePrint=\"B\""_s);
    Report r;
    // The second argument is the folder of the template, against which the script's relative file
    // name is resolved.
    r.loadFromData(templateXml(bands, script), dir.path());
    MemoryDataSource ds({u"n"_s, u"foto"_s});
    // Row 1 carries the green picture as well, so a red one in its place can only have come from
    // the file.
    ds.addRow({1, green});
    ds.addRow({2, green});
    r.setDataSource(u"ds"_s, &ds);
    ASSERT_TRUE(r.prepare());
    EXPECT_TRUE(r.warnings().isEmpty()) << r.warnings().join(u"\n"_s).toStdString();
    const auto pics = named(r.pages(), 0, u"Pic"_s);
    ASSERT_EQ(pics.size(), 2u);
    // The whole byte arrays are compared, so the picture must reach the page in its original
    // encoding and not be encoded again.
    EXPECT_EQ(pics[0].image, red);
    EXPECT_EQ(pics[1].image, green);
}

// A click in the preview runs the object's handler after the data sets are gone (the host
// may have closed them): reading a field is an error of the handler, the rest of it runs.
TEST(Script, ObjectEventsAfterThePreparation) {
    // The order of the statements matters: the text and the colour are set before the last line
    // reads the field. That read fails, so its assignment does not happen and the text stays "2
    // #1".
    const QString script = u"var n: Integer;\n"
                           "procedure MClick(Sender: TfrxComponent);\nbegin\n"
                           "  n := n + 1;\n  M.Text := Sender.Text + ' #' + IntToStr(n);\n"
                           "  M.Font.Color := clRed;\n  M.Text := M.Text + <ds.\"name\">;\n"
                           "end;\nbegin end."_s;
    Report r;
    {
        // The inner scope ends the life of the data source before the clicks. It is removed from
        // the report first, so the report does not keep the address of a destroyed object.
        MemoryDataSource ds = numbers(2);
        r.loadFromData(
            templateXml(band(u"MasterData"_s, u"MasterData1"_s, 20,
                             memo(u"M"_s, u"[ds.\"n\"]"_s, 0, 0, 200, 20, u"OnClick=\"MClick\""_s),
                             u"DataSetName=\"ds\""_s),
                        script));
        r.setDataSource(u"ds"_s, &ds);
        ASSERT_TRUE(r.prepare());
        r.removeDataSource(u"ds"_s);
    }
    // A copy of the memo of row 2, which objectEvent() updates in place; the checks below read
    // this copy.
    PageItem item = r.pages().page(0)->items[1];
    ASSERT_EQ(item.text, u"2"_s);
    EXPECT_TRUE(r.objectEvent(Layout::ObjectEvent::Click, item));
    // Sender.Text is the printed "2", not the template's expression, and n has gone from 0 to 1.
    // The event counts as handled although its last statement failed.
    EXPECT_EQ(item.text, u"2 #1"_s);
    EXPECT_EQ(r.pages().styleAt(item.style).font.color, QColor(255, 0, 0));
    EXPECT_TRUE(r.warnings().join(u"\n"_s).contains(u"dataset ds is not available"_s))
        << r.warnings().join(u"\n"_s).toStdString();
    // the template object is as it printed: a second click starts from what the page shows
    EXPECT_TRUE(r.objectEvent(Layout::ObjectEvent::Click, item));
    // The global n lives on between clicks and is now 2, while the text continues from the "2 #1"
    // left in the item.
    EXPECT_EQ(item.text, u"2 #1 #2"_s);
    // no handler for a double click; nothing before a preparation
    EXPECT_FALSE(r.objectEvent(Layout::ObjectEvent::DoubleClick, item));
    // Loading a template drops what the earlier preparation left, so the item from the old pages
    // no longer leads to a handler.
    r.loadFromData(templateXml({}));
    EXPECT_FALSE(r.objectEvent(Layout::ObjectEvent::Click, item));
}
