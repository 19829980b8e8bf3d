/*
 * Exports small reports built in memory and checks the results from outside: PDFs through qpdf,
 * pdfinfo, pdffonts and the extracted text, HTML pages through their markup, and the preview
 * through the pixels it paints. The tests that need a full page share one report with a picture,
 * data rows and a page footer, while the tests of memo tags also call the tag parser directly.
 * Each report goes through the same order: load the template, set the data source if it has one,
 * prepare, then export. Output goes to temporary folders that vanish with the test.
 */
#include "engine/export/painter.h"
#include "engine/pages/text.h"
#include "engine/report.h"
#include "engine/write_error.h"
#include "helpers.h"
#include "pdf_check.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>

using namespace Qt::StringLiterals;

using namespace engine;
using namespace enginetest;

namespace {

const QString czech = u"Příliš žluťoučký kůň úpěl ďábelské ódy – Ťuk, Ňachová, Řezníček, Ďurovič"_s;

// Builds the shared report: a styled title with a picture, one data row per record in three
// different fonts over the bands, and a footer that needs the total page count. The report is
// given the address of ds, so the caller owns the source and keeps it for as long as the report
// uses it.
void prepareCzech(Report& r, MemoryDataSource& ds) {
    QByteArray png;
    {
        // The inner block destroys the buffer, and so closes it, before the PNG bytes are read for
        // the template.
        QImage img(8, 8, QImage::Format_RGB32);
        img.fill(Qt::blue);
        QBuffer b(&png);
        b.open(QIODevice::WriteOnly);
        img.save(&b, "PNG");
    }
    // The picture is stored as hex digits: one byte with the length of the class name (0x0A for
    // the ten letters of TPngObject), the name itself, then the PNG bytes.
    QString pic =
        u"<TfrxPictureView Name=\"Logo\" Left=\"600\" Top=\"0\" Width=\"30\" Height=\"30\" Picture.PropData=\""_s +
        QString::fromLatin1(QByteArray("\x0A"
                                       "TPngObject")
                                .toHex() +
                            png.toHex())
            .toUpper() +
        u"\"/>"_s;
    QString bands =
        band(u"ReportTitle"_s, u"T"_s, 40,
             memo(u"Title"_s, czech, 0, 0, 560, 40,
                  u"Font.Height=\"-16\" Font.Style=\"1\" Frame.Typ=\"15\" Color=\"15658734\""_s) +
                 pic) +
        band(
            u"MasterData"_s, u"MasterData1"_s, 20,
            memo(u"Name"_s, u"[ds.\"name\"]"_s, 0, 0, 300, 20, u"Font.Name=\"Tahoma\""_s) +
                memo(
                    u"Amount"_s, u"[ds.\"amount\"]"_s, 0, 300, 120, 20,
                    u"HAlign=\"haRight\" Font.Name=\"Times New Roman\" DisplayFormat.Kind=\"fkNumeric\" DisplayFormat.FormatStr=\"%2.2n\""_s),
            u"DataSetName=\"ds\""_s, 60) +
        band(u"PageFooter"_s, u"PF"_s, 20,
             memo(u"Pg"_s, u"Strana [Page#] z [TotalPages#]"_s, 0, 0, 300, 20,
                  u"Font.Name=\"Courier New\""_s),
             {}, 100);
    r.loadFromData(templateXml(bands));
    r.setDataSource(u"ds"_s, &ds);
    // A failed ASSERT returns from this function only, which is why it must be void; the calling
    // test goes on to its own checks.
    ASSERT_TRUE(r.prepare());
}

} // namespace

