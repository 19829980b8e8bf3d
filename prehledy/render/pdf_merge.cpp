#include "prehledy/render/pdf_merge.h"

#include "common/files.h"

#include <QFile>

#include <qpdf/ClosedFileInputSource.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <exception>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace prehledy::render {
namespace {

// One input document; its pages' contents are read from it again while the output is written,
// so it lives until then. The file is opened only while it is being read, so that a thousand
// attachments do not use a thousand file handles.
struct Source {
    std::shared_ptr<ClosedFileInputSource> input;
    std::unique_ptr<QPDF> pdf;
};

} // namespace

MergeResult mergePdfFiles(const QStringList& inputs, const QString& output) {
    MergeResult result;
    const QString temporary = output + u".part"_s;
    try {
        QPDF merged;
        merged.emptyPDF();
        QPDFPageDocumentHelper target(merged);
        std::vector<Source> sources;
        sources.reserve(size_t(inputs.size()));
        for (const QString& path : inputs) {
            Source s;
            const QByteArray name = QFile::encodeName(path);
            s.input = std::make_shared<ClosedFileInputSource>(name.constData());
            s.pdf = std::make_unique<QPDF>();
            s.pdf->setSuppressWarnings(true);
            s.input->stayOpen(true);
            std::vector<QPDFPageObjectHelper> pages;
            try {
                s.pdf->processInputSource(s.input);
                pages = QPDFPageDocumentHelper(*s.pdf).getAllPages();
            } catch (const std::exception&) {
                s.input->stayOpen(false);
                result.skipped << path;
                continue;
            }
            for (QPDFPageObjectHelper& page : pages) {
                target.addPage(page, false);
                ++result.pages;
            }
            s.input->stayOpen(false);
            sources.push_back(std::move(s));
        }
        if (result.pages == 0) {
            result.error = u"no pages to merge"_s;
            return result;
        }
        QFile::remove(temporary);
        // The writer keeps the name's pointer until it has written: the bytes must live as
        // long as the writer does.
        const QByteArray temporaryName = QFile::encodeName(temporary);
        QPDFWriter writer(merged, temporaryName.constData());
        writer.write();
    } catch (const std::exception& e) {
        QFile::remove(temporary);
        result.error = QString::fromLocal8Bit(e.what());
        result.pages = 0;
        return result;
    }
    if (!common::replaceFile(temporary, output)) {
        QFile::remove(temporary);
        result.error = u"cannot replace "_s + output;
        result.pages = 0;
        return result;
    }
    result.ok = true;
    return result;
}

} // namespace prehledy::render
