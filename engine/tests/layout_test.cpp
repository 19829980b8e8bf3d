/*
 * Runs the report engine from template to prepared pages and checks which items land on which
 * page, where, and with what text or style. Tests build their XML from the helpers or by hand,
 * hand it with in-memory data to a Report, either directly or through Prepared, and read the pages
 * once prepare has returned. Positions are pixels from the corner of the paper, so expected values
 * include the margins. Heights that depend on fonts are compared with one another and not with
 * fixed numbers. A page footer or header with [TotalPages#] makes the engine lay the report out
 * twice, which several tests use to check that nothing carries over between passes.
 */
#include "engine/pages/custom.h"
#include "engine/pages/pagesfile.h"
#include "engine/report.h"
#include "engine/template/values.h"
#include "helpers.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

using namespace engine;
using namespace enginetest;

namespace {

// Item positions count from the paper's edge, so the first band of a page starts at the 10 mm
// margin, about 37.8 px down.
const double top = 10 * PixelsPerMm;

// Loads a template and prepares it with one data source in the constructor. A constructor cannot
// use ASSERT_TRUE, which returns from the function, so the result is kept in ok and the test
// asserts it before it reads any page.
struct Prepared {
    Report r;
    // Held here because r is given a pointer to it, and the rows must stay alive while the report
    // runs.
    MemoryDataSource ds = numbers(0);
    bool ok = false;
    // The default name has to match the DataSetName="ds" and the [ds."..."] fields used in the
    // templates.
    Prepared(const QByteArray& xml, MemoryDataSource data, const QString& dsName = u"ds"_s)
        : ds(std::move(data)) {
        r.loadFromData(xml);
        r.setDataSource(dsName, &ds);
        // A fixed time keeps texts that print the date the same on every run.
        r.setReportTime(QDateTime(QDate(2024, 3, 5), QTime(8, 30)));
        ok = r.prepare();
    }
    const PreparedPages& pages() const { return r.pages(); }
};

} // namespace

// Each band kind once: order on the page and positions.
TEST(Layout, BandsPrintInTheirOrder) {
    // The XML lists the bands in an order unlike the printed one, page footer first and title
    // last, so the engine has to order them by their kind and position. The child band is tied to
    // its data band by the Child attribute and prints after each of its rows.
    QString bands =
        band(u"PageFooter"_s, u"PF"_s, 20, memo(u"F"_s, u"footer"_s)) +
        band(u"ReportSummary"_s, u"S"_s, 20, memo(u"Sum"_s, u"summary"_s)) +
        band(u"MasterData"_s, u"MasterData1"_s, 20, memo(u"M"_s, u"[ds.\"name\"]"_s),
             u"DataSetName=\"ds\" Child=\"Ch\""_s, 200) +
        band(u"Child"_s, u"Ch"_s, 10, memo(u"C"_s, u"child [Line#]"_s, 0, 0, 200, 10), {}, 220) +
        band(u"Header"_s, u"H"_s, 20, memo(u"Hd"_s, u"header"_s), {}, 150) +
        band(u"Footer"_s, u"Ft"_s, 20, memo(u"Fo"_s, u"footer of data"_s), {}, 300) +
        band(u"ColumnHeader"_s, u"CH"_s, 20, memo(u"Co"_s, u"column"_s), {}, 100) +
        band(u"PageHeader"_s, u"PH"_s, 20, memo(u"P"_s, u"page [Page#]"_s), {}, 50) +
        band(u"ReportTitle"_s, u"T"_s, 30, memo(u"Ti"_s, u"title"_s), {}, 0);
    Prepared run(templateXml(bands), numbers(2));
    ASSERT_TRUE(run.ok);
    ASSERT_EQ(run.pages().count(), 1);
    // The title comes before the page header. Header and footer of the data print once around both
    // rows, and the child shows the line number of the row it belongs to.
    EXPECT_EQ(
        texts(run.pages(), 0),
        (QStringList{u"title"_s, u"page 1"_s, u"column"_s, u"header"_s, u"Řádek 1"_s, u"child 1"_s,
                     u"Řádek 2"_s, u"child 2"_s, u"footer of data"_s, u"summary"_s, u"footer"_s}));
    // title at the top margin, then each band below the one before
    EXPECT_NEAR(named(run.pages(), 0, u"Ti"_s)[0].y, top, 0.01);
    EXPECT_NEAR(named(run.pages(), 0, u"P"_s)[0].y, top + 30, 0.01);
    // Index 1 is the second data row. Above it lie the title 30, page header 20, column header 20,
    // data header 20, first row 20 and its child 10, so it starts 120 px below the margin.
    EXPECT_NEAR(named(run.pages(), 0, u"M"_s)[1].y, top + 30 + 20 + 20 + 20 + 20 + 10, 0.01);
    EXPECT_NEAR(named(run.pages(), 0, u"Ti"_s)[0].x, 10 * PixelsPerMm, 0.01);
    // the page footer sits at the bottom margin
    EXPECT_NEAR(named(run.pages(), 0, u"F"_s)[0].y, 287 * PixelsPerMm - 20, 0.01);
    // The page width is that of the whole paper, margins included.
    EXPECT_NEAR(run.pages().page(0)->width, 210 * PixelsPerMm, 0.01);
}

// Checks where rows break over pages, that the total page count is known on the first page
// already, and that a sum in the page footer starts anew on each page.
TEST(Layout, PageBreaksAndTotalPages) {
    QString bands =
        band(u"PageHeader"_s, u"PH"_s, 20, memo(u"P"_s, u"[Page#] / [TotalPages#]"_s), {}, 0) +
        band(u"MasterData"_s, u"MasterData1"_s, 110, memo(u"M"_s, u"[ds.\"n\"]"_s),
             u"DataSetName=\"ds\""_s, 50) +
        band(u"PageFooter"_s, u"PF"_s, 20, memo(u"F"_s, u"[SUM(<ds.\"n\">,MasterData1)]"_s), {},
             200);
    // 1047 px of paper height - 2 margins - header 20 - footer 20 = 966 px: 9 rows a page
    Prepared run(templateXml(bands), numbers(20));
    ASSERT_TRUE(run.ok);
    // Nine rows of 110 px take 990 px and a tenth would run into the page footer, so 20 rows split
    // into 9, 9 and 2.
    ASSERT_EQ(run.pages().count(), 3);
    // Page 1 is laid out before the number of pages is known; it can show "1 / 3" only because the
    // second pass has the count from the first.
    for (int p = 0; p < 3; ++p)
        EXPECT_EQ(texts(run.pages(), p).first(), u"%1 / 3"_s.arg(p + 1));
    EXPECT_EQ(named(run.pages(), 0, u"M"_s).size(), 9u);
    EXPECT_EQ(named(run.pages(), 2, u"M"_s).size(), 2u);
    // the page footer sums the rows of its page
    EXPECT_EQ(named(run.pages(), 0, u"F"_s)[0].text, u"45"_s);
    // Page 3 holds rows 19 and 20, so its sum is 39. A sum that ran on from page to page would
    // give 210 here.
    EXPECT_EQ(named(run.pages(), 2, u"F"_s)[0].text, u"39"_s);
}

// The second pass of a report that counts its pages starts from the first row again, so fields
// in the report title and the summary read what they read in the first pass.
TEST(Layout, TheSecondPassReadsTheDataFromTheFirstRow) {
    const QString bands =
        band(u"ReportTitle"_s, u"RT"_s, 20, memo(u"T"_s, u"first [ds.\"n\"]"_s), {}, 0) +
        band(u"PageHeader"_s, u"PH"_s, 20, memo(u"P"_s, u"[Page#] / [TotalPages#]"_s), {}, 30) +
        band(u"MasterData"_s, u"MasterData1"_s, 20, memo(u"M"_s, u"[ds.\"n\"]"_s),
             u"DataSetName=\"ds\""_s, 60);
    // The page header asks for the total number of pages, which brings about the second pass.
    // Without it the report would not test the rewind.
    Prepared run(templateXml(bands), numbers(3));
    ASSERT_TRUE(run.ok);
    // The title prints before the data band has moved to its first row, so it shows whatever row
    // the data set stands on. Left at the end by the first pass, it would not read 1.
    EXPECT_EQ(named(run.pages(), 0, u"T"_s)[0].text, u"first 1"_s);
    EXPECT_EQ(named(run.pages(), 0, u"P"_s)[0].text, u"1 / 1"_s);
    // Three rows, not six: the pages of the first pass must not stay next to those of the second.
    EXPECT_EQ(named(run.pages(), 0, u"M"_s).size(), 3u);
}

