// The real-world templates of data/fr3 and data/corpus (see their SOURCES.md) load, their
// scripts compile, and they prepare against small generated data sets of the fields each names;
// the PDF of each passes qpdf --check. Set ENGINE_CORPUS_OUT to a folder to keep the PDFs for
// looking at them.

#include "corpus_data.h"
#include "engine/report.h"
#include "engine/script/script.h"
#include "engine/template/reader.h"
#include "pdf_check.h"
#include "test_data.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <map>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

using namespace engine;

TEST(Corpus, TemplatesLoadAndPrepare) {
    QDir dir(engineTestData(u"fr3"_s));
    QString keep = qEnvironmentVariable("ENGINE_CORPUS_OUT");
    QTemporaryDir tmp;
    QDir outDir(keep.isEmpty() ? tmp.path() : keep);
    outDir.mkpath(u"."_s);
    int withPages = 0, total = 0;
    for (const QString& name : dir.entryList({u"*.fr3"_s, u"*.FR3"_s}, QDir::Files)) {
        SCOPED_TRACE(name.toStdString());
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QByteArray bytes = f.readAll();
        Report r;
        if (name == u"MukaDavid-Grafico.fr3") {
            EXPECT_THROW(r.loadFromFile(f.fileName()), TemplateError); // its parent is not here
            continue;
        }
        ++total;
        r.loadFromFile(f.fileName());
        const auto data = enginetest::attachGeneratedData(r, bytes);
        ASSERT_TRUE(r.prepare());
        if (r.pages().count() > 0)
            ++withPages;
        const QString pdf = outDir.filePath(QFileInfo(name).completeBaseName() + u".pdf"_s);
        ASSERT_TRUE(r.exportPdf(pdf));
        QString check;
        EXPECT_EQ(enginetest::qpdfCheck(pdf, &check), 0) << check.toStdString();
        if (!keep.isEmpty()) {
            QFile w(outDir.filePath(QFileInfo(name).completeBaseName() + u".warnings.txt"_s));
            if (w.open(QIODevice::WriteOnly))
                w.write(r.warnings().join(u"\n"_s).toUtf8());
        }
        // Unsupported parts are listed, never passed over in silence.
        if (bytes.contains("TfrxBarCodeView") || bytes.contains("TfrxChartView")) {
            EXPECT_FALSE(r.warnings().isEmpty());
        }
        // Dialog pages are read into the report's dialogs (shown when a host is set).
        if (bytes.contains("TfrxDialogPage")) {
            EXPECT_FALSE(r.dialogs().isEmpty()) << name.toStdString();
        }
    }
    EXPECT_EQ(total, 13);
    EXPECT_GE(withPages, 12);
}

TEST(Corpus, LargerCorpusLoadsCompilesAndPrepares) {
    for (const auto& [folder, least] : {std::pair{u"corpus"_s, 50}, std::pair{u"corpus3"_s, 30}}) {
        QDir dir(engineTestData(folder));
        const QStringList files = dir.entryList({u"*.fr3"_s, u"*.FR3"_s}, QDir::Files);
        ASSERT_GE(files.size(), least);
        const QString keep = qEnvironmentVariable("ENGINE_CORPUS_OUT");
        QTemporaryDir tmp;
        QDir outDir(keep.isEmpty() ? tmp.path() : keep);
        outDir.mkpath(u"."_s);
        for (const QString& name : files) {
            SCOPED_TRACE(name.toStdString());
            QFile f(dir.filePath(name));
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            const QByteArray bytes = f.readAll();
            Report r;
            r.loadFromFile(f.fileName());
            ASSERT_FALSE(r.reportTemplate().pages.empty());

            try {
                (void)script::Script::compile(r.reportTemplate().scriptText);
            } catch (const expr::Error& e) {
                ADD_FAILURE() << "script does not compile: " << e.text().toStdString();
            }

            const auto data = enginetest::attachGeneratedData(r, bytes);
            ASSERT_TRUE(r.prepare());
            EXPECT_GT(r.pages().count(), 0);
            const QString pdf = outDir.filePath(QFileInfo(name).completeBaseName() + u".pdf"_s);
            ASSERT_TRUE(r.exportPdf(pdf));
            QString check;
            EXPECT_EQ(enginetest::qpdfCheck(pdf, &check), 0) << check.toStdString();
            if (!keep.isEmpty()) {
                QFile w(outDir.filePath(QFileInfo(name).completeBaseName() + u".warnings.txt"_s));
                if (w.open(QIODevice::WriteOnly))
                    w.write(r.warnings().join(u"\n"_s).toUtf8());
            }
        }
    }
}

