#pragma once
// Reads a template file into the model. Tolerant of files as they are found: bytes that are
// not UTF-8 are read as Windows-1250, text after the root element is ignored, numbers may use
// a decimal comma. What the engine does not render is listed in `warnings`.

#include "common/error.h"
#include "engine/template/model.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace engine {

// A template that cannot be read at all (not XML, unknown root, missing parent template). The
// place names the file when it is known and, for XML errors, the line; column() goes with it.
class TemplateError : public common::Error {
public:
    explicit TemplateError(const QString& message, const common::Place& place = {},
                           qint64 column = -1);
    qint64 column() const { return column_; } // 1-based; -1: unknown

private:
    qint64 column_;
};

struct ReadResult {
    Template report;
    QStringList warnings;
};

// `baseFolder` is where a parent template of an inherited template is looked for.
// The largest template that is read, in bytes (default 256 MB; a site may set more): a larger
// one is a TemplateError before it is read into memory.
qint64 templateSizeLimit();
void setTemplateSizeLimit(qint64 bytes);
// Throws TemplateError when a template of `bytes` is over the limit.
void checkTemplateSize(qint64 bytes, const QString& path = {});

ReadResult readTemplate(const QByteArray& bytes, const QString& baseFolder = {});
ReadResult readTemplateFile(const QString& path); // throws TemplateError also for a missing file

// Bytes as UTF-8 text; every byte that is not part of a valid UTF-8 sequence is read as cp1250.
QString decodeLenient(const QByteArray& bytes);

// Text of a memo kept in `Memo.UTF8` by older writers: UTF-8 bytes stored as single-byte chars.
QString decodeUtf8Memo(const QString& value);

} // namespace engine
