// Objects and page options of customers' templates: memos that take the width of their text,
// objects below stretching ones, pages that go on on the previous page, pictures from files.

#include "engine/pages/text.h"
#include "engine/report.h"
#include "engine/template/values.h"
#include "helpers.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

using namespace engine;
using namespace enginetest;

namespace {

const double margin = 10 * PixelsPerMm;

struct Rendered {
    Report r;
    MemoryDataSource ds;
    bool ok = false;
    explicit Rendered(const QByteArray& xml, MemoryDataSource data = numbers(0))
        : ds(std::move(data)) {
        r.loadFromData(xml);
        r.setDataSource(u"ds"_s, &ds);
        ok = r.prepare();
    }
    const PreparedPages& pages() const { return r.pages(); }
    PageItem item(const QString& name, int page = 0, size_t index = 0) const {
        auto items = named(r.pages(), page, name);
        EXPECT_GT(items.size(), index) << name.toStdString();
        return items.size() > index ? items[index] : PageItem();
    }
};

double advance(const QString& text) {
    return fontMetrics(FontSpec()).horizontalAdvance(text);
}

} // namespace

// AutoWidth: the item is as wide as its text and the gaps; where it grows depends on HAlign.
TEST(Objects, AutoWidthTakesTheWidthOfTheText) {
    struct Case {
        const char16_t* align;
        double left, width;
        double edge; // 0: left edge kept, 1: right edge kept, 0.5: middle kept
    };
    const Case cases[] = {
        {u"haLeft", 100, 0, 0},    {u"haLeft", 100, 300, 0},   {u"haRight", 400, 0, 1},
        {u"haRight", 300, 200, 1}, {u"haCenter", 200, 0, 0.5}, {u"haCenter", 200, 300, 0.5},
    };
    const QString text = u"Faktura 2024/0815"_s;
    for (const Case& c : cases) {
        const QString extra =
            u"AutoWidth=\"True\" HAlign=\"%1\""_s.arg(QString::fromUtf16(c.align));
        Rendered run(templateXml(
            band(u"ReportTitle"_s, u"T"_s, 30, memo(u"A"_s, text, 0, c.left, c.width, 20, extra))));
        ASSERT_TRUE(run.ok);
        const PageItem a = run.item(u"A"_s);
        const double expected = advance(text) + 4;
        SCOPED_TRACE(QString::fromUtf16(c.align).toStdString() + " " + std::to_string(c.width));
        EXPECT_GE(a.w, expected);
        EXPECT_LE(a.w, expected + 2);
        const double anchor = margin + c.left + c.width * c.edge;
        EXPECT_NEAR(a.x + a.w * c.edge, anchor, 0.01);
        // the text is on one line: it fits the width it took
        const TextLines lines = breakText(a.text, FontSpec(), a.w - 4, true, 2);
        EXPECT_EQ(lines.lines.size(), 1);
    }
}

// The widest line of a text with line breaks decides; a memo without text keeps its gaps.
TEST(Objects, AutoWidthOfSeveralLinesAndOfNoText) {
    const QString extra = u"AutoWidth=\"True\""_s;
    Rendered run(templateXml(band(u"ReportTitle"_s, u"T"_s, 60,
                                  memo(u"Lines"_s, u"a\nmuch longer line\nb"_s, 0, 0, 0, 50, extra)
                                          .replace(u"\n"_s, u"&#13;&#10;"_s) +
                                      memo(u"Empty"_s, QString(), 0, 300, 0, 20, extra))));
    ASSERT_TRUE(run.ok);
    EXPECT_NEAR(run.item(u"Lines"_s).w, std::ceil(advance(u"much longer line"_s) + 4.5), 0.01);
    EXPECT_GE(run.item(u"Empty"_s).w, 1);
}