// Aggregates in a group footer cover the rows of that group alone, while the same functions in the
// report summary cover all rows. Each needs its own running values over the same data band.
TEST(Layout, GroupsWithTotals) {
    // The condition is an XML attribute that band does not escape, so the quotes around grp are
    // written as &#34;.
    QString bands =
        band(u"GroupHeader"_s, u"GH"_s, 20, memo(u"G"_s, u"group [ds.\"grp\"]"_s),
             u"Condition=\"ds.&#34;grp&#34;\""_s, 10) +
        band(u"MasterData"_s, u"MasterData1"_s, 20, memo(u"M"_s, u"[ds.\"n\"]"_s),
             u"DataSetName=\"ds\""_s, 40) +
        band(
            u"GroupFooter"_s, u"GF"_s, 20,
            memo(
                u"S"_s,
                u"[ds.\"grp\"]: [SUM(<ds.\"n\">,MasterData1)] [COUNT(MasterData1)] [MAX(<ds.\"n\">,MasterData1)]"_s),
            {}, 70) +
        band(
            u"ReportSummary"_s, u"RS"_s, 20,
            memo(
                u"T"_s,
                u"[SUM(<ds.\"amount\">,MasterData1)] [AVG(<ds.\"n\">,MasterData1)] [MIN(<ds.\"n\">,MasterData1)]"_s),
            {}, 100);
    Prepared run(templateXml(bands), numbers(7, 3));
    ASSERT_TRUE(run.ok);
    // Seven rows in groups of three give groups of 3, 3 and 1 rows. The footer of group 2 reads 4
    // + 5 + 6 = 15, count 3, maximum 6. The summary reads 28 * 1.5 = 42, the average 28 / 7 = 4
    // and the minimum 1.
    EXPECT_EQ(allTexts(run.pages()),
              (QStringList{u"group 1"_s, u"1"_s, u"2"_s, u"3"_s, u"1: 6 3 3"_s, u"group 2"_s,
                           u"4"_s, u"5"_s, u"6"_s, u"2: 15 3 6"_s, u"group 3"_s, u"7"_s,
                           u"3: 7 1 7"_s, u"42 4 1"_s}));
}

// A stretched band is sized in steps that depend on each other: the long text grows first, objects
// below it move down, the band's bottom follows them, and only then can an object that fills the
// band get its height.
TEST(Layout, StretchedBandGrowsAndShiftsObjects) {
    QString longText = u"Příliš žluťoučký kůň úpěl ďábelské ódy. "_s.repeated(6);
    // "Below" is designed to start where "Long" ends, at 20 px, so it has to move with it. "Side"
    // stands next to them and has no long text of its own; its height comes from the band.
    QString content =
        memo(u"Long"_s, longText, 0, 0, 150, 20, u"StretchMode=\"smActualHeight\""_s) +
        memo(u"Below"_s, u"below"_s, 20, 0, 150, 20) +
        memo(u"Side"_s, u"side"_s, 0, 200, 100, 20, u"StretchMode=\"smMaxHeight\""_s);
    QString bands = band(u"ReportTitle"_s, u"T"_s, 40, content, u"Stretched=\"True\""_s) +
                    band(u"ReportSummary"_s, u"S"_s, 20, memo(u"After"_s, u"after"_s), {}, 100);
    Prepared run(templateXml(bands), numbers(0));
    ASSERT_TRUE(run.ok);
    auto longItem = named(run.pages(), 0, u"Long"_s)[0];
    auto below = named(run.pages(), 0, u"Below"_s)[0];
    auto side = named(run.pages(), 0, u"Side"_s)[0];
    auto after = named(run.pages(), 0, u"After"_s)[0];
    // The number of lines depends on the font at hand, so this asks only that the text grew well
    // past its designed 20 px. The checks below measure from the height it really got.
    EXPECT_GT(longItem.h, 60);
    EXPECT_NEAR(below.y, longItem.y + longItem.h, 0.01);
    // "Below" is the lowest object and 20 px high, so the band ends there and the summary starts
    // at that point, not at the designed 40 px.
    EXPECT_NEAR(after.y, below.y + 20, 0.01);
    // Side's height runs from its own top down to the band's grown bottom.
    EXPECT_NEAR(side.h, below.y + 20 - side.y, 0.01);
    // same fonts, same pages
    Prepared again(templateXml(bands), numbers(0));
    EXPECT_DOUBLE_EQ(named(again.pages(), 0, u"Long"_s)[0].h, longItem.h);
}

// The detail band runs through its whole data set again for every master row, and StartNewPage
// breaks between master rows without leaving an empty page before the first.
TEST(Layout, MasterDetailAndStartNewPage) {
    MemoryDataSource details({u"d"_s}, {{u"a"_s}, {u"b"_s}});
    QString bands = band(u"MasterData"_s, u"MasterData1"_s, 20, memo(u"M"_s, u"m[ds.\"n\"]"_s),
                         u"DataSetName=\"ds\" StartNewPage=\"True\""_s, 10) +
                    band(u"DetailData"_s, u"DetailData1"_s, 20,
                         memo(u"D"_s, u"[det.\"d\"][Line#]"_s), u"DataSetName=\"det\""_s, 40);
    // Prepared takes one data source, so a report with two is set up by hand.
    Report r;
    r.loadFromData(templateXml(bands));
    MemoryDataSource ds = numbers(2);
    r.setDataSource(u"ds"_s, &ds);
    r.setDataSource(u"det"_s, &details);
    ASSERT_TRUE(r.prepare());
    ASSERT_EQ(r.pages().count(), 2);
    // Line# counts within the detail band and starts again at 1 under each master row, so both
    // pages show a1 and b2.
    EXPECT_EQ(texts(r.pages(), 0), (QStringList{u"m1"_s, u"a1"_s, u"b2"_s}));
    EXPECT_EQ(texts(r.pages(), 1), (QStringList{u"m2"_s, u"a1"_s, u"b2"_s}));
}

// Display formats, highlight, variables, system variables and host callbacks in memo texts.
TEST(Layout, MemoExpressionsAndCallbacks) {
    // The text is escaped by memo; extra is pasted into the tag as it stands and has to be XML
    // attributes.
    struct Case {
        QString text, extra, expected;
    } cases[] = {
        {u"[ds.\"amount\"]"_s,
         u"DisplayFormat.Kind=\"fkNumeric\" DisplayFormat.FormatStr=\"%2.2n\""_s, u"1,50"_s},
        {u"[ds.\"amount\"]"_s,
         u"DisplayFormat.Kind=\"fkNumeric\" DisplayFormat.FormatStr=\"#,##0.000\""_s, u"1,500"_s},
        {u"[Date]"_s, u"DisplayFormat.Kind=\"fkDateTime\" DisplayFormat.FormatStr=\"dd.mm.yyyy\""_s,
         u"05.03.2024"_s},
        {u"Název: [titul]"_s, {}, u"Název: Přehled tržeb"_s},
        {u"[IIF(<ds.\"n\"> = 1, 'jedna', 'jiné')]"_s, {}, u"jedna"_s},
        {u"[Zapis('a;b', <ds.\"n\">)]"_s, {}, u"ZAPIS a;b 1"_s},
        {u"[proindex]"_s, {}, u"host value"_s},
        {u"[ds.\"n\"]"_s, u"HideZeros=\"True\""_s, u"1"_s},
        {u"[<ds.\"n\"> - 1]"_s, u"HideZeros=\"True\""_s, QString()},
        {u"plain [ text"_s, {}, u"plain [ text"_s},
    };
    // Each case gets a report of its own, so no variable, handler or warning of one case reaches
    // the next. The single data row has n = 1, name "Řádek 1" and amount 1.5.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        QString bands = band(u"MasterData"_s, u"MasterData1"_s, 20,
                             memo(u"M"_s, c.text, 0, 0, 200, 20, c.extra), u"DataSetName=\"ds\""_s);
        Report r;
        r.loadFromData(templateXml(bands));
        MemoryDataSource ds = numbers(1);
        r.setDataSource(u"ds"_s, &ds);
        // The value of a variable is itself an expression, hence the inner quotes that make it a
        // string. Without them it would be read as names to look up.
        r.setVariable(u"titul"_s, u"'Přehled tržeb'"_s);
        r.setReportTime(QDateTime(QDate(2024, 3, 5), QTime(8, 30)));
        // The declaration makes the name known to expressions; the handler below does the work for
        // it.
        r.addFunction(u"function Zapis(akce, akce_id: string): boolean"_s);
        // The name arrives in capitals, as the expected "ZAPIS a;b 1" shows, although template and
        // declaration write Zapis. A handler that compares names must allow for that. The
        // semicolon inside the quoted argument does not split it.
        r.setFunctionHandler([](const QString& name, std::span<const expr::Value> args) {
            return expr::Value(name + u" "_s + args[0].toString() + u" "_s + args[1].toString());
        });
        // Returning false tells the engine that the host does not know the name; out is set only
        // when true is returned.
        r.setValueHandler([](const QString& name, expr::Value& out) {
            if (name != u"proindex")
                return false;
            out = expr::Value(u"host value"_s);
            return true;
        });
        ASSERT_TRUE(r.prepare());
        ASSERT_EQ(r.pages().count(), 1);
        // value(0) gives an empty string when the page has no text item. The hidden zero therefore
        // passes whether the engine leaves the item out or prints it empty.
        EXPECT_EQ(texts(r.pages(), 0).value(0), c.expected)
            << r.warnings().join(u"\n"_s).toStdString();
    }
}

