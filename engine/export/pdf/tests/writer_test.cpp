// The PDF writer read back with qpdf (structure), poppler (text, fonts, pictures) and its own
// numbers against Qt's measurement of the same fonts.
#include "engine/export/pdf/document.h"
#include "engine/export/pdf/paintdevice.h"
#include "testsupport/application_environment.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

using namespace Qt::StringLiterals;
using namespace engine::pdf;

namespace {

// Standard output comes first and the error output after it, so a tool's complaint appears in the
// text the failed assertions print. The wait ends after 60 seconds; the exit code is stored only
// when the caller passes a place for it.
QString run(const QString& program, const QStringList& args, int* code = nullptr) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    if (code)
        *code = p.exitCode();
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
}

// Hinting and kerning are off so that a text's width is the plain sum of the font file's glyph
// advances. With either on, Qt would round or shift glyphs and the widths compared in
// WidthsAreTheLayoutsMeasurement would drift apart.
QFont layoutFont(const QString& family, int pixels, bool bold = false) {
    QFont f(family);
    f.setPixelSize(pixels);
    f.setBold(bold);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(false);
    return f;
}

// Encodes the same picture with the same settings on each call. The read-back test depends on
// that: it compares the stream inside the PDF with the bytes of a fresh call.
QByteArray jpegBytes() {
    QImage img(40, 20, QImage::Format_RGB32);
    img.fill(QColor(200, 40, 40));
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    img.save(&b, "JPEG");
    return bytes;
}

// Alpha 128 of 255 in every pixel, about half opaque: the plain PDF has to express it with a soft
// mask, the archive form has to do without one.
QImage translucent() {
    QImage img(16, 16, QImage::Format_ARGB32);
    img.fill(QColor(0, 0, 255, 128));
    return img;
}

// Letters such as ř, ů and ě lie outside Latin-1, so they come back from the PDF only if its glyph
// codes are mapped to Unicode.
const QString czech = u"Příliš žluťoučký kůň úpěl ďábelské ódy"_s;

// A page of every kind of content: text in two faces, fills, frames, pictures, a link, and
// a QPainter drawing (a gradient and text) on the paint device.
void writeSample(const QString& path, bool pdfA) {
    QFile file(path);
    // A failed ASSERT leaves only this helper, not the calling test, which then fails on reading
    // the file.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    Metadata meta;
    meta.title = u"Přehled 1"_s;
    meta.author = u"Účetní"_s;
    meta.subject = u"Zkouška"_s;
    meta.creator = u"prehledy"_s;
    meta.pdfA = pdfA;
    Document doc(file, meta);
    for (int n = 0; n < 2; ++n) {
        // A4 at 96 dpi: 210 / 25.4 * 96 is about 794 and 297 / 25.4 * 96 about 1123.
        Page& page = doc.beginPage(794, 1123);
        page.setFillColor(QColor(230, 230, 250));
        page.rect(QRectF(30, 30, 400, 40));
        page.fill();
        page.setFillColor(Qt::black);
        page.text(doc.font(layoutFont(u"Liberation Sans"_s, 16)), 16, 40, 55, czech);
        // The bold weight is a face of its own, so it counts as the second embedded font. The page
        // number in the text lets the test look for the second page's copy.
        page.text(doc.font(layoutFont(u"Liberation Sans"_s, 16, true)), 16, 40, 100,
                  u"Tučně %1"_s.arg(n + 1));
        page.setStrokeColor(Qt::red);
        page.setLineWidth(2);
        page.setDash({4, 2});
        page.moveTo(30, 120);
        page.lineTo(430, 120);
        page.stroke();
        // Each page passes newly encoded but equal bytes, so storing the picture once takes a
        // comparison of content, not of the buffer's address.
        page.image(jpegBytes(), QRectF(30, 140, 80, 40));
        page.image(translucent(), QRectF(130, 140, 32, 32));
        // Parentheses delimit strings in PDF syntax; this address shows that they come back whole.
        page.link(QRectF(30, 200, 200, 20), u"https://example.cz/a(b)"_s);
        // Device and painter live inside the loop body, so both are gone before the next page
        // begins.
        PaintDevice device(doc, page);
        QPainter p(&device);
        QLinearGradient g(0, 0, 200, 0);
        g.setColorAt(0, Qt::yellow);
        g.setColorAt(0.5, Qt::green);
        g.setColorAt(1, Qt::blue);
        // Moves the gradient box to x 30 to 230 and y 240 to 300 on the page. The pixels probed in
        // the rendered picture are chosen from these numbers.
        p.translate(30, 240);
        p.fillRect(QRectF(0, 0, 200, 60), g);
        // On the page the clip covers x 30 to 180 and y 310 to 350; the text's baseline, 240 + 90
        // = 330, lies within it.
        p.setClipRect(QRectF(0, 70, 150, 40));
        p.setFont(layoutFont(u"DejaVu Sans"_s, 14));
        p.setPen(Qt::darkGreen);
        p.drawText(QPointF(0, 90), u"Graf – osa Y"_s);
        p.end();
    }
    ASSERT_TRUE(doc.finish());
}

