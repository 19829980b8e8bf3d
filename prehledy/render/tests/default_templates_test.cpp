/*
 * Checks the delivered default templates from reading to finished PDF. Most tests load a template,
 * let `expandAutoColumns` replace the marker cells by one header and one value cell per column,
 * and then inspect the cells' geometry. Two of them go on to lay out rows from memory and look for
 * the expected texts in the prepared pages or in an exported PDF. Expected widths are in pixels at
 * 96 per inch, taken from A4 page sizes less 20 mm of margins.
 */
#include "prehledy/render/auto_columns.h"

#include "test_support.h"

#include "engine/export/pdfexport.h"
#include "engine/expr/variables.h"
#include "engine/layout/layout.h"
#include "engine/pages/text.h"
#include "engine/template/reader.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
namespace render = prehledy::render;

namespace {

QString distFile(const QString& name) {
    // The folder comes from the environment; without the variable the path starts at the root and
    // the templates are not found.
    return qEnvironmentVariable("PREHLEDY_SOURCE_DIR") + u"/prehledy/dist/"_s + name;
}

// Collects by prefix in page, band and object order, so "AutoHodnota" finds AutoHodnota1,
// AutoHodnota2 and so on in column order. The pointers lead into the template, which must outlive
// them and must not have its object lists changed meanwhile.
std::vector<const engine::ReportObject*> objectsNamed(const engine::Template& t,
                                                      const QString& prefix) {
    std::vector<const engine::ReportObject*> out;
    for (const auto& page : t.pages)
        for (const auto& band : page.bands)
            for (const auto& o : band.objects)
                if (o.name.startsWith(prefix))
                    out.push_back(&o);
    return out;
}

// Every text item of the prepared pages, page by page, in item order.
QStringList pageTexts(const engine::PreparedPages& pages) {
    QStringList out;
    for (int i = 0; i < pages.count(); ++i)
        for (const engine::PageItem& item : pages.page(i)->items)
            if (item.kind == engine::ItemKind::Text && !item.text.isEmpty())
                out << item.text;
    return out;
}

TEST(DefaultTemplates, AllThreeAreReadWithoutWarnings) {
    for (const QString& name : {u"vzor.fr3"_s, u"vzor_graf.fr3"_s, u"prazdny_vystup.fr3"_s}) {
        const engine::ReadResult r = engine::readTemplateFile(distFile(name));
        // Checked besides the warnings, because a report without pages could otherwise pass as a
        // quiet success.
        EXPECT_FALSE(r.report.pages.empty()) << name.toStdString();
        EXPECT_TRUE(r.warnings.isEmpty())
            << name.toStdString() << ": " << r.warnings.join(u"; "_s).toStdString();
    }
}

TEST(DefaultTemplates, MarkersBecomeOneCellPerColumnSharingTheWidth) {
    engine::Template t = engine::readTemplateFile(distFile(u"vzor.fr3"_s)).report;
    // The number is the width in characters; the first flag makes `castka` right-aligned below,
    // and the second marks `pdf` as a blob column.
    const QList<render::AutoColumn> columns = {{u"nazev"_s, 30, false},
                                               {u"castka"_s, 12, true},
                                               {u"pdf"_s, 4, false, true},
                                               {u"datum"_s, 10, false}};
    ASSERT_TRUE(render::expandAutoColumns(t, u"frxDBDataset1"_s, columns));
    const auto headers = objectsNamed(t, u"AutoHlavicka"_s);
    const auto values = objectsNamed(t, u"AutoHodnota"_s);
    // These must stop the test on failure, since the lines below index into both lists.
    ASSERT_EQ(headers.size(), 4u);
    ASSERT_EQ(values.size(), 4u);
    // A blob column has its header and an empty cell (its bytes are no text).
    EXPECT_EQ(headers[2]->text, u"pdf"_s);
    EXPECT_TRUE(values[2]->text.isEmpty());
    EXPECT_EQ(headers[1]->text, u"castka"_s);
    EXPECT_EQ(values[1]->text, u"[frxDBDataset1.\"castka\"]"_s);
    EXPECT_EQ(values[1]->hAlign, engine::HAlign::Right);
    EXPECT_EQ(values[0]->hAlign, engine::HAlign::Left);
    // The 30 characters of `nazev` must earn more room than the 12 of `castka`.
    EXPECT_GT(values[0]->width, values[1]->width);
    // The last cell ends at the right margin of a portrait page: (210 - 20) * 96 / 25.4 = 718.11.
    EXPECT_NEAR(values[3]->left + values[3]->width, 718.11, 0.5);
    // The second cell starts exactly where the first one ends, so the columns leave no gap.
    EXPECT_NEAR(values[1]->left, values[0]->width, 0.01);
    EXPECT_FALSE(t.pages[0].landscape);

    // A template without marker cells has nothing to expand, which the function reports as false.
    engine::Template plain = engine::readTemplateFile(distFile(u"prazdny_vystup.fr3"_s)).report;
    EXPECT_FALSE(render::expandAutoColumns(plain, u"frxDBDataset1"_s, columns));
}

TEST(DefaultTemplates, ManyColumnsTurnThePageToLandscape) {
    engine::Template t = engine::readTemplateFile(distFile(u"vzor.fr3"_s)).report;
    QList<render::AutoColumn> columns;
    // Sixteen columns of eight characters ask for more than the portrait width offers.
    for (int i = 0; i < 16; ++i)
        columns.append({u"sloupec"_s + QString::number(i), 8, false});
    ASSERT_TRUE(render::expandAutoColumns(t, u"frxDBDataset1"_s, columns));
    EXPECT_TRUE(t.pages[0].landscape);
    const auto values = objectsNamed(t, u"AutoHodnota"_s);
    ASSERT_EQ(values.size(), 16u);
    // On the turned page the right edge moves to (297 - 20) * 96 / 25.4 = 1046.93, and the title
    // below has to be widened with it, or it would stay at the portrait width.
    EXPECT_NEAR(values.back()->left + values.back()->width, (297 - 20) * 96 / 25.4, 0.5);
    EXPECT_NEAR(objectsNamed(t, u"MemoTitul"_s)[0]->width, (297 - 20) * 96 / 25.4, 0.5);
}

TEST(DefaultTemplates, MainTemplateShowsTitleSubtitleAndEveryColumnOfEveryRow) {
    engine::Template t = engine::readTemplateFile(distFile(u"vzor.fr3"_s)).report;
    engine::MemoryDataSource data({u"cislo"_s, u"firma"_s, u"castka"_s});
    // Sixty rows do not fit on one page, so the test also covers the page break. Row 60 carries
    // the amount 6030.
    for (int i = 1; i <= 60; ++i)
        data.addRow({i, u"Firma č. %1"_s.arg(i), i * 100.5});
    render::expandAutoColumns(
        t, u"frxDBDataset1"_s,
        {{u"cislo"_s, 6, true}, {u"firma"_s, 20, false}, {u"castka"_s, 12, true}});
    engine::expr::Variables variables;
    // The value is itself an expression, a quoted text. The inner quotes are gone in the printed
    // result, which the check on the title below relies on.
    variables.set(u"titul"_s, engine::expr::Value(u"'Přehled faktur (12)'"_s));
    variables.set(u"podtitul"_s, engine::expr::Value(u"'Datum od >= 01.01.2024'"_s));
    engine::LayoutEnvironment env;
    // The data and the variables are handed over by address, so both have to live until the layout
    // has run.
    env.sources.insert(u"frxDBDataset1"_s, &data);
    env.variables = &variables;
    engine::Layout layout(t, env);
    engine::PreparedPages pages;
    ASSERT_TRUE(layout.run(pages));
    EXPECT_GE(pages.count(), 2);
    const QStringList texts = pageTexts(pages);
    EXPECT_TRUE(texts.contains(u"Přehled faktur (12)"_s));
    EXPECT_TRUE(texts.contains(u"Datum od >= 01.01.2024"_s));
    for (const QString& column : {u"cislo"_s, u"firma"_s, u"castka"_s})
        EXPECT_TRUE(texts.contains(column)) << column.toStdString();
    // Looking for each row by name shows that none is lost at the page break.
    for (int i = 1; i <= 60; ++i)
        EXPECT_TRUE(texts.contains(u"Firma č. %1"_s.arg(i))) << i;
    EXPECT_TRUE(layout.warnings().isEmpty()) << layout.warnings().join(u"; "_s).toStdString();
}

// The columns of the demo's customer list ("select ico, nazev, ulice, mesto, psc, email from
// zakaznici": char(8), varchar(60), varchar(60), varchar(40), varchar(6), varchar(60)) as the
// rendering stage describes them, and rows like demo/data.sql's.
const QList<render::AutoColumn> customerColumns = {
    {u"ico"_s, 8, false},    {u"nazev"_s, 40, false}, {u"ulice"_s, 40, false},
    {u"mesto"_s, 40, false}, {u"psc"_s, 6, false},    {u"email"_s, 40, false}};

// The third row holds the extremes: a code of eight equal wide digits and a name full of wide
// letters that cannot fit on one line of its column.
engine::MemoryDataSource customers() {
    engine::MemoryDataSource data(
        {u"ico"_s, u"nazev"_s, u"ulice"_s, u"mesto"_s, u"psc"_s, u"email"_s});
    data.addRow({u"27148611"_s, u"Řeznictví Šťastný s.r.o."_s, u"Náměstí Míru 12"_s, u"Písek"_s,
                 u"39701"_s, u"objednavky@rezeni-stastny.cz"_s});
    data.addRow({u"60720844"_s, u"Ústecká stavební, spol. s r.o."_s, u"Hrnčířská 1520"_s,
                 u"Ústí nad Labem"_s, u"40001"_s, u"faktury@ustecka-stavebni.cz"_s});
    data.addRow({u"88888888"_s, u"WWW Wholesale Wares Worldwide Warehousing s.r.o."_s,
                 u"Třída Tomáše Bati 21"_s, u"Zlín"_s, u"76001"_s, u"sevcikova@ucetni-zlin.cz"_s});
    return data;
}

// Codes and numbers are as wide as their values need in the marker's font, headers never
// wrap, long texts share the rest; the PDF shows every IČO and postcode whole.
TEST(DefaultTemplates, CustomerListPrintsCodesWholeAndLongTextsWrap) {
    engine::Template t = engine::readTemplateFile(distFile(u"vzor.fr3"_s)).report;
    ASSERT_TRUE(render::expandAutoColumns(t, u"frxDBDataset1"_s, customerColumns));
    EXPECT_FALSE(t.pages[0].landscape);
    const auto values = objectsNamed(t, u"AutoHodnota"_s);
    const auto headers = objectsNamed(t, u"AutoHlavicka"_s);
    ASSERT_EQ(values.size(), 6u);
    // Values and headers have separate fonts in the template, so each is measured with its own
    // metrics.
    const QFontMetricsF& font = engine::fontMetrics(values[0]->font);
    const QFontMetricsF& bold = engine::fontMetrics(headers[4]->font);
    // The gap lies on both sides of the text, hence twice `gapX` off the cell's width. Eight
    // digits must fit into what is left.
    EXPECT_GE(values[0]->width - 2 * values[0]->gapX, font.horizontalAdvance(u"88888888"_s));
    // Six digits are tried because the column is declared six wide, although the postcodes in the
    // rows have five.
    EXPECT_GE(values[4]->width - 2 * values[4]->gapX, font.horizontalAdvance(u"999999"_s));
    EXPECT_GE(headers[4]->width - 2 * headers[4]->gapX, bold.horizontalAdvance(u"psc"_s));
    EXPECT_GT(values[1]->width, values[0]->width * 1.5); // the long texts share the rest
    EXPECT_NEAR(values[5]->left + values[5]->width, 718.11, 0.5);

    engine::MemoryDataSource data = customers();
    engine::expr::Variables variables;
    variables.set(u"titul"_s, engine::expr::Value(u"'Adresář zákazníků (1)'"_s));
    engine::LayoutEnvironment env;
    env.sources.insert(u"frxDBDataset1"_s, &data);
    env.variables = &variables;
    engine::Layout layout(t, env);
    engine::PreparedPages pages;
    ASSERT_TRUE(layout.run(pages));
    // The PDF goes to the build folder rather than a temporary one, so that it is still there to
    // look at after the test.
    const QString pdf = qEnvironmentVariable("PREHLEDY_BINARY_DIR") + u"/prehledy/render/"_s +
                        u"default-customer-list.pdf"_s;
    ASSERT_TRUE(engine::exportPdf(pages, pdf));
    const QString text = rendertest::pdfText(pdf);
    // Splitting at white space makes the check strict: a code broken over two lines would come out
    // as two shorter words and match none of the expected ones.
    const QStringList words = text.split(QRegularExpression(u"\\s+"_s));
    for (const QString& whole : {u"27148611"_s, u"60720844"_s, u"88888888"_s, u"39701"_s,
                                 u"40001"_s, u"76001"_s, u"psc"_s, u"ico"_s, u"email"_s})
        EXPECT_TRUE(words.contains(whole)) << whole.toStdString() << "\n" << text.toStdString();
    // A long name wraps and its row grows; every cell of the row reaches its bottom.
    std::vector<const engine::PageItem*> names, codes;
    for (const engine::PageItem& it : pages.page(0)->items) {
        // Cell names count from 1, so AutoHodnota2 is the second column, `nazev`, and AutoHodnota1
        // is `ico`.
        if (it.name == u"AutoHodnota2"_s)
            names.push_back(&it);
        if (it.name == u"AutoHodnota1"_s)
            codes.push_back(&it);
    }
    ASSERT_EQ(names.size(), 3u);
    ASSERT_EQ(codes.size(), 3u);
    EXPECT_GT(names[2]->h, 1.5 * names[1]->h); // two lines or more against one
    // Both cells belong to the third row, so the one-line code must be stretched to the height of
    // the wrapped name.
    EXPECT_NEAR(codes[2]->h, names[2]->h, 0.01);
    EXPECT_TRUE(text.contains(u"Warehousing"_s));
    // A picture of the page for people (docs/), beside the PDF.
    QProcess::execute(u"pdftoppm"_s,
                      {u"-png"_s, u"-r"_s, u"80"_s, u"-singlefile"_s, pdf, pdf.chopped(4)});
}

// Columns that need more than a portrait page turn it; codes stay whole there too.
TEST(DefaultTemplates, ColumnsThatNeedMoreRoomTurnThePage) {
    engine::Template t = engine::readTemplateFile(distFile(u"vzor.fr3"_s)).report;
    QList<render::AutoColumn> columns = customerColumns;
    // Five amounts join the six text columns, which makes index 6 below the first amount.
    for (int i = 0; i < 5; ++i)
        columns.append({u"castka"_s + QString::number(i), 14, true});
    ASSERT_TRUE(render::expandAutoColumns(t, u"frxDBDataset1"_s, columns));
    EXPECT_TRUE(t.pages[0].landscape);
    const auto values = objectsNamed(t, u"AutoHodnota"_s);
    const QFontMetricsF& font = engine::fontMetrics(values[0]->font);
    EXPECT_GE(values[0]->width - 2 * values[0]->gapX, font.horizontalAdvance(u"88888888"_s));
    // The sample has 17 characters against a declared width of 14: the sign and the group
    // separators need room as well.
    EXPECT_GE(values[6]->width - 2 * values[6]->gapX,
              font.horizontalAdvance(u"-1 234 567 890,00"_s));
    EXPECT_EQ(values[6]->hAlign, engine::HAlign::Right);
    EXPECT_NEAR(values.back()->left + values.back()->width, (297 - 20) * 96 / 25.4, 0.5);
}

} // namespace