// The highlight condition is worked out for each row, and its colours must apply to that row
// alone, so the two printed items need different styles.
TEST(Layout, HighlightChangesColours) {
    // Colours in templates are decimal numbers with red in the lowest byte: 255 is pure red, and
    // 15658734 is 0xEEEEEE, a light grey.
    QString m = memo(
        u"M"_s, u"[ds.\"n\"]"_s, 0, 0, 200, 20,
        u"Highlight.Condition=\"&#60;Line#&#62; mod 2 = 0\" Highlight.Font.Color=\"255\" Highlight.Color=\"15658734\""_s);
    Prepared run(
        templateXml(band(u"MasterData"_s, u"MasterData1"_s, 20, m, u"DataSetName=\"ds\""_s)),
        numbers(2));
    auto items = named(run.pages(), 0, u"M"_s);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(run.pages().styleAt(items[0].style).font.color, QColor(Qt::black));
    // The first row has no highlight and the memo no colour of its own, so its fill is an invalid
    // QColor, which means none.
    EXPECT_FALSE(run.pages().styleAt(items[0].style).fill.isValid());
    EXPECT_EQ(run.pages().styleAt(items[1].style).font.color, QColor(255, 0, 0));
    EXPECT_EQ(run.pages().styleAt(items[1].style).fill, QColor(0xEE, 0xEE, 0xEE));
}

// Puts one object of each of several classes in a title band and checks the kind and properties of
// the items they become, including a class for which no item is made.
TEST(Layout, ObjectsKeepNameTagCursorAndKind) {
    QByteArray png;
    {
        // The buffer writes into png through its pointer, and the block ends the buffer before png
        // is used below.
        QImage img(4, 4, QImage::Format_RGB32);
        img.fill(Qt::red);
        QBuffer b(&png);
        b.open(QIODevice::WriteOnly);
        img.save(&b, "PNG");
    }
    // Picture data in a template is hex text. In front of the image stand a byte with the length
    // of the class name, 0x0A for ten letters, and the name itself.
    QString propData = QString::fromLatin1(QByteArray("\x0A"
                                                      "TPngObject")
                                               .toHex() +
                                           png.toHex())
                           .toUpper();
    QString content =
        memo(u"MemoCena"_s, u"x"_s, 0, 0, 100, 20,
             u"Tag=\"42\" Cursor=\"crHandPoint\" Color=\"255\""_s) +
        u"<TfrxLineView Name=\"Line1\" Left=\"0\" Top=\"25\" Width=\"300\" Height=\"0\" Frame.Width=\"2\"/>"_s +
        u"<TfrxShapeView Name=\"Shape1\" Left=\"0\" Top=\"30\" Width=\"50\" Height=\"20\" Shape=\"skEllipse\"/>"_s +
        u"<TfrxPictureView Name=\"Pic\" Left=\"60\" Top=\"30\" Width=\"20\" Height=\"20\" Picture.PropData=\""_s +
        propData + u"\"/>"_s +
        u"<TfrxCheckBoxView Name=\"Chk\" Left=\"90\" Top=\"30\" Width=\"20\" Height=\"20\" Expression=\"1 = 1\"/>"_s +
        u"<TfrxBarCodeView Name=\"Bar\" Left=\"120\" Top=\"30\" Width=\"20\" Height=\"20\"/>"_s;
    Prepared run(templateXml(band(u"ReportTitle"_s, u"T"_s, 60, content)), numbers(0));
    ASSERT_TRUE(run.ok);
    const auto& items = run.pages().page(0)->items;
    // Six objects go in and five items come out: the barcode has no registered handler, so it is
    // left off the page and shows up as a warning at the end.
    ASSERT_EQ(items.size(), 5u);
    EXPECT_EQ(items[0].name, u"MemoCena"_s);
    EXPECT_EQ(items[0].tag, 42);
    // The cursor's name in the template becomes its number, -21 for crHandPoint.
    EXPECT_EQ(items[0].cursor, -21);
    EXPECT_EQ(run.pages().styleAt(items[0].style).fill, QColor(255, 0, 0));
    EXPECT_EQ(items[1].kind, ItemKind::Line);
    EXPECT_EQ(items[2].kind, ItemKind::Shape);
    EXPECT_EQ(run.pages().styleAt(items[2].style).shape, ShapeKind::Ellipse);
    EXPECT_EQ(items[3].kind, ItemKind::Picture);
    // The image equals the bare PNG bytes, so the length byte and the class name have been cut
    // off.
    EXPECT_EQ(items[3].image, png);
    EXPECT_EQ(items[4].kind, ItemKind::CheckBox);
    // The check mark comes from the expression 1 = 1, worked out while preparing.
    EXPECT_TRUE(items[4].checked);
    EXPECT_TRUE(run.r.warnings().join(u"\n"_s).contains(u"TfrxBarCodeView Bar"_s));
}

// Follows one Report through three runs: a normal one, one that adds its pages to the first, and
// one that the progress callback stops. Rows of 300 px fit three to a page, so nine rows make
// three pages.
TEST(Layout, AppendProgressAndCancel) {
    QString bands = band(u"MasterData"_s, u"MasterData1"_s, 300, memo(u"M"_s, u"[ds.\"n\"]"_s),
                         u"DataSetName=\"ds\""_s);
    Report r;
    r.loadFromData(templateXml(bands));
    MemoryDataSource ds = numbers(9);
    r.setDataSource(u"ds"_s, &ds);
    std::vector<int> seen;
    // The callback gets the number of pages so far, and its return value says whether to go on.
    r.setProgress([&](int pages) {
        seen.push_back(pages);
        return true;
    });
    ASSERT_TRUE(r.prepare());
    EXPECT_EQ(r.pages().count(), 3);
    // Compared before the appending run, because the same callback stays set and would add to the
    // list.
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
    ASSERT_TRUE(r.prepare(engine::Report::Pages::Append));
    EXPECT_EQ(r.pages().count(), 6);
    // Page index 3 is the first one appended. It starts with row 1, so the data set was rewound
    // for the new run.
    EXPECT_EQ(texts(r.pages(), 3).value(0), u"1"_s);
    r.setProgress([](int pages) { return pages < 2; });
    // The callback returns true at page 1 and false at page 2. prepare then returns false but
    // keeps the two pages it has made, and the six from before are gone, since a plain prepare
    // replaces them.
    EXPECT_FALSE(r.prepare());
    EXPECT_EQ(r.pages().count(), 2);
}

