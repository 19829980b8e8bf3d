#include "prehledy/render/auto_columns.h"

#include "engine/expr/variables.h"
#include "engine/layout/layout.h"
#include "engine/template/reader.h"

#include <QStringList>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
namespace render = prehledy::render;

namespace {

QString distFile(const QString& name) {
    return qEnvironmentVariable("PREHLEDY_SOURCE_DIR") + u"/prehledy/dist/"_s + name;
}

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
        EXPECT_FALSE(r.report.pages.empty()) << name.toStdString();
        EXPECT_TRUE(r.warnings.isEmpty())
            << name.toStdString() << ": " << r.warnings.join(u"; "_s).toStdString();
    }
}

TEST(DefaultTemplates, MarkersBecomeOneCellPerColumnSharingTheWidth) {
    engine::Template t = engine::readTemplateFile(distFile(u"vzor.fr3"_s)).report;
    const QList<render::AutoColumn> columns = {{u"nazev"_s, 30, false},
                                               {u"castka"_s, 12, true},
                                               {u"pdf"_s, 4, false, true},
                                               {u"datum"_s, 10, false}};
    ASSERT_TRUE(render::expandAutoColumns(t, u"frxDBDataset1"_s, columns));
    const auto headers = objectsNamed(t, u"AutoHlavicka"_s);
    const auto values = objectsNamed(t, u"AutoHodnota"_s);
    ASSERT_EQ(headers.size(), 4u);
    ASSERT_EQ(values.size(), 4u);
    // A blob column has its header and an empty cell (its bytes are no text).
    EXPECT_EQ(headers[2]->text, u"pdf"_s);
    EXPECT_TRUE(values[2]->text.isEmpty());
    EXPECT_EQ(headers[1]->text, u"castka"_s);
    EXPECT_EQ(values[1]->text, u"[frxDBDataset1.\"castka\"]"_s);
    EXPECT_EQ(values[1]->hAlign, engine::HAlign::Right);
    EXPECT_EQ(values[0]->hAlign, engine::HAlign::Left);
    EXPECT_GT(values[0]->width, values[1]->width);
    EXPECT_NEAR(values[3]->left + values[3]->width, 718.11, 0.5);
    EXPECT_NEAR(values[1]->left, values[0]->width, 0.01);
    EXPECT_FALSE(t.pages[0].landscape);

    engine::Template plain = engine::readTemplateFile(distFile(u"prazdny_vystup.fr3"_s)).report;
    EXPECT_FALSE(render::expandAutoColumns(plain, u"frxDBDataset1"_s, columns));
}

TEST(DefaultTemplates, ManyColumnsTurnThePageToLandscape) {
    engine::Template t = engine::readTemplateFile(distFile(u"vzor.fr3"_s)).report;
    QList<render::AutoColumn> columns;
    for (int i = 0; i < 16; ++i)
        columns.append({u"sloupec"_s + QString::number(i), 8, false});
    ASSERT_TRUE(render::expandAutoColumns(t, u"frxDBDataset1"_s, columns));
    EXPECT_TRUE(t.pages[0].landscape);
    const auto values = objectsNamed(t, u"AutoHodnota"_s);
    ASSERT_EQ(values.size(), 16u);
    EXPECT_NEAR(values.back()->left + values.back()->width, (297 - 20) * 96 / 25.4, 0.5);
    EXPECT_NEAR(objectsNamed(t, u"MemoTitul"_s)[0]->width, (297 - 20) * 96 / 25.4, 0.5);
}

TEST(DefaultTemplates, MainTemplateShowsTitleSubtitleAndEveryColumnOfEveryRow) {
    engine::Template t = engine::readTemplateFile(distFile(u"vzor.fr3"_s)).report;
    engine::MemoryDataSource data({u"cislo"_s, u"firma"_s, u"castka"_s});
    for (int i = 1; i <= 60; ++i)
        data.addRow({i, u"Firma č. %1"_s.arg(i), i * 100.5});
    render::expandAutoColumns(
        t, u"frxDBDataset1"_s,
        {{u"cislo"_s, 6, true}, {u"firma"_s, 20, false}, {u"castka"_s, 12, true}});
    engine::expr::Variables variables;
    variables.set(u"titul"_s, engine::expr::Value(u"'Přehled faktur (12)'"_s));
    variables.set(u"podtitul"_s, engine::expr::Value(u"'Datum od >= 01.01.2024'"_s));
    engine::LayoutEnvironment env;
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
    for (int i = 1; i <= 60; ++i)
        EXPECT_TRUE(texts.contains(u"Firma č. %1"_s.arg(i))) << i;
    EXPECT_TRUE(layout.warnings().isEmpty()) << layout.warnings().join(u"; "_s).toStdString();
}

} // namespace
