#pragma once
// Merging PDF files in process (libqpdf): the pages of the inputs, in the order given, into one
// document. The result is written to a temporary name beside the output and renamed over it,
// so that a reader never sees half a file.

#include <QString>
#include <QStringList>

namespace prehledy::render {

struct MergeResult {
    bool ok = false;     // the output was written
    int pages = 0;       // pages in the output
    QStringList skipped; // inputs that could not be read as PDF (left out)
    QString error;       // why nothing was written
};

// Inputs that cannot be read are left out and named in `skipped`; when no input can be read,
// or writing fails, the output is left as it was.
MergeResult mergePdfFiles(const QStringList& inputs, const QString& output);

} // namespace prehledy::render