// Faults in a template do not stop a report: prepare still returns true and prints what it can,
// and each fault leaves a warning. A host that wants to know about them has to read warnings().
TEST(Layout, MissingDatasetAndBadExpressionAreReported) {
    QString bands = band(u"MasterData"_s, u"MasterData1"_s, 20, memo(u"M"_s, u"[nope.\"x\"]"_s),
                         u"DataSetName=\"nope\""_s) +
                    band(u"ReportTitle"_s, u"T"_s, 20, memo(u"Bad"_s, u"[1 +]"_s));
    Report r;
    r.loadFromData(templateXml(bands));
    ASSERT_TRUE(r.prepare());
    // The data band prints nothing without its data set; the title alone makes the page.
    EXPECT_EQ(r.pages().count(), 1);
    QString w = r.warnings().join(u"\n"_s);
    EXPECT_TRUE(w.contains(u"dataset nope is not available"_s)) << w.toStdString();
    // The warning about the expression names the memo, so the place in the template can be found.
    EXPECT_TRUE(w.contains(u"Bad"_s)) << w.toStdString();
}

// A true result of prepare does not mean that there is a page. Code that reads page 0 has to look
// at count() first.
TEST(Layout, EmptyReportHasNoPagesAndMissingFileIsNoError) {
    Report r;
    r.loadFromFile(u"/nonexistent/sesta.fr3"_s);
    EXPECT_TRUE(r.reportTemplate().pages.empty());
    EXPECT_TRUE(r.prepare());
    EXPECT_EQ(r.pages().count(), 0);
}

// Objects drawn by a registered handler (barcodes, charts) print at their place with the
// payload the handler made from the current row; a handler that reads the data set of its own
// running band (a chart does, from the first row) leaves the band on its row.
TEST(Layout, CustomObjectsCarryTheHandlersPayloadAndKeepTheRow) {
    // The registration belongs to no Report, so the class name here is one that no other test in
    // these files uses.
    registerCustomObject(
        u"TfrxTestView"_s,
        {[](const ReportObject& o, const CustomObjectContext& c) {
             // Read before the loop below moves the data set: afterwards it stands at its end and
             // the field would no longer be that of the printed row.
             const QString here = c.evaluate(u"<ds.\"name\">"_s);
             int rows = 0;
             // The loop runs the very data set the band is printing from and leaves it at the end.
             // The engine has to put it back on its row, or the band would stop after the first
             // one.
             if (DataSource* ds = c.source(u"ds"_s))
                 for (ds->first(); !ds->eof(); ds->next())
                     ++rows;
             return (o.name + u":"_s + here + u":"_s + QString::number(rows)).toUtf8();
         },
         {}});
    QString content =
        u"<TfrxTestView Name=\"Graf\" Left=\"0\" Top=\"0\" Width=\"50\" Height=\"10\"/>"_s +
        memo(u"M"_s, u"[ds.\"name\"]"_s, 0, 60);
    Prepared run(
        templateXml(band(u"MasterData"_s, u"MasterData1"_s, 20, content, u"DataSetName=\"ds\""_s)),
        numbers(3));
    ASSERT_TRUE(run.ok);
    std::vector<PageItem> graphs = named(run.pages(), 0, u"Graf"_s);
    ASSERT_EQ(graphs.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(graphs[size_t(i)].kind, ItemKind::Custom);
        EXPECT_EQ(graphs[size_t(i)].customClass, u"TfrxTestView"_s);
        // The payload is kept in the item's image. For the second row it is "Graf:Řádek 2:3": the
        // object's name, the field of that row and all three rows counted.
        EXPECT_EQ(graphs[size_t(i)].image, u"Graf:Řádek %1:3"_s.arg(i + 1).toUtf8());
        EXPECT_NEAR(graphs[size_t(i)].y, top + 20 * i, 0.01);
    }
    // The memo in the same band is printed after the custom object and still shows its own row, so
    // the position was restored within the row and not only between rows.
    EXPECT_EQ(texts(run.pages(), 0), (QStringList{u"Řádek 1"_s, u"Řádek 2"_s, u"Řádek 3"_s}));

    // The pages file keeps the class and the payload.
    PreparedPages back;
    // Written out and read back, the third item must still have its class and payload byte for
    // byte, since the template is not at hand to make them again.
    ASSERT_TRUE(readPagesText(writePagesText(run.pages()), back));
    std::vector<PageItem> read = named(back, 0, u"Graf"_s);
    ASSERT_EQ(read.size(), 3u);
    EXPECT_EQ(read[2].kind, ItemKind::Custom);
    EXPECT_EQ(read[2].customClass, u"TfrxTestView"_s);
    EXPECT_EQ(read[2].image, graphs[2].image);
}

// A picture bound to a blob field shows the image of each row (found after whatever stream
// header precedes it); a NULL or unreadable value leaves the object's own picture.
TEST(Layout, PictureFromAFieldOfEachRow) {
    auto png = [](QColor color) {
        QByteArray bytes;
        QImage img(2, 2, QImage::Format_RGB32);
        img.fill(color);
        QBuffer b(&bytes);
        b.open(QIODevice::WriteOnly);
        img.save(&b, "PNG");
        return bytes;
    };
    // Two colours tell the object's own picture, blue, from the one in the field, red.
    const QByteArray own = png(Qt::blue), red = png(Qt::red);
    MemoryDataSource ds({u"logo"_s});
    // The three rows cover a picture behind a stream header, a NULL, and bytes that are no
    // picture. The length is given by hand so that exactly 11 header bytes are taken.
    ds.addRow({QByteArray("\x0bTPngObject", 11) + red});
    ds.addRow({QVariant()});
    ds.addRow({QByteArray("not a picture")});
    // Here the object's own picture is plain PNG data without a class name in front, so both forms
    // are read in this test.
    const QString picture =
        u"<TfrxPictureView Name=\"Logo\" Left=\"0\" Top=\"0\" Width=\"20\" Height=\"20\" "
        "DataSet=\"ds\" DataSetName=\"ds\" DataField=\"logo\" Picture.PropData=\""_s +
        QString::fromLatin1(own.toHex()).toUpper() + u"\"/>"_s;
    Prepared run(
        templateXml(band(u"MasterData"_s, u"MasterData1"_s, 20, picture, u"DataSetName=\"ds\""_s)),
        std::move(ds));
    ASSERT_TRUE(run.ok);
    std::vector<PageItem> logos = named(run.pages(), 0, u"Logo"_s);
    ASSERT_EQ(logos.size(), 3u);
    EXPECT_EQ(logos[0].image, red);
    // The row after the red picture is NULL and shows blue, so the image of one row does not stay
    // for the next.
    EXPECT_EQ(logos[1].image, own);
    EXPECT_EQ(logos[2].image, own);
    // Unreadable data leaves a warning with the object and the field, although the page still gets
    // a picture.
    EXPECT_TRUE(run.r.warnings().join(u"\n"_s).contains(u"Logo: field logo holds no picture"_s))
        << run.r.warnings().join(u"\n"_s).toStdString();
}

// A data band with columns prints its rows across, then down, like labels; a band after it
// starts below the last line.
TEST(Layout, BandColumnsPrintAcrossThenDown) {
    const QString bands =
        band(u"MasterData"_s, u"MasterData1"_s, 20, memo(u"M"_s, u"[ds.\"name\"]"_s),
             u"DataSetName=\"ds\" Columns=\"3\" ColumnWidth=\"200\" ColumnGap=\"10\""_s, 100) +
        band(u"ReportSummary"_s, u"S"_s, 20, memo(u"Sum"_s, u"konec"_s), {}, 200);
    Prepared run(templateXml(bands), numbers(7));
    ASSERT_TRUE(run.ok);
    // No warning may mention columns; the attributes have to be acted on, not reported as
    // unsupported.
    EXPECT_FALSE(run.r.warnings().join(u"\n"_s).contains(u"column"_s));
    std::vector<PageItem> cells = named(run.pages(), 0, u"M"_s);
    ASSERT_EQ(cells.size(), 7u);
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(cells[size_t(i)].text, u"Řádek %1"_s.arg(i + 1));
        EXPECT_NEAR(cells[size_t(i)].x, 10 * PixelsPerMm + (i % 3) * 210, 0.01);
        EXPECT_NEAR(cells[size_t(i)].y, top + (i / 3) * 20, 0.01);
    }
    // Seven rows fill two lines and one cell of a third. The summary starts below that third line
    // although two of its cells are empty.
    EXPECT_NEAR(named(run.pages(), 0, u"Sum"_s).at(0).y, top + 3 * 20, 0.01);
}

