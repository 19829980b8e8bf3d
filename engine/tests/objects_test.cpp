// Objects and page options of customers' templates: memos that take the width of their text,
// objects below stretching ones, pages that go on on the previous page, pictures from files.

#include "engine/export/painter.h"
#include "engine/pages/text.h"
#include "engine/report.h"
#include "engine/template/rtf.h"
#include "engine/template/values.h"
#include "helpers.h"
#include "pdf_check.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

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

namespace {

QByteArray pngOf(QSize size, QColor color) {
    QImage img(size, QImage::Format_RGB32);
    img.fill(color);
    QByteArray png;
    QBuffer b(&png);
    b.open(QIODevice::WriteOnly);
    img.save(&b, "PNG");
    return png;
}

QString picture(const QString& name, double left, const QString& extra) {
    return u"<TfrxPictureView Name=\"%1\" Left=\"%2\" Top=\"0\" Width=\"100\" Height=\"100\" %3/>"_s
        .arg(name)
        .arg(left)
        .arg(extra);
}

} // namespace

// Pictures linked by file name: found beside the template (sub-folders, Windows separators,
// a name from the data), and a missing file prints the picture's own image or nothing, with a
// warning.
TEST(Objects, PicturesFromFilesBesideTheTemplate) {
    QTemporaryDir dir;
    QDir(dir.path()).mkdir(u"obr"_s);
    const QByteArray red = pngOf({4, 4}, Qt::red), blue = pngOf({4, 4}, Qt::blue);
    for (const auto& [name, bytes] : {std::pair{u"logo.png"_s, red},
                                      {u"obr/modra.png"_s, blue},
                                      {u"text.png"_s, QByteArray("no picture")}}) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    const QString own =
        u"Picture.PropData=\""_s +
        QString::fromLatin1((QByteArray("\x0ATPngObject") + blue).toHex().toUpper()) + u"\""_s;
    const QString objects = picture(u"Logo"_s, 0, u"FileLink=\"logo.png\""_s) +
                            picture(u"Sub"_s, 110, u"FileLink=\"obr\\modra.png\""_s) +
                            picture(u"FromData"_s, 220, u"FileLink=\"[ds.&#34;name&#34;]\""_s) +
                            picture(u"Missing"_s, 330, u"FileLink=\"chybi.png\" "_s + own) +
                            picture(u"Nothing"_s, 440, u"FileLink=\"chybi.png\""_s) +
                            picture(u"NoImage"_s, 550, u"FileLink=\"text.png\""_s);
    const QString path = dir.filePath(u"sesta.fr3"_s);
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(templateXml(band(u"MasterData"_s, u"MD"_s, 110, objects, u"DataSetName=\"ds\""_s)));
    }
    MemoryDataSource ds({u"name"_s});
    ds.addRow({u"obr/modra.png"_s});
    ds.addRow({u"logo.png"_s});
    Report r;
    r.loadFromFile(path);
    r.setDataSource(u"ds"_s, &ds);
    ASSERT_TRUE(r.prepare());
    auto image = [&](const QString& name, size_t row = 0) {
        return named(r.pages(), 0, name).at(row).image;
    };
    EXPECT_EQ(image(u"Logo"_s), red);
    EXPECT_EQ(image(u"Sub"_s), blue);
    EXPECT_EQ(image(u"FromData"_s, 0), blue);
    EXPECT_EQ(image(u"FromData"_s, 1), red);
    EXPECT_EQ(image(u"Missing"_s), blue);
    EXPECT_TRUE(image(u"Nothing"_s).isEmpty());
    EXPECT_TRUE(image(u"NoImage"_s).isEmpty());
    const QString warnings = r.warnings().join(u"\n"_s);
    EXPECT_TRUE(warnings.contains(u"Missing: picture file "_s)) << warnings.toStdString();
    EXPECT_TRUE(warnings.contains(u"chybi.png is missing"_s)) << warnings.toStdString();
    EXPECT_TRUE(warnings.contains(u"text.png holds no picture"_s)) << warnings.toStdString();
}

