/*
 * Converts between the text that templates store and C++ values such as numbers, Booleans, colours
 * and enumeration entries, and also finds and measures encoded pictures. The parsers answer bad
 * input with the caller's fallback and do not throw. Colour text runs through parseColor into
 * colorFromInt, and colorToInt packs a colour back in the same byte order. The pixel limit is the
 * one piece of mutable state; it is atomic, and setting it also sets the allocation limit of
 * QImageReader.
 */
#include "engine/template/values.h"

#include <QBuffer>
#include <QImageReader>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace engine {

// Both separators become a point first, so "1,5" and "1.5" give 1.5, while "1.234,5" turns into
// "1.234.5" and gives the fallback. `ok` tells a failed parse from a stored value that equals the
// fallback.
double parseNumber(const QString& text, double fallback, bool* ok) {
    QString t = text.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool good = false;
    double v = t.toDouble(&good);
    if (ok)
        *ok = good;
    return good ? v : fallback;
}

QString formatNumber(double value) {
    // The tolerance hides rounding noise: 3.0000000001 is written as 3. Other values keep at most
    // ten significant digits, so a third becomes 0.3333333333.
    if (std::abs(value - std::round(value)) < 1e-9)
        return QString::number(qint64(std::llround(value)));
    return QString::number(value, 'g', 10);
}

bool parseBool(const QString& text, bool fallback) {
    if (text.compare(u"True", Qt::CaseInsensitive) == 0 || text == u"1")
        return true;
    if (text.compare(u"False", Qt::CaseInsensitive) == 0 || text == u"0")
        return false;
    return fallback;
}

QColor colorFromInt(qint64 v) {
    if (v == ColorNone || v == 0x1FFFFFFF)
        return {};
    // Masking works for negative values as well: -16777211 has the low byte 5 and gives white.
    if (v < 0 || v >= 0x1000000) {
        // System colours: the low byte is the index of the Windows system colour.
        switch (v & 0xFF) {
        case 5:  // window
        case 14: // highlight text
            return QColor(255, 255, 255);
        case 15: // button face
        case 4:  // menu
            return QColor(240, 240, 240);
        case 16: // button shadow
        case 17: // gray text
            return QColor(160, 160, 160);
        case 13: // highlight
            return QColor(0, 120, 215);
        default: // window text, button text and the rest of the text colours
            return QColor(0, 0, 0);
        }
    }
    // Red is the lowest byte: 0xF0CAA6 gives red 0xA6, green 0xCA and blue 0xF0.
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

QColor parseColor(const QString& text, const QColor& fallback) {
    QString t = text.trimmed();
    if (t.isEmpty())
        return fallback;
    bool ok = false;
    qint64 v = t.toLongLong(&ok);
    if (!ok) {
        static const struct {
            const char16_t* name;
            qint64 value;
        } named[] = {
            // the named colours of the format, as BGR integers
            {u"clNone", ColorNone},   {u"clBlack", 0},          {u"clMaroon", 0x80},
            {u"clGreen", 0x8000},     {u"clOlive", 0x8080},     {u"clNavy", 0x800000},
            {u"clPurple", 0x800080},  {u"clTeal", 0x808000},    {u"clGray", 0x808080},
            {u"clSilver", 0xC0C0C0},  {u"clRed", 0xFF},         {u"clLime", 0xFF00},
            {u"clYellow", 0xFFFF},    {u"clBlue", 0xFF0000},    {u"clFuchsia", 0xFF00FF},
            {u"clAqua", 0xFFFF00},    {u"clWhite", 0xFFFFFF},   {u"clMoneyGreen", 0xC0DCC0},
            {u"clSkyBlue", 0xF0CAA6}, {u"clCream", 0xF0FBFF},   {u"clMedGray", 0xA4A0A0},
            {u"clLtGray", 0xC0C0C0},  {u"clDkGray", 0x808080},  {u"clWindow", 0xFFFFFF},
            {u"clWindowText", 0},     {u"clBtnFace", 0xF0F0F0}, {u"clDefault", ColorNone}};
        // A known name wins over the fallback even when it stands for no colour: clNone returns an
        // invalid colour whatever the caller passed.
        for (const auto& n : named)
            if (t.compare(QStringView(n.name), Qt::CaseInsensitive) == 0)
                return colorFromInt(n.value);
        return fallback;
    }
    return colorFromInt(v);
}

qint64 colorToInt(const QColor& c) {
    if (!c.isValid())
        return ColorNone;
    return qint64(c.red()) | (qint64(c.green()) << 8) | (qint64(c.blue()) << 16);
}

int parseEnum(const QString& text, const QStringList& names, int fallback) {
    QString t = text.trimmed();
    // Names are tried before ordinals, and an ordinal outside the list gives the fallback.
    for (int i = 0; i < names.size(); ++i)
        if (t.compare(names[i], Qt::CaseInsensitive) == 0)
            return i;
    bool ok = false;
    int n = t.toInt(&ok);
    if (ok && n >= 0 && n < names.size())
        return n;
    return fallback;
}

QByteArray imageBytes(const QByteArray& data) {
    static const QByteArray signatures[] = {QByteArray("\x89PNG", 4), QByteArray("\xFF\xD8\xFF", 3),
                                            QByteArray("BM", 2), QByteArray("GIF8", 4)};
    qsizetype best = -1;
    // The earliest match wins, whatever the order of the signatures.
    for (const auto& s : signatures) {
        const qsizetype at = data.indexOf(s);
        if (at >= 0 && (best < 0 || at < best))
            best = at;
    }
    return best < 0 ? QByteArray() : data.mid(best);
}

namespace {
std::atomic<qint64> pixelLimit{50'000'000};
}

qint64 picturePixelLimit() {
    return pixelLimit.load();
}

void setPicturePixelLimit(qint64 pixels) {
    // Fewer than one million pixels are raised to that. For the reader, 100,000,000 pixels make
    // 381 MB, while 50,000,000 make 190 and so take the floor of 256.
    pixelLimit.store(std::max<qint64>(pixels, 1'000'000));
    // Four bytes a pixel, in MB; never below Qt's own default.
    QImageReader::setAllocationLimit(int(std::clamp<qint64>(pixels * 4 >> 20, 256, 1 << 20)));
}

qint64 picturePixels(const QByteArray& image) {
    QBuffer buffer;
    buffer.setData(image);
    buffer.open(QIODevice::ReadOnly);
    const QSize size = QImageReader(&buffer).size();
    // The width is widened first, so 100000 by 100000 does not overflow an int.
    return size.isValid() ? qint64(size.width()) * size.height() : 0;
}

} // namespace engine
