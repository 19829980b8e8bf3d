/*
 * Checks the template editing functions on models built in memory, without a window or a file.
 * Most tests start from newTemplate(), change it with addBand, makeObject or placeObject, and read
 * the same Template back; the alignment test works on plain rectangles. Bands are addressed by the
 * index addBand returns, and the tests go on using an index after adding more bands, so adding one
 * must not shift the indices handed out earlier. Vertical order is a separate matter, obtained
 * through bandsByTop.
 */
#include "engine/designer/page_geometry.h"
#include "engine/designer/template_edits.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace engine;
using namespace engine::designer;

namespace {

QStringList namesByTop(const ReportPage& page) {
    QStringList out;
    // bandsByTop yields indices into page.bands, so the names come out in vertical order even
    // where the bands are stored in another order.
    for (int i : bandsByTop(page))
        out << page.bands[size_t(i)].name;
    return out;
}

} // namespace

TEST(TemplateEdits, NewTemplateHasTheDesignerDefaults) {
    const Template t = newTemplate();
    ASSERT_EQ(t.pages.size(), 1u);
    const ReportPage& p = t.pages.front();
    EXPECT_EQ(t.scriptLanguage, u"PascalScript"_s);
    EXPECT_EQ(p.paperSize, 9);
    EXPECT_FALSE(p.landscape);
    EXPECT_EQ(p.paperWidth, 210);
    EXPECT_EQ(p.paperHeight, 297);
    for (double m : {p.leftMargin, p.rightMargin, p.topMargin, p.bottomMargin})
        EXPECT_EQ(m, 10);
    const ReportObject memo = makeObject(t, NewObject::Memo);
    EXPECT_EQ(memo.font.name, u"Tahoma"_s);
    EXPECT_EQ(memo.font.height, -13);
    EXPECT_EQ(memo.font.charset, 238);
    EXPECT_FALSE(memo.parentFont);
}

// Bands go where they print, whatever order they are added in, and never overlap.
TEST(TemplateEdits, BandsAreInsertedInPrintOrderAndStacked) {
    Template t = newTemplate();
    ReportPage& page = t.pages.front();
    addBand(t, page, BandKind::PageFooter);
    addBand(t, page, BandKind::MasterData);
    addBand(t, page, BandKind::ReportTitle);
    addBand(t, page, BandKind::PageHeader);
    // The second MasterData comes last in the calls but must land between the first one and the
    // page footer, so bands of equal kind keep the order in which they were added.
    addBand(t, page, BandKind::MasterData);
    EXPECT_EQ(namesByTop(page), (QStringList{u"ReportTitle1"_s, u"PageHeader1"_s, u"MasterData1"_s,
                                             u"MasterData2"_s, u"PageFooter1"_s}));
    double bottom = 0;
    for (int i : bandsByTop(page)) {
        const Band& b = page.bands[size_t(i)];
        // With bottom starting at 0, the first band must also leave a gap above it; after that
        // each top is measured from the end of the band before.
        EXPECT_GE(b.top, bottom + BandGap) << b.name.toStdString();
        bottom = b.top + b.height;
        // The width is the paper less its side margins: 210 - 10 - 10 = 190 mm.
        EXPECT_NEAR(b.width, mmToPixels(190), 0.01);
    }
    const Band* data = t.findBand(u"MasterData1"_s);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->dataSetName, u"frxDBDataset1"_s);
    // Two data bands were added, yet the template must list the dataset once.
    ASSERT_EQ(t.datasets.size(), 1u);
    EXPECT_EQ(t.datasets.front().dataSetName, u"frxDBDataset1"_s);

    // A band grown over the next one pushes it (and only what follows) down.
    const double headerTop = t.findBand(u"PageHeader1"_s)->top;
    // Changing the height moves nothing by itself; stackBands has to run before the tops are read
    // again. The tolerance of 0.01 absorbs rounding in the sums.
    t.findBand(u"ReportTitle1"_s)->height += 100;
    stackBands(page);
    EXPECT_GE(t.findBand(u"PageHeader1"_s)->top, headerTop + 100 - 0.01);
}