// A linked name from the data reaches no file outside the template's folder and the program
// folder: not by "..", not by a full path, not by a link inside the folder.
TEST(Objects, LinkedPicturesComeOnlyFromTheTemplatesAndTheProgramsFolders) {
    QTemporaryDir dir;
    const QString inner = dir.filePath(u"sablona"_s);
    QDir().mkpath(inner);
    const QByteArray red = pngOf({4, 4}, Qt::red), blue = pngOf({4, 4}, Qt::blue);
    const QString outside = dir.filePath(u"tajne.png"_s);
    for (const auto& [name, bytes] : {std::pair{outside, red}, {inner + u"/logo.png"_s, red}}) {
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    ASSERT_TRUE(QFile::link(outside, inner + u"/odkaz.png"_s));
    const QString own =
        u"Picture.PropData=\""_s +
        QString::fromLatin1((QByteArray("\x0ATPngObject") + blue).toHex().toUpper()) + u"\""_s;
    const QString path = inner + u"/sesta.fr3"_s;
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(templateXml(
            band(u"MasterData"_s, u"MD"_s, 110,
                 picture(u"FromData"_s, 0, u"FileLink=\"[ds.&#34;name&#34;]\" "_s + own),
                 u"DataSetName=\"ds\""_s)));
    }
    const QStringList names{u"../tajne.png"_s, u"..\\tajne.png"_s, outside, u"odkaz.png"_s,
                            u"logo.png"_s};
    MemoryDataSource ds({u"name"_s});
    for (const QString& n : names)
        ds.addRow({n});
    Report r;
    r.loadFromFile(path);
    r.setDataSource(u"ds"_s, &ds);
    ASSERT_TRUE(r.prepare());
    const auto items = named(r.pages(), 0, u"FromData"_s);
    ASSERT_EQ(items.size(), size_t(names.size()));
    for (qsizetype i = 0; i < names.size(); ++i)
        EXPECT_EQ(items[size_t(i)].image, i + 1 < names.size() ? blue : red)
            << names[i].toStdString();
    const QString warnings = r.warnings().join(u"\n"_s);
    // One warning a file: "../tajne.png", "..\\tajne.png" and the full path name one, the link
    // the other.
    EXPECT_EQ(warnings.count(u"outside the template's folder"_s), 2) << warnings.toStdString();
}

// Pictures from the data and from linked files are bounded in pixels: a larger one is a
// warning and the object's own picture.
TEST(Objects, PicturesOverThePixelLimitAreNotTaken) {
    const qint64 before = picturePixelLimit();
    setPicturePixelLimit(1'000'000);
    QTemporaryDir dir;
    const QByteArray large = pngOf({1100, 1000}, Qt::red), small = pngOf({4, 4}, Qt::red);
    const QByteArray own = pngOf({4, 4}, Qt::blue);
    for (const auto& [name, bytes] : {std::pair{u"large.png"_s, large}, {u"small.png"_s, small}}) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    const QString ownData =
        u"Picture.PropData=\""_s +
        QString::fromLatin1((QByteArray("\x0ATPngObject") + own).toHex().toUpper()) + u"\""_s;
    const QString path = dir.filePath(u"sesta.fr3"_s);
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(templateXml(band(
            u"MasterData"_s, u"MD"_s, 110,
            picture(u"Linked"_s, 0, u"FileLink=\"[ds.&#34;name&#34;]\" "_s + ownData) +
                picture(u"Field"_s, 110, u"DataSetName=\"ds\" DataField=\"blob\" "_s + ownData),
            u"DataSetName=\"ds\""_s)));
    }
    MemoryDataSource ds({u"name"_s, u"blob"_s});
    ds.addRow({u"large.png"_s, large});
    ds.addRow({u"small.png"_s, small});
    Report r;
    r.loadFromFile(path);
    r.setDataSource(u"ds"_s, &ds);
    ASSERT_TRUE(r.prepare());
    setPicturePixelLimit(before);
    const auto linked = named(r.pages(), 0, u"Linked"_s), field = named(r.pages(), 0, u"Field"_s);
    ASSERT_EQ(linked.size(), 2u);
    ASSERT_EQ(field.size(), 2u);
    EXPECT_EQ(linked[0].image, own);
    EXPECT_EQ(field[0].image, own);
    EXPECT_EQ(linked[1].image, small);
    EXPECT_EQ(field[1].image, small);
    const QString warnings = r.warnings().join(u"\n"_s);
    EXPECT_EQ(warnings.count(u"has 1 million pixels, more than the limit of 1 million"_s), 2)
        << warnings.toStdString();
}

