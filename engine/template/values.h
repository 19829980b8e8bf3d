#pragma once
// Property values as the template format writes them: numbers with either decimal separator,
// Windows colour integers, Boolean words, enumeration names or ordinals.

#include <QByteArray>
#include <QColor>
#include <QString>
#include <QStringList>

namespace engine {

constexpr int ColorNone = 536870911; // "no colour", transparent

double parseNumber(const QString& text, double fallback = 0, bool* ok = nullptr);
QString formatNumber(double value); // shortest text with '.' as separator
bool parseBool(const QString& text, bool fallback = false);

// Windows colour integer (BGR, negative = system colour) to a colour; "none" gives an invalid
// colour (transparent).
QColor parseColor(const QString& text, const QColor& fallback = QColor());
QColor colorFromInt(qint64 value);
// The integer the format writes for a colour; an invalid colour writes ColorNone.
qint64 colorToInt(const QColor& color);

// Index of `text` among the enumeration `names`, accepting the ordinal as a number too;
// `fallback` when neither matches.
int parseEnum(const QString& text, const QStringList& names, int fallback);

// The image inside stored picture bytes: from the first PNG, JPEG, BMP or GIF signature on
// (a graphic class name or stream header may come before it); empty when there is none.
QByteArray imageBytes(const QByteArray& data);

// The most pixels a picture from the data or a linked file may have (default 50 million, a
// photo of a good camera; a site may set more). Decoding pictures (QImageReader) is bounded to
// the memory of that many pixels as well.
qint64 picturePixelLimit();
void setPicturePixelLimit(qint64 pixels);
// The pixels of an encoded picture as its header tells them (0 when it does not).
qint64 picturePixels(const QByteArray& image);

// Pixels at 96 dpi <-> millimetres and points
constexpr double PixelsPerMm = 96.0 / 25.4;
constexpr double PointsPerPixel = 72.0 / 96.0;

} // namespace engine
