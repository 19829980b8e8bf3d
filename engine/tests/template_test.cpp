/*
 * Exercises the template reader and writer through their public calls: value parsing first, then
 * reading damaged, inherited and binary-laden templates, then writing them out again. Tests feed
 * readTemplate bytes built in place, or readTemplateFile a file of the test data, and check the
 * model found in the result's report. Counts are asserted before elements are indexed, because an
 * ASSERT leaves the test at once while an EXPECT goes on and would index past the end. The tests
 * share no state, so they can run in any order.
 */
#include "engine/template/reader.h"
#include "engine/template/values.h"
#include "engine/template/writer.h"
#include "test_data.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

using namespace engine;

TEST(TemplateValues, NumbersColoursEnums) {
    EXPECT_DOUBLE_EQ(parseNumber(u"22,67718"_s), 22.67718);
    EXPECT_DOUBLE_EQ(parseNumber(u"22.67718"_s), 22.67718);
    // Red sits in the lowest byte: 255 is 0x0000FF and gives pure red, while 16711680 is 0xFF0000
    // and gives pure blue.
    EXPECT_EQ(parseColor(u"255"_s), QColor(255, 0, 0));
    EXPECT_EQ(parseColor(u"16711680"_s), QColor(0, 0, 255));
    EXPECT_FALSE(parseColor(u"536870911"_s).isValid());
    // As 32-bit values these two are 0xFF000008 and 0x80000008. Both must give black; taking the
    // low bytes as plain channels would give a red of 8 instead.
    EXPECT_EQ(parseColor(u"-16777208"_s), QColor(0, 0, 0));
    EXPECT_EQ(parseColor(u"-2147483640"_s), QColor(0, 0, 0));
    EXPECT_EQ(colorToInt(QColor(0xEE, 0xEE, 0xEE)), 15658734);
    // An enum value may come as a name, which gives its position in the list (haCenter is 2), or
    // as digits, which are taken as the position itself.
    EXPECT_EQ(parseEnum(u"haCenter"_s, {u"haLeft"_s, u"haRight"_s, u"haCenter"_s}, 0), 2);
    EXPECT_EQ(parseEnum(u"1"_s, {u"haLeft"_s, u"haRight"_s, u"haCenter"_s}, 0), 1);
    // The named colours of the format.
    EXPECT_EQ(parseColor(u"clYellow"_s), QColor(255, 255, 0));
    EXPECT_EQ(parseColor(u"clNavy"_s), QColor(0, 0, 128));
    // The lower-case spelling shows that colour names match without regard to case.
    EXPECT_EQ(parseColor(u"clbtnface"_s), QColor(0xF0, 0xF0, 0xF0));
}

TEST(TemplateReader, TolerantInput) {
    // Windows-1250 byte in a file that says UTF-8, a decimal comma, Memo.UTF8W, trailing junk.
    QByteArray bytes =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
        "<TfrxReport Version=\"4.15\" PrintOptions.Printer=\"P\xf8\xedkaz\">\r\n"
        "<TfrxReportPage Name=\"Page1\" Orientation=\"poLandscape\" LeftMargin=\"12,5\">"
        "<TfrxMasterData Name=\"MasterData1\" Height=\"18,89765\" DataSetName=\"ds\">"
        "<TfrxMemoView Name=\"Memo1\" Left=\"1,5\" "
        "Memo.UTF8W=\"\xc5\xbdlu\xc5\xa5ou\xc4\x8dk\xc3\xbd [ds.&#34;a&#34;]\" "
        "Font.Height=\"-16\" Font.Style=\"3\" Frame.Typ=\"15\" HAlign=\"haRight\" Color=\"255\" "
        "Cursor=\"crHandPoint\"/>"
        "<TfrxMemoView Name=\"Memo2\" Memo.UTF8=\"\xc3\x83\xc2\xa1\"/>"
        "<TfrxBarCodeView Name=\"BarCode1\"/>"
        "</TfrxMasterData></TfrxReportPage></TfrxReport>\r\n[Form5]\r\nSplitPos=75 <junk";
    ReadResult r = readTemplate(bytes);
    ASSERT_EQ(r.report.pages.size(), 1u);
    const ReportPage& p = r.report.pages[0];
    EXPECT_TRUE(p.landscape);
    EXPECT_DOUBLE_EQ(p.leftMargin, 12.5);
    ASSERT_EQ(p.bands.size(), 1u);
    const Band& b = p.bands[0];
    EXPECT_EQ(b.kind, BandKind::MasterData);
    EXPECT_DOUBLE_EQ(b.height, 18.89765);
    ASSERT_EQ(b.objects.size(), 3u);
    const ReportObject& m = b.objects[0];
    // These bytes are valid UTF-8 although the printer name in the same input is not, so falling
    // back to Windows-1250 for the whole file would garble this text. The &#34; entities must come
    // out as plain quotes.
    EXPECT_EQ(m.text, u"Žluťoučký [ds.\"a\"]"_s);
    EXPECT_EQ(m.font.height, -16);
    EXPECT_EQ(m.font.style, 3);
    EXPECT_EQ(m.frame.sides, 15);
    EXPECT_EQ(m.hAlign, HAlign::Right);
    EXPECT_EQ(m.fill, QColor(255, 0, 0));
    EXPECT_EQ(m.cursor, -21);
    // Memo.UTF8 is encoded twice. Decoding C3 83 C2 A1 once gives the characters U+00C3 and
    // U+00A1; taken as the bytes C3 A1 and decoded again, they give á.
    EXPECT_EQ(b.objects[1].text, u"á"_s);
    // Barcodes are kept for the drawing the window parts register.
    EXPECT_EQ(b.objects[2].kind, ObjectKind::Custom);
    // The attribute is kept as a name and value pair, with the bytes F8 and ED read as ř and í.
    EXPECT_TRUE(r.report.attributes.contains({u"PrintOptions.Printer"_s, u"Příkaz"_s}));
}