// A master row whose details have no rows prints only when the band says so.
TEST(Layout, MasterRowWithoutDetailsPrintsOnlyWhenAskedTo) {
    // The two cases differ only in master row 2, which has no detail row with m = 2.
    const std::pair<const char16_t*, QStringList> cases[] = {
        {u"", {u"m1"_s, u"a"_s, u"b"_s, u"m3"_s, u"c"_s}},
        {u"PrintIfDetailEmpty=\"True\"", {u"m1"_s, u"a"_s, u"b"_s, u"m2"_s, u"m3"_s, u"c"_s}},
    };
    for (const auto& [extra, expected] : cases) {
        // Detail rows exist for masters 1 and 3. The detail band's filter, written with &#60; and
        // &#34; inside the attribute, reads <det."m"> = <ds."n"> and picks the rows of the current
        // master.
        MemoryDataSource details({u"m"_s, u"d"_s}, {{1, u"a"_s}, {1, u"b"_s}, {3, u"c"_s}});
        const QString bands =
            band(u"MasterData"_s, u"MasterData1"_s, 20, memo(u"M"_s, u"m[ds.\"n\"]"_s),
                 u"DataSetName=\"ds\" "_s + QString::fromUtf16(extra), 10) +
            band(
                u"DetailData"_s, u"DetailData1"_s, 20, memo(u"D"_s, u"[det.\"d\"]"_s),
                u"DataSetName=\"det\" Filter=\"&#60;det.&#34;m&#34;&#62; = &#60;ds.&#34;n&#34;&#62;\""_s,
                40);
        Report r;
        r.loadFromData(templateXml(bands));
        MemoryDataSource ds = numbers(3);
        r.setDataSource(u"ds"_s, &ds);
        r.setDataSource(u"det"_s, &details);
        ASSERT_TRUE(r.prepare());
        // By default m2 is missing altogether. The engine therefore has to know whether a detail
        // row passes the filter before it prints the master row.
        EXPECT_EQ(allTexts(r.pages()), expected) << r.warnings().join(u"\n"_s).toStdString();
    }
}

// A row kept together with its details that would break over a page moves whole to the next
// page; without KeepTogether it breaks where the page ends. A block taller than a page breaks.
TEST(Layout, KeepTogetherMovesTheRowWithItsDetailsToTheNextPage) {
    // Page content 277 mm = 1047 px; each master row with its 10 detail rows takes 20 + 200.
    for (const bool kept : {false, true}) {
        SCOPED_TRACE(kept);
        MemoryDataSource details({u"d"_s});
        for (int i = 1; i <= 10; ++i)
            details.addRow({u"d%1"_s.arg(i)});
        const QString bands =
            band(u"MasterData"_s, u"MasterData1"_s, 20, memo(u"M"_s, u"m[ds.\"n\"]"_s),
                 u"DataSetName=\"ds\""_s + (kept ? u" KeepTogether=\"True\""_s : QString()), 10) +
            band(u"DetailData"_s, u"DetailData1"_s, 20, memo(u"D"_s, u"[det.\"d\"]"_s),
                 u"DataSetName=\"det\""_s, 40) +
            band(u"PageFooter"_s, u"PF"_s, 20, memo(u"F"_s, u"[Page#] / [TotalPages#]"_s), {}, 500);
        Report r;
        r.loadFromData(templateXml(bands));
        MemoryDataSource ds = numbers(6);
        r.setDataSource(u"ds"_s, &ds);
        r.setDataSource(u"det"_s, &details);
        ASSERT_TRUE(r.prepare());
        // Four blocks fit (880 px); the fifth starts at 880 and does not fit in the 147 left.
        const QStringList first = texts(r.pages(), 0);
        const QStringList second = texts(r.pages(), 1);
        // Without the flag m5 and six of its details still fit in the 147 px, and the block breaks
        // after them.
        EXPECT_EQ(first.contains(u"m5"_s), !kept);
        // Says something only for the kept case; with kept false it is true at once.
        EXPECT_TRUE(second.contains(u"m5"_s) || !kept);
        if (kept) {
            EXPECT_EQ(second.first(), u"m5"_s);
            EXPECT_NEAR(named(r.pages(), 1, u"M"_s).at(0).y, top, 0.01);
            // The moved block is whole and in order below its master.
            EXPECT_EQ(second.mid(0, 11),
                      (QStringList{u"m5"_s, u"d1"_s, u"d2"_s, u"d3"_s, u"d4"_s, u"d5"_s, u"d6"_s,
                                   u"d7"_s, u"d8"_s, u"d9"_s, u"d10"_s}));
            // The footer is the last text of page 1 and shows two pages in all, so moving the
            // block gave the same page count in both passes.
            EXPECT_EQ(first.last(), u"1 / 2"_s);
        }
        // Each of the six blocks prints its last detail exactly once, so a move neither loses rows
        // nor leaves copies behind on the page they came from.
        EXPECT_EQ(allTexts(r.pages()).count(u"d10"_s), 6);
    }
}

// A kept group (header, rows, footer: 240 px each) that would break moves whole; the group
// footer ends the block, so the next group starts where the page has room.
TEST(Layout, KeptGroupMovesWholeToTheNextPage) {
    const QString bands =
        band(u"GroupHeader"_s, u"GH"_s, 20, memo(u"G"_s, u"group [ds.\"grp\"]"_s),
             u"Condition=\"ds.&#34;grp&#34;\" KeepTogether=\"True\""_s, 10) +
        band(u"MasterData"_s, u"MasterData1"_s, 20, memo(u"M"_s, u"[ds.\"n\"]"_s),
             u"DataSetName=\"ds\""_s, 40) +
        band(u"GroupFooter"_s, u"GF"_s, 20, memo(u"S"_s, u"end [ds.\"grp\"]"_s), {}, 70);
    // Six groups of ten rows, each 20 + 10 * 20 + 20 = 240 px. Four take 960 of the 1047 px. The
    // 87 px left would hold a header and three rows, so group 5 starts there and has to be taken
    // back.
    Prepared run(templateXml(bands), numbers(60, 10));
    ASSERT_TRUE(run.ok);
    ASSERT_GE(run.pages().count(), 2);
    EXPECT_EQ(texts(run.pages(), 0).last(), u"end 4"_s);
    EXPECT_EQ(texts(run.pages(), 1).first(), u"group 5"_s);
    EXPECT_NEAR(named(run.pages(), 1, u"G"_s).at(0).y, top, 0.01);
    // Group 6 follows group 5 on the same page.
    EXPECT_EQ(named(run.pages(), 1, u"G"_s).size(), 2u);
}

// KeepHeader keeps a data header with the first row; KeepFooter takes the last row along with
// a footer that does not fit below it. Page content is 1047 px high; the title fills it up.
TEST(Layout, KeepHeaderAndKeepFooter) {
    // Both flags are attributes of the data band, not of the header or footer they act on. The
    // title's height is chosen so that the page ends just where the flag matters.
    const struct {
        const char16_t* flag;
        double title;
        QString movedFirst; // first text of page 2 when kept
        QString plainFirst; // first text of page 2 without the flag
    } cases[] = {
        {u"KeepHeader", 1010, u"head"_s, u"Řádek 1"_s},
        {u"KeepFooter", 966, u"Řádek 3"_s, u"foot"_s},
    };
    for (const auto& c : cases) {
        for (const bool kept : {false, true}) {
            SCOPED_TRACE(QString::fromUtf16(c.flag).toStdString() + (kept ? " on" : " off"));
            const QString bands =
                band(u"ReportTitle"_s, u"T"_s, c.title, memo(u"Ti"_s, u"title"_s), {}, 0) +
                band(u"Header"_s, u"H"_s, 20, memo(u"Hd"_s, u"head"_s), {}, 1100) +
                band(u"MasterData"_s, u"MasterData1"_s, 20, memo(u"M"_s, u"[ds.\"name\"]"_s),
                     u"DataSetName=\"ds\" "_s +
                         (kept ? QString::fromUtf16(c.flag) + u"=\"True\""_s : QString()),
                     1200) +
                band(u"Footer"_s, u"F"_s, 20, memo(u"Fo"_s, u"foot"_s), {}, 1300);
            Prepared run(templateXml(bands), numbers(3));
            ASSERT_TRUE(run.ok);
            ASSERT_EQ(run.pages().count(), 2);
            EXPECT_EQ(texts(run.pages(), 1).first(), kept ? c.movedFirst : c.plainFirst)
                << texts(run.pages(), 0).join(u"|"_s).toStdString() << " / "
                << texts(run.pages(), 1).join(u"|"_s).toStdString();
            // Title, header, three rows and footer make six texts. A moved band that also stayed
            // on page 1, or a header repeated on page 2, would make more.
            EXPECT_EQ(allTexts(run.pages()).size(), 6);
        }
    }
}