// How a picture fills its box: stretched to it, keeping its proportions (from the top left, or
// centred), or at its own size (centred or not).
TEST(Objects, PictureStretchCentreAndAspect) {
    QTemporaryDir dir;
    {
        QFile f(dir.filePath(u"wide.png"_s));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(pngOf({40, 20}, Qt::blue));
    }
    const struct {
        const char16_t* attrs;
        QRect blue; // in the 100 x 100 box
    } cases[] = {
        {u"KeepAspectRatio=\"False\"", {0, 0, 100, 100}},
        {u"", {0, 0, 100, 50}},
        {u"Center=\"True\"", {0, 25, 100, 50}},
        {u"Stretched=\"False\"", {0, 0, 40, 20}},
        {u"Stretched=\"False\" Center=\"True\"", {30, 40, 40, 20}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.attrs).toStdString());
        Report r;
        r.loadFromData(
            templateXml(band(
                u"ReportTitle"_s, u"T"_s, 110,
                picture(u"P"_s, 0, u"FileLink=\"wide.png\" "_s + QString::fromUtf16(c.attrs)))),
            dir.path());
        ASSERT_TRUE(r.prepare());
        const auto page = r.pages().page(0);
        QImage img(QSize(int(page->width), int(page->height)), QImage::Format_RGB32);
        img.fill(Qt::white);
        {
            QPainter p(&img);
            paintPage(p, *page, r.pages());
        }
        const QPoint origin(int(std::round(margin)), int(std::round(margin)));
        const QRect box = c.blue.translated(origin);
        // inside the expected rectangle blue, just outside it (in the box) white
        auto isBlue = [&](int x, int y) { return img.pixelColor(x, y) == QColor(Qt::blue); };
        EXPECT_TRUE(isBlue(box.left() + 1, box.top() + 1));
        EXPECT_TRUE(isBlue(box.right() - 1, box.bottom() - 1));
        if (box.top() > origin.y() + 1) {
            EXPECT_FALSE(isBlue(box.left() + 1, box.top() - 2));
        }
        if (box.bottom() < origin.y() + 98) {
            EXPECT_FALSE(isBlue(box.right() - 1, box.bottom() + 2));
        }
        if (box.right() < origin.x() + 98) {
            EXPECT_FALSE(isBlue(box.right() + 2, box.bottom() - 1));
        }
    }
}

namespace {

// The memos of a cross-tab as the format keeps them: an XML document, hex-coded.
QString crossMemos() {
    const QString memo = u"<TfrxMemoView Left=\"0\" Top=\"0\" Width=\"%1\" Height=\"%2\" "
                         "Font.Height=\"-11\" Font.Style=\"%3\" Frame.Typ=\"15\" Color=\"%4\" "
                         "HAlign=\"haRight\" %5 Text=\"%6\"/>"_s;
    auto m = [&](int w, int h, int style, int color, const QString& extra, const QString& text) {
        return memo.arg(w).arg(h).arg(style).arg(color).arg(extra, text);
    };
    const QString money = u"DisplayFormat.Kind=\"fkNumeric\" DisplayFormat.FormatStr=\"%2.2n\""_s;
    const QString xml =
        u"<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?><cross><cellmemos>"_s +
        m(50, 18, 0, 16777215, money, {}) + m(50, 18, 1, 15658734, money, {}) +
        m(50, 18, 1, 15658734, money, {}) + m(50, 18, 1, 13421772, money, {}) +
        u"</cellmemos><columnmemos>"_s + m(50, 20, 1, 15780518, {}, {}) +
        u"</columnmemos><columntotalmemos>"_s + m(60, 20, 1, 15780518, {}, u"Celkem rok"_s) +
        u"</columntotalmemos><cornermemos>"_s + m(10, 0, 0, 0, u"Visible=\"False\""_s, u"x"_s) +
        m(10, 0, 0, 0, u"Visible=\"False\""_s, u"y"_s) + m(10, 0, 0, 0, {}, {}) +
        m(70, 20, 1, 15780518, {}, u"Kraj"_s) + u"</cornermemos><rowmemos>"_s +
        m(70, 18, 0, 16777215, {}, {}) + u"</rowmemos><rowtotalmemos>"_s +
        m(70, 18, 1, 15658734, {}, u"Celkem"_s) +
        u"</rowtotalmemos><cellfunctions><item 1/></cellfunctions><columnsort><item 0/>"
        "</columnsort><rowsort><item 1/></rowsort></cross>"_s;
    return QString::fromLatin1(xml.toUtf8().toHex().toUpper());
}

MemoryDataSource sales() {
    MemoryDataSource ds({u"kraj"_s, u"mesic"_s, u"castka"_s});
    const std::tuple<QString, int, double> rows[] = {{u"Praha"_s, 2, 100},  {u"Brno"_s, 1, 20.5},
                                                     {u"Praha"_s, 1, 50},   {u"Zlín"_s, 2, 7},
                                                     {u"Praha"_s, 2, 0.25}, {u"Brno"_s, 3, 1000}};
    for (const auto& [kraj, mesic, castka] : rows)
        ds.addRow({kraj, mesic, castka});
    return ds;
}

} // namespace

