#include "engine/report.h"
#include "helpers.h"

#include <gtest/gtest.h>

using namespace engine;
using namespace enginetest;

// Event handlers and the main block against the objects of the report.
TEST(Script, HandlersChangeWhatPrints) {
    struct Case {
        const char* what;
        QString script;
        QString memoExtra, bandExtra;
        QStringList expected;
    } cases[] = {
        {"main block sets a variable",
         u"begin Set('x', '''z main''') end."_qs,
         {},
         {},
         {u"1 z main"_qs, u"2 z main"_qs}},
        {"OnBeforePrint hides a memo on odd lines",
         u"procedure MOnBeforePrint(Sender: TfrxComponent);\nbegin\n  M.Visible := <Line#> mod 2 = 0;\nend;\nbegin end."_qs,
         u"OnBeforePrint=\"MOnBeforePrint\""_qs,
         {},
         {u"2 z"_qs}},
        {"band handler sets memo text",
         u"procedure BOnBeforePrint(Sender: TfrxComponent);\nbegin\n  M.Text := 'row ' + IntToStr(<ds.\"n\">);\nend;\nbegin end."_qs,
         {},
         u"OnBeforePrint=\"BOnBeforePrint\""_qs,
         {u"row 1"_qs, u"row 2"_qs}},
        {"band hidden by script",
         u"procedure BOnBeforePrint(Sender: TfrxComponent);\nbegin\n  MasterData1.Visible := False;\nend;\nbegin end."_qs,
         {},
         u"OnBeforePrint=\"BOnBeforePrint\""_qs,
         {}},
        {"OnAfterData sees the value",
         u"procedure MOnAfterData(Sender: TfrxComponent);\nbegin\n  if <ds.\"n\"> = 2 then M.Font.Color := clRed;\nend;\nbegin end."_qs,
         u"OnAfterData=\"MOnAfterData\""_qs,
         {},
         {u"1 z"_qs, u"2 z"_qs}},
        {"OnAfterPrint counts rows into a global",
         u"var c: Integer;\nprocedure BOnAfterPrint(Sender: TfrxComponent);\nbegin\n  c := c + 1;\n  Set('x', IntToStr(c));\nend;\nbegin c := 10; Set('x', '''a''') end."_qs,
         {},
         u"OnAfterPrint=\"BOnAfterPrint\""_qs,
         {u"1 a"_qs, u"2 11"_qs}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QString bands = band(u"MasterData"_qs, u"MasterData1"_qs, 20,
                             memo(u"M"_qs, u"[ds.\"n\"] [x]"_qs, 0, 0, 200, 20, c.memoExtra),
                             u"DataSetName=\"ds\" "_qs + c.bandExtra);
        Report r;
        r.loadFromData(templateXml(bands, c.script));
        r.setVariable(u"x"_qs, u"'z'"_qs);
        MemoryDataSource ds = numbers(2);
        r.setDataSource(u"ds"_qs, &ds);
        ASSERT_TRUE(r.prepare());
        EXPECT_EQ(allTexts(r.pages()), c.expected) << r.warnings().join(u"\n"_qs).toStdString();
        if (QByteArray(c.what).startsWith("OnAfterData")) {
            auto items = named(r.pages(), 0, u"M"_qs);
            ASSERT_EQ(items.size(), 2u);
            EXPECT_EQ(r.pages().styleAt(items[1].style).font.color, QColor(255, 0, 0));
        }
    }
}

TEST(Script, EngineShowBandAndNewPage) {
    QString script = u"procedure MOnBeforePrint(Sender: TfrxComponent);\nbegin\n"
                     "  if <Line#> = 2 then Engine.NewPage;\nend;\n"
                     "procedure SOnBeforePrint(Sender: TfrxComponent);\nbegin\n"
                     "  Engine.ShowBand(Child1); Engine.ShowBand(Child1);\nend;\nbegin end."_qs;
    QString bands =
        band(u"MasterData"_qs, u"MasterData1"_qs, 20, memo(u"M"_qs, u"[ds.\"n\"]"_qs),
             u"DataSetName=\"ds\" OnBeforePrint=\"MOnBeforePrint\""_qs, 10) +
        band(u"ReportSummary"_qs, u"S"_qs, 20, memo(u"Sm"_qs, u"end"_qs),
             u"OnBeforePrint=\"SOnBeforePrint\""_qs, 50) +
        band(u"Child"_qs, u"Child1"_qs, 10, memo(u"C"_qs, u"pad"_qs, 0, 0, 100, 10), {}, 100);
    Report r;
    r.loadFromData(templateXml(bands, script));
    MemoryDataSource ds = numbers(3);
    r.setDataSource(u"ds"_qs, &ds);
    ASSERT_TRUE(r.prepare());
    ASSERT_EQ(r.pages().count(), 2) << r.warnings().join(u"\n"_qs).toStdString();
    EXPECT_EQ(texts(r.pages(), 0), (QStringList{u"1"_qs}));
    EXPECT_EQ(texts(r.pages(), 1),
              (QStringList{u"2"_qs, u"3"_qs, u"pad"_qs, u"pad"_qs, u"end"_qs}));
}

TEST(Script, ErrorsAndMissingHandlersAreReported) {
    QString bands = band(u"MasterData"_qs, u"MasterData1"_qs, 20, memo(u"M"_qs, u"[ds.\"n\"]"_qs),
                         u"DataSetName=\"ds\" OnBeforePrint=\"Missing\" OnAfterPrint=\"Fails\""_qs);
    QString script =
        u"procedure Fails(Sender: TfrxComponent);\nbegin\n  NoSuchObject.Visible := False;\nend;\nbegin end."_qs;
    Report r;
    r.loadFromData(templateXml(bands, script));
    MemoryDataSource ds = numbers(1);
    r.setDataSource(u"ds"_qs, &ds);
    ASSERT_TRUE(r.prepare());
    EXPECT_EQ(allTexts(r.pages()), (QStringList{u"1"_qs}));
    QString w = r.warnings().join(u"\n"_qs);
    EXPECT_TRUE(w.contains(u"Missing is not defined"_qs)) << w.toStdString();
    EXPECT_TRUE(w.contains(u"Fails"_qs)) << w.toStdString();

    Report broken;
    broken.loadFromData(templateXml(bands, u"begin if then end."_qs));
    broken.setDataSource(u"ds"_qs, &ds);
    ASSERT_TRUE(broken.prepare());
    EXPECT_TRUE(broken.warnings().join(u"\n"_qs).contains(u"script error"_qs));
}