// A subreport prints the data bands of its page at its place in the band, for every row of
// the band; the page of the subreport does not print on its own.
TEST(Layout, SubreportPrintsItsPageInsideTheBand) {
    // templateXml makes a single page, and a subreport needs a second one to point to, so this XML
    // is put together by hand.
    const QString xml =
        u"<?xml version=\"1.0\" encoding=\"utf-8\"?><TfrxReport Version=\"6.4.1\">"
        "<TfrxReportPage Name=\"Page1\" PaperWidth=\"210\" PaperHeight=\"297\" LeftMargin=\"10\" "
        "RightMargin=\"10\" TopMargin=\"10\" BottomMargin=\"10\">"_s +
        band(u"MasterData"_s, u"md"_s, 20,
             memo(u"M"_s, u"m[ds.\"n\"]"_s) +
                 u"<TfrxSubreport Name=\"Subreport1\" Left=\"30\" Top=\"20\" Width=\"600\" "
                 "Height=\"0\" Page=\"Page2\"/>"_s,
             u"DataSetName=\"ds\""_s, 100) +
        band(u"ReportSummary"_s, u"S"_s, 20, memo(u"Sum"_s, u"konec"_s), {}, 200) +
        u"</TfrxReportPage><TfrxReportPage Name=\"Page2\">"_s +
        band(u"MasterData"_s, u"MasterData1"_s, 15, memo(u"D"_s, u"[det.\"d\"]"_s),
             u"DataSetName=\"det\""_s, 16) +
        u"</TfrxReportPage></TfrxReport>"_s;
    Report r;
    r.loadFromData(xml.toUtf8());
    MemoryDataSource ds = numbers(2);
    MemoryDataSource details({u"d"_s}, {{u"a"_s}, {u"b"_s}});
    r.setDataSource(u"ds"_s, &ds);
    r.setDataSource(u"det"_s, &details);
    ASSERT_TRUE(r.prepare());
    // One page: Page2 is used only through the subreport.
    ASSERT_EQ(r.pages().count(), 1);
    EXPECT_EQ(texts(r.pages(), 0),
              (QStringList{u"m1"_s, u"a"_s, u"b"_s, u"m2"_s, u"a"_s, u"b"_s, u"konec"_s}));
    const std::vector<PageItem> d = named(r.pages(), 0, u"D"_s);
    ASSERT_EQ(d.size(), 4u);
    // The subreport's Left of 30 is added to the left margin, and its Top of 20 to the band's top.
    // Its rows of 15 px follow each other from there.
    EXPECT_NEAR(d[0].x, 10 * PixelsPerMm + 30, 0.01);
    EXPECT_NEAR(d[0].y, top + 20, 0.01);
    EXPECT_NEAR(d[1].y, top + 35, 0.01);
    // The next row starts below the subreport's rows, the summary below the last of them.
    EXPECT_NEAR(named(r.pages(), 0, u"M"_s).at(1).y, top + 50, 0.01);
    EXPECT_NEAR(named(r.pages(), 0, u"Sum"_s).at(0).y, top + 100, 0.01);
}

// Page columns fill down, then across, then the next page; the title spans the page and the
// column header repeats at the top of each column.
TEST(Layout, PageColumnsFillDownThenAcross) {
    // 277 mm of content = 1046.9 px: title 47, column header 20, then 48 rows of 20 per column.
    const QString bands = band(u"ReportTitle"_s, u"T"_s, 47, memo(u"Ti"_s, u"title"_s), {}, 0) +
                          band(u"ColumnHeader"_s, u"CH"_s, 20, memo(u"C"_s, u"column"_s), {}, 60) +
                          band(u"MasterData"_s, u"MasterData1"_s, 20, memo(u"M"_s, u"[ds.\"n\"]"_s),
                               u"DataSetName=\"ds\""_s, 100);
    QByteArray xml = templateXml(bands);
    // Adds the columns to the page tag that templateXml wrote. replace does nothing when the text
    // is not found, so this string has to stay in step with templateXml.
    xml.replace("BottomMargin=\"10\"", "BottomMargin=\"10\" Columns=\"2\" ColumnWidth=\"95\"");
    Prepared run(xml, numbers(120));
    ASSERT_TRUE(run.ok);
    ASSERT_EQ(run.pages().count(), 2);
    const double left = 10 * PixelsPerMm, column = 95 * PixelsPerMm;
    const std::vector<PageItem> rows = named(run.pages(), 0, u"M"_s);
    // Two columns of 48 rows. Were the columns ignored, the page would hold 48.
    ASSERT_EQ(rows.size(), 96u);
    EXPECT_NEAR(rows[0].x, left, 0.01);
    EXPECT_NEAR(rows[0].y, top + 67, 0.01);
    EXPECT_NEAR(rows[47].y, top + 67 + 47 * 20, 0.01);
    // Row 49 goes to the top of the second column, at the same height as row 1: both columns start
    // below the title, which spans them.
    EXPECT_EQ(rows[48].text, u"49"_s);
    EXPECT_NEAR(rows[48].x, left + column, 0.01);
    EXPECT_NEAR(rows[48].y, top + 67, 0.01);
    const std::vector<PageItem> headers = named(run.pages(), 0, u"C"_s);
    ASSERT_EQ(headers.size(), 2u);
    EXPECT_NEAR(headers[1].x, left + column, 0.01);
    EXPECT_NEAR(named(run.pages(), 0, u"Ti"_s).at(0).x, left, 0.01);
    // Page 2 starts again in the first column, without the title.
    EXPECT_EQ(named(run.pages(), 1, u"M"_s).at(0).text, u"97"_s);
    EXPECT_NEAR(named(run.pages(), 1, u"M"_s).at(0).x, left, 0.01);
    // Only the column header stands above the rows here, so they start at 20 px and not at 67.
    EXPECT_NEAR(named(run.pages(), 1, u"M"_s).at(0).y, top + 20, 0.01);
}

// A memo longer than a page goes on over the next pages line by line, nothing runs off the
// paper; the object below it follows the end of the text.
TEST(Layout, BandTallerThanAPageSplitsItsTextOverPages) {
    QStringList paragraph;
    for (int i = 1; i <= 120; ++i)
        paragraph << u"řádek %1"_s.arg(i);
    QString bands = band(u"MasterData"_s, u"MasterData1"_s, 20,
                         memo(u"Long"_s, paragraph.join(u"\n"_s), 0, 0, 300, 20,
                              u"StretchMode=\"smActualHeight\""_s) +
                             memo(u"After"_s, u"za textem"_s, 20, 0, 300, 20),
                         u"DataSetName=\"ds\" Stretched=\"True\""_s, 10);
    // Has to come after memo has escaped the text, or the & of these references would be escaped
    // too. The bands hold no other newlines than those of the paragraph.
    bands.replace(u"\n"_s, u"&#13;&#10;"_s); // line breaks as templates write them
    Prepared run(templateXml(bands), numbers(1));
    ASSERT_TRUE(run.ok);
    ASSERT_GE(run.pages().count(), 2);
    QStringList lines;
    for (int p = 0; p < run.pages().count(); ++p) {
        for (const PageItem& it : named(run.pages(), p, u"Long"_s)) {
            // Each piece must end above the bottom margin; the small allowance covers rounding.
            EXPECT_LE(it.y + it.h, run.pages().page(p)->height - 10 * PixelsPerMm + 0.01);
            lines += it.text.split(u"\n"_s);
        }
    }
    // The pieces joined in page order give back all 120 lines, so none is lost, cut in half or
    // printed twice at a break.
    EXPECT_EQ(lines, paragraph);
    const int last = run.pages().count() - 1;
    // The object below moves with the end of the text, so it belongs under the last piece on the
    // last page and not under the first one. at() throws if no piece is there, which fails the
    // test.
    const PageItem longEnd = named(run.pages(), last, u"Long"_s).at(0);
    EXPECT_NEAR(named(run.pages(), last, u"After"_s).at(0).y, longEnd.y + longEnd.h, 0.5);
}

