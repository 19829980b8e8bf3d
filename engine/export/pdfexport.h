#pragma once
// PDF export of prepared pages through the PDF writer (engine/export/pdf). Fonts are embedded as
// subsets, so text is selectable and copyable. The file is written under a temporary name and
// renamed when complete.

#include "engine/pages/prepared.h"

#include <QString>

#include <functional>

namespace engine {

// Title, author, subject and creator go into the document information dictionary, which
// readers show, and into the XMP metadata.
struct PdfOptions {
    QString title;
    QString author;
    QString subject;
    QString creator;
    bool backgrounds = true;
    // PDF/A-2b for archiving: PDF/A identification, an sRGB output intent, nothing transparent.
    bool pdfA = false;
    std::function<bool(int page)> progress; // false cancels
};

// True when the file is written; false when the progress callback cancelled the export. A file
// that cannot be written throws WriteError (engine/write_error.h) naming it and the reason.
// Nothing is left behind when the export does not complete.
bool exportPdf(const PreparedPages& pages, const QString& path, const PdfOptions& options = {});

} // namespace engine