TEST(TemplateReader, FailsClearly) {
    // Three different failures must end in the same exception type: input that is no XML, a
    // well-formed document with a foreign root, and elements that are never closed.
    EXPECT_THROW(readTemplate("not xml at all"), TemplateError);
    EXPECT_THROW(readTemplate("<Other/>"), TemplateError);
    EXPECT_THROW(readTemplate("<TfrxReport><TfrxReportPage>"), TemplateError);
    // Nesting far beyond any template is refused, not read into the stack.
    QByteArray deep = "<TfrxReport><TfrxReportPage Name=\"P\">";
    // A reader that recursed once per level without a limit would overflow the stack here and take
    // the whole test program down, instead of throwing something the next line can catch.
    for (int i = 0; i < 60000; ++i)
        deep += "<a>";
    EXPECT_THROW(readTemplate(deep), TemplateError);
    // A leading line break before the declaration is no error.
    EXPECT_NO_THROW(readTemplate("\r\n<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<TfrxReport>"
                                 "<TfrxReportPage Name=\"P\"/></TfrxReport>"));
    // EXPECT_THROW checks just the type, so the exception is caught by hand to look at its
    // message, which must name the parent that could not be read. FAIL is reached when nothing was
    // thrown.
    try {
        readTemplate("<inherited ParentReport=\"RelBase.fr3\"/>", QDir::tempPath());
        FAIL();
    } catch (const TemplateError& e) {
        EXPECT_TRUE(e.message().contains(u"RelBase.fr3"_s));
    }
}

TEST(TemplateReader, NumbersTooLargeForAnIntKeepTheDefault) {
    // A damaged file: whole-number attributes far beyond int (found by fuzzing the reader).
    const QByteArray bytes =
        "<TfrxReport><TfrxReportPage Name=\"Page1\"><TfrxMasterData Name=\"MasterData1\">"
        "<TfrxMemoView Name=\"Memo1\" Font.Height=\"2.39e44\" Font.Style=\"-1e300\" "
        "Frame.Typ=\"1e10\"/>"
        "<TfrxMemoView Name=\"Memo2\" Font.Size=\"1e40\" Font.Charset=\"nan\"/>"
        "</TfrxMasterData></TfrxReportPage></TfrxReport>";
    // Converting a double outside the range of int is undefined in C++, so the range has to be
    // checked before the conversion. The value "nan" needs care as well, since every ordered
    // comparison with it is false.
    const ReadResult r = readTemplate(bytes);
    const auto& objects = r.report.pages.at(0).bands.at(0).objects;
    ASSERT_EQ(objects.size(), 2u);
    const FontSpec defaults;
    EXPECT_EQ(objects[0].font.height, defaults.height);
    EXPECT_EQ(objects[0].font.style, defaults.style);
    EXPECT_EQ(objects[0].frame.sides, 0);
    // Memo2 sets Font.Size and no Font.Height, yet the height is what is checked: an unusable size
    // must not reach it either.
    EXPECT_EQ(objects[1].font.height, defaults.height);
    EXPECT_EQ(objects[1].font.charset, defaults.charset);
}

