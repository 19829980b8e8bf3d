/*
 * Checks that prepared pages survive each way they are stored: as pages-file text, and in the
 * cache file that takes pages over the memory limit. Most tests prepare a small report over a
 * MemoryDataSource or build pages by hand, send them through writePagesText and readPagesText or a
 * low memory limit, then compare items with the originals. Items refer to styles by index into the
 * table of their own PreparedPages, so styles are looked up through the owner. One test stands
 * apart and compares textWidth with Qt's font metrics.
 */
#include "common/error.h"
#include "engine/pages/memolines.h"
#include "engine/pages/pagesfile.h"
#include "engine/pages/text.h"
#include "engine/report.h"
#include "helpers.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

using namespace engine;
using namespace enginetest;

namespace {

// Returns void because ASSERT_TRUE needs that, and a failure there leaves this helper only. The
// data source is passed on by address and stays owned by the caller.
void preparePages(Report& r, MemoryDataSource& ds) {
    // One memo names its cursor, one gives it as a number with its own colour, and one has
    // neither. The quotes, angle brackets and line break in the texts must come through the file
    // format unchanged.
    QString bands =
        band(u"MasterData"_s, u"MasterData1"_s, 20,
             memo(u"MemoCena"_s, u"[ds.\"name\"] & \"<x>\""_s, 0, 0, 200, 20,
                  u"Cursor=\"crHandPoint\" Tag=\"7\""_s) +
                 memo(u"MemoOwn"_s, u"own"_s, 0, 250, 100, 20, u"Cursor=\"-21\" Color=\"255\""_s) +
                 memo(u"Plain"_s, u"plain\nline"_s, 0, 400, 100, 20),
             u"DataSetName=\"ds\""_s);
    r.loadFromData(templateXml(bands));
    r.setDataSource(u"ds"_s, &ds);
    ASSERT_TRUE(r.prepare());
}

} // namespace

TEST(PagesFile, RoundTrip) {
    Report r;
    MemoryDataSource ds = numbers(3);
    preparePages(r, ds);
    QByteArray text = writePagesText(r.pages());
    // The space after the attribute matters: the highlight test searches for this exact piece of
    // text, space included.
    EXPECT_TRUE(text.contains("Cursor=\"-21\" "));
    PreparedPages back;
    ASSERT_TRUE(readPagesText(text, back));
    ASSERT_EQ(back.count(), r.pages().count());
    auto a = r.pages().page(0), b = back.page(0);
    // Fatal on a mismatch, since the loop indexes both lists with one counter.
    ASSERT_EQ(a->items.size(), b->items.size());
    for (size_t i = 0; i < a->items.size(); ++i) {
        EXPECT_EQ(a->items[i].name, b->items[i].name);
        EXPECT_EQ(a->items[i].text, b->items[i].text);
        EXPECT_EQ(a->items[i].tag, b->items[i].tag);
        EXPECT_EQ(a->items[i].cursor, b->items[i].cursor);
        // The position passes through decimal text, so a tiny rounding difference is allowed.
        EXPECT_NEAR(a->items[i].y, b->items[i].y, 1e-6);
        // Styles are compared by value, each from its own table, because equal styles need not
        // have equal indexes.
        EXPECT_EQ(r.pages().styleAt(a->items[i].style), back.styleAt(b->items[i].style));
    }
    // Writing the read pages again must give the same bytes, which also covers fields the loop
    // does not compare.
    EXPECT_EQ(writePagesText(back), text);
}

