// Opening and saving a template without a change gives the same template (every element,
// attribute and value; attribute order and white space aside), and a change through the model
// touches only what was changed.

#include "corpus_data.h"
#include "engine/report.h"
#include "engine/template/propstream.h"
#include "engine/template/reader.h"
#include "engine/template/writer.h"
#include "test_data.h"
#include "xml_compare.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

using namespace engine;
using enginetest::parseXml;
using enginetest::xmlDifferences;

namespace {

QByteArray readBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every template the project keeps: the real-world corpora, the demo's, the programs' own.
QStringList projectTemplates() {
    const QString root = qEnvironmentVariable("PREHLEDY_SOURCE_DIR");
    QStringList out;
    for (const QString& folder :
         {engineTestData(u"fr3"_s), engineTestData(u"corpus"_s), engineTestData(u"corpus3"_s),
          root + u"/demo/templates"_s, root + u"/Tdranel/fr3"_s, root + u"/prehledy/dist"_s}) {
        QDir dir(folder);
        for (const QString& f : dir.entryList({u"*.fr3"_s, u"*.FR3"_s}, QDir::Files))
            out << dir.filePath(f);
    }
    return out;
}

bool isInheritedWithoutParent(const QByteArray& bytes) {
    return bytes.contains("<inherited ParentReport=");
}

QStringList differencesAfter(const QByteArray& original, const Template& changed) {
    return xmlDifferences(parseXml(original), parseXml(writeTemplate(changed)));
}

// The prepared pages of a template against generated data, as a pages file.
QByteArray preparedPages(const QByteArray& templateBytes, const QString& baseFolder,
                         const QString& pagesFile) {
    Report r;
    r.loadFromData(templateBytes, baseFolder);
    const auto data = enginetest::attachGeneratedData(r, templateBytes);
    r.setReportTime(QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)));
    if (!r.prepare())
        return {};
    r.savePreparedPages(pagesFile);
    return readBytes(pagesFile);
}

} // namespace

TEST(RoundTrip, UnchangedTemplatesWriteBackTheSame) {
    const QStringList files = projectTemplates();
    ASSERT_GE(files.size(), 20);
    int compared = 0;
    for (const QString& path : files) {
        SCOPED_TRACE(path.toStdString());
        const QByteArray original = readBytes(path);
        if (isInheritedWithoutParent(original))
            continue; // its parent is not kept here; the reader refuses it (corpus test)
        const ReadResult r = readTemplateFile(path);
        const QByteArray written = writeTemplate(r.report);
        const QStringList diffs = xmlDifferences(parseXml(original), parseXml(written));
        EXPECT_TRUE(diffs.isEmpty()) << diffs.mid(0, 20).join(u"\n"_s).toStdString();
        // Written again, the file does not change at all.
        EXPECT_EQ(writeTemplate(readTemplate(written).report), written);
        ++compared;
    }
    EXPECT_GE(compared, 20);
}

TEST(RoundTrip, WrittenTemplatesPrepareTheSamePages) {
    QTemporaryDir tmp;
    for (const QString& path : projectTemplates()) {
        SCOPED_TRACE(path.toStdString());
        const QByteArray original = readBytes(path);
        if (isInheritedWithoutParent(original))
            continue;
        const QString folder = QFileInfo(path).absolutePath();
        const QByteArray before = preparedPages(original, folder, tmp.filePath(u"a.pages"_s));
        const QByteArray written = writeTemplate(readTemplate(original, folder).report);
        const QByteArray after = preparedPages(written, folder, tmp.filePath(u"b.pages"_s));
        ASSERT_FALSE(before.isEmpty());
        EXPECT_TRUE(before == after);
    }
}

