// Texts that fitted their memo in the designer (Windows GDI metrics at 96 dpi) fit here too:
// the memos of the template corpus that are sized to one line of fixed text print on one line,
// none wraps or loses a word.

#include "engine/pages/text.h"
#include "engine/report.h"
#include "test_data.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace engine;

namespace {

// A memo of fixed text on one line that the template sized to one line of its font.
bool sizedToOneLine(const ReportObject& o) {
    if (o.kind != ObjectKind::Memo || !o.wordWrap || o.rotation != 0 || o.text.isEmpty() ||
        o.text.contains(u'[') || o.text.contains(u'\n') || o.text.contains(u'\r'))
        return false;
    const TextLines one = breakText(o.text, o.font, 1e9, false, o.lineSpacing);
    return o.height < 2 * one.lineHeight + 2 * o.gapY;
}

QStringList linesOf(const ReportObject& o) {
    return breakText(o.text, o.font, o.width - 2 * o.gapX, o.wordWrap, o.lineSpacing).lines;
}

template <typename F> void forEachMemo(Template& t, F f) {
    for (ReportPage& p : t.pages) {
        for (ReportObject& o : p.objects)
            f(o);
        for (Band& b : p.bands)
            for (ReportObject& o : b.objects)
                f(o);
    }
}

} // namespace

// The memos whose text our metrics measure wider than the memo's inner width (by up to 4 %:
// Arial, Arial bold, Times New Roman; Arial Narrow measured with its metric twin).
TEST(TextFit, CorpusMemosSizedToTheirTextStayOnOneLine) {
    const struct {
        const char16_t* file;
        const char16_t* memo;
    } cases[] = {
        {u"SLC-Delphi-PedidoProdVenda_Agrupa.fr3", u"Memo3"}, // "Página:"
        {u"SLC-Delphi-PedidoProdVenda_Agrupa.fr3", u"Memo5"}, // "Total:", Times New Roman
        {u"SLC-Delphi-REL_MOV_VEND_FPGNUM.fr3", u"Memo1"},    // a bold title, 500 px
        {u"SLC-Delphi-REL_MOV_VEND_FPGNUM.fr3", u"Memo12"},   // "Página:"
        {u"SLC-Delphi-REL_MOV_VEND_FPGNUM.fr3", u"Memo17"},   // Arial Narrow
        {u"SLC-Delphi-REL_MOV_VEND_FPGNUM.fr3", u"Memo18"},   // Arial Narrow
        {u"SLC-Delphi-REL_MOV_VEND_FPGNUM.fr3", u"Memo19"},   // Arial Narrow
        {u"SLC-Delphi-REL_MOV_VEND_FPGNUM.fr3", u"Memo23"},   // Arial Narrow
        {u"SLC-Delphi-REL_MOV_VEND_FPGNUM.fr3", u"Memo25"},   // Arial Narrow
        {u"SLC-Delphi-Vendas_Carne.fr3", u"Memo14"},          // "Nº Documento:"
        {u"SLC-Delphi-Vendas_Carne.fr3", u"Memo17"},          // "Data Vencimento:"
        {u"SLC-Delphi-Vendas_Carne.fr3", u"Memo32"},
    };
    for (const auto& c : cases) {
        const QString file = QString::fromUtf16(c.file), name = QString::fromUtf16(c.memo);
        Report r;
        r.loadFromFile(engineTestData(u"fr3/"_s + file));
        const ReportObject* o = r.findObject(name);
        ASSERT_NE(o, nullptr) << file.toStdString() << " " << name.toStdString();
        ASSERT_TRUE(sizedToOneLine(*o)) << name.toStdString();
        EXPECT_EQ(linesOf(*o), QStringList{o->text})
            << file.toStdString() << " " << name.toStdString() << ": " << o->text.toStdString();
    }
}

// Every such memo of the corpus, so that a change of fonts or metrics that wraps one shows.
// One memo is left out: "ENDERECOUF" in 38 px, more than twice its width in any metrics.
TEST(TextFit, NoFixedOneLineMemoOfTheCorpusWraps) {
    const QDir dir(engineTestData(u"fr3"_s));
    int checked = 0;
    for (const QString& file : dir.entryList({u"*.fr3"_s, u"*.FR3"_s})) {
        if (file == u"MukaDavid-Grafico.fr3")
            continue; // its parent template is not here
        Report r;
        r.loadFromFile(dir.filePath(file));
        forEachMemo(r.reportTemplate(), [&](const ReportObject& o) {
            if (!sizedToOneLine(o) || o.text == u"ENDERECOUF")
                return;
            ++checked;
            EXPECT_EQ(linesOf(o).size(), 1) << file.toStdString() << " " << o.name.toStdString()
                                            << ": " << o.text.toStdString();
        });
    }
    EXPECT_GE(checked, 80); // 90 when written
}

// The tolerance is small: a text clearly wider than its memo still wraps between words.
TEST(TextFit, ClearlyWiderTextsStillWrap) {
    FontSpec arial;
    arial.name = u"Arial"_s;
    arial.height = -13;
    const QString text = u"Odběratel svým podpisem potvrzuje převzetí zboží"_s;
    const double width = fontMetrics(arial).horizontalAdvance(text);
    EXPECT_EQ(breakText(text, arial, width / 1.01, true, 0).lines.size(), 1);
    EXPECT_EQ(breakText(text, arial, width / 1.05, true, 0).lines,
              (QStringList{u"Odběratel svým podpisem potvrzuje převzetí"_s, u"zboží"_s}));
    EXPECT_GT(breakText(u"Celkem"_s, arial, 10, true, 0).lines.size(), 1); // between letters
}