// A cross-tab over a data set's fields: sorted headers (months up, regions down as the file
// asks), sums in the cells, row and column totals and the grand total, in the looks of the
// file's memos; the band grows and what is below the cross-tab moves down.
TEST(Objects, CrossTabOverADataSet) {
    const QString cross =
        u"<TfrxDBCrossView Name=\"Cross\" Left=\"10\" Top=\"5\" Width=\"200\" Height=\"60\" "
        "DataSet=\"ds\" DataSetName=\"ds\" RowFields.Text=\"kraj\" ColumnFields.Text=\"mesic\" "
        "CellFields.Text=\"castka\" Memos=\"%1\"/>"_s.arg(crossMemos());
    const QString bands =
        band(u"ReportTitle"_s, u"T"_s, 80, cross + memo(u"Below"_s, u"pod"_s, 70, 0, 100, 20));
    Rendered run(templateXml(bands), sales());
    ASSERT_TRUE(run.ok);
    EXPECT_TRUE(run.r.warnings().isEmpty()) << run.r.warnings().join(u"\n"_s).toStdString();
    QStringList cells;
    for (const PageItem& it : named(run.pages(), 0, u"Cross"_s))
        cells << it.text;
    EXPECT_EQ(cells, (QStringList{u"Kraj"_s,          u"1"_s,     u"2"_s,      u"3"_s,
                                  u"Celkem rok"_s, // header
                                  u"Zlín"_s,          u""_s,      u"7,00"_s,   u""_s,
                                  u"7,00"_s, // rows, regions descending
                                  u"Praha"_s,         u"50,00"_s, u"100,25"_s, u""_s,
                                  u"150,25"_s, // two rows of Praha, month 2, summed
                                  u"Brno"_s,          u"20,50"_s, u""_s,       u"1\u00A0000,00"_s,
                                  u"1\u00A0020,50"_s, // totals
                                  u"Celkem"_s,        u"70,50"_s, u"107,25"_s, u"1\u00A0000,00"_s,
                                  u"1\u00A0177,75"_s}))
        << cells.join(u" | "_s).toStdString();
    const auto items = named(run.pages(), 0, u"Cross"_s);
    const PageItem& corner = items[0];
    EXPECT_NEAR(corner.x, margin + 10, 0.01);
    EXPECT_NEAR(corner.y, margin + 5, 0.01);
    EXPECT_NEAR(corner.h, 20, 0.01);
    EXPECT_GE(corner.w, 70);
    // five rows of 18 px under the header of 20: 110 px from the top of the cross-tab
    const PageItem& grand = items.back();
    EXPECT_NEAR(grand.y + grand.h, margin + 5 + 20 + 4 * 18, 0.01);
    EXPECT_GE(grand.w, 60); // the total column's memo is 60 wide
    // the grand total has the look of its memo: bold, grey
    const ItemStyle& look = run.pages().styleAt(grand.style);
    EXPECT_EQ(look.font.style, 1);
    EXPECT_EQ(look.fill, QColor(0xCC, 0xCC, 0xCC));
    EXPECT_EQ(look.hAlign, HAlign::Right);
    // Below was at 70, 5 px under the cross-tab's designed bottom: it keeps that distance
    EXPECT_NEAR(run.item(u"Below"_s).y, grand.y + grand.h + 5, 0.01);
}

