#pragma once
// Windows-1250 text, the encoding of the databases, the working files and the settings files;
// and the other Windows code pages that files from other countries are written in.

#include <QByteArray>
#include <QString>

namespace common {

// Characters without a cp1250 form become '?'.
QByteArray toCp1250(const QString& text);
QString fromCp1250(const QByteArray& bytes);
QString fromCp1250(const char* data, qsizetype size);

// True when every character of text has a cp1250 form.
bool fitsCp1250(const QString& text);

// Text in a Windows code page by its number (1250, 1251, 1252, 874, 932, 936, 949, 950...),
// through the system's converters (cp1250 by the table above). A byte sequence the code page
// does not define becomes U+FFFD; a character without a form in the code page becomes '?'.
// An unknown code page reads and writes as cp1250.
QString fromCodePage(const QByteArray& bytes, int codePage);
QByteArray toCodePage(const QString& text, int codePage);
bool isKnownCodePage(int codePage);

// The code page of a Windows font character set (238 -> 1250, 204 -> 1251, 0 -> 1252,
// 134 -> 936, 136 -> 950, 161 -> 1253...); 0 where the set names none (1 DEFAULT_CHARSET,
// 2 SYMBOL_CHARSET, unknown numbers).
int codePageOfCharset(int charset);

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
