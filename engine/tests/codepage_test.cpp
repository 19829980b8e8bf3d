// Templates written in the code page of the designer's machine: each object's font character
// set names the code page of its texts, field names and font name; the template's own code page
// serves where a font names none; such a file is written back in its code pages.

#include "common/codec.h"
#include "engine/report.h"
#include "engine/template/reader.h"
#include "engine/template/writer.h"
#include "helpers.h"

#include <QStringDecoder>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

using namespace engine;

namespace {

struct CodePageCase {
    int charset;
    int codePage;
    QString text;  // a fixed text of the memo
    QString field; // a field of the data set, named in the memo and in DataField
    QString font;
};

// A template whose memo says `c.text [ds."field"]`, stored in c.codePage: every byte above 0x7F
// is the code page's.
QByteArray templateIn(const CodePageCase& c, bool charsetOnPage = false) {
    const QString charset = u"Font.Charset=\"%1\""_s.arg(c.charset);
    const QString xml =
        u"<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<TfrxReport Version=\"4.9\">"
        "<TfrxReportPage Name=\"Page1\" %1 PaperWidth=\"210\" PaperHeight=\"297\">"
        "<TfrxMasterData Name=\"MasterData1\" Height=\"30\" Top=\"20\" Width=\"718\" "
        "DataSetName=\"ds\">"
        "<TfrxMemoView Name=\"Memo1\" Left=\"0\" Top=\"0\" Width=\"500\" Height=\"20\" %2 "
        "Font.Name=\"%3\" Font.Height=\"-13\" DataSetName=\"ds\" DataField=\"%4\" "
        "Text=\"%5 [ds.&#34;%4&#34;]\"/>"
        "</TfrxMasterData></TfrxReportPage></TfrxReport>"_s.arg(charsetOnPage ? charset : QString(),
                                                                charsetOnPage ? QString() : charset,
                                                                c.font, c.field, c.text);
    return common::toCodePage(xml, c.codePage);
}

bool isUtf8(const QByteArray& bytes) {
    auto strict = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = strict.decode(bytes); // the decoder runs when its result is taken
    return !strict.hasError();
}

} // namespace

TEST(CodePages, EachCharsetReadsItsMemoFieldAndFont) {
    const std::vector<CodePageCase> cases = {
        {238, 1250, u"Příliš žluťoučký kůň"_s, u"Částka"_s, u"Arial"_s},
        {204, 1251, u"Итого по счёту"_s, u"Сумма"_s, u"Arial"_s},
        {0, 1252, u"Ação São João"_s, u"Preço"_s, u"Arial"_s},
        {161, 1253, u"Σύνολο"_s, u"Ποσό"_s, u"Arial"_s},
        {162, 1254, u"Toplam ğüşıöç"_s, u"Tutar"_s, u"Arial"_s},
        {177, 1255, u"סך הכל"_s, u"סכום"_s, u"Arial"_s},
        {178, 1256, u"المجموع"_s, u"المبلغ"_s, u"Arial"_s},
        {186, 1257, u"Kopā ņemot"_s, u"Summa"_s, u"Arial"_s},
        {163, 1258, u"Đơn giá"_s, u"Giá"_s, u"Arial"_s},
        {222, 874, u"รวมทั้งสิ้น"_s, u"จำนวน"_s, u"Tahoma"_s},
        {128, 932, u"合計金額"_s, u"金額"_s, u"ＭＳ ゴシック"_s},
        {129, 949, u"합계"_s, u"금액"_s, u"굴림"_s},
        {134, 936, u"合计金额"_s, u"金额"_s, u"宋体"_s},
        {136, 950, u"合計金額"_s, u"金額"_s, u"細明體"_s},
    };
    for (const CodePageCase& c : cases) {
        SCOPED_TRACE(c.codePage);
        for (const bool onPage : {false, true}) {
            const QByteArray bytes = templateIn(c, onPage);
            ASSERT_FALSE(isUtf8(bytes));
            const Template t = readTemplate(bytes).report;
            const ReportObject& m = t.pages[0].bands[0].objects[0];
            EXPECT_EQ(m.text, c.text + u" [ds.\""_s + c.field + u"\"]"_s);
            EXPECT_EQ(m.dataField, c.field);
            EXPECT_EQ(m.font.name, c.font);
            EXPECT_TRUE(t.writtenInCodePage);

            // The field name finds its column: the value prints after the fixed text.
            Report r;
            r.loadFromData(bytes);
            MemoryDataSource ds({c.field});
            ds.addRow({u"42"_s});
            r.setDataSource(u"ds"_s, &ds);
            ASSERT_TRUE(r.prepare());
            EXPECT_EQ(enginetest::texts(r.pages(), 0), QStringList{c.text + u" 42"_s});

            // Written back in the same code page, it reads the same.
            const QByteArray written = writeTemplate(t);
            EXPECT_FALSE(isUtf8(written));
            EXPECT_TRUE(written.contains(common::toCodePage(c.text, c.codePage)));
            EXPECT_EQ(readTemplate(written).report.pages[0].bands[0].objects[0].text, m.text);
        }
    }
}

TEST(CodePages, TheTemplatesOwnCodePageServesFontsWithoutOne) {
    // DEFAULT_CHARSET (1) names no code page: the commonest character set of the file does.
    QByteArray bytes =
        common::toCodePage(u"<TfrxReport><TfrxReportPage Name=\"P\">"
                           "<TfrxReportTitle Name=\"T\" Height=\"40\">"
                           "<TfrxMemoView Name=\"A\" Font.Charset=\"1\" Text=\"Итого\"/>"
                           "<TfrxMemoView Name=\"B\" Font.Charset=\"204\" Text=\"Всего\"/>"
                           "</TfrxReportTitle></TfrxReportPage></TfrxReport>"_s,
                           1251);
    Template t = readTemplate(bytes).report;
    EXPECT_EQ(t.codePage, 1251);
    EXPECT_EQ(t.pages[0].bands[0].objects[0].text, u"Итого"_s);

    // No character set at all, a stray byte among UTF-8 Cyrillic letters (a printer's name
    // written by the designer of a Russian machine): the letters say Windows-1251.
    bytes = "<TfrxReport PrintOptions.Printer=\"\xEA\xEE\xEF\xE8\xFF\"><TfrxReportPage Name=\"P\">"
            "<TfrxReportTitle Name=\"T\" Height=\"40\"><TfrxMemoView Name=\"A\" "
            "Text=\"\xD0\x98\xD1\x82\xD0\xBE\xD0\xB3\xD0\xBE\"/></TfrxReportTitle>"
            "</TfrxReportPage></TfrxReport>";
    t = readTemplate(bytes).report;
    EXPECT_TRUE(t.attributes.contains({u"PrintOptions.Printer"_s, u"копия"_s}));
    EXPECT_EQ(t.pages[0].bands[0].objects[0].text, u"Итого"_s);
    EXPECT_FALSE(t.writtenInCodePage); // mostly UTF-8: written back as UTF-8

    // Nothing says otherwise: Windows-1250, as Czech files have always been read.
    bytes = "<TfrxReport><TfrxReportPage Name=\"P\"><TfrxReportTitle Name=\"T\" Height=\"40\">"
            "<TfrxMemoView Name=\"A\" Text=\"\x8A\x9D\xE1va\"/></TfrxReportTitle>"
            "</TfrxReportPage></TfrxReport>";
    t = readTemplate(bytes).report;
    EXPECT_EQ(t.codePage, 1250);
    EXPECT_EQ(t.pages[0].bands[0].objects[0].text, u"Šťáva"_s);
}