// A cross-tab the script fills with AddValue; without memos of its own it prints in plain
// framed cells with "Celkem" totals, and each print shows only what was added for it.
TEST(Objects, CrossTabFilledByTheScript) {
    const QString script = u"procedure Fill(Sender: TfrxComponent);\n"
                           "begin\n"
                           "  Cross1.AddValue([<ds.\"name\">], ['A'], [<ds.\"n\">]);\n"
                           "  Cross1.AddValue([<ds.\"name\">], ['B'], [<ds.\"n\"> * 10]);\n"
                           "end;\n"
                           "begin\nend."_s;
    const QString cross =
        u"<TfrxCrossView Name=\"Cross1\" Width=\"100\" Height=\"40\" RowLevels=\"1\" "
        "ColumnLevels=\"1\" CellLevels=\"1\"/>"_s;
    const QString bands =
        band(u"MasterData"_s, u"MD"_s, 40, cross, u"DataSetName=\"ds\" OnBeforePrint=\"Fill\""_s);
    Rendered run(templateXml(bands, script), numbers(2));
    ASSERT_TRUE(run.ok);
    EXPECT_TRUE(run.r.warnings().isEmpty()) << run.r.warnings().join(u"\n"_s).toStdString();
    QStringList cells;
    for (const PageItem& it : named(run.pages(), 0, u"Cross1"_s))
        cells << it.text;
    const QStringList first = {u""_s,   u"A"_s,  u"B"_s,      u"Celkem"_s, u"Řádek 1"_s, u"1"_s,
                               u"10"_s, u"11"_s, u"Celkem"_s, u"1"_s,      u"10"_s,      u"11"_s};
    ASSERT_EQ(cells.size(), 24) << cells.join(u" | "_s).toStdString();
    EXPECT_EQ(cells.mid(0, 12), first);
    EXPECT_EQ(cells[16], u"Řádek 2"_s);
    EXPECT_EQ(cells.last(), u"22"_s);
    // the second row's cross-tab starts below the first one's: the band grew to hold it
    const auto items = named(run.pages(), 0, u"Cross1"_s);
    EXPECT_GE(items[12].y, items[11].y + items[11].h - 0.01);
}

// Dot-matrix pages: memos print in a grid of characters 9.6 px wide and 17 px high, whatever
// the page's fonts; printer commands are left out with a warning.
TEST(Objects, DotMatrixPagesPrintACharacterGrid) {
    const QByteArray xml =
        "<TfrxReport DotMatrixReport=\"True\"><TfrxDMPPage Name=\"Page1\" PaperWidth=\"210\" "
        "PaperHeight=\"297\" LeftMargin=\"0\" TopMargin=\"0\" FontStyle=\"0\">"
        "<TfrxReportTitle Name=\"T\" Height=\"68\" Top=\"0\" Width=\"768\">"
        "<TfrxDMPMemoView Name=\"Grid\" Left=\"96\" Top=\"17\" Width=\"96\" Height=\"51\" "
        "Text=\"ABCDEFGHIJ&#13;&#10;0123456789&#13;&#10;Итого\"/>"
        "<TfrxDMPCommand Name=\"Cmd\" Left=\"0\" Top=\"0\" Command=\"#27#15\"/>"
        "</TfrxReportTitle></TfrxDMPPage></TfrxReport>";
    Report r;
    r.loadFromData(xml);
    ASSERT_EQ(r.reportTemplate().pages.size(), 1u);
    EXPECT_TRUE(r.reportTemplate().pages[0].dotMatrix);
    ASSERT_TRUE(r.prepare());
    const auto items = named(r.pages(), 0, u"Grid"_s);
    ASSERT_EQ(items.size(), 1u);
    const PageItem& grid = items[0];
    EXPECT_DOUBLE_EQ(grid.x, 96); // column 10
    EXPECT_DOUBLE_EQ(grid.y, 17); // line 1
    const ItemStyle& style = r.pages().styles()[size_t(grid.style)];
    EXPECT_EQ(mapFontFamily(style.font.name), u"Liberation Mono"_s);
    // Ten characters fill the ten columns of the memo; three lines its three grid lines.
    const TextLines lines =
        breakText(grid.text, style.font, grid.w - 2 * style.gapX, true, style.lineSpacing);
    ASSERT_EQ(lines.lines.size(), 3u);
    EXPECT_NEAR(lines.widths[0], 96, 0.1);
    EXPECT_NEAR(lines.widths[1], 96, 0.1);
    EXPECT_NEAR(lines.lineHeight, 17, 0.1);
    EXPECT_TRUE(r.warnings().filter(u"printer command is ignored"_s).size() == 1)
        << r.warnings().join(u"\n"_s).toStdString();

    // A pages file and the PDF of the page hold the grid's text.
    QTemporaryDir dir;
    const QString pdf = dir.filePath(u"grid.pdf"_s);
    ASSERT_TRUE(r.exportPdf(pdf));
    const QString text = enginetest::pdfText(pdf, true);
    EXPECT_TRUE(text.contains(u"ABCDEFGHIJ"_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"Итого"_s));
}