// Objects below stretching memos: smAlways moves by what is above (a chain adds up),
// smDontShift stays, smWhenOverlapped moves only when a grown memo reaches into it.
TEST(Objects, ShiftModeOfObjectsBelowStretchingMemos) {
    const QString longText = u"Příliš žluťoučký kůň úpěl ďábelské ódy. "_s.repeated(6);
    const QString grows = u"StretchMode=\"smActualHeight\""_s;
    const QString content =
        memo(u"Long"_s, longText, 0, 0, 150, 20, grows) +
        memo(u"Mid"_s, longText, 30, 0, 150, 20, grows) +
        memo(u"Last"_s, u"last"_s, 60, 0, 150, 20) +
        memo(u"Fixed"_s, u"fixed"_s, 60, 160, 100, 20, u"ShiftMode=\"smDontShift\""_s) +
        memo(u"Aside"_s, u"aside"_s, 25, 300, 100, 20, u"ShiftMode=\"smWhenOverlapped\""_s) +
        memo(u"Under"_s, u"under"_s, 40, 100, 100, 20, u"ShiftMode=\"2\""_s) +
        memo(u"Far"_s, u"far"_s, 25, 400, 100, 20);
    Rendered run(templateXml(band(u"ReportTitle"_s, u"T"_s, 80, content, u"Stretched=\"True\""_s)));
    ASSERT_TRUE(run.ok);
    const PageItem longItem = run.item(u"Long"_s), mid = run.item(u"Mid"_s);
    const double grow1 = longItem.h - 20, grow2 = mid.h - 20;
    ASSERT_GT(grow1, 40);
    EXPECT_NEAR(mid.y, margin + 30 + grow1, 0.01);
    // Last is below Mid (moved and grown: the chain adds up) and below Under (moved further)
    EXPECT_GT(run.item(u"Last"_s).y, margin + 60 + grow1 + grow2 - 0.01);
    EXPECT_NEAR(run.item(u"Last"_s).y, run.item(u"Under"_s).y + 20, 0.01);
    EXPECT_NEAR(run.item(u"Fixed"_s).y, margin + 60, 0.01);
    EXPECT_NEAR(run.item(u"Aside"_s).y, margin + 25, 0.01);       // nothing grows into it
    EXPECT_NEAR(run.item(u"Far"_s).y, margin + 25 + grow1, 0.01); // always: below Long
    // Under overlaps Mid (left 100..150): it goes just below Mid's new bottom
    EXPECT_NEAR(run.item(u"Under"_s).y, mid.y + mid.h, 0.01);
}

namespace {

QByteArray twoPages(const QString& first, const QString& second, const QString& secondAttrs) {
    const QString page =
        u"<TfrxReportPage Name=\"%1\" PaperWidth=\"210\" PaperHeight=\"297\" LeftMargin=\"10\" "
        "RightMargin=\"10\" TopMargin=\"10\" BottomMargin=\"10\" %2>%3</TfrxReportPage>"_s;
    return (u"<TfrxReport Version=\"6.4.1\">"_s + page.arg(u"Page1"_s, QString(), first) +
            page.arg(u"Page2"_s, secondAttrs, second) + u"</TfrxReport>"_s)
        .toUtf8();
}

} // namespace

// PrintOnPreviousPage: the second report page goes on below the first one's last band; when
// it does not fit there it breaks to a new sheet; without the flag it starts a sheet.
TEST(Objects, PrintOnPreviousPageGoesOnOnTheSameSheet) {
    const QString first = band(u"PageHeader"_s, u"PH1"_s, 20, memo(u"H1"_s, u"header [Page#]"_s)) +
                          band(u"MasterData"_s, u"MD1"_s, 20, memo(u"M1"_s, u"[ds.\"n\"]"_s),
                               u"DataSetName=\"ds\""_s, 40);
    const QString second =
        band(u"ReportTitle"_s, u"T2"_s, 30, memo(u"Title2"_s, u"second part"_s)) +
        band(u"MasterData"_s, u"MD2"_s, 100, memo(u"M2"_s, u"row [Line#]"_s), u"RowCount=\"%1\""_s,
             40) +
        band(u"PageFooter"_s, u"PF2"_s, 20, memo(u"F2"_s, u"footer [Page#]"_s), {}, 200);
    {
        Rendered run(twoPages(first, second.arg(2), u"PrintOnPreviousPage=\"True\""_s), numbers(3));
        ASSERT_TRUE(run.ok);
        ASSERT_EQ(run.pages().count(), 1);
        EXPECT_EQ(texts(run.pages(), 0),
                  (QStringList{u"header 1"_s, u"1"_s, u"2"_s, u"3"_s, u"second part"_s, u"row 1"_s,
                               u"row 2"_s, u"footer 1"_s}));
        EXPECT_NEAR(run.item(u"Title2"_s).y, margin + 20 + 3 * 20, 0.01);
        EXPECT_NEAR(run.item(u"M2"_s, 0, 1).y, margin + 20 + 60 + 30 + 100, 0.01);
    }
    {
        // 10 rows of 100 px do not fit below: the last goes to a second sheet
        Rendered run(twoPages(first, second.arg(10), u"PrintOnPreviousPage=\"True\""_s),
                     numbers(3));
        ASSERT_TRUE(run.ok);
        ASSERT_EQ(run.pages().count(), 2);
        EXPECT_EQ(texts(run.pages(), 0).mid(0, 5),
                  (QStringList{u"header 1"_s, u"1"_s, u"2"_s, u"3"_s, u"second part"_s}));
        EXPECT_EQ(texts(run.pages(), 1).first(), u"row 10"_s);
        EXPECT_EQ(texts(run.pages(), 1).last(), u"footer 2"_s);
    }
    {
        Rendered run(twoPages(first, second.arg(2), QString()), numbers(3));
        ASSERT_TRUE(run.ok);
        ASSERT_EQ(run.pages().count(), 2);
        EXPECT_NEAR(run.item(u"Title2"_s, 1).y, margin, 0.01);
    }
}