TEST(RoundTrip, ChangesTouchOnlyWhatChanged) {
    const QString path = engineTestData(u"fr3/bogdanpolak-02-CustomerSales-MasterDetail.fr3"_s);
    const QByteArray original = readBytes(path);
    const QString page = u"TfrxReport/TfrxReportPage[Page1]"_s;

    { // move an object
        Template t = readTemplateFile(path).report;
        ReportObject* o = t.findObject(u"Memo2"_s);
        ASSERT_NE(o, nullptr);
        o->left += 10;
        o->top = 5.5;
        const QStringList diffs = differencesAfter(original, t);
        ASSERT_EQ(diffs.size(), 2) << diffs.join(u"\n"_s).toStdString();
        // The file writes decimal commas; so do the new values.
        EXPECT_TRUE(diffs[0].endsWith(u"TfrxMemoView[Memo2]@Left: 120,94496 -> 130,94496"_s))
            << diffs[0].toStdString();
        EXPECT_TRUE(diffs[1].endsWith(u"TfrxMemoView[Memo2]@Top: 0 -> 5,5"_s))
            << diffs[1].toStdString();
    }
    { // change one font: only its bold style, on that object
        Template t = readTemplateFile(path).report;
        ReportObject* o = t.findObject(u"Memo2"_s);
        o->font.style ^= 1;
        const QStringList diffs = differencesAfter(original, t);
        ASSERT_EQ(diffs.size(), 1) << diffs.join(u"\n"_s).toStdString();
        EXPECT_TRUE(diffs[0].contains(u"TfrxMemoView[Memo2]@Font.Style"_s));
    }
    { // delete an object
        Template t = readTemplateFile(path).report;
        auto& objects = t.pages[0].bands[0].objects;
        const QString name = objects[0].name;
        const QString band = t.pages[0].bands[0].className + u"["_s + t.pages[0].bands[0].name;
        objects.erase(objects.begin());
        EXPECT_EQ(differencesAfter(original, t),
                  QStringList{u"- %1/%2]/TfrxMemoView[%3]"_s.arg(page, band, name)});
    }
    { // add a highlight to a memo that has none: the single form, its keys only
        Template t = readTemplateFile(path).report;
        ReportObject* o = t.findObject(u"Memo2"_s);
        ASSERT_TRUE(o->highlights.empty());
        o->highlights.push_back({u"<Line#> mod 2 = 0"_s, QColor(Qt::blue), QColor(Qt::yellow), 1});
        QStringList diffs = differencesAfter(original, t);
        for (QString& d : diffs)
            d = d.section(u"@"_s, 1);
        diffs.sort();
        EXPECT_EQ(diffs, (QStringList{u"Highlight.Color: added 65535"_s,
                                      u"Highlight.Condition: added <Line#> mod 2 = 0"_s,
                                      u"Highlight.Font.Color: added 16711680"_s,
                                      u"Highlight.Font.Style: added 1"_s}));
        ReadResult back = readTemplate(writeTemplate(t));
        EXPECT_EQ(back.report.findObject(u"Memo2"_s)->highlights, o->highlights);
    }
    { // set a variable: only its item
        Template t = readTemplateFile(path).report;
        t.setVariable(u"UserName"_s, u"'Jan Novák'"_s);
        EXPECT_EQ(differencesAfter(original, t),
                  QStringList{u"TfrxReport/Variables/item[UserName]@Value: 'Nancy Davolio' -> "
                              "'Jan Novák'"_s});
    }
}

