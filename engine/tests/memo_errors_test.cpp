// An expression of a memo that cannot be evaluated prints as nothing, with a warning; the
// memo's fixed text and its other expressions still print.

#include "engine/report.h"
#include "helpers.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

using namespace engine;
using namespace enginetest;

TEST(MemoErrors, OnlyTheFailingExpressionIsEmptied) {
    // The texts are exact, the warnings only fragments. In the second case n is 1 and nosuch
    // yields nothing, so the spaces on both sides of it stay: "1 ks,  Kč".
    const struct {
        const char16_t* text;
        const char16_t* expected;
        const char16_t* warning;
    } cases[] = {
        {u"Total: [bad]", u"Total: ", u"M: "},
        {u"[ds.\"n\"] ks, [ds.\"nosuch\"] Kč", u"1 ks,  Kč", u"no field nosuch"},
        {u"Od [Copy(] do [ds.\"n\"]", u"Od  do 1", u"expression error"},
        {u"[bad]", u"", u"M: "},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        const QString bands = band(u"MasterData"_s, u"MasterData1"_s, 20, memo(u"M"_s, text),
                                   u"DataSetName=\"ds\""_s);
        Report r;
        r.loadFromData(templateXml(bands));
        // One row makes the band print once, so each case has a single text to compare.
        MemoryDataSource ds = numbers(1);
        r.setDataSource(u"ds"_s, &ds);
        // A failing expression must not fail the run: prepare() still returns true.
        ASSERT_TRUE(r.prepare()) << text.toStdString();
        // For "[bad]" this expects a list holding one empty string, not an empty list: the emptied
        // memo still yields its item.
        EXPECT_EQ(allTexts(r.pages()), QStringList{QString::fromUtf16(c.expected)})
            << text.toStdString();
        const QString w = r.warnings().join(u"\n"_s);
        EXPECT_TRUE(w.contains(QString::fromUtf16(c.warning))) << w.toStdString();
    }
}