TEST(ExportPdf, CzechTextIsEmbeddedAndReadable) {
    Report r;
    MemoryDataSource ds = numbers(60);
    prepareCzech(r, ds);
    // Sixty rows of height 20 need 1200 units, so they run on to a second page and the footer has
    // a page 2 of 2 to print.
    ASSERT_EQ(r.pages().count(), 2);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"prehled.pdf"_s);
    PdfOptions o;
    o.author = o.subject = o.creator = u"Kalvor05"_s;
    ASSERT_TRUE(r.exportPdf(path, o));
    // No file with the .part suffix may stay beside the finished one.
    EXPECT_FALSE(QFile::exists(path + u".part"_s));
    QString check;
    EXPECT_EQ(qpdfCheck(path, &check), 0) << check.toStdString();
    QString text = pdfText(path);
    // The title may wrap inside its memo, so line breaks are turned into spaces before the
    // comparison.
    EXPECT_TRUE(text.simplified().contains(czech)) << text.left(400).toStdString();
    EXPECT_TRUE(text.contains(u"Řádek 60"_s));
    EXPECT_TRUE(text.contains(u"Strana 2 z 2"_s));
    // The amount's format gives two decimals, here with a decimal comma.
    EXPECT_TRUE(text.contains(u"90,00"_s));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.contains("/FontFile2")); // embedded TrueType subsets
    EXPECT_TRUE(bytes.contains("Kalvor05"));
}

// Readers show the document information dictionary: title, author, subject and creator are
// there (Czech text included), and the file stays sound.
TEST(ExportPdf, DocumentInformationHasAuthorAndSubject) {
    Report r;
    MemoryDataSource ds = numbers(3);
    prepareCzech(r, ds);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"prehled.pdf"_s);
    PdfOptions o;
    o.title = u"Přehled tržeb"_s;
    o.author = u"Kalvor05"_s;
    o.subject = u"Faktury – červen"_s;
    o.creator = u"Kalvor05"_s;
    ASSERT_TRUE(r.exportPdf(path, o));
    QString check;
    EXPECT_EQ(qpdfCheck(path, &check), 0) << check.toStdString();
    QProcess info;
    // The output encoding is fixed to UTF-8 so that the accented values can be compared whatever
    // the locale of the machine.
    info.start(u"pdfinfo"_s, {u"-enc"_s, u"UTF-8"_s, path});
    ASSERT_TRUE(info.waitForFinished(60000));
    const QString out = QString::fromUtf8(info.readAllStandardOutput());
    // Each entry is a pattern for one whole line of the pdfinfo output: the space and star absorb
    // its column padding, and the multiline option lets the anchors match at each line.
    for (const QString& line :
         {u"Title: *Přehled tržeb"_s, u"Author: *Kalvor05"_s, u"Subject: *Faktury – červen"_s,
          u"Creator: *Kalvor05"_s, u"Pages: *1"_s})
        EXPECT_TRUE(out.contains(
            QRegularExpression(u"^"_s + line + u"$"_s, QRegularExpression::MultilineOption)))
            << line.toStdString() << "\n"
            << out.toStdString();
    EXPECT_TRUE(pdfText(path).contains(u"Řádek 3"_s));

    // Without author and subject the file is as the writer made it.
    const QString plain = dir.filePath(u"plain.pdf"_s);
    ASSERT_TRUE(r.exportPdf(plain, {}));
    EXPECT_EQ(qpdfCheck(plain), 0);
    QFile f(plain);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Every revision of a PDF ends with its own startxref, so a single one shows that no update
    // was appended after the first writing.
    EXPECT_EQ(f.readAll().count("startxref"), 1);
}

// A file that cannot be written fails with an error naming it and the reason; HTML fails at
// its first picture beside the page.
TEST(Export, UnwritableTargetFailsWithTheReason) {
    Report r;
    MemoryDataSource ds = numbers(1);
    prepareCzech(r, ds);
    // The expected reason is taken from the C library, so the test does not depend on the wording
    // or language of the system's messages.
    const QString missingFolder = QString::fromLocal8Bit(std::strerror(ENOENT));
    // Each case pairs a writer with the path it is given and the file the error must name. The two
    // differ for HTML, where the picture is named after the page with _1 added.
    const struct {
        std::function<void(const QString&)> write;
        const char16_t* path;
        const char16_t* failingFile;
    } cases[] = {
        {[&](const QString& p) { r.exportPdf(p); }, u"/nonexistent-folder/x.pdf",
         u"/nonexistent-folder/x.pdf"},
        {[&](const QString& p) { r.exportHtml(p); }, u"/nonexistent-folder/x.html",
         u"/nonexistent-folder/x_1.png"},
        {[&](const QString& p) { r.savePreparedPages(p); }, u"/nonexistent-folder/x.fp3",
         u"/nonexistent-folder/x.fp3"},
    };
    // A writer that returns normally reaches ADD_FAILURE. Only WriteError is caught here, so an
    // exception of another type fails the test as well.
    for (const auto& c : cases) {
        const QString file = QString::fromUtf16(c.failingFile);
        try {
            c.write(QString::fromUtf16(c.path));
            ADD_FAILURE() << "no error for " << file.toStdString();
        } catch (const WriteError& e) {
            EXPECT_EQ(e.place().file, file);
            EXPECT_EQ(e.reason(), missingFolder) << e.what();
            EXPECT_EQ(e.text(), file + u" cannot be written: "_s + missingFolder);
        }
    }
}