TEST(RoundTrip, HighlightsAllOfThemInBothForms) {
    // A 4.x single highlight keeps the keys the model does not know (Highlight.Font.Height).
    const QString older = engineTestData(u"fr3/KonstantinViktorovich-F49MOD.fr3"_s);
    Template t = readTemplateFile(older).report;
    ReportObject* o = t.findObject(u"dsDataOtdAPP_LASER"_s);
    ASSERT_NE(o, nullptr);
    ASSERT_EQ(o->highlights.size(), 1u);
    o->highlights[0].condition = u"Value < 0"_s;
    EXPECT_EQ(differencesAfter(readBytes(older), t).size(), 1);
    // A second highlight turns the single form into a collection that keeps the first's keys.
    o->highlights.push_back({u"Value > 100"_s, QColor(Qt::red), QColor(Qt::green), -1});
    const QByteArray two = writeTemplate(t);
    Template back = readTemplate(two).report;
    ReportObject* o2 = back.findObject(u"dsDataOtdAPP_LASER"_s);
    ASSERT_EQ(o2->highlights.size(), 2u);
    EXPECT_EQ(o2->highlights, o->highlights);
    EXPECT_TRUE(two.contains("Font.Height=\"-17\""));

    // A collection of three (the later form) comes back whole; changing the second changes
    // only its condition, removing the first leaves the other two as they were.
    const QByteArray collection =
        "<TfrxReport Version=\"6.9\"><TfrxReportPage Name=\"P\"><TfrxMasterData Name=\"M\">"
        "<TfrxMemoView Name=\"Memo1\" Text=\"[x]\"><Highlights>"
        "<item Condition=\"Value = 1\" Font.Color=\"255\" ApplyFont=\"True\"/>"
        "<item Condition=\"Value = 2\" Fill.BackColor=\"65280\" ApplyFill=\"True\"/>"
        "<item Condition=\"Value = 3\" Font.Style=\"1\" Visible=\"False\"/>"
        "</Highlights></TfrxMemoView></TfrxMasterData></TfrxReportPage></TfrxReport>";
    Template c = readTemplate(collection).report;
    ReportObject* m = c.findObject(u"Memo1"_s);
    ASSERT_EQ(m->highlights.size(), 3u);
    EXPECT_TRUE(xmlDifferences(parseXml(collection), parseXml(writeTemplate(c))).isEmpty());
    m->highlights[1].condition = u"Value = 22"_s;
    EXPECT_EQ(xmlDifferences(parseXml(collection), parseXml(writeTemplate(c))),
              QStringList{u"TfrxReport/TfrxReportPage[P]/TfrxMasterData[M]/TfrxMemoView[Memo1]/"
                          "Highlights/item@Condition: Value = 2 -> Value = 22"_s});
    m->highlights.erase(m->highlights.begin());
    const QByteArray removed = writeTemplate(c);
    EXPECT_FALSE(removed.contains("Value = 1"));
    EXPECT_TRUE(removed.contains("ApplyFill=\"True\""));
    EXPECT_TRUE(removed.contains("Visible=\"False\""));
    EXPECT_EQ(readTemplate(removed).report.findObject(u"Memo1"_s)->highlights, m->highlights);
}

TEST(RoundTrip, OlderListsStayInPropData) {
    // 4.x: the lists live in the root's binary PropData; a new variable goes there too, and the
    // stream's other properties stay.
    const QString path = engineTestData(u"fr3/shagi80-report.fr3"_s);
    const QByteArray original = readBytes(path);
    Template t = readTemplateFile(path).report;
    t.setVariable(u"Sklad"_s, u"'Hlavní \"A\"'"_s);
    const QByteArray written = writeTemplate(t);
    EXPECT_FALSE(written.contains("<Variables"));
    const QStringList diffs = differencesAfter(original, t);
    ASSERT_EQ(diffs.size(), 1);
    EXPECT_TRUE(diffs[0].startsWith(u"TfrxReport@PropData: "_s));
    Template back = readTemplate(written).report;
    ASSERT_EQ(back.variables.size(), 5u);
    EXPECT_EQ(back.variables.back().value, u"'Hlavní \"A\"'"_s);
    EXPECT_TRUE(back.variables.front().category);
    QString hex;
    for (const auto& [key, value] : back.attributes)
        if (key == u"PropData")
            hex = value;
    const auto props = parsePropertyStream(QByteArray::fromHex(hex.toLatin1()));
    ASSERT_TRUE(props.has_value());
    QStringList names;
    for (const auto& p : *props)
        names << p.name;
    EXPECT_EQ(names, (QStringList{u"Left"_s, u"Top"_s, u"Datasets"_s, u"Variables"_s, u"Style"_s}));

    // Items that name only DataSetName (no component) are read, and kept when the list changes.
    Template sale =
        readTemplateFile(engineTestData(u"corpus/IgorKukhtin-Farmacy-Sale.fr3"_s)).report;
    ASSERT_EQ(sale.datasets.size(), 2u);
    EXPECT_EQ(sale.datasets[0], (DatasetRef{QString(), u"frxDBDHeader"_s}));
    sale.datasets.push_back({u"frxDBDataset1"_s, u"Extra"_s});
    const Template saleBack = readTemplate(writeTemplate(sale)).report;
    EXPECT_EQ(saleBack.datasets, sale.datasets);
}

