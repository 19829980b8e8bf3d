#include "common/codec.h"

#include "common/files.h"

#include <QFile>
#include <QStringList>
#include <QtGlobal>

#include <array>
#include <cstdint>
#include <iconv.h>
#include <vector>

using namespace Qt::StringLiterals;

namespace common {
namespace {

// cp1250 bytes 0x80..0xFF as Unicode code points (0 for the five undefined bytes),
// built once from iconv so that the table and the system agree. Without the system's cp1250
// converter no Czech text could be read: that is reported at once.
const std::array<char16_t, 128>& highTable() {
    static const std::array<char16_t, 128> table = [] {
        std::array<char16_t, 128> t{};
        iconv_t cd = iconv_open("UTF-16LE", "CP1250");
        for (int i = 0; i < 128; ++i) {
            char in = static_cast<char>(0x80 + i);
            char out[4] = {};
            char* inp = &in;
            char* outp = out;
            size_t inLeft = 1, outLeft = sizeof out;
            if (cd != reinterpret_cast<iconv_t>(-1) &&
                iconv(cd, &inp, &inLeft, &outp, &outLeft) != static_cast<size_t>(-1) &&
                outLeft == 2)
                t[i] = static_cast<char16_t>(static_cast<unsigned char>(out[0]) |
                                             (static_cast<unsigned char>(out[1]) << 8));
            if (cd != reinterpret_cast<iconv_t>(-1))
                iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
        if (cd != reinterpret_cast<iconv_t>(-1))
            iconv_close(cd);
        else
            qCritical("The cp1250 converter of the system is missing (iconv CP1250)");
        return t;
    }();
    return table;
}

// Reverse of highTable over the whole BMP: cp1250 byte or -1.
int encodeChar(char16_t c) {
    if (c < 0x80)
        return c;
    static const std::vector<std::int16_t> reverse = [] {
        std::vector<std::int16_t> r(0x10000, -1);
        const auto& t = highTable();
        for (int i = 0; i < 128; ++i)
            r[t[i] ? t[i] : 0x80 + i] = static_cast<std::int16_t>(0x80 + i);
        return r;
    }();
    return reverse[c];
}

// All 256 bytes as UTF-16, for decoding by plain lookup. The five undefined bytes become the
// control characters of the same number, so that every byte comes back when written again.
const std::array<char16_t, 256>& decodeTable() {
    static const std::array<char16_t, 256> table = [] {
        std::array<char16_t, 256> t{};
        for (int i = 0; i < 0x80; ++i)
            t[i] = static_cast<char16_t>(i);
        const auto& high = highTable();
        for (int i = 0; i < 128; ++i)
            t[0x80 + i] = high[i] ? high[i] : static_cast<char16_t>(0x80 + i);
        return t;
    }();
    return table;
}

} // namespace

QString fromCp1250(const char* data, qsizetype size) {
    const auto& table = decodeTable();
    QString out(size, Qt::Uninitialized);
    char16_t* d = reinterpret_cast<char16_t*>(out.data());
    const auto* s = reinterpret_cast<const unsigned char*>(data);
    for (qsizetype i = 0; i < size; ++i)
        d[i] = table[s[i]];
    return out;
}

QString fromCp1250(const QByteArray& bytes) {
    return fromCp1250(bytes.constData(), bytes.size());
}

QByteArray toCp1250(const QString& text) {
    QByteArray out;
    out.reserve(text.size());
    for (QChar ch : text) {
        int b = encodeChar(ch.unicode());
        out.append(b < 0 ? '?' : static_cast<char>(b));
    }
    return out;
}

bool fitsCp1250(const QString& text) {
    for (QChar ch : text)
        if (encodeChar(ch.unicode()) < 0)
            return false;
    return true;
}

QByteArray toCp1250Lines(const QStringList& lines) {
    QByteArray out;
    for (const QString& line : lines) {
        out += toCp1250(line);
        out += "\r\n";
    }
    return out;
}

QStringList splitLines(const QString& text) {
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        QChar c = text[i];
        if (c == u'\r' || c == u'\n') {
            lines << text.mid(start, i - start);
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            start = i + 1;
        }
    }
    if (start < text.size())
        lines << text.mid(start);
    return lines;
}

QString readCp1250File(const QString& path, bool* ok) {
    QFile f(path);
    bool opened = f.open(QIODevice::ReadOnly);
    if (ok)
        *ok = opened;
    return opened ? fromCp1250(f.readAll()) : QString();
}

bool writeCp1250File(const QString& path, const QString& text) {
    QString crlf = splitLines(text).join(u"\r\n"_s);
    if (text.endsWith(u'\n') || text.endsWith(u'\r'))
        crlf += u"\r\n"_s;
    // Through a temporary name: a full disk or a lost write leaves the earlier file whole.
    return writeFileAtomically(path, toCp1250(crlf));
}

} // namespace common
