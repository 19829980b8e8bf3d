/*
 * Converts between QString and the bytes of Windows code pages, and reads and writes cp1250 text
 * files. cp1250 goes through lookup tables that are built from iconv on first use, one for each
 * direction; the other pages run through an iconv converter opened for each call. Where a page has
 * no converter name, or the system cannot open it, the conversion falls back to the cp1250 tables.
 * Characters the target page lacks are written as a question mark, so encoding can lose text,
 * while decoding cp1250 and encoding it again gives the same bytes. The file functions build on
 * the same conversions and write CRLF line ends.
 */
#include "common/codec.h"

#include "common/files.h"

#include <QFile>
#include <QStringList>
#include <QtGlobal>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <functional>
#include <iconv.h>
#include <vector>

using namespace Qt::StringLiterals;

namespace common {
namespace {

// cp1250 bytes 0x80..0xFF as Unicode code points (0 for the five undefined bytes),
// built once from iconv so that the table and the system agree. Without the system's cp1250
// converter no Czech text could be read: that is reported at once.
const std::array<char16_t, 128>& highTable() {
    // A static local is initialised once, even when several threads arrive together.
    static const std::array<char16_t, 128> table = [] {
        std::array<char16_t, 128> t{};
        // The byte order is named so that iconv writes no byte order mark, which would spoil the
        // two-byte check below.
        iconv_t cd = iconv_open("UTF-16LE", "CP1250");
        for (int i = 0; i < 128; ++i) {
            char in = static_cast<char>(0x80 + i);
            char out[4] = {};
            char* inp = &in;
            char* outp = out;
            size_t inLeft = 1, outLeft = sizeof out;
            // A byte counts as defined when exactly two of the four output bytes were filled. Byte
            // 0x8A gives 60 01, which is put together as 0x0160, the letter Š. Otherwise the entry
            // stays 0.
            if (cd != reinterpret_cast<iconv_t>(-1) &&
                iconv(cd, &inp, &inLeft, &outp, &outLeft) != static_cast<size_t>(-1) &&
                outLeft == 2)
                t[i] = static_cast<char16_t>(static_cast<unsigned char>(out[0]) |
                                             (static_cast<unsigned char>(out[1]) << 8));
            // Clears whatever state a failed byte left, so that it cannot affect the next one.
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
    // One entry for each of the 65536 values of char16_t, so the lookup needs no range check.
    // Halves of surrogate pairs stay -1.
    static const std::vector<std::int16_t> reverse = [] {
        std::vector<std::int16_t> r(0x10000, -1);
        const auto& t = highTable();
        // An undefined byte is entered under the control character of its own number, matching
        // decodeTable: 0x81 is found at U+0081.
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

// The converter names of the code pages other than cp1250.
const char* iconvName(int codePage) {
    switch (codePage) {
    case 874:
        return "CP874";
    case 932:
        return "CP932";
    case 936:
        return "CP936";
    case 949:
        return "CP949";
    case 950:
        return "CP950";
    case 1251:
        return "CP1251";
    case 1252:
        return "CP1252";
    case 1253:
        return "CP1253";
    case 1254:
        return "CP1254";
    case 1255:
        return "CP1255";
    case 1256:
        return "CP1256";
    case 1257:
        return "CP1257";
    case 1258:
        return "CP1258";
    default:
        // Also the answer for 1250, which the callers take as the sign to use the tables.
        return nullptr;
    }
}

// Owns one iconv descriptor and closes it, so it must not be copied: two owners would close it
// twice. Check ok() before calling run.
class Converter {
public:
    // The target comes first, as in iconv_open.
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter() {
        if (ok())
            iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    // Converts what it can; at a sequence it cannot, `bad` is called with the bytes left and
    // says how many of them to skip.
    QByteArray run(const QByteArray& in,
                   const std::function<size_t(const char*, size_t, QByteArray&)>& bad) {
        QByteArray out;
        std::vector<char> buf(in.size() * 4 + 16);
        char* inp = const_cast<char*>(in.constData());
        size_t inLeft = static_cast<size_t>(in.size());
        // iconv moves inp and inLeft past what it converted, so each round continues where the
        // last one stopped.
        while (inLeft > 0) {
            char* outp = buf.data();
            size_t outLeft = buf.size();
            const size_t r = iconv(cd_, &inp, &inLeft, &outp, &outLeft);
            out.append(buf.data(), static_cast<qsizetype>(buf.size() - outLeft));
            // E2BIG only means that the buffer is full; it has just been emptied into out, so the
            // next round carries on.
            if (r == static_cast<size_t>(-1) && errno != E2BIG) {
                // At least one byte is skipped, or the loop would never end, and at most what is
                // left, or the unsigned inLeft would wrap around.
                const size_t skip = std::min(inLeft, std::max<size_t>(1, bad(inp, inLeft, out)));
                inp += skip;
                inLeft -= skip;
                iconv(cd_, nullptr, nullptr, nullptr, nullptr);
            }
        }
        // A converter may hold back a character that could combine with the next one, or owe a
        // closing sequence. This last call writes it out.
        char* outp = buf.data();
        size_t outLeft = buf.size();
        iconv(cd_, nullptr, nullptr, &outp, &outLeft);
        out.append(buf.data(), static_cast<qsizetype>(buf.size() - outLeft));
        return out;
    }

private:
    iconv_t cd_;
};

} // namespace

// Says that the page has a name here, not that the system can open its converter.
bool isKnownCodePage(int codePage) {
    return codePage == 1250 || iconvName(codePage) != nullptr;
}

// Goes through UTF-8, and each byte that cannot be converted gives one U+FFFD.
QString fromCodePage(const QByteArray& bytes, int codePage) {
    const char* name = iconvName(codePage);
    if (!name)
        return fromCp1250(bytes);
    Converter c("UTF-8", name);
    if (!c.ok())
        return fromCp1250(bytes);
    return QString::fromUtf8(c.run(bytes, [](const char*, size_t, QByteArray& out) {
        out.append("\xEF\xBF\xBD"); // U+FFFD
        return size_t(1);
    }));
}

QByteArray toCodePage(const QString& text, int codePage) {
    const char* name = iconvName(codePage);
    if (!name)
        return toCp1250(text);
    Converter c(name, "UTF-8");
    if (!c.ok())
        return toCp1250(text);
    return c.run(text.toUtf8(), [](const char* p, size_t left, QByteArray& out) {
        out.append('?');
        // Skip the whole UTF-8 sequence of the character that has no form.
        const auto lead = static_cast<unsigned char>(*p);
        // The first byte tells the length: ř starts with 0xC5, so 2 bytes are skipped and one
        // question mark stands for the whole character.
        const size_t len = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        return std::min(len, left);
    });
}

int codePageOfCharset(int charset) {
    switch (charset) {
    case 0:
        return 1252; // ANSI_CHARSET
    case 128:
        return 932; // SHIFTJIS_CHARSET
    case 129:
        return 949; // HANGEUL_CHARSET
    case 134:
        return 936; // GB2312_CHARSET
    case 136:
        return 950; // CHINESEBIG5_CHARSET
    case 161:
        return 1253; // GREEK_CHARSET
    case 162:
        return 1254; // TURKISH_CHARSET
    case 163:
        return 1258; // VIETNAMESE_CHARSET
    case 177:
        return 1255; // HEBREW_CHARSET
    case 178:
        return 1256; // ARABIC_CHARSET
    case 186:
        return 1257; // BALTIC_CHARSET
    case 204:
        return 1251; // RUSSIAN_CHARSET
    case 222:
        return 874; // THAI_CHARSET
    case 238:
        return 1250; // EASTEUROPE_CHARSET
    default:
        // No code page is tied to this charset. Passed on to fromCodePage or toCodePage, 0 means
        // cp1250.
        return 0;
    }
}

QString fromCp1250(const char* data, qsizetype size) {
    const auto& table = decodeTable();
    // The memory starts unset, which is fine as each byte gives exactly one character and the loop
    // fills them all. Zero bytes are kept, since the size sets the end.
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

// Writes one byte for each UTF-16 unit, so a character outside the BMP becomes two question marks,
// where toCodePage gives one.
QByteArray toCp1250(const QString& text) {
    QByteArray out;
    out.reserve(text.size());
    for (QChar ch : text) {
        int b = encodeChar(ch.unicode());
        out.append(b < 0 ? '?' : static_cast<char>(b));
    }
    return out;
}

// True when toCp1250 would lose nothing, which includes empty text.
bool fitsCp1250(const QString& text) {
    for (QChar ch : text)
        if (encodeChar(ch.unicode()) < 0)
            return false;
    return true;
}

// The last line gets a line end too; an empty list gives no bytes.
QByteArray toCp1250Lines(const QStringList& lines) {
    QByteArray out;
    for (const QString& line : lines) {
        out += toCp1250(line);
        out += "\r\n";
    }
    return out;
}

// Accepts CR, LF and CRLF, even mixed. "a\r\n\nb" gives "a", "" and "b".
QStringList splitLines(const QString& text) {
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        QChar c = text[i];
        if (c == u'\r' || c == u'\n') {
            lines << text.mid(start, i - start);
            // Steps over the LF of a CRLF pair, which would otherwise add an empty line.
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            start = i + 1;
        }
    }
    // Text after the last line end is a line of its own, but a final line end adds no empty one:
    // "a\n" gives just "a".
    if (start < text.size())
        lines << text.mid(start);
    return lines;
}

// An empty result can mean an empty file or one that could not be opened; only ok, which may be
// null, tells which.
QString readCp1250File(const QString& path, bool* ok) {
    QFile f(path);
    bool opened = f.open(QIODevice::ReadOnly);
    if (ok)
        *ok = opened;
    return opened ? fromCp1250(f.readAll()) : QString();
}

bool writeCp1250File(const QString& path, const QString& text) {
    QString crlf = splitLines(text).join(u"\r\n"_s);
    // splitLines drops the final line end, so it is put back here: "a\n" is written as "a\r\n",
    // while "a" stays without one.
    if (text.endsWith(u'\n') || text.endsWith(u'\r'))
        crlf += u"\r\n"_s;
    // Through a temporary name: a full disk or a lost write leaves the earlier file whole.
    return writeFileAtomically(path, toCp1250(crlf));
}

} // namespace common
