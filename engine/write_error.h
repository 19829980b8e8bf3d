#pragma once
// The error of an engine output that cannot be written: a PDF or HTML export, a picture beside
// the HTML page, a pages file.

#include "common/error.h"

#include <QByteArray>
#include <QSaveFile>
#include <QString>

namespace engine {

using namespace Qt::StringLiterals;

// message(): "FILE cannot be written: REASON"; place().file: the file; reason(): the system's
// or Qt's text alone, for callers that word the message themselves.
class WriteError : public common::Error {
public:
    WriteError(const QString& file, const QString& reason)
        : common::Error(u"%1 cannot be written: %2"_s.arg(file, reason),
                        common::Place::inFile(file)),
          reason_(reason) {}

    const QString& reason() const { return reason_; }

private:
    QString reason_;
};

// Writes data to a temporary file beside path and renames it over path when complete, so that
// a reader never sees half a file. Throws WriteError.
inline void writeWholeFile(const QString& path, const QByteArray& data) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit())
        throw WriteError(path, file.errorString());
}

} // namespace engine
