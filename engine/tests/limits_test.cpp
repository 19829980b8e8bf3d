// Templates that would never end or exhaust memory: child bands that lead back, absurd sizes,
// rows without end, huge pictures in HTML; and the style table under a colour per row.

#include "engine/export/htmlexport.h"
#include "engine/layout/layout.h"
#include "engine/pages/custom.h"
#include "engine/report.h"
#include "engine/template/reader.h"
#include "engine/template/values.h"
#include "helpers.h"

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

using namespace engine;
using namespace enginetest;

// Child1 -> Child2 -> Child1: the link that closes the circle is dropped when reading, and
// each row prints its chain once.
TEST(Limits, ChildBandsThatLeadBackAreCut) {
    const QString bands =
        band(u"MasterData"_s, u"MasterData1"_s, 20, memo(u"M"_s, u"[ds.\"n\"]"_s),
             u"DataSetName=\"ds\" Child=\"Child1\""_s, 10) +
        band(u"Child"_s, u"Child1"_s, 20, memo(u"C1"_s, u"one"_s), u"Child=\"Child2\""_s, 50) +
        band(u"Child"_s, u"Child2"_s, 20, memo(u"C2"_s, u"two"_s), u"Child=\"Child1\""_s, 90);
    Report r;
    r.loadFromData(templateXml(bands));
    EXPECT_TRUE(r.warnings().join(u"\n"_s).contains(u"Child2: child band Child1 leads back"_s))
        << r.warnings().join(u"\n"_s).toStdString();
    MemoryDataSource ds = numbers(2);
    r.setDataSource(u"ds"_s, &ds);
    ASSERT_TRUE(r.prepare());
    EXPECT_EQ(allTexts(r.pages()),
              (QStringList{u"1"_s, u"one"_s, u"two"_s, u"2"_s, u"one"_s, u"two"_s}));
}

// A band of Height="1e300" is taken as MaxLength (and said so); the page limit stops a run
// that would go beyond it, as it stops a band of rows without end, with an error that says so.
TEST(Limits, AbsurdHeightsAndEndlessRowsStopAtThePageLimit) {
    // (something at its bottom: a band with only empty room below the cut ends on its page)
    const QString tall =
        band(u"ReportTitle"_s, u"T"_s, 0,
             memo(u"Ti"_s, u"title"_s) + memo(u"End"_s, u"end"_s, MaxLength - 20), {}, 0)
            .replace(u"Height=\"0\""_s, u"Height=\"1e300\""_s);
    const QString endless = band(u"MasterData"_s, u"MasterData1"_s, 20, memo(u"M"_s, u"[Line#]"_s),
                                 u"RowCount=\"1e300\""_s);
    for (const QString& bands : {tall, endless}) {
        Report r;
        r.loadFromData(templateXml(bands));
        r.setMaxPages(20);
        try {
            r.prepare();
            ADD_FAILURE() << "no page limit";
        } catch (const PageLimitError& e) {
            EXPECT_EQ(e.maxPages(), 20);
            EXPECT_TRUE(e.text().contains(u"more than 20 pages"_s)) << e.text().toStdString();
        }
        EXPECT_EQ(r.pages().count(), 20); // as after a cancel, the pages made stay
    }
    // Without a lower limit the tall band ends: 100000 px over pages of 966 px.
    Report r;
    r.loadFromData(templateXml(tall));
    EXPECT_TRUE(r.warnings().join(u"\n"_s).contains(u"Height 1e300 is out of range"_s))
        << r.warnings().join(u"\n"_s).toStdString();
    EXPECT_EQ(r.reportTemplate().pages[0].bands[0].height, MaxLength);
    ASSERT_TRUE(r.prepare());
    EXPECT_EQ(r.pages().count(),
              int(std::ceil(MaxLength / (287 * PixelsPerMm - 10 * PixelsPerMm))));
    EXPECT_EQ(Report().maxPages(), Report::DefaultMaxPages);
}

// Barcodes and charts become pictures in HTML at twice the page resolution, but never more
// than HtmlPictureMaxSide pixels a side.
TEST(Limits, HtmlPicturesOfHugeObjectsAreCapped) {
    registerCustomObject(
        u"TfrxHugeView"_s,
        {[](const ReportObject&, const CustomObjectContext&) { return QByteArray("x"); },
         [](QPainter& p, const PageItem& it) {
             p.fillRect(QRectF(it.x, it.y, it.w, it.h), Qt::black);
         }});
    PreparedPages pages;
    PreparedPage page;
    page.width = 800;
    page.height = 1000;
    const struct {
        double w, h;
        QSize expected;
    } cases[] = {
        {100, 20, {200, 40}},
        {50000, 30, {4096, 3}},
        {20, 1e7, {1, 4096}},
    };
    for (const auto& c : cases) {
        PageItem it;
        it.kind = ItemKind::Custom;
        it.customClass = u"TfrxHugeView"_s;
        it.w = c.w;
        it.h = c.h;
        it.style = pages.style(ItemStyle());
        page.items.push_back(it);
    }
    pages.add(std::move(page));
    QTemporaryDir dir;
    exportHtml(pages, dir.filePath(u"web.html"_s));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const QImage img(dir.filePath(u"web_%1.png"_s.arg(i + 1)));
        EXPECT_EQ(img.size(), cases[i].expected) << i;
    }
}

