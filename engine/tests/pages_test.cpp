#include "common/error.h"
#include "engine/pages/pagesfile.h"
#include "engine/report.h"
#include "helpers.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

using namespace engine;
using namespace enginetest;

namespace {

void preparePages(Report& r, MemoryDataSource& ds) {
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
    EXPECT_TRUE(text.contains("Cursor=\"-21\" "));
    PreparedPages back;
    ASSERT_TRUE(readPagesText(text, back));
    ASSERT_EQ(back.count(), r.pages().count());
    auto a = r.pages().page(0), b = back.page(0);
    ASSERT_EQ(a->items.size(), b->items.size());
    for (size_t i = 0; i < a->items.size(); ++i) {
        EXPECT_EQ(a->items[i].name, b->items[i].name);
        EXPECT_EQ(a->items[i].text, b->items[i].text);
        EXPECT_EQ(a->items[i].tag, b->items[i].tag);
        EXPECT_EQ(a->items[i].cursor, b->items[i].cursor);
        EXPECT_NEAR(a->items[i].y, b->items[i].y, 1e-6);
        EXPECT_EQ(r.pages().styleAt(a->items[i].style), back.styleAt(b->items[i].style));
    }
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
            EXPECT_EQ(it.mark, QColor(0xEE, 0xEE, 0xEE)) << it.name.toStdString();
        } else {
            EXPECT_FALSE(it.mark.isValid() || r.pages().styleAt(it.style).fill.isValid());
        }
        if (it.name == u"MemoOwn") {
            EXPECT_EQ(r.pages().styleAt(it.style).fill, QColor(255, 0, 0));
        }
    }
    EXPECT_EQ(QString::fromUtf8(writePagesText(r.pages())), highlighted);
    // and back
    QString restored = highlighted;
    restored.replace(u"Cursor=\"-21\" Color=\"15658734\" "_s, u"Cursor=\"-21\" "_s,
                     Qt::CaseInsensitive);
    EXPECT_EQ(restored, text);
    PreparedPages back;
    ASSERT_TRUE(readPagesText(restored.toUtf8(), back));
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
    EXPECT_EQ(r.pages().count(), 1);
    PreparedPages p;
    EXPECT_FALSE(readPagesText("<html/>", p));
}

TEST(PreparedPages, SpillToCacheFileKeepsPages) {
    PreparedPages pages;
    pages.setMemoryLimit(4);
    ItemStyle s;
    int st = pages.style(s);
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

// The cache file on disk is bounded: the page that would pass the bound is an error, and the
// pages before it stay readable.
TEST(PreparedPages, TheCacheFileStopsAtItsLimit) {
    PreparedPages pages;
    pages.setMemoryLimit(2);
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
        ADD_FAILURE() << "no error";
    } catch (const common::Error& e) {
        EXPECT_TRUE(e.text().contains(u"more than 1 MB on disk"_s)) << e.what();
    }
    EXPECT_GT(added, 5);
    EXPECT_LT(added, 12);
    for (int i = 0; i < pages.count(); ++i)
        EXPECT_EQ(pages.page(i)->items.at(0).text, text + QString::number(i));
}
