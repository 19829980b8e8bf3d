#pragma once
// The per-record PDF attachments of the main data query (blob columns PDF, PDF2, PDF3) merged
// with the rendered report into the report folder's "prehled.pdf".

#include "prehledy/render/pdf_merge.h"

#include <QString>
#include <QStringList>

namespace db {
class Query;
}

namespace prehledy::render {

// The attachment columns the query has, by their names in the query, in the order PDF, PDF2,
// PDF3 (names compared ignoring letter case).
QStringList pdfColumns(const db::Query& query);

struct AttachmentMerge {
    int numbers = 0;         // attachment numbers used (NULL values use up their number)
    QStringList attachments; // the attachment files that were merged, in order
    MergeResult merge;
};

// Writes every attachment of every record to reportFolder + "prehled_" + n + ".pdf", numbered
// record by record and column by column from 1, and merges, into reportFolder + "prehled.pdf",
// that file first when `reportRendered` (this run wrote it), then the attachments in their
// numbered order. No other file of the folder is taken in. The numbered files are removed
// afterwards. When nothing can be merged "prehled.pdf" stays as the run left it (a stale one
// of an earlier run is removed when this run rendered none). The query ends on its first row.
AttachmentMerge mergePdfAttachments(db::Query& query, const QString& reportFolder,
                                    bool reportRendered);

} // namespace prehledy::render