// A colour per row from the script: each colour is one style, found again for its next row.
TEST(Limits, StyleTableFindsEachColourAgain) {
    const QString script = u"procedure MOnBeforePrint(Sender: TfrxComponent);\nbegin\n"
                           "  M.Color := <ds.\"n\"> mod 500;\nend;\nbegin end."_s;
    const QString bands =
        band(u"MasterData"_s, u"MasterData1"_s, 1,
             memo(u"M"_s, u"[ds.\"n\"]"_s, 0, 0, 100, 1, u"OnBeforePrint=\"MOnBeforePrint\""_s),
             u"DataSetName=\"ds\""_s);
    Report r;
    r.loadFromData(templateXml(bands, script));
    MemoryDataSource ds = numbers(1500);
    r.setDataSource(u"ds"_s, &ds);
    ASSERT_TRUE(r.prepare());
    EXPECT_EQ(r.pages().styles().size(), 500u);
    QHash<int, int> styleOfColour;
    for (int p = 0; p < r.pages().count(); ++p)
        for (const PageItem& it : r.pages().page(p)->items) {
            const int colour = it.text.toInt() % 500;
            const QColor fill = r.pages().styleAt(it.style).fill;
            EXPECT_EQ(fill, QColor(colour & 0xFF, (colour >> 8) & 0xFF, 0))
                << it.text.toStdString();
            EXPECT_EQ(styleOfColour.value(colour, it.style), it.style);
            styleOfColour.insert(colour, it.style);
        }
    EXPECT_EQ(styleOfColour.size(), 500);

    PreparedPages pages;
    ItemStyle a, b;
    b.font.style = 1;
    EXPECT_EQ(pages.style(a), 0);
    EXPECT_EQ(pages.style(b), 1);
    EXPECT_EQ(pages.style(a), 0);
    pages.clear();
    EXPECT_EQ(pages.style(b), 0);
}

namespace {

// Peak memory (kB) that reading the template adds, measured in a child process so that the
// peak of this one does not count.
long readingPeakKb(const QByteArray& bytes) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        rusage before{};
        ::getrusage(RUSAGE_SELF, &before);
        long added = -1;
        try {
            (void)readTemplate(bytes);
            rusage after{};
            ::getrusage(RUSAGE_SELF, &after);
            added = after.ru_maxrss - before.ru_maxrss;
        } catch (...) {
        }
        (void)!::write(pipeEnds[1], &added, sizeof added);
        ::_exit(0);
    }
    long added = -1;
    (void)!::read(pipeEnds[0], &added, sizeof added);
    ::waitpid(child, nullptr, 0);
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    return added;
}

} // namespace

// Reading a template costs a few times its size, whether the size is one large picture or
// many objects.
TEST(Limits, ReadingATemplateCostsAFewTimesItsSize) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer's own memory would be measured";
#endif
    QByteArray png(20'000'000, '\x5a');
    png.prepend(QByteArray("\x0ATPngObject\x89PNG\r\n\x1a\n", 19));
    const QString picture =
        u"<TfrxPictureView Name=\"P\" Left=\"0\" Top=\"0\" Width=\"10\" Height=\"10\" "
        u"Picture.PropData=\""_s +
        QString::fromLatin1(png.toHex().toUpper()) + u"\"/>"_s;
    QString memos;
    for (int i = 0; memos.size() < 40'000'000; ++i)
        memos += memo(u"M%1"_s.arg(i), u"Text of memo %1 [ds.\"name\"]"_s.arg(i), i % 50, 0, 100,
                      20, u"Font.Name=\"Arial\" Frame.Typ=\"15\""_s);
    // The model's objects take more than their text: a template of little objects costs more
    // times its size than one of a large picture (about 4 and 10 times; 9 and 14 before the
    // text went to the XML reader from a buffer and names were held once).
    const struct {
        QByteArray bytes;
        long times;
    } cases[] = {{templateXml(band(u"ReportTitle"_s, u"T"_s, 40, picture)), 5},
                 {templateXml(band(u"ReportTitle"_s, u"T"_s, 40, memos)), 12}};
    for (const auto& c : cases) {
        const long peakKb = readingPeakKb(c.bytes);
        const long sizeKb = long(c.bytes.size() / 1024);
        std::printf("template of %ld kB: %ld kB to read\n", sizeKb, peakKb);
        EXPECT_GT(peakKb, 0);
        EXPECT_LT(peakKb, c.times * sizeKb);
    }
}