TEST(PdfWriter, PagesTextFontsAndPicturesReadBack) {
    QTemporaryDir dir;
    const QString path = dir.filePath(u"sample.pdf"_s);
    writeSample(path, false);
    int code = -1;
    // qpdf exits with 0 only when it has neither errors nor warnings, so a file it merely had to
    // repair fails here too.
    const QString check = run(u"qpdf"_s, {u"--check"_s, path}, &code);
    EXPECT_EQ(code, 0) << check.toStdString();

    // The final "-" sends the extracted text to standard output instead of to a file.
    const QString text = run(u"pdftotext"_s, {u"-enc"_s, u"UTF-8"_s, path, u"-"_s});
    EXPECT_TRUE(text.contains(czech)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"Tučně 2"_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"Graf – osa Y"_s)) << text.toStdString();

    // Three faces, every one an embedded subset (the name's tag and the emb and sub columns).
    const QStringList fonts = run(u"pdffonts"_s, {path}).split(u'\n', Qt::SkipEmptyParts).mid(2);
    // mid(2) has dropped the column titles and the dashes under them. The rows left are Liberation
    // Sans, its bold and DejaVu Sans, each listed once although both pages use it.
    ASSERT_EQ(fonts.size(), 3) << fonts.join(u'\n').toStdString();
    for (const QString& line : fonts) {
        EXPECT_TRUE(line.contains(QRegularExpression(u"^[A-Z]{6}\\+"_s))) << line.toStdString();
        EXPECT_TRUE(line.contains(u"CID TrueType"_s)) << line.toStdString();
        // The third yes is the uni column: the font carries a map to Unicode, which copying and
        // searching text need.
        EXPECT_TRUE(line.contains(QRegularExpression(u"yes\\s+yes\\s+yes"_s)))
            << line.toStdString();
    }

    QPDF pdf;
    pdf.processFile(QFile::encodeName(path).constData());
    std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(pdf).getAllPages();
    ASSERT_EQ(pages.size(), 2u);
    // The JPEG passed through as it was; the translucent picture with a soft mask; both stored
    // once for the two pages.
    std::map<std::string, QPDFObjectHandle> images = pages[0].getImages();
    // The soft mask is not counted here: it hangs on its picture's dictionary, not on the page's
    // resources.
    ASSERT_EQ(images.size(), 2u);
    int jpegs = 0, masks = 0;
    for (auto& [name, image] : images) {
        QPDFObjectHandle dict = image.getDict();
        // A lone filter name is expected. The raw data is what the file holds before any decoding,
        // so equal bytes prove that the JPEG was not encoded again.
        if (dict.getKey("/Filter").unparse() == "/DCTDecode") {
            ++jpegs;
            auto raw = image.getRawStreamData();
            EXPECT_EQ(
                QByteArray(reinterpret_cast<const char*>(raw->getBuffer()), int(raw->getSize())),
                jpegBytes());
        }
        masks += dict.hasKey("/SMask");
    }
    EXPECT_EQ(jpegs, 1);
    EXPECT_EQ(masks, 1);
    // The map is sorted by resource name, so begin() gives the first name on either page. Equal
    // object numbers mean that both pages refer to one stored picture.
    EXPECT_EQ(pages[1].getImages().begin()->second.getObjGen(), images.begin()->second.getObjGen());
    // The gradient a shading of three stops, the link an annotation with its address.
    QPDFObjectHandle resources = pages[0].getAttribute("/Resources", false);
    ASSERT_TRUE(resources.getKey("/Shading").isDictionary());
    // The shading's resource name is the writer's choice, so the first key is taken instead of a
    // fixed name.
    QPDFObjectHandle shading = resources.getKey("/Shading")
                                   .getKey(resources.getKey("/Shading").getKeys().begin()->c_str());
    // Type 2 is a linear (axial) shading. Function type 3 joins partial functions end to end, here
    // one from yellow to green up to 0.5 and one from green to blue.
    EXPECT_EQ(shading.getKey("/ShadingType").getIntValue(), 2);
    EXPECT_EQ(shading.getKey("/Function").getKey("/FunctionType").getIntValue(), 3);
    QPDFObjectHandle annots = pages[0].getObjectHandle().getKey("/Annots");
    ASSERT_EQ(annots.getArrayNItems(), 1);
    EXPECT_EQ(annots.getArrayItem(0).getKey("/A").getKey("/URI").getStringValue(),
              "https://example.cz/a(b)");
    // Information in the dictionary and in XMP.
    QPDFObjectHandle info = pdf.getTrailer().getKey("/Info");
    // getUTF8Value decodes the entry from whichever PDF text encoding it is stored in; č is
    // outside PDFDocEncoding.
    EXPECT_EQ(info.getKey("/Author").getUTF8Value(), "Účetní");
    EXPECT_EQ(info.getKey("/Subject").getUTF8Value(), "Zkouška");
    auto xmp = pdf.getRoot().getKey("/Metadata").getStreamData();
    const QString x =
        QString::fromUtf8(reinterpret_cast<const char*>(xmp->getBuffer()), int(xmp->getSize()));
    EXPECT_TRUE(x.contains(u"<rdf:li>Účetní</rdf:li>"_s)) << x.toStdString();
    EXPECT_TRUE(x.contains(u"Přehled 1"_s));
    // A file not asked to be PDF/A must not claim to be.
    EXPECT_FALSE(x.contains(u"pdfaid"_s));

    // A picture of the first page to look at.
    const QString png =
        QDir(qEnvironmentVariable("PREHLEDY_BINARY_DIR", u"."_s)).filePath(u"pdfwriter_sample"_s);
    // With -singlefile pdftoppm adds no page number, just ".png", to the given name. The
    // resolution of 60 has to agree with the factor k below.
    run(u"pdftoppm"_s, {u"-png"_s, u"-r"_s, u"60"_s, u"-singlefile"_s, u"-f"_s, u"1"_s, path, png});
    const QImage shot(png + u".png"_s);
    ASSERT_FALSE(shot.isNull());
    // The gradient runs from yellow to blue, and the clip keeps the painter's text inside.
    const double k = 60.0 / 96.0;
    EXPECT_GT(qRed(shot.pixel(int(35 * k), int(270 * k))), 200);
    EXPECT_GT(qBlue(shot.pixel(int(225 * k), int(270 * k))), 150);
}

