/*
 * Checks barcodes, charts and gradients at two levels: by calling the parsing and drawing
 * functions directly, and by running small XML templates through a Report from loading to export.
 * PDFs are judged from outside with qpdf and pdftotext, which must be on the search path: the
 * drawing operators tell vectors from pictures, the extracted text shows the labels. Colours and
 * shapes are measured on a page painted into an image. Tests that use the engine call
 * registerObjects before they load a template. Two environment variables give the source folder
 * with the sample template and the build folder for the pictures that are kept.
 */
#include "engine/export/painter.h"
#include "engine/graphics/barcode.h"
#include "engine/graphics/chart.h"
#include "engine/graphics/objects.h"
#include "engine/report.h"
#include "testsupport/application_environment.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QMap>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

using namespace Qt::StringLiterals;
namespace graphics = engine::graphics;

namespace {

// Waits at most 60 seconds for the program. If it cannot be started, the returned text is empty.
QString run(const QString& program, const QStringList& args, int* code = nullptr) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    if (code)
        *code = p.exitCode();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The page content of a PDF uncompressed (qpdf --qdf), for looking at its drawing operators.
QString pdfContent(const QString& path) {
    const QString qdf = path + u".qdf"_s;
    // Without object streams each object is written out in plain form, so a search for words such
    // as /Subtype /Image can find it.
    run(u"qpdf"_s, {u"--qdf"_s, u"--object-streams=disable"_s, path, qdf});
    QFile f(qdf);
    // Latin-1 turns each byte into one character, so binary parts of the file cannot upset the
    // search in the rest.
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
}

// qpdf leaves with 0 only when it finds neither errors nor warnings, so a PDF with mere warnings
// fails here as well.
bool qpdfCheck(const QString& path) {
    int code = -1;
    run(u"qpdf"_s, {u"--check"_s, path}, &code);
    return code == 0;
}

// At 96 dots per inch one drawing unit is 1/96 inch. The painter is destroyed before the writer at
// the end of the function, which completes the file before the caller reads it.
template <typename Draw> void writePdf(const QString& path, Draw draw) {
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setResolution(96);
    QPainter painter(&writer);
    draw(painter);
}

// Variants such as 128B or 39Extended fold into their basic kind, and upper or lower case makes no
// difference. A name without support must give Unknown, because prepareBarcode relies on that
// value for its warning.
TEST(Barcode, TypeNamesOfTemplates) {
    const std::pair<QString, graphics::BarcodeKind> cases[] = {
        {u"bcCode128"_s, graphics::BarcodeKind::Code128},
        {u"bcCode128B"_s, graphics::BarcodeKind::Code128},
        {u"bcCode39"_s, graphics::BarcodeKind::Code39},
        {u"bcCode39Extended"_s, graphics::BarcodeKind::Code39},
        {u"bcCodeEAN13"_s, graphics::BarcodeKind::Ean13},
        {u"BCCODEEAN8"_s, graphics::BarcodeKind::Ean8},
        {u"bcCode_2_5_interleaved"_s, graphics::BarcodeKind::Interleaved2of5},
        {u"bcCodeQR"_s, graphics::BarcodeKind::Qr},
        {u"bcCodeMSI"_s, graphics::BarcodeKind::Unknown},
    };
    for (const auto& [name, kind] : cases)
        EXPECT_EQ(graphics::barcodeKind(name), kind) << name.toStdString();
}

TEST(Barcode, EveryKindIsDrawnAsVectorShapesWithItsText) {
    QTemporaryDir tmp;
    const QString path = tmp.filePath(u"codes.pdf"_s);
    // The EAN texts come without their check digit. For 590123412345 the odd places add up to 17
    // and the even places to 22, which count three times: 17 + 66 = 83, so 7 is needed to reach 90
    // and the printed number ends in 123457.
    const std::pair<graphics::BarcodeKind, QString> codes[] = {
        {graphics::BarcodeKind::Code128, u"FA-2024-0815"_s},
        {graphics::BarcodeKind::Code39, u"SKLAD 12"_s},
        {graphics::BarcodeKind::Ean13, u"590123412345"_s},
        {graphics::BarcodeKind::Ean8, u"9638507"_s},
        {graphics::BarcodeKind::Interleaved2of5, u"12345678"_s},
        {graphics::BarcodeKind::Qr, u"https://example.org/faktura/815"_s},
    };
    writePdf(path, [&](QPainter& p) {
        double y = 20;
        for (const auto& [kind, text] : codes) {
            QString error;
            // The braces fill the specification in field order: kind, text, whether the text is
            // shown, rotation and raw bytes. The raw bytes stay empty because the text is given.
            EXPECT_TRUE(graphics::drawBarcode(p, QRectF(40, y, 300, 100), {kind, text, true, 0, {}},
                                              &error))
                << text.toStdString() << ": " << error.toStdString();
            // Each code is 100 high, which leaves a gap of 30. The sixth starts at 20 + 5 * 130 =
            // 670 and ends at 770.
            y += 130;
        }
    });
    EXPECT_TRUE(qpdfCheck(path));
    const QString content = pdfContent(path);
    EXPECT_FALSE(content.contains(u"/Subtype /Image"_s)); // no picture: shapes only
    // "re" is the PDF operator for a rectangle. It can end a line or stand within one, so both
    // spellings are counted; more than 100 of them shows that the bars are separate shapes.
    EXPECT_GT(content.count(u" re\n"_s) + content.count(u" re "_s), 100);
    const QString text = run(u"pdftotext"_s, {path, u"-"_s});
    EXPECT_TRUE(text.contains(u"FA-2024-0815"_s)) << text.toStdString();
    // EAN-13 with its check digit, printed in its groups.
    EXPECT_TRUE(text.contains(u"901234"_s) && text.contains(u"123457"_s)) << text.toStdString();
}

// A rotated code turns its text with it: the words under the bars stand upright in the PDF
// (their box is taller than wide).
TEST(Barcode, RotatedCodeTurnsItsText) {
    QTemporaryDir tmp;
    const QString path = tmp.filePath(u"rotated.pdf"_s);
    writePdf(path, [&](QPainter& p) {
        // A failed ASSERT leaves only the lambda, not the test. The checks after writePdf still
        // run, and the search for the word then fails too.
        ASSERT_TRUE(graphics::drawBarcode(
            p, QRectF(40, 40, 120, 500),
            {graphics::BarcodeKind::Code128, u"FA-2024-0815"_s, true, 90, {}}));
    });
    // With -bbox pdftotext lists each word with the corners of its box. The barcode's text has no
    // space, so it comes out as a single word with a single box.
    const QString boxes = run(u"pdftotext"_s, {u"-bbox"_s, path, u"-"_s});
    const QRegularExpressionMatch m =
        QRegularExpression(u"xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" "
                           "yMax=\"([\\d.]+)\">FA-2024-0815<"_s)
            .match(boxes);
    ASSERT_TRUE(m.hasMatch()) << boxes.toStdString();
    // The groups follow the order in the pattern: 1 is xMin, 2 yMin, 3 xMax and 4 yMax. The width
    // is therefore 3 minus 1 and the height 4 minus 2.
    const double width = m.captured(3).toDouble() - m.captured(1).toDouble();
    const double height = m.captured(4).toDouble() - m.captured(2).toDouble();
    EXPECT_GT(height, width) << boxes.toStdString();
}

TEST(Barcode, TextThatCannotBeEncodedDrawsNothing) {
    QImage image(200, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    QString error;
    // EAN-13 takes digits only, so letters make drawBarcode return false and fill in the error.
    // The Unknown kind below is refused as well, there without an error pointer, which is
    // optional.
    EXPECT_FALSE(graphics::drawBarcode(
        p, QRectF(0, 0, 200, 100), {graphics::BarcodeKind::Ean13, u"ABC"_s, true, 0, {}}, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(graphics::drawBarcode(p, QRectF(0, 0, 200, 100),
                                       {graphics::BarcodeKind::Unknown, u"1"_s, true, 0, {}}));
    p.end();
    // The centre of the area would lie among the bars of a drawn code; it must still have the
    // white of the fill.
    EXPECT_EQ(image.pixel(100, 50), QColor(Qt::white).rgb());
}

TEST(Chart, SeriesOfARealTemplateAreReadAndDrawnAsVectors) {
    const QString file = qEnvironmentVariable("PREHLEDY_SOURCE_DIR") +
                         u"/engine/graphics/tests/data/MukaDavid-Grafico.fr3"_s;
    // The template inherits from a base template that is not at hand: the chart element is
    // taken from the text.
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString xml = QString::fromUtf8(f.readAll());
    // [^>]* keeps the match inside one tag, so the PropData found belongs to the chart element and
    // not to a later one. The group holds the hex digits alone.
    const QRegularExpressionMatch m =
        QRegularExpression(u"<TfrxChartView [^>]*PropData=\"([0-9A-F]+)\""_s).match(xml);
    ASSERT_TRUE(m.hasMatch());
    const QString propData = m.captured(1);
    // The parser takes the hex digits as they stand in the template. The names it finds, without
    // the data set in front of the field, are what collectSeries looks up in the source below.
    const graphics::ChartDefinition chart = graphics::parseChartPropData(propData);
    ASSERT_EQ(chart.series.size(), 1);
    EXPECT_EQ(chart.series[0].kind, graphics::SeriesKind::Bar);
    EXPECT_EQ(chart.series[0].className, u"TBarSeries"_s);
    EXPECT_EQ(chart.series[0].dataSetName, u"frxdtsBiolife"_s);
    EXPECT_EQ(chart.series[0].xField, u"Common_Name"_s);
    EXPECT_EQ(chart.series[0].yField, u"Length (cm)"_s);

    // Rows give their values in the order of the field names here. Whole numbers and fractions are
    // mixed on purpose of the check below: both must come back as double.
    engine::MemoryDataSource fish({u"Common_Name"_s, u"Length (cm)"_s});
    fish.addRow({u"Kapr"_s, 60});
    fish.addRow({u"Štika"_s, 90.5});
    fish.addRow({u"Candát"_s, 75});
    const QList<graphics::SeriesData> data = graphics::collectSeries(chart, fish);
    ASSERT_EQ(data.size(), 1);
    EXPECT_EQ(data[0].labels, QStringList({u"Kapr"_s, u"Štika"_s, u"Candát"_s}));
    EXPECT_EQ(data[0].values, QList<double>({60, 90.5, 75}));

    QTemporaryDir tmp;
    const QString path = tmp.filePath(u"chart.pdf"_s);
    writePdf(path, [&](QPainter& p) {
        // The collected values are drawn without the engine, so a failure here lies in drawChart
        // and not in the layout or the export.
        graphics::drawChart(p, QRectF(40, 40, 680, 300), data, chart.legend);
    });
    EXPECT_TRUE(qpdfCheck(path));
    EXPECT_FALSE(pdfContent(path).contains(u"/Subtype /Image"_s));
    const QString text = run(u"pdftotext"_s, {path, u"-"_s});
    for (const QString& label : {u"Kapr"_s, u"Štika"_s, u"Candát"_s})
        EXPECT_TRUE(text.contains(label)) << text.toStdString();
    // The value axis numbers with the Czech decimal comma.
    EXPECT_TRUE(
        text.contains(QRegularExpression(u"^\\d+,\\d$"_s, QRegularExpression::MultilineOption)))
        << text.toStdString();
    // The multiline option lets ^ and $ match at each line, so an axis label has to fill its line.
    // A line such as 20,0 satisfies the check above, while 20.0 would fail this one.
    EXPECT_FALSE(
        text.contains(QRegularExpression(u"^\\d+\\.\\d$"_s, QRegularExpression::MultilineOption)));
}

TEST(Chart, LinePieAndAreaSeriesFromTheClassNames) {
    auto hexOf = [](const QByteArray& classes) { return QString::fromLatin1(classes.toHex()); };
    // The literal is split because C is a hex digit: written in one piece, \x05C would be read as
    // a single escape.
    QByteArray stream("\x05"
                      "Chart\x0a");
    for (const char* c : {"TLineSeries", "TPieSeries", "TAreaSeries", "TBarSeries"}) {
        // A name follows a byte with its length, so TLineSeries is preceded by 11.
        stream.append(char(strlen(c)));
        stream.append(c);
        // The count 8 is the length byte plus the seven letters of Series1.
        stream.append("\x07Series1", 8);
    }
    const graphics::ChartDefinition chart = graphics::parseChartPropData(hexOf(stream));
    ASSERT_EQ(chart.series.size(), 4);
    EXPECT_EQ(chart.series[0].kind, graphics::SeriesKind::Line);
    EXPECT_EQ(chart.series[1].kind, graphics::SeriesKind::Pie);
    EXPECT_EQ(chart.series[2].kind, graphics::SeriesKind::Area);
    EXPECT_EQ(chart.series[3].kind, graphics::SeriesKind::Bar);
    // The data set's name, the angle brackets and the escaped quotes are removed, while the space
    // inside the field name has to survive.
    EXPECT_EQ(graphics::sourceField(u"<ds.&#34;suma celkem&#34;>"_s), u"suma celkem"_s);

    // SeriesData items with the quotes as the format writes them (&#34;) and bare, one after
    // the other, each with attributes after its YSource.
    QByteArray items("\x0aSeriesData\x01\x01");
    // In the second text a value in quotes contains quotes itself. Stopping at the first one after
    // YSource= would give only "b.", and reading on to the last would take in TopNCaption; the
    // expected field is tisice.
    for (const QByteArray& text :
         {QByteArray(" DataType=\"dtDBData\" DataSetName=\"a\" XSource=\"a.&#34;mesic&#34;\" "
                     "YSource=\"a.&#34;suma&#34;\" SortOrder=\"soNone\""),
          QByteArray(" DataType=\"dtDBData\" DataSetName=\"b\" XSource=\"b.\"stredisko\"\" "
                     "YSource=\"b.\"tisice\"\" TopNCaption=\"\"")}) {
        items.append('\x0c');
        const qint32 n = qint32(text.size());
        items.append(reinterpret_cast<const char*>(&n), 4); // little-endian length
        items.append(text);
    }
    // The length has to be given, since appending a plain C string would stop at the first zero
    // byte and add nothing.
    items.append("\x00\x00", 2);
    // Cutting one byte before TPieSeries removes its length byte too and leaves just the line
    // series. Two SeriesData items follow that one class name, and two series are expected, so an
    // item without a class of its own still counts.
    const graphics::ChartDefinition sourced =
        graphics::parseChartPropData(hexOf(stream.left(stream.indexOf("TPieSeries") - 1) + items));
    ASSERT_EQ(sourced.series.size(), 2);
    EXPECT_EQ(sourced.series[0].dataSetName, u"a"_s);
    EXPECT_EQ(sourced.series[0].xField, u"mesic"_s);
    EXPECT_EQ(sourced.series[0].yField, u"suma"_s);
    EXPECT_EQ(sourced.series[1].dataSetName, u"b"_s);
    EXPECT_EQ(sourced.series[1].xField, u"stredisko"_s);
    EXPECT_EQ(sourced.series[1].yField, u"tisice"_s);

    // Every kind draws (no crash, text present) in one chart.
    QTemporaryDir tmp;
    const QString path = tmp.filePath(u"kinds.pdf"_s);
    QList<graphics::SeriesData> data;
    // Bar, line and area share a pair of axes and are drawn together; the pie gets a chart of its
    // own below.
    for (auto kind :
         {graphics::SeriesKind::Bar, graphics::SeriesKind::Line, graphics::SeriesKind::Area})
        data << graphics::SeriesData{kind, u"řada"_s, {u"leden"_s, u"únor"_s}, {1, 2}};
    writePdf(path, [&](QPainter& p) { graphics::drawChart(p, QRectF(0, 0, 500, 300), data); });
    writePdf(tmp.filePath(u"pie.pdf"_s), [&](QPainter& p) {
        // The nested braces make a list with one series: kind, name, labels and values. The values
        // 3 and 1 give slices of three quarters and one quarter.
        graphics::drawChart(
            p, QRectF(0, 0, 500, 300),
            {{graphics::SeriesKind::Pie, u"podíl"_s, {u"Praha"_s, u"Brno"_s}, {3, 1}}});
    });
    EXPECT_TRUE(run(u"pdftotext"_s, {path, u"-"_s}).contains(u"únor"_s));
    EXPECT_TRUE(run(u"pdftotext"_s, {tmp.filePath(u"pie.pdf"_s), u"-"_s}).contains(u"Brno"_s));
}

} // namespace

// The chart and the barcode of a real template, placed in a fresh template (the original
// inherits from a base template that is not at hand), prepared by the engine over data:
// the PDF draws the series and the bars as vectors, the HTML export shows them as pictures.
TEST(GraphicsObjects, ChartAndBarcodeOfARealTemplatePrintThroughTheEngine) {
    // Registering in each engine test lets it run alone or in any order.
    graphics::registerObjects();
    QFile f(qEnvironmentVariable("PREHLEDY_SOURCE_DIR") +
            u"/engine/graphics/tests/data/MukaDavid-Grafico.fr3"_s);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString xml = QString::fromUtf8(f.readAll());
    auto element = [&](const QString& cls) {
        // Matches an element without children, closed by "/>", up to the end of its own tag.
        // Without a match the result is empty, which the assertions below catch before the report
        // is put together.
        const QRegularExpressionMatch m =
            QRegularExpression(u"<"_s + cls + u" [^>]*/>"_s).match(xml);
        return m.captured();
    };
    const QString chart = element(u"TfrxChartView"_s), barcode = element(u"TfrxBarCodeView"_s);
    ASSERT_FALSE(chart.isEmpty());
    ASSERT_FALSE(barcode.isEmpty());
    // The barcode goes into the master data band, which prints once for each row, and the chart
    // into the summary, which prints once. This is where the counts of 3 and 1 below come from.
    const QString report =
        u"<?xml version=\"1.0\" encoding=\"utf-8\"?><TfrxReport Version=\"6.4.1\">"
        "<TfrxReportPage Name=\"Page1\" PaperWidth=\"210\" PaperHeight=\"297\" LeftMargin=\"10\" "
        "RightMargin=\"10\" TopMargin=\"10\" BottomMargin=\"10\">"
        "<TfrxMasterData Name=\"MasterData1\" Height=\"100\" Top=\"20\" Width=\"718\" "
        "DataSet=\"frxdtsBiolife\" DataSetName=\"frxdtsBiolife\">"_s +
        barcode +
        u"</TfrxMasterData><TfrxReportSummary Name=\"ReportSummary1\" Height=\"260\" Top=\"200\" "
        "Width=\"718\">"_s +
        chart + u"</TfrxReportSummary></TfrxReportPage></TfrxReport>"_s;
    engine::MemoryDataSource fish({u"Species No"_s, u"Common_Name"_s, u"Length (cm)"_s});
    // The number is padded to 000000090020. Its 9 stands in an even place and counts three times,
    // its 2 counts once: 27 + 2 = 29, so the check digit is 1 and the last group reads 900201. In
    // the same way 90030 gives 0 and 90050 gives 8.
    fish.addRow({90020, u"Kapr"_s, 60});
    fish.addRow({90030, u"Štika"_s, 90.5});
    fish.addRow({90050, u"Candát"_s, 75});
    engine::Report r;
    r.loadFromData(report.toUtf8());
    // The report gets a pointer to the source, which must stay alive while the report is prepared.
    r.setDataSource(u"frxdtsBiolife"_s, &fish);
    ASSERT_TRUE(r.prepare());
    // A missing data set or a barcode that cannot be drawn ends up as a warning and not as a
    // failed prepare, so both results have to be checked.
    EXPECT_TRUE(r.warnings().isEmpty()) << r.warnings().join(u"\n"_s).toStdString();
    int barcodes = 0, charts = 0;
    for (const engine::PageItem& it : r.pages().page(0)->items) {
        // A comparison adds 1 when it is true and 0 when not.
        barcodes += it.customClass == u"TfrxBarCodeView"_s;
        charts += it.customClass == u"TfrxChartView"_s;
    }
    EXPECT_EQ(barcodes, 3);
    EXPECT_EQ(charts, 1);

    QTemporaryDir tmp;
    const QString pdf = tmp.filePath(u"ryby.pdf"_s);
    ASSERT_TRUE(r.exportPdf(pdf));
    EXPECT_TRUE(qpdfCheck(pdf));
    EXPECT_FALSE(pdfContent(pdf).contains(u"/Subtype /Image"_s));
    const QString text = run(u"pdftotext"_s, {pdf, u"-"_s});
    for (const QString& label : {u"Kapr"_s, u"Štika"_s, u"Candát"_s})
        EXPECT_TRUE(text.contains(label)) << text.toStdString();
    // EAN-13 of each row's number padded with zeros (not read as a 5-digit add-on): the last
    // group of digits under the bars ends with the check digit.
    for (const QString& digits : {u"900201"_s, u"900300"_s, u"900508"_s})
        EXPECT_TRUE(text.contains(digits)) << text.toStdString();

    const QString html = tmp.filePath(u"ryby.html"_s);
    ASSERT_NO_THROW(r.exportHtml(html));
    QFile h(html);
    ASSERT_TRUE(h.open(QIODevice::ReadOnly));
    const QString page = QString::fromUtf8(h.readAll());
    const QRegularExpression img(u"<img [^>]*src=\"([^\"]+\\.png)\""_s);
    int pictures = 0;
    // The header only counts; it.next() in the body is what moves on to the next match.
    for (auto it = img.globalMatch(page); it.hasNext(); ++pictures) {
        // The src is a path relative to the HTML file, so it is looked up in the same temporary
        // folder. Loading the file proves that the picture exists and can be read, not just that
        // the tag was written.
        const QImage picture(tmp.filePath(it.next().captured(1)));
        EXPECT_FALSE(picture.isNull());
    }
    // Three barcodes, one for each fish, and one chart.
    EXPECT_EQ(pictures, 4);
}

// A barcode whose text the code cannot take prints nothing and says so in the warnings.
TEST(GraphicsObjects, BarcodeTextTheCodeCannotTakeIsReported) {
    graphics::registerObjects();
    const QString report =
        u"<?xml version=\"1.0\" encoding=\"utf-8\"?><TfrxReport Version=\"6.4.1\">"
        "<TfrxReportPage Name=\"Page1\"><TfrxReportTitle Name=\"T\" Height=\"60\" "
        "Width=\"718\"><TfrxBarCodeView Name=\"Ean\" Left=\"0\" Top=\"0\" Width=\"120\" "
        "Height=\"50\" BarType=\"bcCodeEAN13\" Text=\"12AB\"/></TfrxReportTitle>"
        "</TfrxReportPage></TfrxReport>"_s;
    engine::Report r;
    r.loadFromData(report.toUtf8());
    // An unusable barcode does not stop the report: prepare still succeeds, and the trial drawing
    // in prepareBarcode leaves the message.
    ASSERT_TRUE(r.prepare());
    // prepareBarcode's message starts at "barcode text"; the object's name in front lets the
    // reader of the warnings find it in the template.
    EXPECT_TRUE(r.warnings().join(u"\n"_s).contains(u"Ean: barcode text 12AB"_s))
        << r.warnings().join(u"\n"_s).toStdString();
}

namespace {

// The page as a person sees it: painted at twice the page resolution.
QImage pagePicture(const engine::Report& r, int page = 0) {
    const auto p = r.pages().page(page);
    QImage img(QSize(int(p->width * 2), int(p->height * 2)), QImage::Format_RGB32);
    // A new QImage has undefined pixels, so the page needs its white before anything is painted.
    img.fill(Qt::white);
    QPainter painter(&img);
    painter.setRenderHint(QPainter::Antialiasing);
    // One page unit becomes two pixels, so an item at x = 10 starts at pixel 20. itemPicture uses
    // the same factor and has to change with this one.
    painter.scale(2, 2);
    engine::paintPage(painter, *p, r.pages());
    return img;
}

// Looks at the first page only and returns the first item of that name, or null, so callers check
// the pointer before they use it.
const engine::PageItem* itemNamed(const engine::Report& r, const QString& name) {
    for (const engine::PageItem& it : r.pages().page(0)->items)
        if (it.name == name)
            return &it;
    return nullptr;
}

// The part of a picture (at twice the page resolution) that an item covers.
QImage itemPicture(const QImage& page, const engine::PageItem& it) {
    // toRect rounds to whole pixels, so an item at a fractional position can be cut half a pixel
    // off.
    return page.copy(QRectF(it.x * 2, it.y * 2, it.w * 2, it.h * 2).toRect());
}

int countPixels(const QImage& img, const std::function<bool(QColor)>& test) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += test(img.pixelColor(x, y));
    return n;
}

} // namespace

// Gradients: each style shades from the begin colour to the end colour where it should, under
// the band's text (a white memo stays readable on a dark gradient written after it).
TEST(GraphicsObjects, GradientsAreDrawnUnderTheText) {
    graphics::registerObjects();
    // The memo comes first in the template, before the gradients. In plain template order it would
    // be painted first and then covered.
    QString objects =
        u"<TfrxMemoView Name=\"OnIt\" Left=\"10\" Top=\"10\" Width=\"300\" Height=\"30\" "
        "Font.Color=\"16777215\" Font.Height=\"-20\" Font.Style=\"1\" Text=\"BÍLÝ TEXT\"/>"_s;
    const QStringList styles = {u"gsHorizontal"_s, u"gsVertical"_s,   u"gsElliptic"_s,
                                u"gsRectangle"_s,  u"gsVertCenter"_s, u"gsHorizCenter"_s};
    // Three gradients to a row: for i = 4 the left is 4 % 3 * 220 = 220 and the top 4 / 3 * 120 =
    // 120. The second row ends at 220, inside the band's height of 240.
    for (int i = 0; i < styles.size(); ++i)
        objects += u"<TfrxGradientView Name=\"G%1\" Left=\"%2\" Top=\"%3\" Width=\"200\" "
                   "Height=\"100\" BeginColor=\"0\" EndColor=\"clYellow\" Style=\"%4\"/>"_s.arg(i)
                       .arg(i % 3 * 220)
                       .arg(i / 3 * 120)
                       .arg(styles[i]);
    const QString report =
        u"<TfrxReport Version=\"6.4.1\"><TfrxReportPage Name=\"Page1\"><TfrxReportTitle "
        "Name=\"T\" Height=\"240\" Width=\"718\">"_s +
        objects + u"</TfrxReportTitle></TfrxReportPage></TfrxReport>"_s;
    engine::Report r;
    r.loadFromData(report.toUtf8());
    ASSERT_TRUE(r.prepare());
    EXPECT_TRUE(r.warnings().isEmpty()) << r.warnings().join(u"\n"_s).toStdString();
    const auto& items = r.pages().page(0)->items;
    // Six gradients and the memo.
    ASSERT_EQ(items.size(), 7u);
    EXPECT_EQ(items.back().name, u"OnIt"_s); // drawn last, over the gradient

    const QImage page = pagePicture(r);
    // Adds up the differences of red, green and blue, and allows less than 60 of the possible 765.
    // A pixel of 20, 10, 5 is 35 away from black and passes. The margin is needed because the
    // points lie near the ends of the shading, not on them.
    auto near = [](QColor c, QColor want) {
        return std::abs(c.red() - want.red()) + std::abs(c.green() - want.green()) +
                   std::abs(c.blue() - want.blue()) <
               60;
    };
    const QColor black(Qt::black), yellow(Qt::yellow);
    // (style, a point near the begin colour, a point near the end colour), in the item's 0..1
    const struct {
        // Serves both as the place in styles and as the number in the item's name, G0 to G5.
        int index;
        // The first two styles run from one side to the other. The other four have their end
        // colour in the middle, so their begin point lies at an edge or a corner and their end
        // point at or near the centre.
        QPointF begin, end;
    } cases[] = {
        {0, {0.02, 0.5}, {0.98, 0.5}}, {1, {0.5, 0.03}, {0.5, 0.97}}, {2, {0.01, 0.02}, {0.5, 0.5}},
        {3, {0.5, 0.02}, {0.5, 0.48}}, {4, {0.5, 0.02}, {0.5, 0.5}},  {5, {0.01, 0.5}, {0.5, 0.5}},
    };
    for (const auto& c : cases) {
        const engine::PageItem* g = itemNamed(r, u"G%1"_s.arg(c.index));
        ASSERT_NE(g, nullptr);
        const QImage part = itemPicture(page, *g);
        // Multiplying by the size less one keeps the value 1 inside the picture. The items are 400
        // pixels wide, so 0.98 becomes pixel int(0.98 * 399) = 391.
        auto at = [&](QPointF f) {
            return part.pixelColor(int(f.x() * (part.width() - 1)),
                                   int(f.y() * (part.height() - 1)));
        };
        // Adds the style's name to the messages of the two checks below, which would otherwise
        // look alike for all six.
        SCOPED_TRACE(styles[c.index].toStdString());
        EXPECT_TRUE(near(at(c.begin), black)) << at(c.begin).name().toStdString();
        EXPECT_TRUE(near(at(c.end), yellow)) << at(c.end).name().toStdString();
    }
    // the white text shows on the dark left end of the first gradient
    const engine::PageItem* text = itemNamed(r, u"OnIt"_s);
    ASSERT_NE(text, nullptr);
    // Only the first 60 by 60 pixels, 30 units each way, are counted. The memo reaches from 10 to
    // 310 and so crosses the white gap between the gradients at 200 to 220, whose bright pixels
    // would pass for text.
    EXPECT_GT(countPixels(itemPicture(page, *text).copy(0, 0, 60, 60),
                          [](QColor c) { return c.lightness() > 230; }),
              20);

    QTemporaryDir tmp;
    const QString pdf = tmp.filePath(u"gradient.pdf"_s);
    ASSERT_TRUE(r.exportPdf(pdf));
    EXPECT_TRUE(qpdfCheck(pdf));
    EXPECT_TRUE(pdfContent(pdf).contains(u"/ShadingType"_s)); // smooth shading, not a picture
    EXPECT_TRUE(run(u"pdftotext"_s, {pdf, u"-"_s}).contains(u"BÍLÝ TEXT"_s));
    // HTML: the gradients are pictures placed before (under) the text
    const QString html = tmp.filePath(u"gradient.html"_s);
    ASSERT_NO_THROW(r.exportHtml(html));
    QFile h(html);
    ASSERT_TRUE(h.open(QIODevice::ReadOnly));
    const QString markup = QString::fromUtf8(h.readAll());
    // One picture for each style; the memo stays text.
    EXPECT_EQ(markup.count(u"<img "_s), 6);
    // Comparing the last picture with the first place of the text covers all six pictures at once.
    EXPECT_LT(markup.lastIndexOf(u"<img "_s), markup.indexOf(u"BÍLÝ TEXT"_s));
}

namespace {

// The box around the dark pixels of a picture.
QRect inkBox(const QImage& img) {
    // The box starts out empty, and uniting an empty QRect with another gives the other, so the
    // first dark pixel sets it. A picture without dark pixels returns the empty box, which callers
    // test for.
    QRect box;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixelColor(x, y).lightness() < 100)
                box |= QRect(x, y, 1, 1);
    return box;
}

} // namespace

// Two-dimensional codes: text, expression, data field or hex bytes; square codes stay square,
// PDF417 is wider than tall, and the same content gives the same symbol whichever way it came.
TEST(GraphicsObjects, TwoDimensionalCodesFromTextExpressionFieldAndHexData) {
    graphics::registerObjects();
    // All four codes get the same square of 150, so the differences in shape measured below come
    // from the symbols and not from their items.
    const QString code = u"<TfrxBarcode2DView Name=\"%1\" Left=\"%2\" Top=\"0\" Width=\"150\" "
                         "Height=\"150\" BarType=\"%3\" %4/>"_s;
    // The hex digits contain a space, which prepareBarcode removes, and stand beside a Text that
    // must lose to them. The last code has its class name respelled with a capital C, to show that
    // objects are found whatever the case; the replace applies to that element alone.
    const QString objects =
        code.arg(u"QrText"_s, u"0"_s, u"bcCodeQR"_s, u"Text=\"Faktura 2024/0815\""_s) +
        code.arg(u"QrHex"_s, u"160"_s, u"bcCodeQR"_s,
                 u"HexData=\"46616B74757261 20323032342F30383135\" Text=\"ignored\""_s) +
        code.arg(u"Matrix"_s, u"320"_s, u"bcCodeDataMatrix"_s,
                 u"Expression=\"&#60;ds.&#34;name&#34;&#62;\""_s) +
        code.arg(u"Pdf417"_s, u"480"_s, u"bcCodePDF417"_s, u"DataSet=\"ds\" DataField=\"name\""_s)
            .replace(u"TfrxBarcode2DView"_s, u"TfrxBarCode2DView"_s);
    const QString report =
        u"<TfrxReport Version=\"6.4.1\"><TfrxReportPage Name=\"Page1\"><TfrxMasterData "
        "Name=\"MD\" Height=\"160\" Width=\"718\" DataSetName=\"ds\">"_s +
        objects + u"</TfrxMasterData></TfrxReportPage></TfrxReport>"_s;
    engine::MemoryDataSource ds({u"name"_s});
    // The DataMatrix code takes this value through an expression and the PDF417 code through its
    // data field, so neither works without the row.
    ds.addRow({u"Žluťoučký kůň 1234"_s});
    engine::Report r;
    r.loadFromData(report.toUtf8());
    r.setDataSource(u"ds"_s, &ds);
    ASSERT_TRUE(r.prepare());
    EXPECT_TRUE(r.warnings().isEmpty()) << r.warnings().join(u"\n"_s).toStdString();
    ASSERT_EQ(r.pages().page(0)->items.size(), 4u);

    const QImage page = pagePicture(r);
    // Kept in the build folder to be looked at; no check below reads it.
    page.save(qEnvironmentVariable("PREHLEDY_BINARY_DIR") + u"/engine/codes-2d.png"_s);
    QMap<QString, QImage> parts;
    for (const QString& name : {u"QrText"_s, u"QrHex"_s, u"Matrix"_s, u"Pdf417"_s}) {
        const engine::PageItem* it = itemNamed(r, name);
        ASSERT_NE(it, nullptr) << name.toStdString();
        parts[name] = itemPicture(page, *it);
        // The item's own size would say nothing about the symbol, so the dark area is measured. At
        // two pixels to a unit the tolerance of 3 for square codes is one and a half units.
        const QRect ink = inkBox(parts[name]);
        ASSERT_FALSE(ink.isEmpty()) << name.toStdString();
        if (name == u"Pdf417")
            EXPECT_GT(ink.width(), ink.height() * 1.5) << name.toStdString();
        else
            EXPECT_NEAR(ink.width(), ink.height(), 3) << name.toStdString();
    }
    // Images are compared pixel by pixel. That works because the two items have the same size and
    // lie exactly 160 units apart, so both fall alike on the pixel grid.
    EXPECT_EQ(parts[u"QrText"_s], parts[u"QrHex"_s]); // the hex bytes spell the same text
    EXPECT_NE(parts[u"QrText"_s], parts[u"Matrix"_s]);

    QTemporaryDir tmp;
    const QString pdf = tmp.filePath(u"codes.pdf"_s);
    ASSERT_TRUE(r.exportPdf(pdf));
    EXPECT_TRUE(qpdfCheck(pdf));
    EXPECT_FALSE(pdfContent(pdf).contains(u"/Subtype /Image"_s));
}

// A chart whose series the script builds: fixed data cut to its top values with the rest
// summed, and a series over a data set's fields; both print in the PDF. A second pass (the
// page count is printed) does not add the series twice.
TEST(GraphicsObjects, ChartSeriesBuiltByTheScript) {
    graphics::registerObjects();
    // With TopN at 2 the pie keeps Brno with 40 and Ostrava with 25. The other three are added up
    // as Ostatní: 10 + 5 + 3 = 18. The bars take their rows from ds and are ordered 30, 12.5, 7.
    const QString script = u"procedure Fixed(Sender: TfrxComponent);\n"
                           "begin\n"
                           "  Fixed1.AddSeries(csPie);\n"
                           "  Fixed1.SeriesData[0].DataType := dtFixedData;\n"
                           "  Fixed1.SeriesData[0].XSource := 'Praha;Brno;Ostrava;Plzeň;Zlín';\n"
                           "  Fixed1.SeriesData[0].YSource := '10;40;25;5;3';\n"
                           "  Fixed1.SeriesData[0].TopN := 2;\n"
                           "  Fixed1.SeriesData[0].TopNCaption := 'Ostatní';\n"
                           "end;\n"
                           "procedure FromData(Sender: TfrxComponent);\n"
                           "begin\n"
                           "  FromData1.AddSeries(csBar);\n"
                           "  FromData1.SeriesData[0].DataSet := ds;\n"
                           "  FromData1.SeriesData[0].XSource := 'ds.\"name\"';\n"
                           "  FromData1.SeriesData[0].YSource := 'ds.\"amount\"';\n"
                           "  FromData1.SeriesData[0].SortOrder := soDescending;\n"
                           "end;\n"
                           "begin\nend."_s;
    // Escaping has to come before the line breaks are replaced, or the & of &#13; would be escaped
    // itself. Plain line breaks will not do, since an XML parser turns them into spaces inside an
    // attribute.
    const QString report =
        u"<TfrxReport Version=\"6.4.1\" ScriptLanguage=\"PascalScript\" ScriptText.Text=\""_s +
        script.toHtmlEscaped().replace(u"\n"_s, u"&#13;&#10;"_s) +
        u"\"><TfrxReportPage Name=\"Page1\"><TfrxReportTitle Name=\"T\" Height=\"620\" "
        "Width=\"718\"><TfrxMemoView Name=\"P\" Width=\"100\" Height=\"20\" Text=\"[Page#] / "
        "[TotalPages#]\"/>"
        "<TfrxChartView Name=\"Fixed1\" Top=\"20\" Width=\"500\" Height=\"280\" "
        "OnBeforePrint=\"Fixed\"/><TfrxChartView Name=\"FromData1\" Top=\"320\" Width=\"700\" "
        "Height=\"280\" OnBeforePrint=\"FromData\"/></TfrxReportTitle></TfrxReportPage>"
        "</TfrxReport>"_s;
    engine::MemoryDataSource ds({u"name"_s, u"amount"_s});
    ds.addRow({u"Leden"_s, 12.5});
    ds.addRow({u"Únor"_s, 30});
    ds.addRow({u"Březen"_s, 7});
    engine::Report r;
    r.loadFromData(report.toUtf8());
    r.setDataSource(u"ds"_s, &ds);
    ASSERT_TRUE(r.prepare());
    EXPECT_TRUE(r.warnings().isEmpty()) << r.warnings().join(u"\n"_s).toStdString();

    QTemporaryDir tmp;
    const QString pdf = tmp.filePath(u"script-chart.pdf"_s);
    ASSERT_TRUE(r.exportPdf(pdf));
    EXPECT_TRUE(qpdfCheck(pdf));
    const QString text = run(u"pdftotext"_s, {pdf, u"-"_s});
    for (const QString& label :
         {u"Brno"_s, u"Ostrava"_s, u"Ostatní"_s, u"Leden"_s, u"Únor"_s, u"Březen"_s})
        EXPECT_TRUE(text.contains(label)) << label.toStdString() << "\n" << text.toStdString();
    // These three are summed under Ostatní, so their own names must not appear anywhere.
    for (const QString& label : {u"Praha"_s, u"Plzeň"_s, u"Zlín"_s})
        EXPECT_FALSE(text.contains(label)) << label.toStdString();
    // sorted by value, largest first: Únor, Leden, Březen
    EXPECT_LT(text.indexOf(u"Únor"_s), text.indexOf(u"Březen"_s));
    // one series each, however many passes ran
    const QImage page = pagePicture(r);
    // Saved for a look at both charts; the checks use the text of the PDF.
    page.save(qEnvironmentVariable("PREHLEDY_BINARY_DIR") + u"/engine/script-chart.png"_s);
    EXPECT_EQ(text.count(u"Ostatní"_s), 1); // in the legend, once: the series is not doubled
}

// A page with the objects customers' templates use, drawn for people to look at: a gradient
// title with white text, two-dimensional codes, a cross-tab and raised and lowered text.
// Saved as engine/objects-page.png and .pdf in the build folder.
TEST(GraphicsObjects, PageOfObjectsForPeople) {
    graphics::registerObjects();
    // Builds a framed memo 20 high for the cross-tab. The caller's attributes go in before the
    // text, and the width of 70 is overridden with 110 for the column of row headings.
    auto memoXml = [](const QString& attrs, const QString& text = {}, int width = 70) {
        return u"<TfrxMemoView Left=\"0\" Top=\"0\" Width=\"%1\" Height=\"20\" Frame.Typ=\"15\" "
               "Frame.Color=\"8421504\" GapX=\"4\" VAlign=\"vaCenter\" "_s.arg(width) +
               attrs + u" Text=\""_s + text + u"\"/>"_s;
    };
    const QString head = u"Font.Style=\"1\" Color=\"9109504\" Font.Color=\"16777215\" "
                         "HAlign=\"haCenter\""_s;
    const QString cell = u"HAlign=\"haRight\" DisplayFormat.Kind=\"fkNumeric\" "
                         "DisplayFormat.FormatStr=\"%2.0n\""_s;
    // Totals use the number format of the cells, with bold type and a fill added.
    const QString total = cell + u" Font.Style=\"1\" Color=\"15463915\""_s;
    // The memos have no names, so their order within each list decides their use and must be kept.
    // The list for cells has one plain memo followed by three in the style of totals; in the
    // corner only the fourth has a text.
    const QString memos =
        u"<cross><cellmemos>"_s + memoXml(cell) + memoXml(total) + memoXml(total) + memoXml(total) +
        u"</cellmemos><columnmemos>"_s + memoXml(head) + u"</columnmemos><columntotalmemos>"_s +
        memoXml(head, u"Celkem"_s) + u"</columntotalmemos><cornermemos>"_s + memoXml({}) +
        memoXml({}) + memoXml({}) + memoXml(head, u"Středisko"_s, 110) +
        u"</cornermemos><rowmemos>"_s + memoXml({}, {}, 110) + u"</rowmemos><rowtotalmemos>"_s +
        memoXml(u"Font.Style=\"1\" Color=\"15463915\""_s, u"Celkem"_s) +
        u"</rowtotalmemos></cross>"_s;
    // The heading is written before its background, as in the gradient test, so the page also
    // shows that the gradient goes beneath it.
    const QString title =
        u"<TfrxReportTitle Name=\"T\" Height=\"70\" Width=\"718\">"
        "<TfrxMemoView Name=\"Nadpis\" Left=\"20\" Top=\"12\" Width=\"600\" Height=\"40\" "
        "Font.Height=\"-27\" Font.Style=\"1\" Font.Color=\"16777215\" VAlign=\"vaCenter\" "
        "Text=\"Přehled tržeb 2024\"/>"
        "<TfrxGradientView Name=\"Pozadi\" Width=\"718\" Height=\"64\" BeginColor=\"6697728\" "
        "EndColor=\"15780518\" Style=\"gsHorizontal\"/></TfrxReportTitle>"_s;
    // RowCount prints the band once without a data set. The tags in the last memo are escaped for
    // the XML attribute; once parsed they are plain sub, sup and font tags, which AllowHTMLTags
    // turns into formatting.
    const QString codes =
        u"<TfrxMasterData Name=\"MD\" Height=\"175\" Top=\"100\" Width=\"718\" RowCount=\"1\">"
        "<TfrxBarcode2DView Name=\"QR\" Left=\"0\" Top=\"10\" Width=\"120\" Height=\"120\" "
        "BarType=\"bcCodeQR\" Text=\"https://example.org/faktura/2024/0815\"/>"
        "<TfrxBarcode2DView Name=\"DM\" Left=\"150\" Top=\"10\" Width=\"120\" Height=\"120\" "
        "BarType=\"bcCodeDataMatrix\" Text=\"FA-2024-0815\"/>"
        "<TfrxBarcode2DView Name=\"P417\" Left=\"300\" Top=\"30\" Width=\"400\" Height=\"80\" "
        "BarType=\"bcCodePDF417\" Text=\"Faktura 2024/0815, částka 12 345,00 Kč\"/>"
        "<TfrxMemoView Name=\"Vzorec\" Left=\"0\" Top=\"134\" Width=\"400\" Height=\"28\" "
        "AllowHTMLTags=\"True\" Text=\"CO&lt;sub&gt;2&lt;/sub&gt; = 12 m&lt;sup&gt;3&lt;/sup&gt;, "
        "&lt;font size=4 color=#8B0000&gt;větší písmo&lt;/font&gt;\"/></TfrxMasterData>"_s;
    // The cross-tab's memos are XML inside an attribute, so the whole block is escaped once more.
    // Without this its quotes and angle brackets would end the Memos attribute early.
    const QString summary =
        u"<TfrxReportSummary Name=\"S\" Height=\"100\" Top=\"300\" Width=\"718\">"
        "<TfrxDBCrossView Name=\"Kriz\" Width=\"300\" Height=\"80\" DataSetName=\"ds\" "
        "RowFields.Text=\"stredisko\" ColumnFields.Text=\"ctvrtleti\" CellFields.Text=\"trzba\" "
        "Memos=\""_s +
        memos.toHtmlEscaped() + u"\"/></TfrxReportSummary>"_s;
    const QString report = u"<TfrxReport Version=\"6.4.1\"><TfrxReportPage Name=\"Page1\">"_s +
                           title + codes + summary + u"</TfrxReportPage></TfrxReport>"_s;
    engine::MemoryDataSource ds({u"stredisko"_s, u"ctvrtleti"_s, u"trzba"_s});
    const char16_t* centres[] = {u"Praha", u"Brno", u"Ostrava"};
    // Gives twelve rows, one for each centre and quarter. Praha in Q1 has 1000 + 250 + 3000 = 4250
    // and Brno in Q4 has 2000 - 1000 + 3000 = 4000. The sign makes Brno fall over the year while
    // the other two rise.
    for (int c = 0; c < 3; ++c)
        for (int q = 1; q <= 4; ++q)
            ds.addRow({QString::fromUtf16(centres[c]), u"Q%1"_s.arg(q),
                       1000 * (c + 1) + 250 * q * (c % 2 ? -1 : 1) + 3000});
    engine::Report r;
    r.loadFromData(report.toUtf8());
    r.setDataSource(u"ds"_s, &ds);
    ASSERT_TRUE(r.prepare());
    EXPECT_TRUE(r.warnings().isEmpty()) << r.warnings().join(u"\n"_s).toStdString();
    // The build folder is used in place of a temporary one, so the files are still there after the
    // test.
    const QString folder = qEnvironmentVariable("PREHLEDY_BINARY_DIR") + u"/engine/"_s;
    const QImage page = pagePicture(r);
    // Saving is asserted here, because the picture is what this test is meant to leave behind.
    ASSERT_TRUE(page.save(folder + u"objects-page.png"_s));
    ASSERT_TRUE(r.exportPdf(folder + u"objects-page.pdf"_s));
    EXPECT_TRUE(qpdfCheck(folder + u"objects-page.pdf"_s));
    const QString text = run(u"pdftotext"_s, {folder + u"objects-page.pdf"_s, u"-"_s});
    // Ostrava and Q4 belong to the last row and the last column of values, so finding them shows
    // that the cross-tab was printed to its edges.
    for (const QString& t : {u"Přehled tržeb 2024"_s, u"Středisko"_s, u"Ostrava"_s, u"Q4"_s})
        EXPECT_TRUE(text.contains(t)) << t.toStdString() << "\n" << text.toStdString();
    // the white title on the gradient: light pixels inside the dark left part of it
    const engine::PageItem* heading = itemNamed(r, u"Nadpis"_s);
    ASSERT_NE(heading, nullptr);
    // The cut is 100 by 40 units, the full height of the heading. It lies wholly on the gradient,
    // which is 718 wide and 64 high, so no white paper is counted as text.
    EXPECT_GT(countPixels(itemPicture(page, *heading).copy(0, 0, 200, 80),
                          [](QColor c) { return c.lightness() > 230; }),
              50);
}
