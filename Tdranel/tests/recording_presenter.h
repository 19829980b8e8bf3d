#pragma once
// A presenter for the tests: it records the previews (their pages read back as text, and
// whether doklady held the document at that moment) and counts the designer's openings.

#include "Tdranel/generator.h"
#include "Tdranel/tests/test_server.h"

#include "engine/report.h"

#include <QDir>
#include <QTemporaryDir>

#include <functional>
#include <vector>

namespace tdraneltest {

using namespace Qt::StringLiterals;

class RecordingPresenter : public tdranel::Presenter {
public:
    struct Preview {
        QString caption;
        QString text; // of the prepared pages
        int pages = 0;
    };
    std::vector<Preview> previews;
    int designs = 0;
    // What each opening was given; the data sources live only while the designer is open,
    // so their field counts are kept here (in the order of input.sources).
    std::vector<engine::designer::DesignInput> designed;
    std::vector<std::vector<int>> designedFieldCounts;
    // Called during a preview (the person looks at it).
    std::function<void()> duringPreview;
    // When set, each preview's pages are also kept as PDF files in this folder.
    QString keepFolder;

    void preview(engine::Report& report, const QString& caption) override {
        QTemporaryDir dir;
        const QString pdf = dir.filePath(u"preview.pdf"_s);
        report.exportPdf(pdf);
        previews.push_back({caption, pdfFileText(pdf), report.pages().count()});
        if (!keepFolder.isEmpty()) {
            QDir().mkpath(keepFolder);
            QFile::remove(keepFolder + caption.section(u' ', -1) + u".pdf"_s);
            QFile::copy(pdf, keepFolder + caption.section(u' ', -1) + u".pdf"_s);
        }
        if (duringPreview)
            duringPreview();
    }
    void design(const engine::designer::DesignInput& input) override {
        ++designs;
        designed.push_back(input);
        std::vector<int> counts;
        for (const auto& source : input.sources)
            counts.push_back(source.source ? source.source->fieldCount() : -1);
        designedFieldCounts.push_back(std::move(counts));
    }
};

} // namespace tdraneltest
