// Page layouts of templates designed on a tall design page (LargeDesignHeight): pages that grow
// with their bands (EndlessHeight), bands drawn taller than their objects, and a page footer
// that hides itself once it has printed.

#include "engine/report.h"
#include "engine/template/values.h"
#include "helpers.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace engine;
using namespace enginetest;

namespace {

const QString hideFooter = u"procedure PageFooter1OnAfterPrint(Sender: TfrxComponent);\n"
                           "begin\n  PageFooter1.Visible := False;\nend;\nbegin end."_s;

// A title `titleHeight` high with its text at the top, rows of ds, and a page footer that
// hides itself after printing; an A4 page, or one 72 mm high that grows (`endless`).
QByteArray tallDesign(double titleHeight, bool endless) {
    QByteArray xml = templateXml(
        band(u"ReportTitle"_s, u"ReportTitle1"_s, titleHeight, memo(u"T"_s, u"Titul"_s), {}, 20) +
            band(u"MasterData"_s, u"MasterData1"_s, 20, memo(u"M"_s, u"[ds.\"n\"]"_s),
                 u"DataSet=\"ds\" DataSetName=\"ds\""_s, titleHeight + 40) +
            band(u"PageFooter"_s, u"PageFooter1"_s, 20,
                 memo(u"F"_s, u"Patička [Page#] z [TotalPages#]"_s),
                 u"OnAfterPrint=\"PageFooter1OnAfterPrint\""_s, titleHeight + 3000),
        hideFooter);
    xml.replace("PaperSize=\"9\"", "PaperSize=\"9\" LargeDesignHeight=\"True\"");
    if (endless)
        xml.replace("PaperHeight=\"297\"", "PaperHeight=\"72\" EndlessHeight=\"True\"");
    return xml;
}

struct Prepared {
    Report r;
    MemoryDataSource ds;
    explicit Prepared(const QByteArray& xml, int rows) : ds(numbers(rows)) {
        r.loadFromData(xml);
        r.setDataSource(u"ds"_s, &ds);
        EXPECT_TRUE(r.prepare());
        EXPECT_TRUE(r.warnings().isEmpty()) << r.warnings().join(u"\n"_s).toStdString();
    }
};

} // namespace

// A receipt roll: the page grows with its bands; title, every row and the footer (once, at
// the bottom) are on the one page.
TEST(TallDesigns, EndlessPageHoldsTheTitleEveryRowAndTheFooter) {
    Prepared run(tallDesign(40, true), 120);
    ASSERT_EQ(run.r.pages().count(), 1);
    const QStringList t = texts(run.r.pages(), 0);
    ASSERT_EQ(t.size(), 122);
    EXPECT_EQ(t.first(), u"Titul"_s);
    EXPECT_EQ(t[120], u"120"_s);
    EXPECT_EQ(t.last(), u"Patička 1 z 1"_s);
    const PreparedPage& page = *run.r.pages().page(0);
    const PageItem footer = named(run.r.pages(), 0, u"F"_s)[0];
    const PageItem last = named(run.r.pages(), 0, u"M"_s).back();
    EXPECT_GT(page.height, 120 * 20);
    EXPECT_GE(footer.y, last.y + last.h - 0.01);
    EXPECT_NEAR(footer.y + footer.h, page.height - 10 * PixelsPerMm, 0.5);
}

// On paper of a fixed height: the footer prints on the first page and not after it hid
// itself; a title drawn taller than the page with only empty room below its text ends at the
// bottom of the first page instead of filling pages with nothing.
TEST(TallDesigns, NoPageIsLeftBlank) {
    for (double title : {40.0, 1500.0}) {
        SCOPED_TRACE(title);
        Prepared run(tallDesign(title, false), 80);
        const PreparedPages& pages = run.r.pages();
        ASSERT_GE(pages.count(), 2);
        for (int i = 0; i < pages.count(); ++i)
            EXPECT_FALSE(texts(pages, i).isEmpty()) << "page " << i + 1;
        EXPECT_EQ(texts(pages, 0).first(), u"Titul"_s);
        EXPECT_EQ(named(pages, 0, u"F"_s).size(), 1u);
        EXPECT_EQ(named(pages, 0, u"F"_s)[0].text, u"Patička 1 z %1"_s.arg(pages.count()));
        int footers = 0, rows = 0;
        for (int i = 0; i < pages.count(); ++i) {
            footers += int(named(pages, i, u"F"_s).size());
            rows += int(named(pages, i, u"M"_s).size());
        }
        EXPECT_EQ(footers, 1);
        EXPECT_EQ(rows, 80);
    }
}