TEST(ExportHtml, FixedWidthPagesWithPicturesBeside) {
    Report r;
    MemoryDataSource ds = numbers(3);
    prepareCzech(r, ds);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"web.html"_s);
    ASSERT_NO_THROW(r.exportHtml(path));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QString html = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(html.contains(czech.toHtmlEscaped()));
    EXPECT_TRUE(html.contains(u"Řádek 3"_s));
    // The page width is 210 mm at 96 pixels per inch: 210 / 25.4 × 96 = 793.70.
    EXPECT_TRUE(html.contains(u"width:793.70px"_s));
    // The page refers to the picture by its bare file name, so both can be moved together; the
    // next check makes sure that the file exists beside it.
    EXPECT_TRUE(html.contains(u"src=\"web_1.png\""_s));
    EXPECT_TRUE(QFile::exists(dir.filePath(u"web_1.png"_s)));
}

// Memo text with HTML tags: the tags change the look of their text and never print; what is
// no tag of memos stays as written.
TEST(RichText, TagsBecomeFontsAndColours) {
    FontSpec base;
    base.color = Qt::black;
    // The bold range counts characters of the resulting text and excludes its end: in the first
    // case 0 to 5 covers the five characters of "Data:". The other cases cover upper-case tags,
    // unquoted attributes, entities, a lone "<", an unknown tag and a closing tag that was never
    // opened.
    const struct {
        QString markup;
        QString text;
        int boldFrom, boldTo; // characters in bold (-1: none)
        QColor colorOfLast;   // colour of the last character
    } cases[] = {
        {u"<b>Data:</b> 12:30"_s, u"Data: 12:30"_s, 0, 5, Qt::black},
        {u"<B>A</B><font color=\"#909090\">(7)</font>"_s, u"A(7)"_s, 0, 1,
         QColor(0x90, 0x90, 0x90)},
        {u"x <font color=red>y</font>"_s, u"x y"_s, -1, -1, Qt::red},
        {u"a < b &amp; c &lt;d&gt; <xyz>"_s, u"a < b & c <d> <xyz>"_s, -1, -1, Qt::black},
        {u"řádek<br>druhý</b>"_s, u"řádek\ndruhý"_s, -1, -1, Qt::black},
        {u"<u><i>p</i></u>"_s, u"p"_s, -1, -1, Qt::black},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.markup.toStdString());
        const RichText rich = parseHtmlTags(c.markup, base);
        EXPECT_EQ(rich.text, c.text);
        // fontOf holds one index into fonts for each character of the text without tags, so the
        // loop below may index both with the same i.
        ASSERT_EQ(rich.fontOf.size(), size_t(rich.text.size()));
        for (qsizetype i = 0; i < rich.text.size(); ++i) {
            const bool bold = rich.fonts[rich.fontOf[size_t(i)]].style & 1;
            // With -1 for both ends the condition is false for every i, which means that no
            // character may be bold.
            EXPECT_EQ(bold, i >= c.boldFrom && i < c.boldTo) << i;
        }
        EXPECT_EQ(rich.fonts[rich.fontOf.back()].color, c.colorOfLast);
    }
    const RichText styled = parseHtmlTags(u"<u><i>p</i></u>"_s, base);
    // Nested tags add up: the two styles give bits 2 and 4, and the bold bit 1 stays clear.
    EXPECT_EQ(styled.fonts[styled.fontOf[0]].style, 2 | 4);
}