TEST(TemplateEdits, NamesAreUniqueAcrossTheTemplate) {
    Template t = newTemplate();
    ReportPage& page = t.pages.front();
    const int b = addBand(t, page, BandKind::MasterData);
    // The first memo must be in the template before the second is made, because names are checked
    // against what the template already holds.
    page.bands[size_t(b)].objects.push_back(makeObject(t, NewObject::Memo));
    page.bands[size_t(b)].objects.push_back(makeObject(t, NewObject::Memo));
    EXPECT_EQ(page.bands[size_t(b)].objects[1].name, u"Memo2"_s);
    // Memo1 and Memo2 are taken, so the next free number is 3, while the base keeps the spelling
    // it was given.
    EXPECT_EQ(uniqueName(t, u"memo"_s), u"memo3"_s); // letter case does not make a new name
    EXPECT_EQ(uniqueName(t, u"Page"_s), u"Page2"_s);
}

TEST(TemplateEdits, FieldMemoIsBoundToItsField) {
    const Template t = newTemplate();
    const ReportObject m = makeFieldMemo(t, u"frxDBDataset1"_s, u"NAZEV"_s);
    EXPECT_EQ(m.text, u"[frxDBDataset1.\"NAZEV\"]"_s);
    EXPECT_EQ(m.dataSetName, u"frxDBDataset1"_s);
    EXPECT_EQ(m.dataField, u"NAZEV"_s);
    // The binding must also be readable as an attribute, in agreement with the dataSetName field.
    EXPECT_EQ(objectAttribute(m, u"DataSet"_s), u"frxDBDataset1"_s);
}

TEST(TemplateEdits, AlignmentFollowsTheFirstRectangle) {
    // The first rectangle spans x 10 to 110 and y 20 to 38; the second is 50 wide and 30 high.
    const QList<QRectF> rects = {{10, 20, 100, 18}, {40, 60, 50, 30}};
    struct Case {
        Align how;
        QRectF second;
    };
    // Right gives x = 110 - 50 = 60 and Bottom gives y = 38 - 30 = 8. HCenter gives 60 - 25 = 35
    // and VCenter 29 - 15 = 14. The size cases keep the top left corner.
    const Case cases[] = {
        {Align::Left, {10, 60, 50, 30}},       {Align::Right, {60, 60, 50, 30}},
        {Align::Top, {40, 20, 50, 30}},        {Align::Bottom, {40, 8, 50, 30}},
        {Align::HCenter, {35, 60, 50, 30}},    {Align::VCenter, {40, 14, 50, 30}},
        {Align::SameWidth, {40, 60, 100, 30}}, {Align::SameHeight, {40, 60, 50, 18}},
        {Align::SameSize, {40, 60, 100, 18}},
    };
    for (const Case& c : cases) {
        const QList<QRectF> out = aligned(rects, c.how);
        EXPECT_EQ(out[0], rects[0]) << int(c.how);
        EXPECT_EQ(out[1], c.second) << int(c.how);
    }
}

// Dragging an object into another band makes it that band's, relative to it.
TEST(TemplateEdits, PlacingAnObjectOverAnotherBandMovesItThere) {
    Template t = newTemplate();
    ReportPage& page = t.pages.front();
    const int title = addBand(t, page, BandKind::ReportTitle);
    const int data = addBand(t, page, BandKind::MasterData);
    ReportObject memo = makeObject(t, NewObject::Memo);
    // Differs from the 40 expected later, so a left value that was not rewritten would show.
    memo.left = 8;
    page.bands[size_t(title)].objects.push_back(memo);
    // Both rectangles are in page coordinates; the drop point lies 40 right of and 2 below the
    // data band's corner, which become the object's own left and top.
    const QRectF into = bandRect(page, page.bands[size_t(data)]);
    const ObjectPlace moved =
        placeObject(t, {0, title, 0}, QRectF(into.left() + 40, into.top() + 2, 100, 18));
    EXPECT_EQ(moved.band, data);
    EXPECT_TRUE(t.pages[0].bands[size_t(title)].objects.empty());
    // The old place no longer exists after the move, so the object must be reached through the
    // returned one.
    const ReportObject& o = objectAt(t, moved);
    EXPECT_DOUBLE_EQ(o.left, 40);
    EXPECT_DOUBLE_EQ(o.top, 2);
    // Into the margin: it stays in its band.
    const ObjectPlace kept = placeObject(t, moved, QRectF(-30, into.top() + 2, 100, 18));
    EXPECT_EQ(kept.band, data);
}