TEST(TemplateReader, InheritedTemplateMergesParent) {
    QDir dir(QDir::temp().filePath(u"engine_inherit_test"_s));
    dir.mkpath(u"."_s);
    QFile parent(dir.filePath(u"base.fr3"_s));
    // WriteOnly truncates, so a file left behind by a run that stopped at an ASSERT, before the
    // directory was removed, does no harm.
    ASSERT_TRUE(parent.open(QIODevice::WriteOnly));
    parent.write(
        "<TfrxReport><TfrxReportPage Name=\"Page1\"><TfrxReportTitle Name=\"T\" Height=\"20\">"
        "<TfrxMemoView Name=\"Title\" "
        "Text=\"Base\"/></TfrxReportTitle></TfrxReportPage></TfrxReport>");
    // Closing flushes the buffered text to disk; the reader opens the same file by its path in the
    // next statement.
    parent.close();
    // Each inherited element names the parent's element it changes. T stays and its Title gets the
    // new text, while the footer F has no counterpart and is added, which makes two bands.
    ReadResult r =
        readTemplate("<inherited ParentReport=\"base.fr3\"><inherited Name=\"Page1\">"
                     "<inherited Name=\"T\"><inherited Name=\"Title\" Text=\"Child\"/></inherited>"
                     "<TfrxPageFooter Name=\"F\" Height=\"10\"/></inherited></inherited>",
                     dir.path());
    ASSERT_EQ(r.report.pages.size(), 1u);
    EXPECT_EQ(r.report.pages[0].bands.size(), 2u);
    ASSERT_NE(r.report.findObject(u"title"_s), nullptr);
    EXPECT_EQ(r.report.findObject(u"title"_s)->text, u"Child"_s);
    dir.removeRecursively();
}

TEST(TemplateReader, PropDataListsOfOlderFiles) {
    ReadResult r = readTemplateFile(engineTestData(u"fr3/shagi80-report.fr3"_s));
    QStringList names;
    // Categories get a leading space here, so that one list of strings checks both the names and
    // the category flag.
    for (const auto& v : r.report.variables)
        names << (v.category ? u" "_s : QString()) + v.name;
    EXPECT_EQ(names, (QStringList{u" New Category1"_s, u"ContNum"_s, u"TotBox"_s, u"TotFault"_s}));
    ReadResult r2 =
        readTemplateFile(engineTestData(u"fr3/SLC-Delphi-PedidoProdVenda_Agrupa.fr3"_s));
    ASSERT_EQ(r2.report.datasets.size(), 3u);
    EXPECT_EQ(r2.report.datasets[1].dataSetName, u"frxDBDS_Empresa"_s);

    // A variable with "Style" in its name or value does not end the list.
    auto item = [](const QByteArray& text) {
        // One item is the byte 06, one length byte and the text, so a text must stay below 256
        // bytes.
        return '\x06' + QByteArray(1, char(text.size())) + text;
    };
    // The tab is byte 9, the length of "Variables". The tail holds zero bytes, so its size is
    // given: 1 + 1 + 5 + 1 + 1 = 9. Without it the array would end at the first zero. The list
    // must end at that zero byte, not at the letters "Style", which occur in both items.
    const QByteArray stream =
        QByteArray("\tVariables\x01", 11) + item(" Name=\"PageStyle\" Value=\"1\"") +
        item(" Name=\"Later\" Value=\"'Style A'\"") + QByteArray("\x00\x05Style\x01\x00", 9);
    const QByteArray xml =
        "<TfrxReport PropData=\"" + stream.toHex() + "\"><TfrxReportPage Name=\"P\"/></TfrxReport>";
    QStringList found;
    // The loop binds to a member of the temporary result, which keeps the whole result alive until
    // the loop ends.
    for (const auto& v : readTemplate(xml).report.variables)
        found << v.name;
    EXPECT_EQ(found, (QStringList{u"PageStyle"_s, u"Later"_s}));
}

// 3.x files keep the lists as collections: items of named properties, an item perhaps after an
// order value.
TEST(TemplateReader, PropDataCollectionsOfThreeXFiles) {
    ReadResult r = readTemplateFile(engineTestData(u"corpus3/minas3022-Agenda1-Report.fr3"_s));
    ASSERT_EQ(r.report.datasets.size(), 1u);
    EXPECT_EQ(r.report.datasets[0].dataSet, u"Form1.frxDBDataset1"_s);
    EXPECT_EQ(r.report.datasets[0].dataSetName, u"frxDBDataset1"_s);

    // A property is a length byte, the name, the byte 06, another length byte and the value: Name
    // with Datum becomes 04 Name 06 05 Datum.
    auto prop = [](const QByteArray& name, const QByteArray& value) {
        return char(name.size()) + name + '\x06' + char(value.size()) + value;
    };
    // The first item starts directly with 01, the second has 02 05 in front of it. A zero byte
    // ends each item and one more ends the list, hence the two zeros before Style. The zero after
    // Firma is added as a char because a string literal would stop there.
    const QByteArray stream = "\x09Variables\x0e\x01" + prop("Name", " Firma") + '\0' +
                              "\x02\x05\x01" + prop("Name", "Datum") + prop("Value", "'1.1.2000'") +
                              QByteArray("\0\0\x05Style\x0e\0", 10);
    const QByteArray xml =
        "<TfrxReport PropData=\"" + stream.toHex() + "\"><TfrxReportPage Name=\"P\"/></TfrxReport>";
    const auto vars = readTemplate(xml).report.variables;
    ASSERT_EQ(vars.size(), 2u);
    // The leading space in " Firma" marks a category and is not part of the name.
    EXPECT_TRUE(vars[0].category);
    EXPECT_EQ(vars[0].name, u"Firma"_s);
    EXPECT_EQ(vars[1].name, u"Datum"_s);
    EXPECT_EQ(vars[1].value, u"'1.1.2000'"_s);
}