// Glyph advances are the font file's: the widths drawn are what Qt measures for the layout.
TEST(PdfWriter, WidthsAreTheLayoutsMeasurement) {
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    Document doc(out, {});
    Page& page = doc.beginPage(400, 400);
    // Three families in two weights with two strings make twelve comparisons. The texts are drawn
    // over one another, as only the returned width matters.
    for (const QString& family : {u"Liberation Sans"_s, u"Liberation Serif"_s, u"DejaVu Sans"_s}) {
        for (bool bold : {false, true}) {
            const QFont f = layoutFont(family, 13, bold);
            // The second string tries tabs, a dash and typographic quotes, which a writer could
            // easily measure differently from Qt.
            for (const QString& t : {czech, u"a\t\tb – „c“"_s}) {
                const double measured = QFontMetricsF(f).horizontalAdvance(t);
                // The tolerance is a fixed 0.05 plus a thousandth of the width: 0.3 for a text 250
                // wide.
                EXPECT_NEAR(page.text(doc.font(f), 13, 0, 20, t), measured, 0.05 + measured * 0.001)
                    << family.toStdString() << (bold ? " bold " : " ") << t.toStdString();
            }
        }
    }
    EXPECT_TRUE(doc.finish());
}

// PDF/A-2b: identification in XMP, an sRGB output intent, fonts embedded, and nothing
// transparent (no soft masks, no opacity states, no transparency groups).
TEST(PdfWriter, ArchiveFormStructure) {
    QTemporaryDir dir;
    const QString path = dir.filePath(u"archive.pdf"_s);
    writeSample(path, true);
    int code = -1;
    // The comma operator makes sure that code is read after run() has set it.
    EXPECT_EQ((run(u"qpdf"_s, {u"--check"_s, path}, &code), code), 0);
    QPDF pdf;
    pdf.processFile(QFile::encodeName(path).constData());
    // PDF/A-2 is built on PDF 1.7.
    EXPECT_EQ(pdf.getPDFVersion(), "1.7");
    QPDFObjectHandle root = pdf.getRoot();
    auto xmp = root.getKey("/Metadata").getStreamData();
    const QString x =
        QString::fromUtf8(reinterpret_cast<const char*>(xmp->getBuffer()), int(xmp->getSize()));
    EXPECT_TRUE(x.contains(u"<pdfaid:part>2</pdfaid:part>"_s)) << x.toStdString();
    EXPECT_TRUE(x.contains(u"<pdfaid:conformance>B</pdfaid:conformance>"_s));
    // The XMP is stored uncompressed, so a program can find it by scanning the file's bytes.
    EXPECT_FALSE(root.getKey("/Metadata").getDict().hasKey("/Filter"));
    QPDFObjectHandle intents = root.getKey("/OutputIntents");
    ASSERT_EQ(intents.getArrayNItems(), 1);
    QPDFObjectHandle intent = intents.getArrayItem(0);
    // This name is used for the later parts of PDF/A as well; its 1 does not contradict part 2.
    EXPECT_EQ(intent.getKey("/S").unparse(), "/GTS_PDFA1");
    QPDFObjectHandle profile = intent.getKey("/DestOutputProfile");
    // Three components, as the profile is for RGB. The size check that follows tells a real
    // profile from an empty stream.
    EXPECT_EQ(profile.getDict().getKey("/N").getIntValue(), 3);
    EXPECT_GT(profile.getStreamData()->getSize(), 1000u);
    EXPECT_TRUE(pdf.getTrailer().getKey("/ID").isArray());
    for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(pdf).getAllPages()) {
        EXPECT_FALSE(page.getObjectHandle().hasKey("/Group"));
        QPDFObjectHandle res = page.getAttribute("/Resources", false);
        // The sample draws the half-transparent picture in this form too, so its transparency has
        // to be gone from the result, not just left unused.
        EXPECT_FALSE(res.hasKey("/ExtGState"));
        for (auto& [name, image] : page.getImages())
            EXPECT_FALSE(image.getDict().hasKey("/SMask")) << name;
        QPDFObjectHandle fonts = res.getKey("/Font");
        for (const std::string& key : fonts.getKeys()) {
            // A composite font keeps its descriptor in its single descendant font; FontFile2 is
            // the entry for an embedded TrueType file.
            QPDFObjectHandle cid = fonts.getKey(key).getKey("/DescendantFonts").getArrayItem(0);
            EXPECT_TRUE(cid.getKey("/FontDescriptor").getKey("/FontFile2").isStream()) << key;
        }
        QPDFObjectHandle annots = page.getObjectHandle().getKey("/Annots");
        for (int i = 0; i < annots.getArrayNItems(); ++i)
            EXPECT_EQ(annots.getArrayItem(i).getKey("/F").getIntValue(), 4);
    }
}

// A device that stops taking bytes makes finish() report the failure.
TEST(PdfWriter, WriteFailureIsReported) {
    // Opens normally, then answers each write with -1, the way a QIODevice reports an error.
    // readData is there because it is pure virtual.
    class Full : public QIODevice {
    protected:
        qint64 readData(char*, qint64) override { return -1; }
        qint64 writeData(const char*, qint64) override { return -1; }
    } full;
    full.open(QIODevice::WriteOnly);
    Document doc(full, {});
    // Drawing goes on as usual on the broken device; the failure has to surface in the result of
    // finish().
    doc.beginPage(100, 100).rect(QRectF(0, 0, 10, 10));
    EXPECT_FALSE(doc.finish());
}

} // namespace