// Rich text: the RTF of the object's property data prints as a memo with its paragraphs,
// fonts, sizes, bold, italic, underline, colours, alignment and table rows.
TEST(Objects, RichTextPrintsItsParagraphsAndFormats) {
    const QByteArray rtf =
        "{\\rtf1\\ansi\\ansicpg1250\\deff0{\\fonttbl{\\f0\\fnil\\fcharset238 Arial;}"
        "{\\f1\\fnil Times New Roman;}}{\\colortbl ;\\red255\\green0\\blue0;}"
        "{\\*\\generator Riched20;}\\viewkind4\\uc1\\pard\\qc\\f0\\fs20 Faktura \\b "
        "\\'e8\\'edslo\\b0  [ds.\"n\"]\\par\n\\pard\\i kurz\\'edva\\i0 , \\ul podtr\\ulnone , "
        "\\cf1 \\fs28 \\u382?lut\\'e1\\cf0\\fs20\\par\n"
        "\\trowd\\cellx1000\\cellx2000 A\\cell B\\cell\\row}";
    QByteArray prop = "\x08RichEdit\x0A";
    const quint32 n = quint32(rtf.size());
    prop += char(n & 0xFF);
    prop += char((n >> 8) & 0xFF);
    prop += char((n >> 16) & 0xFF);
    prop += char((n >> 24) & 0xFF);
    prop += rtf;
    const RtfText rich = parseRtf(rtfOfPropData(prop));
    EXPECT_EQ(rich.fontName, u"Arial"_s);
    EXPECT_DOUBLE_EQ(rich.fontPt, 10);
    EXPECT_EQ(rich.align, 2);
    EXPECT_EQ(rich.html, u"Faktura <b>číslo</b> [ds.\"n\"]\n<i>kurzíva</i>, <u>podtr</u>, "
                         "<font color=\"#ff0000\" size=\"14pt\">žlutá</font>\nA  B"_s);

    const QString band = u"<TfrxMasterData Name=\"M\" Height=\"80\" Top=\"0\" Width=\"718\" "
                         "DataSetName=\"ds\"><TfrxRichView Name=\"Rich1\" Left=\"0\" Top=\"0\" "
                         "Width=\"400\" Height=\"80\" PropData=\"%1\"/></TfrxMasterData>"_s.arg(
                             QString::fromLatin1(prop.toHex().toUpper()));
    Rendered r(templateXml(band), numbers(1));
    ASSERT_TRUE(r.ok);
    EXPECT_TRUE(r.r.warnings().filter(u"Rich1"_s).isEmpty())
        << r.r.warnings().join(u"\n"_s).toStdString();
    const PageItem rich1 = r.item(u"Rich1"_s);
    EXPECT_TRUE(rich1.text.startsWith(u"Faktura <b>číslo</b> 1\n"_s)) << rich1.text.toStdString();
    QTemporaryDir dir;
    const QString pdf = dir.filePath(u"rich.pdf"_s);
    ASSERT_TRUE(r.r.exportPdf(pdf));
    const QString text = enginetest::pdfText(pdf);
    for (const QString& word : {u"Faktura"_s, u"číslo"_s, u"kurzíva"_s, u"žlutá"_s, u"A B"_s})
        EXPECT_TRUE(text.contains(word)) << word.toStdString() << " in " << text.toStdString();
    // A picture of the page in the build folder, to look at.
    const auto page = r.pages().page(0);
    QImage picture(QSize(int(page->width), 200), QImage::Format_RGB32);
    picture.fill(Qt::white);
    {
        QPainter painter(&picture);
        paintPage(painter, *page, r.pages());
    }
    picture.save(u"rich_text.png"_s);
}

