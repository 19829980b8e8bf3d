#pragma once
// Text helpers of the definition texts, scripts and templates.

#include <QString>

namespace common {

// Field k (from 0) of a line split at sep; a field that does not exist is empty.
QString field(const QString& line, int k, QChar sep);

// Number of pieces between separators; a separator at the very end adds no empty
// piece ("a;b;c;" has three, "a;;c" three, "" none).
int fieldCount(const QString& line, QChar sep);

// Replaces every occurrence of key in text, ignoring letter case. An empty key changes nothing.
QString replaceAll(const QString& text, const QString& key, const QString& value);

// Maps every cp1250 letter with a diacritic or a stroke to its base letter (Š to S, ł to l,
// Đ to D); every other character, ß, × and ÷ included, stays.
QString withoutDiacritics(const QString& text);

// The text escaped for XML and HTML content and attributes in double quotes (& < > "), with
// every character that XML 1.0 forbids (control characters other than tab, line feed and
// carriage return, U+FFFE, U+FFFF, a lone surrogate) replaced by U+FFFD, so that the file
// always parses.
QString escapeXmlText(const QString& text);

// A line from outside (a server's answer) fit for a log: control characters (line breaks
// too) and characters that no font shows become '?', and a line longer than maxLength is cut
// there and ends with "...".
QString printableLine(const QString& text, qsizetype maxLength = 300);

} // namespace common
