// The real-world templates of data/fr3 (see its SOURCES.md) load and prepare against small
// generated data sets of the fields each names; the PDF of each passes qpdf --check.
// Set ENGINE_CORPUS_OUT to a folder to keep the PDFs for looking at them.

#include "engine/report.h"
#include "engine/template/reader.h"
#include "pdf_check.h"
#include "test_data.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <memory>

using namespace Qt::StringLiterals;

using namespace engine;

namespace {

// Fields named in the template's texts and conditions, by dataset (upper-cased).
std::map<QString, QStringList> namedFields(const QByteArray& bytes, QSet<QString>& numeric) {
    std::map<QString, QStringList> out;
    QString text = QString::fromUtf8(bytes);
    text.replace(u"&#34;"_s, u"\""_s).replace(u"&quot;"_s, u"\""_s);
    static const QRegularExpression field(uR"re(([A-Za-z_][A-Za-z0-9_]*)\."([^"&<>]+)")re"_s);
    static const QRegularExpression aggregate(uR"re((SUM|AVG|MIN|MAX)\(([^)]*)\))re"_s,
                                              QRegularExpression::CaseInsensitiveOption);
    for (auto it = field.globalMatch(text); it.hasNext();) {
        auto m = it.next();
        QStringList& list = out[m.captured(1).toUpper()];
        if (!list.contains(m.captured(2)))
            list << m.captured(2);
    }
    for (auto it = aggregate.globalMatch(text); it.hasNext();) {
        auto m = it.next();
        for (auto f = field.globalMatch(m.captured(2)); f.hasNext();)
            numeric.insert(f.next().captured(2));
    }
    return out;
}

} // namespace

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
        QSet<QString> numeric;
        auto fields = namedFields(bytes, numeric);
        std::vector<std::unique_ptr<MemoryDataSource>> sources;
        QSet<QString> names;
        for (const auto& d : r.reportTemplate().datasets)
            names << d.dataSetName.toUpper() << d.dataSet.toUpper();
        for (const auto& p : r.reportTemplate().pages)
            for (const auto& b : p.bands)
                if (!b.dataSetName.isEmpty())
                    names << b.dataSetName.toUpper();
        for (const QString& ds : names) {
            if (ds.isEmpty())
                continue;
            QStringList cols = fields.count(ds) ? fields[ds] : QStringList{u"ID"_s};
            auto src = std::make_unique<MemoryDataSource>(cols);
            for (int row = 1; row <= 6; ++row) {
                std::vector<QVariant> values;
                for (const QString& c : cols)
                    values.push_back(numeric.contains(c)
                                         ? QVariant(row * 10.5)
                                         : QVariant(c + u" "_s + QString::number((row + 1) / 2)));
                src->addRow(values);
            }
            r.setDataSource(ds, src.get());
            sources.push_back(std::move(src));
        }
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
