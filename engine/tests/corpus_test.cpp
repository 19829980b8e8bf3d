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
#include <QTemporaryDir>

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
    QDir dir(engineTestData(u"corpus"_s));
    const QStringList files = dir.entryList({u"*.fr3"_s, u"*.FR3"_s}, QDir::Files);
    ASSERT_GE(files.size(), 31);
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