// <sub>, <sup> and <font size=...>: smaller raised or lowered text, and sizes as HTML sizes,
// relative sizes, points or pixels; a line is as high as its largest font.
TEST(RichText, SubscriptSuperscriptAndFontSizes) {
    FontSpec base; // -13: 13 px
    const RichText sup = parseHtmlTags(u"E = mc<sup>2</sup>!"_s, base);
    ASSERT_EQ(sup.text, u"E = mc2!"_s);
    // Without the tags the text is "E = mc2!", where the raised 2 is at index 6.
    const quint16 two = sup.fontOf[6];
    // Heights are negative pixel sizes: the raised digit shrinks from 13 to 9 pixels. Its rise is
    // positive, while that of the lowered digit below is negative.
    EXPECT_EQ(sup.fonts[two].height, -9);
    EXPECT_GT(sup.rises[two], 0);
    EXPECT_EQ(sup.fontOf.back(), 0); // back to the memo's font after </sup>
    const RichText sub = parseHtmlTags(u"H<sub>2</sub>O"_s, base);
    EXPECT_LT(sub.rises[sub.fontOf[1]], 0);
    EXPECT_EQ(sub.fonts[sub.fontOf[1]].height, -9);

    // Points become pixels by 96 / 72: 11pt gives 14.67, rounded to 15, and a bare 20 counts as
    // points and gives 27. Small bare numbers are HTML sizes, so 5 gives 24 pixels. Signed values
    // count from size 3, which is why -2 ends at the same 11 as size 1. A value that cannot be
    // read keeps the memo's 13.
    const struct {
        QString size;
        int height;
    } sizes[] = {{u"5"_s, -24},    {u"\"+1\""_s, -19}, {u"'-2'"_s, -11}, {u"11pt"_s, -15},
                 {u"15px"_s, -15}, {u"20"_s, -27},     {u"abc"_s, -13},  {u"1"_s, -11}};
    for (const auto& c : sizes) {
        // Index 1 is the "b" inside the tag; index 2 is the "c" after it, which must be back at
        // font 0.
        const RichText rich = parseHtmlTags(u"a<font size="_s + c.size + u">b</font>c"_s, base);
        EXPECT_EQ(rich.text, u"abc"_s) << c.size.toStdString();
        EXPECT_EQ(rich.fonts[rich.fontOf[1]].height, c.height) << c.size.toStdString();
        EXPECT_EQ(rich.fontOf[2], 0) << c.size.toStdString();
    }
    const RichText big = parseHtmlTags(u"a <font size=7 color=red>B</font>"_s, base);
    EXPECT_EQ(big.fonts[big.fontOf[2]].color, QColor(Qt::red));
    // Both calls get the same width and options, so only the larger font can account for the
    // difference in line height.
    EXPECT_GT(breakRichText(big, 500, true, 2).lineHeight,
              breakRichText(parseHtmlTags(u"a B"_s, base), 500, true, 2).lineHeight + 20);
}

