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

} // namespace common