// Table objects: their cells print as memos in the columns and rows of the table.
TEST(Objects, TableObjectsPrintTheirCells) {
    const QString band =
        u"<TfrxMasterData Name=\"M\" Height=\"60\" Top=\"0\" Width=\"718\" DataSetName=\"ds\">"
        "<TfrxTableObject Name=\"Table1\" Left=\"10\" Top=\"5\">"
        "<TfrxTableColumn Name=\"C1\" Width=\"100\"/><TfrxTableColumn Name=\"C2\" Width=\"150\"/>"
        "<TfrxTableColumn Name=\"C3\" Width=\"50\"/>"
        "<TfrxTableRow Name=\"R1\" Height=\"20\">"
        "<TfrxTableCell Name=\"Head\" ColSpan=\"2\" Frame.Typ=\"15\" Text=\"Jméno a číslo\"/>"
        "<TfrxTableCell Name=\"Head3\" Text=\"X\"/></TfrxTableRow>"
        "<TfrxTableRow Name=\"R2\" Height=\"25\">"
        "<TfrxTableCell Name=\"Name\" Text=\"[ds.&#34;name&#34;]\"/>"
        "<TfrxTableCell Name=\"Number\" HAlign=\"haRight\" Text=\"[ds.&#34;n&#34;]\"/>"
        "<TfrxTableCell Name=\"Empty\"/></TfrxTableRow>"
        "</TfrxTableObject></TfrxMasterData>"_s;
    Rendered r(templateXml(band), numbers(2));
    ASSERT_TRUE(r.ok);
    EXPECT_TRUE(r.r.warnings().filter(u"Table"_s).isEmpty())
        << r.r.warnings().join(u"\n"_s).toStdString();
    const PageItem head = r.item(u"Head"_s);
    EXPECT_DOUBLE_EQ(head.x, margin + 10);
    EXPECT_DOUBLE_EQ(head.w, 250); // two columns
    EXPECT_DOUBLE_EQ(head.h, 20);
    EXPECT_EQ(head.text, u"Jméno a číslo"_s);
    EXPECT_DOUBLE_EQ(r.item(u"Head3"_s).x, margin + 260);
    const PageItem name = r.item(u"Name"_s, 0, 1); // the second row of data
    EXPECT_EQ(name.text, u"Řádek 2"_s);
    EXPECT_DOUBLE_EQ(name.y - r.item(u"Head"_s, 0, 1).y, 20);
    EXPECT_DOUBLE_EQ(r.item(u"Number"_s).x, margin + 110);
    EXPECT_DOUBLE_EQ(r.item(u"Number"_s).h, 25);
    // A script reaches a cell by its name, as it reaches any memo.
    EXPECT_NE(r.r.reportTemplate().pages[0].bands[0].objects[0].tableCells, nullptr);
}

