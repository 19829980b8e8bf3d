#pragma once
// The document information dictionary (Info) of a written PDF: Qt's PDF writer puts only the
// title and the creator there (author and subject go only into XMP metadata), and readers show
// the Info dictionary. The missing entries are added as an incremental update appended to the
// file, so the pages already written are not copied again.

#include <QString>

namespace engine {

struct DocumentInfo {
    QString author;
    QString subject;
};

// Adds (or replaces) /Author and /Subject in the Info dictionary of the PDF at path; empty
// values are left out, and nothing is written when both are empty. Throws WriteError
// (engine/write_error.h) when the file cannot be read as a PDF or not be written.
void addDocumentInfo(const QString& path, const DocumentInfo& info);

} // namespace engine