// The preview's highlight toggle edits the file text; a Color right after Cursor is the mark,
// drawn over the object's own colour, and both survive saving the pages again.
TEST(PagesFile, HighlightToggleOnFileText) {
    Report r;
    MemoryDataSource ds = numbers(2);
    preparePages(r, ds);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"_obj.fp3"_s);
    ASSERT_NO_THROW(r.savePreparedPages(path));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(f.readAll());
    f.close();
    // The mark colour must be absent at first, or finding it later would prove nothing.
    EXPECT_FALSE(text.contains(u"Color=\"15658734\""_s));
    QString highlighted = text;
    highlighted.replace(u"Cursor=\"-21\" "_s, u"Cursor=\"-21\" Color=\"15658734\" "_s,
                        Qt::CaseInsensitive);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(highlighted.toUtf8());
    f.close();
    ASSERT_TRUE(r.loadPreparedPages(path));
    for (const auto& it : r.pages().page(0)->items) {
        if (it.cursor == -21) {
            // 15658734 is 0xEEEEEE, so red, green and blue are each 0xEE.
            EXPECT_EQ(it.mark, QColor(0xEE, 0xEE, 0xEE)) << it.name.toStdString();
        } else {
            EXPECT_FALSE(it.mark.isValid() || r.pages().styleAt(it.style).fill.isValid());
        }
        if (it.name == u"MemoOwn") {
            // The file keeps red in the lowest byte, so 255 reads as pure red. The fill stays in
            // the style while the mark sits on the item, so neither replaces the other.
            EXPECT_EQ(r.pages().styleAt(it.style).fill, QColor(255, 0, 0));
        }
    }
    // The mark must be written straight after Cursor again, otherwise the replacement below would
    // not find it.
    EXPECT_EQ(QString::fromUtf8(writePagesText(r.pages())), highlighted);
    // and back
    QString restored = highlighted;
    restored.replace(u"Cursor=\"-21\" Color=\"15658734\" "_s, u"Cursor=\"-21\" "_s,
                     Qt::CaseInsensitive);
    EXPECT_EQ(restored, text);
    PreparedPages back;
    ASSERT_TRUE(readPagesText(restored.toUtf8(), back));
    // Starts false so that a page without MemoOwn fails as well.
    bool ownColour = false;
    for (const auto& it : back.page(0)->items)
        if (it.name == u"MemoOwn")
            ownColour = back.styleAt(it.style).fill == QColor(255, 0, 0);
    EXPECT_TRUE(ownColour);
}

TEST(PagesFile, MissingOrForeignFileChangesNothing) {
    Report r;
    MemoryDataSource ds = numbers(1);
    preparePages(r, ds);
    EXPECT_FALSE(r.loadPreparedPages(u"/nonexistent/_obj.fp3"_s));
    // The one page prepared above is still there after the failed load.
    EXPECT_EQ(r.pages().count(), 1);
    PreparedPages p;
    // Well-formed markup with a foreign root element is refused too.
    EXPECT_FALSE(readPagesText("<html/>", p));
}

TEST(PreparedPages, SpillToCacheFileKeepsPages) {
    PreparedPages pages;
    pages.setMemoryLimit(4);
    ItemStyle s;
    int st = pages.style(s);
    // With 50 pages and a limit of 4, at least 46 must leave memory, and reading from page 0
    // brings the earliest ones back. The accented letter checks that text encoding survives the
    // trip.
    for (int i = 0; i < 50; ++i) {
        PreparedPage p;
        p.width = 100;
        p.height = 200;
        PageItem it;
        it.style = st;
        it.text = u"stránka %1"_s.arg(i);
        p.items.push_back(it);
        pages.add(std::move(p));
    }
    EXPECT_LE(pages.pagesInMemory(), 4);
    EXPECT_EQ(pages.count(), 50);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(pages.page(i)->items.at(0).text, u"stránka %1"_s.arg(i));
}

// Each text is broken once, by the layout: its items keep the lines, every drawer takes them
// from there (the same lines, not made again), pages read back from the cache file still have
// them, and pages read from a pages file get them once when read.
TEST(PreparedPages, TextItemsKeepTheirBrokenLines) {
    Report r;
    MemoryDataSource ds = numbers(3);
    r.loadFromData(templateXml(
        band(u"MasterData"_s, u"MasterData1"_s, 20,
             memo(u"Long"_s, u"[ds.\"name\"] a text long enough to wrap into lines"_s, 0, 0, 80, 20,
                  u"StretchMode=\"smActualHeight\" HAlign=\"haRight\""_s) +
                 memo(u"Rich"_s, u"<b>tučně</b> a <i>kurzíva</i>"_s, 0, 100, 200, 20,
                      u"AllowHTMLTags=\"True\""_s),
             u"DataSetName=\"ds\" Stretched=\"True\""_s)));
    r.setDataSource(u"ds"_s, &ds);
    ASSERT_TRUE(r.prepare());
    const PageItem item = named(r.pages(), 0, u"Long"_s).at(0);
    ASSERT_TRUE(item.lines);
    const ItemStyle& style = r.pages().styleAt(item.style);
    // Comparing addresses rather than contents catches a second layout that happens to give equal
    // lines.
    EXPECT_EQ(memoLines(item, style).get(), item.lines.get());
    // The stretched height is the lines' own; they are right-aligned in the box.
    EXPECT_NEAR(item.h, item.lines->needed, 0.01);
    ASSERT_GE(item.lines->runs.size(), 3u);
    for (const TextRun& run : item.lines->runs)
        EXPECT_GT(run.x, style.gapX - 0.01);
    const PageItem rich = named(r.pages(), 0, u"Rich"_s).at(0);
    ASSERT_TRUE(rich.lines);
    EXPECT_EQ(rich.lines->runs.size(), 3u); // bold, plain, italic
    EXPECT_EQ(rich.lines->fonts.size(), 3u);

    // A changed text is broken again, not drawn with lines of another text.
    PageItem changed = item;
    // The copy still carries the lines of the old text, so memoLines has to notice that they no
    // longer match.
    changed.text = u"jiný"_s;
    EXPECT_EQ(memoLines(changed, style)->runs.at(0).text, u"jiný"_s);

    PreparedPages back;
    ASSERT_TRUE(readPagesText(writePagesText(r.pages()), back));
    const PageItem read = back.page(0)->items.at(0);
    ASSERT_TRUE(read.lines);
    EXPECT_EQ(read.lines->runs.size(), item.lines->runs.size());

    PreparedPages spilled;
    spilled.setMemoryLimit(2);
    // The copied items keep their style indexes, so the new table is filled in the same order
    // before any page is added.
    for (const ItemStyle& s : r.pages().styles())
        spilled.style(s);
    for (int i = 0; i < 6; ++i)
        spilled.add(PreparedPage(*r.pages().page(0)));
    ASSERT_LE(spilled.pagesInMemory(), 2);
    // The page is held in a variable because cached refers to an item inside it.
    const auto first = spilled.page(0);
    const PageItem& cached = first->items.at(0);
    ASSERT_TRUE(cached.lines);
    EXPECT_EQ(memoLines(cached, style).get(), cached.lines.get());
    ASSERT_EQ(cached.lines->runs.size(), item.lines->runs.size());
    for (size_t i = 0; i < cached.lines->runs.size(); ++i) {
        EXPECT_EQ(cached.lines->runs[i].text, item.lines->runs[i].text);
        // Unlike positions in a pages file, these must come back from the cache at practically
        // full double precision.
        EXPECT_DOUBLE_EQ(cached.lines->runs[i].x, item.lines->runs[i].x);
    }
}

