#pragma once
// Windows-1250 text, the encoding of the databases, the working files and the settings files.

#include <QByteArray>
#include <QString>

namespace common {

// Characters without a cp1250 form become '?'.
QByteArray toCp1250(const QString& text);
QString fromCp1250(const QByteArray& bytes);
QString fromCp1250(const char* data, qsizetype size);

// True when every character of text has a cp1250 form.
bool fitsCp1250(const QString& text);

// Lines joined with CR LF, encoded as cp1250; a CR LF after the last line as well.
QByteArray toCp1250Lines(const QStringList& lines);

// Text file in cp1250 with CR LF line ends. Reading accepts CR LF, LF or CR.
// readCp1250File returns an empty string for a missing file; ok (when given) tells them apart.
// writeCp1250File writes under a temporary name and renames it over path: false, and the earlier
// file untouched, when any part of the write failed.
QString readCp1250File(const QString& path, bool* ok = nullptr);
bool writeCp1250File(const QString& path, const QString& text);
// Splits text into lines at CR LF, LF or CR; a line end after the last line adds no line.
QStringList splitLines(const QString& text);

} // namespace common