// The script may set the text of a memo whose aggregates are counted, in both passes: the
// counted text stays alive, and the new text prints.
TEST(Layout, ScriptSettingTheTextOfAnAggregateMemo) {
    const QString bands =
        band(u"MasterData"_s, u"MasterData1"_s, 20,
             memo(u"Run"_s, u"[SUM(<ds.\"n\">,MasterData1)]"_s),
             u"DataSetName=\"ds\" OnBeforePrint=\"MasterData1OnBeforePrint\""_s, 10) +
        band(u"PageFooter"_s, u"PF"_s, 20, memo(u"F"_s, u"[Page#]/[TotalPages#]"_s), {}, 500);
    // The quotes and angle brackets in the script are escaped by templateXml. The empty main block
    // at the end is part of a complete script.
    const QString script = u"procedure MasterData1OnBeforePrint(Sender: TfrxComponent);\n"
                           "begin\n  Run.Text := 'řádek [<ds.\"n\">]';\nend;\n\nbegin\nend."_s;
    Report r;
    r.loadFromData(templateXml(bands, script));
    MemoryDataSource ds = numbers(6);
    r.setDataSource(u"ds"_s, &ds);
    ASSERT_TRUE(r.prepare());
    // The new text holds a field itself and is worked out after the script has run, so every row
    // shows its own number. The sum from the template never prints. "1/1" shows that a second pass
    // took place.
    EXPECT_EQ(texts(r.pages(), 0),
              (QStringList{u"řádek 1"_s, u"řádek 2"_s, u"řádek 3"_s, u"řádek 4"_s, u"řádek 5"_s,
                           u"řádek 6"_s, u"1/1"_s}));
}

// A group footer shows the last printed row of its group, also when the rows after it were
// left out by the band's filter.
TEST(Layout, GroupFooterShowsTheLastPrintedRowAfterSkippedRows) {
    // With the entities read, the filter is (<ds."n"> <> 3) and (<ds."n"> <> 6). Row 3 is the
    // first of group 2 and row 6 the last of group 3, so rows are skipped at both ends of a group.
    const QString bands =
        band(u"GroupHeader"_s, u"GH"_s, 20, memo(u"G"_s, u"group [ds.\"grp\"]"_s),
             u"Condition=\"ds.&#34;grp&#34;\""_s, 10) +
        band(u"MasterData"_s, u"MasterData1"_s, 20, memo(u"M"_s, u"[ds.\"n\"]"_s),
             u"DataSetName=\"ds\" Filter=\"(&#60;ds.&#34;n&#34;&#62; &#60;&#62; 3) and "
             "(&#60;ds.&#34;n&#34;&#62; &#60;&#62; 6)\""_s,
             40) +
        band(u"GroupFooter"_s, u"GF"_s, 20, memo(u"S"_s, u"end [ds.\"grp\"] [ds.\"n\"]"_s), {}, 70);
    Prepared run(templateXml(bands), numbers(6, 2));
    ASSERT_TRUE(run.ok);
    // Group 2 still opens although its first row is left out. The footer of group 3 shows 5: by
    // then the data set has gone past row 6, so the engine has to go back to the last row it
    // printed.
    EXPECT_EQ(allTexts(run.pages()),
              (QStringList{u"group 1"_s, u"1"_s, u"2"_s, u"end 1 2"_s, u"group 2"_s, u"4"_s,
                           u"end 2 4"_s, u"group 3"_s, u"5"_s, u"end 3 5"_s}));
}

// Page breaks inside special layouts: nothing runs off the paper or shifts sideways, and the
// total page count of the first pass holds.
TEST(Layout, PageBreaksInsideSubreportsKeptBlocksAndHighlightedMemos) {
    const double left = 10 * PixelsPerMm;
    // Builds a report whose band prints a subreport 300 px from the left, in rows of 300 px, over
    // the data set named by subSource. The main page has a header and a footer, so a break inside
    // the subreport has to print both.
    auto subreportXml = [](const QString& subSource) {
        return (u"<?xml version=\"1.0\" encoding=\"utf-8\"?><TfrxReport Version=\"6.4.1\">"
                "<TfrxReportPage Name=\"Page1\" PaperWidth=\"210\" PaperHeight=\"297\" "
                "LeftMargin=\"10\" RightMargin=\"10\" TopMargin=\"10\" BottomMargin=\"10\">"_s +
                band(u"PageHeader"_s, u"PH"_s, 20, memo(u"H"_s, u"hlava"_s), {}, 0) +
                band(u"MasterData"_s, u"md"_s, 20,
                     memo(u"M"_s, u"m[ds.\"n\"]"_s) +
                         u"<TfrxSubreport Name=\"Sub\" Left=\"300\" Top=\"20\" Width=\"300\" "
                         "Height=\"0\" Page=\"Page2\"/>"_s,
                     u"DataSetName=\"ds\""_s, 100) +
                band(u"PageFooter"_s, u"PF"_s, 20, memo(u"F"_s, u"[Page#]/[TotalPages#]"_s), {},
                     500) +
                u"</TfrxReportPage><TfrxReportPage Name=\"Page2\">"_s +
                band(u"MasterData"_s, u"MasterData1"_s, 300, memo(u"D"_s, u"d"_s),
                     u"DataSetName=\""_s + subSource + u"\""_s, 16) +
                u"</TfrxReportPage></TfrxReport>"_s)
            .toUtf8();
    };
    {
        SCOPED_TRACE("subreport breaking pages");
        Report r;
        r.loadFromData(subreportXml(u"det"_s));
        MemoryDataSource ds = numbers(2);
        // Each master row prints six subreport rows, 1800 px, so every one of them breaks over
        // pages.
        MemoryDataSource det({u"d"_s}, {{1}, {2}, {3}, {4}, {5}, {6}});
        r.setDataSource(u"ds"_s, &ds);
        r.setDataSource(u"det"_s, &det);
        ASSERT_TRUE(r.prepare());
        ASSERT_GE(r.pages().count(), 3);
        for (int p = 0; p < r.pages().count(); ++p) {
            // The page header and footer print in the middle of the subreport. Its offset of 300
            // px must not apply to them.
            EXPECT_NEAR(named(r.pages(), p, u"H"_s).at(0).x, left, 0.01) << p;
            EXPECT_NEAR(named(r.pages(), p, u"F"_s).at(0).x, left, 0.01) << p;
        }
        // Two master rows times six subreport rows.
        EXPECT_EQ(allTexts(r.pages()).count(u"d"_s), 12);
    }
    {
        SCOPED_TRACE("subreport over the data set of its own band");
        Report r;
        // The subreport rewinds and runs through the data set the outer band is standing on.
        // Unless the row is put back, the outer band would end early or print rows again.
        r.loadFromData(subreportXml(u"ds"_s));
        MemoryDataSource ds = numbers(3);
        r.setDataSource(u"ds"_s, &ds);
        ASSERT_TRUE(r.prepare());
        const QStringList all = allTexts(r.pages());
        for (const QString& m : {u"m1"_s, u"m2"_s, u"m3"_s})
            EXPECT_EQ(all.count(m), 1) << m.toStdString();
    }
    {
        SCOPED_TRACE("kept group moved with a band that still does not fit");
        // A group takes 20 + 2 * 500 = 1020 px. Page 1 has about 1017 left after title and footer,
        // so the group moves. Page 2 starts with the 100 px page header that page 1 does not have,
        // so the moved group does not fit there either and must break again.
        const QString bands =
            band(u"ReportTitle"_s, u"T"_s, 10, memo(u"Ti"_s, u"title"_s), {}, 0) +
            band(u"PageHeader"_s, u"PH"_s, 100, memo(u"H"_s, u"hlava"_s),
                 u"PrintOnFirstPage=\"False\""_s, 20) +
            band(u"GroupHeader"_s, u"GH"_s, 20, memo(u"G"_s, u"group [ds.\"grp\"]"_s),
                 u"Condition=\"ds.&#34;grp&#34;\" KeepTogether=\"True\""_s, 130) +
            band(u"MasterData"_s, u"MasterData1"_s, 500, memo(u"M"_s, u"[ds.\"n\"]"_s),
                 u"DataSetName=\"ds\""_s, 160) +
            band(u"PageFooter"_s, u"PF"_s, 20, memo(u"F"_s, u"[Page#]"_s), {}, 700);
        Prepared run(templateXml(bands), numbers(4, 2));
        ASSERT_TRUE(run.ok);
        for (int p = 0; p < run.pages().count(); ++p) {
            const double footerTop = named(run.pages(), p, u"F"_s).at(0).y;
            // After the move, no row may reach into the page footer.
            for (const PageItem& it : named(run.pages(), p, u"M"_s))
                EXPECT_LE(it.y + it.h, footerTop + 0.01)
                    << "page " << p << " row " << it.text.toStdString();
        }
        int rows = 0;
        for (int p = 0; p < run.pages().count(); ++p)
            rows += int(named(run.pages(), p, u"M"_s).size());
        // Each of the four rows prints once, however often its group was moved or broken.
        EXPECT_EQ(rows, 4);
    }
    {
        SCOPED_TRACE("highlight with a bold font in a stretching memo");
        // Bold letters are wider, so the text may wrap into more lines than in the plain font.
        // Both passes have to measure with the highlighted font, or the page count of the first
        // would not fit the second.
        const QString bands =
            band(u"MasterData"_s, u"MasterData1"_s, 20,
                 memo(u"W"_s, u"wwww mmmm "_s.repeated(15), 0, 0, 92, 20,
                      u"StretchMode=\"smActualHeight\" Highlight.Condition=\"1 = 1\" "
                      "Highlight.Font.Style=\"1\""_s),
                 u"DataSetName=\"ds\" Stretched=\"True\""_s, 10) +
            band(u"PageFooter"_s, u"PF"_s, 20, memo(u"F"_s, u"[Page#] z [TotalPages#]"_s), {}, 500);
        Prepared run(templateXml(bands), numbers(8));
        ASSERT_TRUE(run.ok);
        const int pages = run.pages().count();
        // The one argument fills both %1: on the last page, page number and total must be equal.
        EXPECT_EQ(named(run.pages(), pages - 1, u"F"_s).at(0).text, u"%1 z %1"_s.arg(pages));
    }
}