// Widths from cached advances are exactly what Qt measures, ligature candidates, Czech
// letters, tabs and other scripts included, in every mapped face.
TEST(TextWidth, CachedAdvancesAreQtsMeasurement) {
    // Pairs such as AV and To may be kerned, and e with U+0301 is two characters drawn as one, so
    // adding up single-letter widths can differ from measuring the whole string.
    const QStringList texts = {
        u"office flow fi fl ffi ffl Tj"_s,
        u"Příliš žluťoučký kůň úpěl ďábelské ódy"_s,
        u"12 345,67 Kč – 31.12.2024"_s,
        u"a\tb"_s,
        u"Ωμέγα и кириллица"_s,
        u"x\u00ADy \u00A0z"_s,
        u"AV To Wa LT \"quoted\" (paren)"_s,
        u"e\u0301 combining"_s,
        u"aaaaaaaaaaaaaaaaaaaa\tb\t\tc – „uvozovky“ … 100 €"_s,
        u"fi\tfl"_s,
    };
    for (const QString& name :
         {u"Arial"_s, u"Times New Roman"_s, u"Courier New"_s, u"Tahoma"_s, u"Arial Narrow"_s}) {
        for (int style : {0, 1, 2, 3}) {
            FontSpec f;
            f.name = name;
            f.height = -13;
            f.style = style;
            for (const QString& t : texts)
                EXPECT_EQ(textWidth(f, t), fontMetrics(f).horizontalAdvance(t))
                    << name.toStdString() << " " << style << " " << t.toStdString();
        }
    }
}

// The cache file on disk is bounded: the page that would pass the bound is an error, and the
// pages before it stay readable.
TEST(PreparedPages, TheCacheFileStopsAtItsLimit) {
    PreparedPages pages;
    pages.setMemoryLimit(2);
    // A page takes over 20000 bytes, so at most 9 fit in 200000. With 2 more in memory, at most 11
    // are added before the error, hence the bound of 12 below.
    pages.setSpillLimit(200000);
    const QString text(10000, u'x'); // 20 kB and more a page on disk
    int added = 0;
    try {
        for (; added < 100; ++added) {
            PreparedPage p;
            PageItem it;
            it.text = text + QString::number(added);
            p.items.push_back(it);
            pages.add(std::move(p));
        }
        // Reached only when all 100 pages were accepted, which means the limit was not applied.
        ADD_FAILURE() << "no error";
    } catch (const common::Error& e) {
        EXPECT_TRUE(e.text().contains(u"more than 1 MB on disk"_s)) << e.what();
    }
    EXPECT_GT(added, 5);
    EXPECT_LT(added, 12);
    // Each text ends in its page number, so a page returned in the wrong place would show.
    for (int i = 0; i < pages.count(); ++i)
        EXPECT_EQ(pages.page(i)->items.at(0).text, text + QString::number(i));
}