TEST(RoundTrip, PropertyStreams) {
    // Short and long strings, a nested list, a collection and the numbers of the coding.
    const QByteArray good = QByteArray("\x04Left\x03\xe2\x00\x03Top\x02\x10", 14) +
                            QByteArray("\x05Items\x01\x01\x0c\x03\x00\x00\x00"
                                       "abc\x00\x00",
                                       18) +
                            QByteArray("\x04"
                                       "Coll\x0e\x01\x01X\x02\x05\x00\x00",
                                       13) +
                            QByteArray("\x04"
                                       "Flag\x09\x03"
                                       "Big\x05",
                                       11) +
                            QByteArray(10, '\0');
    const auto props = parsePropertyStream(good);
    ASSERT_TRUE(props.has_value());
    ASSERT_EQ(props->size(), 6u);
    EXPECT_EQ(props->at(2).name, u"Items"_s);
    EXPECT_EQ(good.mid(props->at(2).valueStart, props->at(2).valueEnd - props->at(2).valueStart),
              QByteArray("\x01\x01\x0c\x03\x00\x00\x00"
                         "abc\x00\x00",
                         12));
    // Damaged: cut in a value, an unknown code, a length beyond the end.
    for (const QByteArray& bad :
         {good.left(20), QByteArray("\x01X\x63", 3), QByteArray("\x01X\x0c\xff\xff\x00\x00", 7),
          QByteArray("\x01X\x01\x01", 4)}) {
        SCOPED_TRACE(bad.toHex().toStdString());
        EXPECT_FALSE(parsePropertyStream(bad).has_value());
        EXPECT_FALSE(replaceStreamProperty(bad, u"X"_s, {}).has_value());
    }
    // Items: ASCII short, long, and non-ASCII as UTF-8.
    const QByteArray items = encodeStringItems({u"a"_s, QString(300, u'x'), u"č"_s});
    EXPECT_TRUE(items.startsWith(QByteArray("\x01\x01\x06\x01"
                                            "a\x00\x01\x0c\x2c\x01\x00\x00",
                                            12)));
    EXPECT_TRUE(items.endsWith(QByteArray("\x01\x14\x02\x00\x00\x00\xc4\x8d\x00\x00", 10)));
    // A missing property is added at the end.
    const auto added = replaceStreamProperty(good, u"New"_s, encodeStringItems({}));
    ASSERT_TRUE(added.has_value());
    EXPECT_EQ(*added, good + QByteArray("\x03New\x01\x00", 6));
}

TEST(RoundTrip, ValuesTheReaderCouldNotParseStay) {
    const QByteArray bytes =
        "<TfrxReport Version=\"4.15\" EngineOptions.DoublePass=\"maybe\">"
        "<TfrxReportPage Name=\"P\" PaperWidth=\"wide\" Orientation=\"poSideways\">"
        "<TfrxMasterData Name=\"M\" Height=\"1e400\" RowCount=\"many\">"
        "<TfrxMemoView Name=\"Memo1\" Font.Height=\"2.39e44\" HAlign=\"haMiddle\" "
        "Color=\"clPink\" Frame.Typ=\"x\" Rotation=\"45\" Text=\"a\"/>"
        "<TfrxMemoView Name=\"Memo2\" Font.Size=\"12\" Text=\"b\"/>"
        "</TfrxMasterData></TfrxReportPage></TfrxReport>";
    Template t = readTemplate(bytes).report;
    EXPECT_TRUE(xmlDifferences(parseXml(bytes), parseXml(writeTemplate(t))).isEmpty());
    // A change elsewhere in the same object leaves them too.
    t.findObject(u"Memo1"_s)->text = u"c"_s;
    t.findObject(u"Memo2"_s)->font.height = -20; // the height replaces the size
    const QStringList diffs = xmlDifferences(parseXml(bytes), parseXml(writeTemplate(t)));
    EXPECT_EQ(diffs.size(), 3) << diffs.join(u"\n"_s).toStdString();
    EXPECT_TRUE(diffs.filter(u"Memo1]@Text: a -> c"_s).size() == 1);
    EXPECT_TRUE(diffs.filter(u"Memo2]@Font.Size: removed"_s).size() == 1);
    EXPECT_TRUE(diffs.filter(u"Memo2]@Font.Height: added -20"_s).size() == 1);
}

