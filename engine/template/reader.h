#pragma once
// Reads a template file into the model. Tolerant of files as they are found: bytes that are
// not UTF-8 are read in the code page that the character set of their object's font names
// (the template's own where the font names none; see readTemplate), text after the root element is
// ignored, numbers may use a decimal comma. What the engine does not render is listed in
// `warnings`.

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

// The largest template that is read, in bytes (default 256 MB; a site may set more): a larger
// one is a TemplateError before it is read into memory.
qint64 templateSizeLimit();
void setTemplateSizeLimit(qint64 bytes);
// Throws TemplateError when a template of `bytes` is over the limit.
void checkTemplateSize(qint64 bytes, const QString& path = {});

// `baseFolder` is where a parent template of an inherited template is looked for. `codePage` is
// the code page of texts whose font names no character set; 0: the character set the file's
// fonts name most often, else the script of its UTF-8 letters, else Windows-1250.
ReadResult readTemplate(const QByteArray& bytes, const QString& baseFolder = {}, int codePage = 0);
ReadResult readTemplateFile(const QString& path); // throws TemplateError also for a missing file

// The elements of a template file as they are stored (no parent template merged), every
// attribute decoded as readTemplate decodes it.
RawNode readTemplateTree(const QByteArray& bytes);

// Bytes as UTF-8 text; every byte that is not part of a valid UTF-8 sequence is read as cp1250.
QString decodeLenient(const QByteArray& bytes);

// The bytes of a file written in a code page, kept as they are until their code page is known:
// decodeKeepingRawBytes reads UTF-8 and marks every other byte (with `allRaw` every byte above
// 0x7F) as a private character; resolveRawBytes decodes the marked runs of a text in a code
// page. A file is taken as written in a code page (isWrittenInCodePage) when its bytes that are
// no UTF-8 far outnumber its UTF-8 sequences (for the Chinese, Japanese, Korean and Thai code
// pages, whose byte pairs often look like UTF-8: when they are at least as many).
struct Utf8Census {
    int valid = 0;   // UTF-8 sequences of two or more bytes
    int invalid = 0; // bytes above 0x7F that are part of none
};
Utf8Census utf8Census(const QByteArray& bytes);
bool isWrittenInCodePage(const Utf8Census& census, int codePage);
QString decodeKeepingRawBytes(const QByteArray& bytes, bool allRaw = false);
QString resolveRawBytes(const QString& value, int codePage);
// A template written as UTF-8 put back into code pages: the text of each element in the code
// page of its font's character set, else of the element around it, else `defaultCodePage`.
QByteArray encodeInCodePages(const QByteArray& utf8, int defaultCodePage);

// Text of a memo kept in `Memo.UTF8` by older writers: UTF-8 bytes stored as single-byte chars.
QString decodeUtf8Memo(const QString& value);

} // namespace engine