// Raised and lowered text is drawn above and below the line, in the preview and in HTML.
TEST(RichText, SuperscriptIsDrawnAboveSubscriptBelow) {
    // The large font leaves a clear distance between raised and lowered letters, which the pixel
    // comparison below needs.
    const QString extra = u"AllowHTMLTags=\"True\" Font.Height=\"-30\""_s;
    Report r;
    r.loadFromData(
        templateXml(band(u"ReportTitle"_s, u"T"_s, 60,
                         memo(u"Sup"_s, u"<sup>X</sup>"_s, 0, 0, 60, 60, extra) +
                             memo(u"Sub"_s, u"<sub>X</sub>"_s, 0, 100, 60, 60, extra) +
                             memo(u"Big"_s, u"<font size=6>X</font>"_s, 0, 200, 60, 60, extra))));
    ASSERT_TRUE(r.prepare());
    const auto page = r.pages().page(0);
    // The image has one pixel per page unit, so item positions can be used directly as pixel
    // coordinates. A new QImage holds undefined pixels, hence the white fill before painting.
    QImage img(QSize(int(page->width), int(page->height)), QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        // The painter must be gone before the pixels are read, which the inner block ensures.
        QPainter p(&img);
        paintPage(p, *page, r.pages());
    }
    // Returns how far below the memo's top its first dark row lies, scanning from the top down, or
    // -1 when the memo has no ink. The result is relative to each memo's own top.
    auto inkTop = [&](const QString& name) {
        const PageItem it = named(r.pages(), 0, name).at(0);
        for (int y = int(it.y); y < int(it.y + it.h); ++y)
            for (int x = int(it.x); x < int(it.x + it.w); ++x)
                if (QColor(img.pixel(x, y)).lightness() < 128)
                    return y - it.y;
        return -1.0;
    };
    // This rules out the -1 of an empty memo, which would otherwise pass the comparison on the
    // next line.
    EXPECT_GE(inkTop(u"Sup"_s), 0);
    EXPECT_LT(inkTop(u"Sup"_s) + 5, inkTop(u"Sub"_s));

    QTemporaryDir dir;
    const QString html = dir.filePath(u"tags.html"_s);
    r.exportHtml(html);
    QFile f(html);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    // A negative vertical-align lowers the text, so this one belongs to the subscript.
    EXPECT_TRUE(text.contains(u"vertical-align:-"_s)) << text.toStdString();
    // 24 pt × 96 / 72 = 32 pixels.
    EXPECT_TRUE(text.contains(u"font-size:32.00px;"_s)) << text.toStdString(); // size 6: 24 pt
}

// A memo of a real template with tags, stretched over several lines: PDF and HTML show the
// text without the tags, the bold part in a bold font, and the memo grows with its lines.
TEST(RichText, MemoWithTagsPrintsStyledAndStretches) {
    // Adjacent literals are joined before the suffix and the call apply, so the whole sentence is
    // repeated four times, not just its last part.
    const QString markup = u"<b>[ds.\"name\"]</b> <font color=\"#909090\">([ds.\"n\"])</font>,  "
                           "<u>Location:</u> Praha / Česko. "_s.repeated(4);
    Report r;
    MemoryDataSource ds = numbers(1);
    r.loadFromData(
        templateXml(band(u"MasterData"_s, u"MasterData1"_s, 20,
                         memo(u"Rich"_s, markup, 0, 0, 200, 20,
                              u"AllowHTMLTags=\"True\" StretchMode=\"smActualHeight\""_s) +
                             memo(u"Below"_s, u"pod"_s, 20, 0, 200, 20),
                         u"DataSetName=\"ds\" Stretched=\"True\""_s)));
    r.setDataSource(u"ds"_s, &ds);
    ASSERT_TRUE(r.prepare());
    const PageItem rich = named(r.pages(), 0, u"Rich"_s).at(0);
    EXPECT_GT(rich.h, 60); // four times the text does not fit on one or two lines
    // Below is placed directly under the memo's designed height of 20. When the memo grows, it has
    // to move down to the new bottom edge instead of being printed over.
    EXPECT_NEAR(named(r.pages(), 0, u"Below"_s).at(0).y, rich.y + rich.h, 0.5);

    QTemporaryDir dir;
    const QString pdf = dir.filePath(u"rich.pdf"_s);
    ASSERT_TRUE(r.exportPdf(pdf));
    EXPECT_EQ(qpdfCheck(pdf), 0);
    // The text wraps in a memo 200 wide, so line breaks become spaces before the sentence is
    // looked for.
    const QString text = pdfText(pdf).simplified();
    EXPECT_TRUE(text.contains(u"Řádek 1 (1), Location: Praha / Česko."_s)) << text.toStdString();
    EXPECT_FALSE(text.contains(u"<"_s)) << text.toStdString();
    // pdffonts lists the fonts of the file; a bold face among them shows that the tag chose a real
    // font. If the tool does not run, its output is empty and the check fails.
    QProcess fonts;
    fonts.start(u"pdffonts"_s, {pdf});
    fonts.waitForFinished();
    EXPECT_TRUE(fonts.readAllStandardOutput().contains("Bold"));

    const QString html = dir.filePath(u"rich.html"_s);
    ASSERT_NO_THROW(r.exportHtml(html));
    QFile f(html);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString page = QString::fromUtf8(f.readAll());
    // A span carries just the property in which its font differs from the memo's, so these exact
    // strings also check that nothing else is written.
    EXPECT_TRUE(page.contains(u"<span style=\"font-weight:bold;\">Řádek 1</span>"_s));
    EXPECT_TRUE(page.contains(u"<span style=\"color:#909090;\">(1)</span>"_s));
    // An escaped tag in the page would mean that the markup was printed as text.
    EXPECT_FALSE(page.contains(u"&lt;b&gt;"_s));
}