TEST(RoundTrip, MixedEncodingsKeepTheirMeaning) {
    // cp1250 bytes in a file that says UTF-8, next to real UTF-8; CR LF inside a memo.
    const QByteArray bytes =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
        "<TfrxReport Version=\"4.11.4\" ReportOptions.Author=\"Ji\xf8\xed \x9a\xe8\">"
        "<TfrxReportPage Name=\"Page1\"><TfrxReportTitle Name=\"T\" Height=\"40\">"
        "<TfrxMemoView Name=\"Memo1\" Width=\"300\" Height=\"40\" "
        "Text=\"P\xf8\xedli\x9a \x9elu\x9dou\xe8k\xfd&#13;&#10;k\xc5\xaf\xc5\x88 "
        "\xc3\xba\xc5\x99\"/>"
        "</TfrxReportTitle></TfrxReportPage></TfrxReport>\r\n[Designer]\r\nX=1";
    const Template t = readTemplate(bytes).report;
    const QString text = u"Příliš žluťoučký\nkůň úř"_s;
    ASSERT_EQ(t.pages[0].bands[0].objects[0].text, text);
    const QByteArray written = writeTemplate(t);
    auto strict = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = strict.decode(written); // the decoder runs when its result is taken
    EXPECT_FALSE(strict.hasError());                // what we write is UTF-8 throughout
    EXPECT_TRUE(xmlDifferences(parseXml(bytes), parseXml(written)).isEmpty());
    const Template back = readTemplate(written).report;
    EXPECT_EQ(back.pages[0].bands[0].objects[0].text, text);
    EXPECT_TRUE(back.attributes.contains({u"ReportOptions.Author"_s, u"Jiří šč"_s}));
}

TEST(RoundTrip, OrderOfPagesAndPlacedObjectsStays) {
    // A dialog page before the report page, a data page between; a memo on the page between
    // two bands; a new page goes after the last page, new lists before everything.
    const QByteArray bytes =
        "<TfrxReport><TfrxDialogPage Name=\"D\"/><TfrxDataPage Name=\"Data\"/>"
        "<TfrxReportPage Name=\"P1\"><TfrxPageHeader Name=\"H\"/>"
        "<TfrxMemoView Name=\"Loose\" Text=\"x\"/><TfrxMasterData Name=\"M\"/></TfrxReportPage>"
        "<TfrxDialogPage Name=\"D2\"/></TfrxReport>";
    Template t = readTemplate(bytes).report;
    EXPECT_TRUE(xmlDifferences(parseXml(bytes), parseXml(writeTemplate(t))).isEmpty());
    ReportPage added;
    added.name = u"P2"_s;
    t.pages.push_back(added);
    t.datasets.push_back({u"frxDBDataset1"_s, u"frxDBDataset1"_s});
    const enginetest::XmlElement root = parseXml(writeTemplate(t));
    QStringList order;
    for (const auto& c : root.children)
        order << c.tag + u":"_s + (c.attributes.isEmpty() ? QString() : c.attributes[0].second);
    EXPECT_EQ(order, (QStringList{u"Datasets:"_s, u"TfrxDialogPage:D"_s, u"TfrxDataPage:Data"_s,
                                  u"TfrxReportPage:P1"_s, u"TfrxReportPage:P2"_s,
                                  u"TfrxDialogPage:D2"_s}));
}

TEST(RoundTrip, ListsInBothPropDataAndElementsStayWhereTheyAre) {
    // The dataset list in the root's PropData (frxdbdtst1, as a 4.x designer wrote it) and a
    // Datasets element beside it: an unchanged save rewrites neither.
    const QByteArray propData =
        "044C65667403900003546F70021808446174617365747301010C2E00000020446174615365743D2266"
        "7278646264747374312220446174615365744E616D653D2266727864626474737431220000095661"
        "726961626C65730100055374796C650100";
    const QByteArray bytes =
        "<TfrxReport Version=\"5.6\" PropData=\"" + propData +
        "\"><Datasets><item DataSet=\"other\" DataSetName=\"Other\"/></Datasets>"
        "<TfrxReportPage Name=\"P\"/></TfrxReport>";
    Template t = readTemplate(bytes).report;
    ASSERT_EQ(t.datasets.size(), 2u);
    EXPECT_TRUE(xmlDifferences(parseXml(bytes), parseXml(writeTemplate(t))).isEmpty());
    // A new dataset goes to the element; the PropData stays as it was.
    t.datasets.push_back({u"third"_s, u"Third"_s});
    const QStringList diffs = xmlDifferences(parseXml(bytes), parseXml(writeTemplate(t)));
    EXPECT_EQ(diffs, QStringList{u"+ TfrxReport/Datasets/item"_s})
        << diffs.join(u"\n"_s).toStdString();
    const Template back = readTemplate(writeTemplate(t)).report;
    EXPECT_EQ(back.datasets, t.datasets);
}