namespace {

// The fixed texts of a template's printing bands: memo texts without expressions that no script
// handler of the memo or of its band may change or hide.
QStringList fixedTexts(const Template& t) {
    QStringList out;
    const auto scripted = [&](const QString& name, const QString& handler) {
        return !handler.isEmpty() || t.scriptText.contains(QRegularExpression(
                                         u"\\b"_s + QRegularExpression::escape(name) + u"\\s*\\."_s,
                                         QRegularExpression::CaseInsensitiveOption));
    };
    for (const auto& p : t.pages)
        for (const auto& b : p.bands) {
            if (!b.visible || b.kind == BandKind::Overlay || scripted(b.name, b.onBeforePrint))
                continue;
            for (const auto& o : b.objects) {
                if (o.kind != ObjectKind::Memo || !o.visible || o.text.trimmed().isEmpty() ||
                    o.text.contains(u'[') || o.allowHtmlTags || scripted(o.name, o.onBeforePrint))
                    continue;
                out << o.text.simplified();
            }
        }
    return out;
}

QString squeezed(QString s) {
    s.remove(QRegularExpression(u"\\s+"_s));
    return s;
}

} // namespace

// At least 98 % of the fixed texts of printing bands of the whole corpus reach the text of the
// PDF (pdftotext): what a template says is printed, whatever its code page or era.
TEST(Corpus, FixedTextsReachThePdf) {
    // Templates whose fixed texts cannot print against generated data, with the reason.
    const std::map<QString, const char*> knownFailures = {
        {u"bogdanpolak-02-CustomerSales-MasterDetail.fr3"_s,
         "the master band's filter (COUNTRY = 'Canada') keeps none of the generated rows"}};
    QTemporaryDir tmp;
    int texts = 0, found = 0;
    QStringList missing;
    for (const QString& folder : {u"fr3"_s, u"corpus"_s, u"corpus3"_s}) {
        QDir dir(engineTestData(folder));
        for (const QString& name : dir.entryList({u"*.fr3"_s, u"*.FR3"_s}, QDir::Files)) {
            QFile f(dir.filePath(name));
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            const QByteArray bytes = f.readAll();
            if (bytes.contains("<inherited ParentReport="))
                continue; // its parent is not kept
            if (knownFailures.count(name))
                continue;
            Report r;
            r.loadFromFile(f.fileName());
            const auto data = enginetest::attachGeneratedData(r, bytes);
            ASSERT_TRUE(r.prepare()) << name.toStdString();
            const QString pdf = tmp.filePath(name + u".pdf"_s);
            ASSERT_TRUE(r.exportPdf(pdf));
            const QString text = squeezed(enginetest::pdfText(pdf));
            for (const QString& fixed : fixedTexts(r.reportTemplate())) {
                ++texts;
                if (text.contains(squeezed(fixed)))
                    ++found;
                else
                    missing << name + u": "_s + fixed.left(60);
            }
        }
    }
    ASSERT_GT(texts, 300);
    EXPECT_GE(found * 100, texts * 98) << found << " of " << texts << " reach the PDF; missing:\n"
                                       << missing.join(u"\n"_s).toStdString();
}