// A font name never ends the style attribute of the HTML page: it comes from templates and,
// through scripts, from data.
TEST(ExportHtml, FontNameCannotInjectMarkup) {
    Report r;
    MemoryDataSource ds = numbers(1);
    r.loadFromData(templateXml(
        band(u"ReportTitle"_s, u"T"_s, 20,
             memo(u"M"_s, u"text"_s, 0, 0, 200, 20,
                  u"Font.Name=\"x&#34;&#62;&#60;script&#62;alert(1)&#60;/script&#62;\""_s))));
    // Reading the XML turns the references in the font name into a quote, angle brackets and a
    // script element, which would end the attribute if they were copied to the page unchanged.
    ASSERT_TRUE(r.prepare());
    QTemporaryDir dir;
    const QString html = dir.filePath(u"page.html"_s);
    ASSERT_NO_THROW(r.exportHtml(html));
    QFile f(html);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray page = f.readAll();
    EXPECT_FALSE(page.contains("<script")) << page.toStdString();
    // The memo's own text must still follow its opening tag directly.
    EXPECT_TRUE(page.contains(">text<"));
}

// Characters of the data that XML 1.0 forbids never reach the page: it always parses.
TEST(ExportHtml, CharactersThatXmlForbidsBecomeReplacementCharacters) {
    // Between the letters stand a null character, three control characters, the noncharacter
    // U+FFFF and a high surrogate without its partner. The tab, the emoji and the ampersand are
    // legal and must survive, the last one escaped.
    const QString hostile = u"a"_s + QChar(0) + u"b\x01\x0B\x1F"_s + QChar(0xFFFF) + QChar(0xD800) +
                            u"c\t\U0001F600&"_s;
    engine::MemoryDataSource ds({u"name"_s});
    ds.addRow({hostile});
    Report r;
    // The same value is printed by a plain memo and by one with tags, so both ways of writing text
    // are covered.
    r.loadFromData(templateXml(band(
        u"MasterData"_s, u"MasterData1"_s, 20,
        memo(u"Name"_s, u"[ds.\"name\"]"_s, 0, 0, 500, 20) +
            memo(u"Rich"_s, u"<b>[ds.\"name\"]</b>"_s, 0, 20, 500, 20, u"AllowHTMLTags=\"True\""_s),
        u"DataSetName=\"ds\""_s)));
    r.setDataSource(u"ds"_s, &ds);
    ASSERT_TRUE(r.prepare());
    QTemporaryDir dir;
    const QString path = dir.filePath(u"page.html"_s);
    ASSERT_NO_THROW(r.exportHtml(path));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString page = QString::fromUtf8(f.readAll());
    for (qsizetype i = 0; i < page.size(); ++i) {
        const char16_t c = page[i].unicode();
        // A complete surrogate pair stands for one legal character, so both halves are skipped. A
        // lone half falls through to the check below, whose ranges leave out 0xD800 to 0xDFFF.
        if (QChar::isHighSurrogate(c) && i + 1 < page.size() && page[i + 1].isLowSurrogate()) {
            ++i;
            continue;
        }
        EXPECT_TRUE(c == u'\t' || c == u'\n' || c == u'\r' || (c >= 0x20 && c < 0xD800) ||
                    (c >= 0xE000 && c < 0xFFFE))
            << "character " << int(c) << " at " << i;
    }
    // Each forbidden character is replaced by one U+FFFD and none is dropped: one after "a" and
    // five after "b". The count of 2 stands for the two memos.
    const QString shown = u"a\uFFFDb\uFFFD\uFFFD\uFFFD\uFFFD\uFFFDc\t\U0001F600&amp;"_s;
    EXPECT_EQ(page.count(shown), 2) << page.toStdString();
}