// Page totals follow a kept block to the page where it moved.
TEST(Layout, PageTotalsFollowAMovedBlock) {
    // Groups of two rows take 20 + 2 * 160 + 20 px; the third does not fit under the first two.
    const QString bands =
        band(u"GroupHeader"_s, u"GH"_s, 20, memo(u"G"_s, u"group [ds.\"grp\"]"_s),
             u"Condition=\"ds.&#34;grp&#34;\" KeepTogether=\"True\""_s, 10) +
        band(u"MasterData"_s, u"MasterData1"_s, 160, memo(u"M"_s, u"[ds.\"amount\"]"_s),
             u"DataSetName=\"ds\""_s, 40) +
        band(u"GroupFooter"_s, u"GF"_s, 20, memo(u"S"_s, u"end"_s), {}, 250) +
        band(u"PageFooter"_s, u"PF"_s, 20,
             memo(u"T"_s, u"součet [SUM(<ds.\"amount\">,MasterData1)]"_s), {}, 500);
    // Group 3 starts on page 1, where its header and row 5 fit before row 6 does not. By then row
    // 5 is already in the sum of page 1 and has to be taken out again when the group moves.
    Prepared run(templateXml(bands), numbers(6, 2));
    ASSERT_TRUE(run.ok);
    ASSERT_EQ(run.pages().count(), 2);
    EXPECT_EQ(named(run.pages(), 1, u"G"_s).at(0).text, u"group 3"_s);
    // Page 1 adds up 1.5 + 3 + 4.5 + 6 = 15, and page 2 has 7.5 + 9 = 16.5. Had row 5 stayed
    // counted where it first stood, they would read 22,5 and 9.
    EXPECT_EQ(named(run.pages(), 0, u"T"_s).at(0).text, u"součet 15"_s);
    EXPECT_EQ(named(run.pages(), 1, u"T"_s).at(0).text, u"součet 16,5"_s);
}

// The script may change a memo's alignment from row to row; the first pass leaves nothing of
// it for the second.
TEST(Layout, ScriptChangesAlignmentPerRow) {
    const QString bands =
        band(u"MasterData"_s, u"MasterData1"_s, 20, memo(u"M"_s, u"[ds.\"n\"]"_s),
             u"DataSetName=\"ds\" OnBeforePrint=\"MasterData1OnBeforePrint\""_s, 10) +
        band(u"PageFooter"_s, u"PF"_s, 20, memo(u"F"_s, u"[Page#]/[TotalPages#]"_s), {}, 500);
    // The script sets the alignment in both branches, so a row does not depend on what the row
    // before it left in the memo.
    const QString script =
        u"procedure MasterData1OnBeforePrint(Sender: TfrxComponent);\n"
        "begin\n  if <ds.\"n\"> = 2 then M.HAlign := haRight else M.HAlign := haLeft;\nend;\n\n"
        "begin\nend."_s;
    Report r;
    r.loadFromData(templateXml(bands, script));
    MemoryDataSource ds = numbers(3);
    r.setDataSource(u"ds"_s, &ds);
    ASSERT_TRUE(r.prepare());
    const std::vector<PageItem> rows = named(r.pages(), 0, u"M"_s);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(r.pages().styleAt(rows[0].style).hAlign, HAlign::Left);
    // Only the middle row is right-aligned. Each printed item keeps the style it had when it was
    // printed, although the script changes the same memo again for the next row.
    EXPECT_EQ(r.pages().styleAt(rows[1].style).hAlign, HAlign::Right);
    EXPECT_EQ(r.pages().styleAt(rows[2].style).hAlign, HAlign::Left);
}

// A memo that stretches to the band's bottom (MaxHeight) grows with its own text too, as the
// designer's memos do; its neighbours reach down to the new bottom.
TEST(Layout, MaxHeightMemoGrowsWithItsText) {
    const QString extra = u"StretchMode=\"smMaxHeight\""_s;
    // Both memos reach to the band's bottom, and only "Long" has text that needs more than the
    // designed 17 px. The band's height therefore has to come from a memo that itself takes its
    // height from the band.
    const QString content =
        memo(u"Short"_s, u"[ds.\"n\"]"_s, 0, 0, 60, 17, extra) +
        memo(u"Long"_s, u"[ds.\"name\"] one two three four five six seven eight"_s, 0, 60, 60, 17,
             extra);
    Prepared run(templateXml(band(u"MasterData"_s, u"MasterData1"_s, 17, content,
                                  u"DataSetName=\"ds\" Stretched=\"True\""_s)),
                 numbers(2));
    ASSERT_TRUE(run.ok);
    const auto longs = named(run.pages(), 0, u"Long"_s);
    const auto shorts = named(run.pages(), 0, u"Short"_s);
    ASSERT_EQ(longs.size(), 2u);
    // At 60 px wide the text wraps into several lines; more than three times the designed height
    // shows that it grew.
    EXPECT_GT(longs[0].h, 3 * 17);
    EXPECT_NEAR(shorts[0].h, longs[0].h, 0.01);
    // The second row starts where the first one's memo ends, so the band itself grew and not only
    // the memos in it.
    EXPECT_NEAR(longs[1].y, longs[0].y + longs[0].h, 0.01);
}