// Vertical bands: each row of a vertical data band repeats the objects of the horizontal bands
// that lie in its columns, one band width further right; the bands it shares a data set with
// go on from their own row.
TEST(Objects, VerticalBandsPrintTheirRowsAcross) {
    const QString bands =
        u"<TfrxMasterData Name=\"Rows\" Height=\"20\" Top=\"0\" Width=\"718\" DataSetName=\"ds\">"
        "<TfrxMemoView Name=\"Label\" Left=\"0\" Top=\"0\" Width=\"100\" Height=\"20\" "
        "Text=\"[ds.&#34;name&#34;]\"/>"
        "<TfrxMemoView Name=\"Cell\" Left=\"100\" Top=\"0\" Width=\"100\" Height=\"20\" "
        "Text=\"[cols.&#34;name&#34;]:[ds.&#34;n&#34;]\"/></TfrxMasterData>"
        "<TfrxMasterData Name=\"Cols\" Vertical=\"True\" Left=\"100\" Top=\"0\" Width=\"100\" "
        "Height=\"718\" DataSetName=\"cols\"/>"_s;
    Report r;
    r.loadFromData(templateXml(bands));
    MemoryDataSource rows = numbers(2);
    MemoryDataSource cols({u"name"_s});
    for (const char16_t* c : {u"A", u"B", u"C"})
        cols.addRow({QString::fromUtf16(c)});
    r.setDataSource(u"ds"_s, &rows);
    r.setDataSource(u"cols"_s, &cols);
    ASSERT_TRUE(r.prepare());
    EXPECT_TRUE(r.warnings().filter(u"vertical"_s).isEmpty())
        << r.warnings().join(u"\n"_s).toStdString();
    const auto cells = named(r.pages(), 0, u"Cell"_s);
    ASSERT_EQ(cells.size(), 6u);
    const QStringList expected = {u"A:1"_s, u"B:1"_s, u"C:1"_s, u"A:2"_s, u"B:2"_s, u"C:2"_s};
    for (size_t i = 0; i < cells.size(); ++i) {
        EXPECT_EQ(cells[i].text, expected[qsizetype(i)]);
        EXPECT_DOUBLE_EQ(cells[i].x, margin + 100 + 100 * double(i % 3));
    }
    EXPECT_EQ(named(r.pages(), 0, u"Label"_s).size(), 2u);
    // The vertical band itself takes no room down the page.
    EXPECT_DOUBLE_EQ(named(r.pages(), 0, u"Label"_s)[1].y - named(r.pages(), 0, u"Label"_s)[0].y,
                     20);
}

// A cross-tab in a detail band under each master row, whether the detail band has a data set
// of its own or is only there to hold the cross-tab (no data set, no row count).
TEST(Objects, CrossTabInADetailBand) {
    for (const QString& detail : {QString(), u"DataSet=\"one\" DataSetName=\"one\""_s}) {
        SCOPED_TRACE(detail.toStdString());
        const QString cross =
            u"<TfrxDBCrossView Name=\"Cross\" Left=\"10\" Top=\"0\" Width=\"200\" "
            "Height=\"60\" DataSet=\"ds\" DataSetName=\"ds\" RowFields.Text=\"kraj\" "
            "ColumnFields.Text=\"mesic\" CellFields.Text=\"castka\" Memos=\"%1\"/>"_s.arg(
                crossMemos());
        const QString bands = band(u"MasterData"_s, u"MD"_s, 20, memo(u"M"_s, u"Řádek [m.\"n\"]"_s),
                                   u"DataSet=\"m\" DataSetName=\"m\""_s, 10) +
                              band(u"DetailData"_s, u"DD"_s, 70, cross, detail, 40);
        Report r;
        r.loadFromData(templateXml(bands));
        MemoryDataSource ds = sales(), m = numbers(2), one = numbers(1);
        r.setDataSource(u"ds"_s, &ds);
        r.setDataSource(u"m"_s, &m);
        r.setDataSource(u"one"_s, &one);
        ASSERT_TRUE(r.prepare());
        EXPECT_TRUE(r.warnings().isEmpty()) << r.warnings().join(u"\n"_s).toStdString();
        const auto rows = named(r.pages(), 0, u"M"_s);
        const auto cells = named(r.pages(), 0, u"Cross"_s);
        ASSERT_EQ(rows.size(), 2u);
        ASSERT_EQ(cells.size(), 50u); // 5 x 5 cells under each master row
        EXPECT_EQ(cells[0].text, u"Kraj"_s);
        EXPECT_EQ(cells[24].text, u"1\u00A0177,75"_s);
        EXPECT_GE(cells[0].y, rows[0].y + rows[0].h - 0.01);
        EXPECT_GE(rows[1].y, cells[24].y + cells[24].h - 0.01);
        EXPECT_GE(cells[25].y, rows[1].y + rows[1].h - 0.01);
    }
}