// Every file of the corpus reads, and what we write reads back to the same model.
TEST(TemplateReader, CorpusReadsAndRoundTrips) {
    QDir dir(engineTestData(u"fr3"_s));
    const QStringList files = dir.entryList({u"*.fr3"_s, u"*.FR3"_s}, QDir::Files);
    // Guards against a missing or empty directory, where the loop would check nothing and the test
    // would still pass.
    ASSERT_GE(files.size(), 13);
    for (const QString& f : files) {
        SCOPED_TRACE(f.toStdString());
        if (f == u"MukaDavid-Grafico.fr3") {
            EXPECT_THROW(readTemplateFile(dir.filePath(f)), TemplateError); // parent not in corpus
            continue;
        }
        ReadResult r = readTemplateFile(dir.filePath(f));
        EXPECT_FALSE(r.report.pages.empty());
        // Models are compared, not bytes, so the writer may format the file differently as long as
        // nothing in the model changes.
        ReadResult back = readTemplate(writeTemplate(r.report));
        ASSERT_EQ(back.report.pages.size(), r.report.pages.size());
        EXPECT_EQ(back.report.variables.size(), r.report.variables.size());
        EXPECT_EQ(back.report.datasets.size(), r.report.datasets.size());
        EXPECT_EQ(back.report.scriptText, r.report.scriptText);
        for (size_t i = 0; i < r.report.pages.size(); ++i) {
            const auto& a = r.report.pages[i];
            const auto& b = back.report.pages[i];
            EXPECT_EQ(a.landscape, b.landscape);
            ASSERT_EQ(a.bands.size(), b.bands.size());
            ASSERT_EQ(a.objects.size(), b.objects.size());
            for (size_t k = 0; k < a.bands.size(); ++k) {
                EXPECT_EQ(a.bands[k].name, b.bands[k].name);
                // Sizes and positions pass through decimal text, so they are compared with a
                // tolerance; texts, fonts, frames, fills and images must match exactly.
                EXPECT_NEAR(a.bands[k].height, b.bands[k].height, 1e-6);
                ASSERT_EQ(a.bands[k].objects.size(), b.bands[k].objects.size());
                for (size_t j = 0; j < a.bands[k].objects.size(); ++j) {
                    const auto& x = a.bands[k].objects[j];
                    const auto& y = b.bands[k].objects[j];
                    EXPECT_EQ(x.text, y.text);
                    EXPECT_EQ(x.font, y.font);
                    EXPECT_EQ(x.frame, y.frame);
                    EXPECT_EQ(x.fill, y.fill);
                    EXPECT_NEAR(x.top, y.top, 1e-6);
                    EXPECT_EQ(x.imageData, y.imageData);
                }
            }
        }
    }
}

TEST(TemplateWriter, ChangedPropertiesAreWritten) {
    ReadResult r = readTemplateFile(engineTestData(u"fr3/devborgis-Rel.fr3"_s));
    ReportObject* o = nullptr;
    // Without a break this ends on the first object of the last band that has one. The pointer
    // leads into r.report, so the object lists must not be resized while it is in use.
    for (auto& b : r.report.pages[0].bands)
        if (!b.objects.empty())
            o = &b.objects[0];
    ASSERT_NE(o, nullptr);
    o->cursor = -21;
    o->text = u"Příliš žluťoučký\nkůň"_s;
    o->fill = QColor(0xEE, 0xEE, 0xEE);
    r.report.setVariable(u"titul"_s, u"'Přehled'"_s);
    QByteArray out = writeTemplate(r.report);
    EXPECT_TRUE(out.contains("Cursor=\"crHandPoint\""));
    ReadResult back = readTemplate(out);
    const ReportObject* o2 = back.report.findObject(o->name);
    ASSERT_NE(o2, nullptr);
    EXPECT_EQ(o2->cursor, -21);
    EXPECT_EQ(o2->text, o->text);
    EXPECT_EQ(o2->fill, o->fill);
    // Set as "titul" and looked up as "TITUL": variable names are found without regard to case.
    // The inner quotes belong to the value and must survive.
    ASSERT_NE(back.report.findVariable(u"TITUL"_s), nullptr);
    EXPECT_EQ(back.report.findVariable(u"TITUL"_s)->value, u"'Přehled'"_s);
}
