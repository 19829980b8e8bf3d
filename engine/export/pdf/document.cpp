/*
 * Writes a PDF front to back to a QIODevice: numbered objects pass through one buffer while their
 * byte offsets are noted, and finish() ends the document with fonts, page tree, metadata, catalog,
 * cross-reference table and trailer. A Page turns drawing calls into content operators held in
 * memory, keeps a copy of the graphics state to leave out operators that would change nothing, and
 * lists the objects it uses. endPage() turns those lists into the page's resource dictionary and
 * writes the content stream. Pictures, opacities and fonts are shared across pages through maps in
 * Impl. The expected order is beginPage(), drawing, then finish() once at the end; without
 * finish() the output has no page tree and no trailer.
 */
#include "engine/export/pdf/document.h"

#include "engine/export/pdf/font.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QGradient>
#include <QHash>
#include <QIODevice>
#include <QPainter>

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace engine::pdf {

namespace {

// A point is 1/72 inch and a page pixel 1/96, so the factor is 0.75. The Page constructor writes
// the same factor as literal text in its first matrix; the two must stay equal, or links and page
// sizes no longer match the drawing.
constexpr double PointsPerPixel = 72.0 / 96.0;

// Appends v with at most two decimals (page pixels: a hundredth is far below what is seen).
void appendNumber(std::string& s, double v) {
    // NaN, infinities and huge values become 0, so that the conversion to long long below stays in
    // range and the digits fit the buffer.
    if (!std::isfinite(v) || std::fabs(v) > 1e12)
        v = 0;
    const double scaled = v * 100;
    // Rounds half away from zero: 2.345 is close to 234.5 hundredths and the cast cuts off what is
    // left after adding 0.5. A tiny value such as -0.004 gives n = 0, so no "-0" is written.
    long long n = static_cast<long long>(scaled < 0 ? scaled - 0.5 : scaled + 0.5);
    char b[32];
    char* end = b + sizeof b;
    char* p = end;
    const bool negative = n < 0;
    if (negative)
        n = -n;
    const int frac = int(n % 100);
    long long whole = n / 100;
    // The digits are written backwards from the end of the buffer. 1250 hundredths have frac 50,
    // whose last 0 is dropped, giving "12.5"; 1205 have frac 5, giving "12.05"; 1200 have no
    // fraction and give "12".
    if (frac) {
        if (frac % 10)
            *--p = char('0' + frac % 10);
        *--p = char('0' + frac / 10);
        *--p = '.';
    }
    // A do loop, so that a whole part of 0 still yields one digit: 0.5 is written as "0.5".
    do {
        *--p = char('0' + whole % 10);
        whole /= 10;
    } while (whole);
    if (negative && (frac || n))
        *--p = '-';
    s.append(p, size_t(end - p));
}

// Three decimals for colours and matrices.
void appendFine(std::string& s, double v) {
    char b[32];
    int n = std::snprintf(b, sizeof b, "%.4f", std::isfinite(v) ? v : 0.0);
    // The format gives four decimals, then trailing zeros go: 0.5 passes from "0.5000" to "0.5",
    // and 100 from "100.0000" over "100." to "100". The decimal point stops the loop, so zeros of
    // the whole part are kept.
    while (n > 0 && b[n - 1] == '0')
        --n;
    if (n > 0 && b[n - 1] == '.')
        --n;
    // Small negative values end up as "-0" after the trimming; they are written as plain "0".
    if (n == 2 && b[0] == '-' && b[1] == '0')
        n = 1, b[0] = '0';
    s.append(b, size_t(n));
}

// A two-byte character code inside a literal string.
void appendCode(std::string& s, unsigned v) {
    // The high byte goes first, as Identity-H reads the codes. Either byte may happen to be a
    // delimiter: code 0x0028 is a zero byte and "(", which needs a backslash or it would upset the
    // nesting of the string. A bare carriage return would be read back as a line feed, which
    // changes the code, so line ends are escaped too.
    for (const char b : {char(v >> 8), char(v & 0xff)}) {
        switch (b) {
        case '(':
        case ')':
        case '\\':
            s += '\\';
            s += b;
            break;
        case '\r':
            s += "\\r";
            break;
        case '\n':
            s += "\\n";
            break;
        default:
            s += b;
        }
    }
}

// A PDF text string: UTF-16BE with a byte order mark, in hex.
std::string textString(const QString& t) {
    std::string s = "<FEFF";
    static const char digits[] = "0123456789ABCDEF";
    // Works on UTF-16 units, so a character outside the basic plane comes out as its two
    // surrogates, which is what UTF-16BE asks for. "A" gives <FEFF0041>. Hex needs no escaping,
    // whatever the text holds.
    for (QChar c : t) {
        const unsigned u = c.unicode();
        s += digits[(u >> 12) & 15];
        s += digits[(u >> 8) & 15];
        s += digits[(u >> 4) & 15];
        s += digits[u & 15];
    }
    return s + '>';
}

// Enough for element content, which is where xmp() puts these texts; they do not go into the
// attributes, which are quoted with apostrophes.
QString xmlEscape(const QString& s) {
    return s.toHtmlEscaped();
}

// What the dictionary of an embedded JPEG must state without decoding the picture. The number of
// components also decides whether the bytes can be embedded as they are, see imageObject().
struct JpegInfo {
    int width = 0, height = 0, components = 0;
};

// Size and colour components from the frame header of a baseline or progressive JPEG.
bool jpegInfo(const QByteArray& d, JpegInfo& info) {
    const auto* p = reinterpret_cast<const unsigned char*>(d.constData());
    const qsizetype n = d.size();
    if (n < 4 || p[0] != 0xff || p[1] != 0xd8)
        return false;
    qsizetype i = 2;
    // Walks from marker to marker. Each step moves i forward, so the loop ends for damaged data
    // too, and data that runs out before a frame header gives false.
    while (i + 4 <= n) {
        if (p[i] != 0xff)
            return false;
        const unsigned char m = p[i + 1];
        // Extra 0xff bytes before a marker code are padding and are skipped one at a time.
        if (m == 0xff) {
            ++i;
            continue;
        }
        const int len = (p[i + 2] << 8) | p[i + 3];
        // The frame headers lie in 0xc0 to 0xcf, but 0xc4, 0xc8 and 0xcc in that range are other
        // kinds of segment and must not be read as sizes.
        if ((m >= 0xc0 && m <= 0xc3) || (m >= 0xc5 && m <= 0xc7) || (m >= 0xc9 && m <= 0xcb) ||
            (m >= 0xcd && m <= 0xcf)) {
            // From the 0xff on, the header holds marker (2 bytes), length (2), sample precision
            // (1), height (2), width (2) and components (1): ten bytes, all of which must be
            // there.
            if (i + 10 > n)
                return false;
            info.height = (p[i + 5] << 8) | p[i + 6];
            info.width = (p[i + 7] << 8) | p[i + 8];
            info.components = p[i + 9];
            return info.width > 0 && info.height > 0;
        }
        // The length counts its own two bytes but not the two of the marker, hence the 2.
        i += 2 + len;
    }
    return false;
}

} // namespace

// The state of the whole document: the output with its offsets, and the tables of shared objects.
// The int values in these tables are object numbers, which also serve as resource names on the
// pages (/F7, /Im9), so a name means the same object on each page.
struct Document::Impl {
    QIODevice& out;
    Metadata meta;
    // Bytes not yet handed to out. position counts them already, so offsets do not depend on when
    // the buffer is flushed. It starts at 0, so the document has to begin at the start of the
    // file.
    std::string buffer;
    qint64 position = 0;
    // Set by a short write and not cleared again. Writing goes on regardless, and finish() reports
    // it.
    bool failed = false;
    std::vector<qint64> offsets; // per object number - 1
    int catalog = 0, pagesObject = 0;
    std::vector<int> pages;
    std::unique_ptr<Page> page;
    std::map<QString, Font*> fonts;                      // by family, bold, italic
    // Owns the fonts. fonts, fallbacks and fontList hold plain pointers into it, which stay valid
    // because each Font is allocated on its own and none is removed.
    std::map<QString, std::unique_ptr<Font>> faces;      // by file, index and what is faked
    std::map<std::pair<int, char32_t>, Font*> fallbacks; // by font and character
    std::vector<Font*> fontList;
    std::vector<int> fontObjects;
    QHash<QByteArray, int> images;                  // by the hash of the picture's bytes
    std::map<std::pair<int, int>, int> alphaStates; // per opacity in hundredths
    std::vector<std::pair<int, std::string>> stateObjects;
    std::string deflated;

    Impl(QIODevice& o, const Metadata& m) : out(o), meta(m) {}

    // Gives out the next object number, starting at 1, so that other objects can refer to it
    // before it is written. A reserved number must be written with object() or stream() before
    // finish() ends, or its entry in the cross-reference table stays at offset 0.
    int reserve() {
        offsets.push_back(0);
        return int(offsets.size());
    }
    void put(const char* d, size_t n) {
        buffer.append(d, n);
        position += qint64(n);
        if (buffer.size() > (1 << 20))
            flush();
    }
    void put(const std::string& s) { put(s.data(), s.size()); }
    void flush() {
        if (!buffer.empty() &&
            out.write(buffer.data(), qint64(buffer.size())) != qint64(buffer.size()))
            failed = true;
        buffer.clear();
    }
    // Notes where the object starts, so it must run right before the object's first byte. Objects
    // cannot nest: whatever an object refers to is written before begin() or after its endobj.
    void begin(int obj) {
        offsets[size_t(obj - 1)] = position;
        put(std::to_string(obj) + " 0 obj\n");
    }
    void object(int obj, const std::string& body) {
        begin(obj);
        put(body);
        put("\nendobj\n");
    }
    // A stream, deflated unless raw; extra dictionary entries in dict.
    void stream(int obj, const std::string& dict, const char* data, size_t size,
                bool deflate = true, int level = -1) {
        begin(obj);
        if (deflate) {
            // deflated is kept between calls to reuse its memory. cap goes in as the worst-case
            // size and comes back as the real one, which is what /Length must state; the string
            // itself stays longer than the data.
            uLongf cap = compressBound(uLong(size));
            deflated.resize(cap);
            if (compress2(reinterpret_cast<Bytef*>(deflated.data()), &cap,
                          reinterpret_cast<const Bytef*>(data), uLong(size),
                          level < 0 ? meta.compression : level) != Z_OK)
                throw std::runtime_error("deflating a stream failed");
            put("<<" + dict + "/Filter/FlateDecode/Length " + std::to_string(cap) + ">>\nstream\n");
            put(deflated.data(), cap);
        } else {
            put("<<" + dict + "/Length " + std::to_string(size) + ">>\nstream\n");
            put(data, size);
        }
        put("\nendstream\nendobj\n");
    }
    void stream(int obj, const std::string& dict, const std::string& data, bool deflate = true) {
        stream(obj, dict, data.data(), data.size(), deflate);
    }

    int imageObject(const QImage& source) {
        QImage img = source;
        const bool alpha = img.hasAlphaChannel();
        if (alpha && meta.pdfA) {
            // No soft masks in archived documents: the picture over white.
            QImage flat(img.size(), QImage::Format_RGB888);
            flat.fill(Qt::white);
            QPainter p(&flat);
            p.drawImage(0, 0, img);
            p.end();
            img = flat;
        }
        // alpha still describes the source after flattening, so it is paired with pdfA here and
        // below. A picture that gets a soft mask is stored as RGB even when its pixels are gray.
        const bool gray = img.isGrayscale() && !(alpha && !meta.pdfA);
        QImage pixels =
            img.convertToFormat(gray ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
        std::string data;
        // QImage pads its rows to a multiple of four bytes and PDF image data has no such padding,
        // so rows are copied one by one at their net length: 5 RGB pixels take 15 of the 16 bytes
        // in memory.
        const int bpl = pixels.width() * (gray ? 1 : 3);
        data.reserve(size_t(bpl) * size_t(pixels.height()));
        for (int y = 0; y < pixels.height(); ++y)
            data.append(reinterpret_cast<const char*>(pixels.constScanLine(y)), size_t(bpl));
        int mask = 0;
        if (alpha && !meta.pdfA) {
            QImage a = img.convertToFormat(QImage::Format_ARGB32);
            std::string m;
            m.reserve(size_t(a.width()) * size_t(a.height()));
            for (int y = 0; y < a.height(); ++y) {
                const auto* line = reinterpret_cast<const QRgb*>(a.constScanLine(y));
                for (int x = 0; x < a.width(); ++x)
                    m += char(qAlpha(line[x]));
            }
            // The mask is a gray picture of its own, with 255 as opaque. It is written completely
            // before the picture begins, because objects cannot nest and the picture's dictionary
            // needs its number.
            mask = reserve();
            stream(mask,
                   "/Type/XObject/Subtype/Image/Width " + std::to_string(a.width()) + "/Height " +
                       std::to_string(a.height()) + "/ColorSpace/DeviceGray/BitsPerComponent 8",
                   m);
        }
        const int obj = reserve();
        std::string dict = "/Type/XObject/Subtype/Image/Width " + std::to_string(pixels.width()) +
                           "/Height " + std::to_string(pixels.height()) + "/ColorSpace/" +
                           (gray ? "DeviceGray" : "DeviceRGB") + "/BitsPerComponent 8";
        if (mask)
            dict += "/SMask " + std::to_string(mask) + " 0 R";
        stream(obj, dict, data);
        return obj;
    }

    // Returns the object for an encoded picture, writing it the first time its bytes are seen. A
    // result of 0 means the data could not be decoded; it is not remembered, and placeImage()
    // draws nothing for it.
    int imageObject(const QByteArray& encoded) {
        const QByteArray key = QCryptographicHash::hash(encoded, QCryptographicHash::Sha1);
        auto it = images.constFind(key);
        if (it != images.cend())
            return *it;
        int obj = 0;
        JpegInfo jpeg;
        // Gray and three-component JPEGs go in unchanged, without loss and without decoding.
        // Others, such as those with four components, are decoded by Qt like any other format and
        // stored as pixels.
        if (jpegInfo(encoded, jpeg) && (jpeg.components == 1 || jpeg.components == 3)) {
            obj = reserve();
            stream(obj,
                   "/Type/XObject/Subtype/Image/Width " + std::to_string(jpeg.width) + "/Height " +
                       std::to_string(jpeg.height) + "/ColorSpace/" +
                       (jpeg.components == 1 ? "DeviceGray" : "DeviceRGB") +
                       "/BitsPerComponent 8/Filter/DCTDecode",
                   encoded.constData(), size_t(encoded.size()), false);
        } else {
            const QImage img = QImage::fromData(encoded);
            if (img.isNull())
                return 0;
            obj = imageObject(img);
        }
        images.insert(key, obj);
        return obj;
    }

    int alphaState(double fill, double stroke) {
        // Opacities are rounded to hundredths and the rounded value is what gets written, so 0.333
        // and 0.33 share one object with 0.33. This limits how many state objects a document can
        // collect.
        const std::pair<int, int> key(int(std::lround(fill * 100)), int(std::lround(stroke * 100)));
        auto it = alphaStates.find(key);
        if (it != alphaStates.end())
            return it->second;
        const int obj = reserve();
        std::string d = "<</Type/ExtGState/ca ";
        appendFine(d, key.first / 100.0);
        d += "/CA ";
        appendFine(d, key.second / 100.0);
        d += ">>";
        object(obj, d);
        alphaStates.emplace(key, obj);
        return obj;
    }

    // A linear blend between two colours, for one stretch of a gradient. The alpha of the colours
    // is not carried over.
    std::string colourFunction(const QColor& a, const QColor& b) {
        std::string f = "<</FunctionType 2/Domain[0 1]/N 1/C0[";
        appendFine(f, a.redF());
        f += ' ';
        appendFine(f, a.greenF());
        f += ' ';
        appendFine(f, a.blueF());
        f += "]/C1[";
        appendFine(f, b.redF());
        f += ' ';
        appendFine(f, b.greenF());
        f += ' ';
        appendFine(f, b.blueF());
        return f + "]>>";
    }

    int shading(const QGradient& g) {
        QGradientStops stops = g.stops();
        if (stops.isEmpty())
            stops = {{0, Qt::black}, {1, Qt::white}};
        // The function has to cover 0 to 1, so the outer colours are repeated at the ends when the
        // stops begin later or end earlier.
        if (stops.first().first > 0)
            stops.prepend({0, stops.first().second});
        if (stops.last().first < 1)
            stops.append({1, stops.last().second});
        std::string function;
        if (stops.size() == 2) {
            function = colourFunction(stops[0].second, stops[1].second);
        } else {
            // More than two stops need one blend per stretch, joined by a stitching function. Only
            // the inner positions are bounds, and each stretch is mapped to 0 to 1: stops at 0,
            // 0.3 and 1 give two functions, Bounds[0.3 ] and Encode[0 1 0 1 ].
            function = "<</FunctionType 3/Domain[0 1]/Functions[";
            std::string bounds, encode;
            for (qsizetype i = 0; i + 1 < stops.size(); ++i) {
                function += colourFunction(stops[i].second, stops[i + 1].second);
                if (i > 0) {
                    appendFine(bounds, stops[i].first);
                    bounds += ' ';
                }
                encode += "0 1 ";
            }
            function += "]/Bounds[" + bounds + "]/Encode[" + encode + "]>>";
        }
        std::string d;
        if (g.type() == QGradient::RadialGradient) {
            const auto& r = static_cast<const QRadialGradient&>(g);
            d = "<</ShadingType 3/ColorSpace/DeviceRGB/Coords[";
            // Two circles, the focal one first: it belongs to the first stop and the outer one to
            // the last.
            for (double v : {r.focalPoint().x(), r.focalPoint().y(), r.focalRadius(),
                             r.center().x(), r.center().y(), r.radius()}) {
                appendFine(d, v);
                d += ' ';
            }
        } else {
            // Types other than linear and radial are drawn as a linear blend from (0, 0) to (1,
            // 0). Coordinates are written as the gradient holds them, so they count in the page's
            // matrix at the time of painting.
            QPointF a(0, 0), b(1, 0);
            if (g.type() == QGradient::LinearGradient) {
                const auto& l = static_cast<const QLinearGradient&>(g);
                a = l.start();
                b = l.finalStop();
            }
            d = "<</ShadingType 2/ColorSpace/DeviceRGB/Coords[";
            for (double v : {a.x(), a.y(), b.x(), b.y()}) {
                appendFine(d, v);
                d += ' ';
            }
        }
        d += "]/Function" + function + "/Extend[true true]>>";
        const int obj = reserve();
        object(obj, d);
        return obj;
    }

    // Builds the XMP packet, with the same texts and time as the information dictionary in
    // finish(). Each arg() is applied to its own literal before it is appended, so a "%1" inside a
    // title is not taken for a placeholder.
    std::string xmp(const QString& created) const {
        QString x = u"<?xpacket begin='\uFEFF' id='W5M0MpCehiHzreSzNTczkc9d'?>\n"
                    "<x:xmpmeta xmlns:x='adobe:ns:meta/'>\n"
                    "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>\n"
                    "<rdf:Description rdf:about='' xmlns:dc='http://purl.org/dc/elements/1.1/' "
                    "xmlns:xmp='http://ns.adobe.com/xap/1.0/' "
                    "xmlns:pdf='http://ns.adobe.com/pdf/1.3/'"_s;
        if (meta.pdfA)
            x += u" xmlns:pdfaid='http://www.aiim.org/pdfa/ns/id/'"_s;
        x += u">\n"_s;
        if (!meta.title.isEmpty())
            x +=
                u"<dc:title><rdf:Alt><rdf:li xml:lang='x-default'>%1</rdf:li></rdf:Alt></dc:title>\n"_s
                    .arg(xmlEscape(meta.title));
        if (!meta.author.isEmpty())
            x += u"<dc:creator><rdf:Seq><rdf:li>%1</rdf:li></rdf:Seq></dc:creator>\n"_s.arg(
                xmlEscape(meta.author));
        if (!meta.subject.isEmpty())
            x += u"<dc:description><rdf:Alt><rdf:li xml:lang='x-default'>%1</rdf:li></rdf:Alt>"
                 "</dc:description>\n"_s.arg(xmlEscape(meta.subject));
        if (!meta.creator.isEmpty())
            x += u"<xmp:CreatorTool>%1</xmp:CreatorTool>\n"_s.arg(xmlEscape(meta.creator));
        // One arg() fills both dates, since it replaces each occurrence of the lowest marker.
        x += u"<xmp:CreateDate>%1</xmp:CreateDate>\n<xmp:ModifyDate>%1</xmp:ModifyDate>\n"_s.arg(
            created);
        x += u"<pdf:Producer>%1</pdf:Producer>\n"_s.arg(xmlEscape(producer()));
        // Declares the document as PDF/A-2b. The other places that test pdfA keep to this: no soft
        // masks, no opacity, and an output intent in the catalog.
        if (meta.pdfA)
            x += u"<pdfaid:part>2</pdfaid:part>\n<pdfaid:conformance>B</pdfaid:conformance>\n"_s;
        x += u"</rdf:Description>\n</rdf:RDF>\n</x:xmpmeta>\n<?xpacket end='w'?>"_s;
        return x.toStdString();
    }

    // Used by both the dictionary and the XMP packet, so that the two agree.
    QString producer() const { return meta.creator.isEmpty() ? u"prehledy"_s : meta.creator; }
};

// --- Page -------------------------------------------------------------------------------------

Page::Page(Document& doc, double width, double height)
    : m_doc(doc), m_width(width), m_height(height) {
    m_content.reserve(1 << 16);
    // Page pixels from the top left corner.
    m_content += "0.75 0 0 -0.75 0 ";
    // The matrix scales by 0.75 and turns the y axis over. For a height of 1123 pixels the offset
    // is 842.25 points, so y = 0 lands at the top edge and y = 1123 at 0. It is not recorded in
    // m_state.matrix, which holds just the callers' transforms; link() adds this step itself.
    appendFine(m_content, height * PointsPerPixel);
    m_content += " cm\n";
}

void Page::number(double v) {
    appendNumber(m_content, v);
    m_content += ' ';
}

// Keeps m_state along with the q operator, because Q brings back the whole graphics state, colours
// and font included. Were the copy not restored too, the setters would leave out operators that
// are needed. q and Q are not allowed inside a text object, so it is closed first.
void Page::save() {
    endText();
    m_saved.push_back(m_state);
    m_content += "q\n";
}

void Page::restore() {
    endText();
    // A restore without a save is ignored, as a surplus Q would make the content stream invalid.
    if (m_saved.empty())
        return;
    m_state = std::move(m_saved.back());
    m_saved.pop_back();
    m_content += "Q\n";
}

void Page::transform(const QTransform& m) {
    endText();
    if (m.isIdentity())
        return;
    for (double v : {m.m11(), m.m12(), m.m21(), m.m22()}) {
        appendFine(m_content, v);
        m_content += ' ';
    }
    number(m.dx());
    number(m.dy());
    m_content += "cm\n";
    // The new matrix is applied first and the earlier ones after it, as cm does. After scaling by
    // 2, a move by 10 takes x = 1 to 11 and then to 22.
    m_state.matrix = m * m_state.matrix;
}

void Page::colour(const QColor& c, bool stroke) {
    const QColor rgb = c.toRgb();
    // Neutral colours take the shorter gray operators: 128, 128, 128 becomes "0.502 g". Alpha is
    // not written here; it goes through setOpacity().
    if (rgb.red() == rgb.green() && rgb.green() == rgb.blue()) {
        appendFine(m_content, rgb.redF());
        m_content += stroke ? " G\n" : " g\n";
        return;
    }
    appendFine(m_content, rgb.redF());
    m_content += ' ';
    appendFine(m_content, rgb.greenF());
    m_content += ' ';
    appendFine(m_content, rgb.blueF());
    m_content += stroke ? " RG\n" : " rg\n";
}

void Page::setFillColor(const QColor& c) {
    // rgb() leaves out alpha, so colours that differ just in alpha count as equal. The text object
    // stays open here, since colour operators are allowed in it, and texts of several colours can
    // share one.
    if (c.rgb() == m_state.fill.rgb())
        return;
    m_state.fill = c;
    colour(c, false);
}

void Page::setStrokeColor(const QColor& c) {
    if (c.rgb() == m_state.stroke.rgb())
        return;
    m_state.stroke = c;
    colour(c, true);
}

void Page::setLineWidth(double w) {
    endText();
    if (w == m_state.lineWidth)
        return;
    m_state.lineWidth = w;
    number(w);
    m_content += "w\n";
}

// Lengths are in page pixels. An empty list gives "[] 0 d", a solid line.
void Page::setDash(const std::vector<double>& dashes, double phase) {
    endText();
    if (dashes == m_state.dash && phase == m_state.dashPhase)
        return;
    m_state.dash = dashes;
    m_state.dashPhase = phase;
    m_content += '[';
    for (double d : dashes)
        number(d);
    m_content += "] ";
    number(phase);
    m_content += "d\n";
}

void Page::setLineCap(int cap) {
    endText();
    if (cap == m_state.cap)
        return;
    m_state.cap = cap;
    m_content += std::to_string(cap) + " J\n";
}

void Page::setLineJoin(int join) {
    endText();
    if (join == m_state.join)
        return;
    m_state.join = join;
    m_content += std::to_string(join) + " j\n";
}

// Sets what a stroke needs from the pen. Call it before building the path, because PDF allows no
// state operators between a path and the operator that paints it.
void Page::setPen(const QPen& pen) {
    setStrokeColor(pen.color());
    const double w = pen.widthF();
    setLineWidth(w);
    std::vector<double> dashes;
    if (pen.style() != Qt::SolidLine && pen.style() != Qt::NoPen)
        for (double d : pen.dashPattern())
            dashes.push_back(d * std::max(1.0, w));
    setDash(dashes, pen.dashOffset() * std::max(1.0, w));
    setLineCap(pen.capStyle() == Qt::RoundCap ? 1 : pen.capStyle() == Qt::SquareCap ? 2 : 0);
    setLineJoin(pen.joinStyle() == Qt::RoundJoin ? 1 : pen.joinStyle() == Qt::BevelJoin ? 2 : 0);
}

void Page::setOpacity(double fill, double stroke) {
    endText();
    // PDF/A output is drawn opaque, in line with the flattening of pictures in imageObject().
    if (m_doc.d->meta.pdfA)
        return;
    fill = std::clamp(fill, 0.0, 1.0);
    stroke = std::clamp(stroke, 0.0, 1.0);
    if (fill == m_state.fillAlpha && stroke == m_state.strokeAlpha)
        return;
    m_state.fillAlpha = fill;
    m_state.strokeAlpha = stroke;
    const int obj = m_doc.d->alphaState(fill, stroke);
    // Listed once per page for its resources. The state object itself may come from an earlier
    // page.
    if (std::find(m_states.begin(), m_states.end(), obj) == m_states.end())
        m_states.push_back(obj);
    m_content += "/GS" + std::to_string(obj) + " gs\n";
}

void Page::moveTo(double x, double y) {
    endText();
    number(x);
    number(y);
    m_content += "m\n";
}

void Page::lineTo(double x, double y) {
    endText();
    number(x);
    number(y);
    m_content += "l\n";
}

void Page::curveTo(double x1, double y1, double x2, double y2, double x3, double y3) {
    endText();
    for (double v : {x1, y1, x2, y2, x3, y3})
        number(v);
    m_content += "c\n";
}

void Page::closePath() {
    endText();
    m_content += "h\n";
}

void Page::rect(const QRectF& r) {
    endText();
    number(r.x());
    number(r.y());
    number(r.width());
    number(r.height());
    m_content += "re\n";
}

void Page::path(const QPainterPath& p) {
    const int n = p.elementCount();
    for (int i = 0; i < n; ++i) {
        const QPainterPath::Element& e = p.elementAt(i);
        switch (e.type) {
        case QPainterPath::MoveToElement:
            moveTo(e.x, e.y);
            break;
        case QPainterPath::LineToElement:
            lineTo(e.x, e.y);
            break;
        case QPainterPath::CurveToElement:
            // QPainterPath stores a curve as three elements: the first control point, then the
            // second one and the end point as data elements. They are read together and the two
            // data elements skipped; an incomplete curve at the end is left out.
            if (i + 2 < n) {
                const auto& c2 = p.elementAt(i + 1);
                const auto& c3 = p.elementAt(i + 2);
                curveTo(e.x, e.y, c2.x, c2.y, c3.x, c3.y);
                i += 2;
            }
            break;
        case QPainterPath::CurveToDataElement:
            break;
        }
    }
}

// This and the other painting methods do not close an open text object themselves; they rely on
// the path methods before them having done so.
void Page::fill(bool evenOdd) {
    m_content += evenOdd ? "f*\n" : "f\n";
}

void Page::stroke() {
    m_content += "S\n";
}

void Page::fillStroke(bool evenOdd) {
    m_content += evenOdd ? "B*\n" : "B\n";
}

// W takes effect with the next painting operator, and n is one that paints nothing. A clip can
// only shrink, so put it between save() and restore() to get rid of it.
void Page::clip(bool evenOdd) {
    m_content += evenOdd ? "W* n\n" : "W n\n";
}

// Font, size and render mode outlive ET, so their copies in m_state stay valid. The text position
// does not, which is why text() resets m_lineItalic after BT.
void Page::endText() {
    if (!m_inText)
        return;
    m_content += "ET\n";
    m_inText = false;
}

// Makes the font current and notes it for the page's resources, which is needed even when the Tf
// operator is left out.
void Page::selectFont(Font& font, double pixelSize) {
    if (std::find(m_fonts.begin(), m_fonts.end(), font.resource()) == m_fonts.end())
        m_fonts.push_back(font.resource());
    if (m_state.textFont != font.resource() || m_state.textSize != pixelSize) {
        m_content += "/F" + std::to_string(font.resource()) + ' ';
        number(pixelSize);
        m_content += "Tf\n";
        m_state.textFont = font.resource();
        m_state.textSize = pixelSize;
    }
    const int render = font.fakeBold() ? 2 : 0;
    if (render != m_state.textRender) {
        m_content += render ? "2 Tr\n" : "0 Tr\n";
        m_state.textRender = render;
    }
    // Written for each run, as the fill colour may have changed since the last one: the outline
    // must have the colour of the text. A size of 30 pixels gives a stroke of 1 pixel. The stroke
    // colour and width of the page are changed by this, so the copies in m_state are updated with
    // them.
    if (font.fakeBold()) {
        // Thicker strokes around the filled outlines.
        appendFine(m_content, pixelSize / 30);
        m_content += " w\n";
        m_state.lineWidth = -1; // set again before the next stroke
        colour(m_state.fill, true);
        m_state.stroke = m_state.fill;
    }
}

// Draws one line with its baseline starting at x, y and returns the distance from x to its end, in
// pixels. The fill colour must be set before the call. An empty string returns 0.
double Page::text(Font& font, double pixelSize, double x, double y, QStringView s) {
    // Texts one after another share one text object, and a font set once.
    if (!m_inText) {
        m_content += "BT\n";
        m_inText = true;
        m_lineItalic = -1;
    }
    // Runs of one face each: characters the font has not come from a face that has them.
    // Tabs go to the next multiple of 80 pixels from the start, as the layout measured them.
    double offset = 0, runStart = 0, runWidth = 0;
    Font* runFont = nullptr;
    // Collects the escaped codes of the current run. It is a member so that its memory is reused
    // from call to call.
    std::string& hex = m_hex;
    hex.clear();
    auto flush = [&] {
        if (!runFont || hex.empty())
            return;
        selectFont(*runFont, pixelSize);
        const int italic = runFont->fakeItalic() ? 1 : 0;
        const double px = x + runStart;
        // m_lineItalic is -1 after BT, so the first run sets a full matrix. Later runs with the
        // same slant only move: from upright text at (50, 100) to (50, 118.5) it writes "0 -18.5
        // Td", negative because y points up in text space.
        if (m_lineItalic == italic) {
            // Moved from the last line's start; in hundredths, so that no rounding adds up.
            const double dx = std::round((px - m_lineX) * 100) / 100;
            const double dy = std::round((m_lineY - y) * 100) / 100;
            number(dx);
            number(dy);
            m_content += "Td(";
            m_lineX += dx;
            m_lineY -= dy;
        } else {
            // The -1 turns the glyphs upright again on the flipped page. With 0.21 a point 10
            // above the baseline also moves 2.1 to the right, which slants a face that has no
            // italic of its own.
            m_content += italic ? "1 0 0.21 -1 " : "1 0 0 -1 ";
            const double rx = std::round(px * 100) / 100, ry = std::round(y * 100) / 100;
            number(rx);
            number(ry);
            m_content += "Tm(";
            m_lineX = rx;
            m_lineY = ry;
            m_lineItalic = italic;
        }
        m_content += hex;
        m_content += ")Tj\n";
        // Advances are in thousandths of the font size: 1500 at 12 pixels are 18 pixels.
        offset = runStart + runWidth * pixelSize / 1000.0;
        hex.clear();
        runWidth = 0;
    };
    const qsizetype n = s.size();
    for (qsizetype i = 0; i < n; ++i) {
        char32_t c = s[i].unicode();
        if (c == u'\t') {
            flush();
            // From offset 35 the tab goes to 80, and from exactly 80 on to 160, so a tab always
            // moves on. Clearing runFont makes the next character start a new run there.
            offset = (std::floor(offset / 80.0) + 1) * 80.0;
            runFont = nullptr;
            continue;
        }
        // Joins a surrogate pair into one code point and steps over its second half. A lone
        // surrogate is looked up as it is.
        if (QChar::isHighSurrogate(c) && i + 1 < n && s[i + 1].isLowSurrogate())
            c = QChar::surrogateToUcs4(char16_t(c), s[++i].unicode());
        Font* f = &font;
        // When no other face has the character, it stays with the given font and its glyph().
        if (!font.has(c))
            if (Font* other = m_doc.fallback(font, c))
                f = other;
        if (f != runFont) {
            // flush() moves offset to the end of the old run, so runStart can be taken only after
            // it.
            flush();
            runFont = f;
            runStart = offset;
        }
        const Glyph& g = f->glyph(c);
        appendCode(hex, g.gid);
        runWidth += g.advance;
    }
    flush();
    return offset;
}

double Page::textWidth(Font& font, double pixelSize, QStringView s) {
    return font.width(s) * pixelSize / 1000.0;
}

void Page::placeImage(int object, const QRectF& target) {
    endText();
    if (!object)
        return;
    if (std::find(m_images.begin(), m_images.end(), object) == m_images.end())
        m_images.push_back(object);
    // A picture fills the unit square with its first row at y = 1. On the flipped page that takes
    // a negative height and an origin at the lower edge: a target at (10, 20) of 100 by 50 gives
    // "100 0 0 -50 10 70 cm", with the top at 70 - 50 = 20. The q and Q enclose the matrix, so
    // m_state is not affected.
    m_content += "q ";
    number(target.width());
    m_content += "0 0 ";
    number(-target.height());
    number(target.x());
    number(target.y() + target.height());
    m_content += "cm /Im" + std::to_string(object) + " Do Q\n";
}

void Page::image(const QByteArray& encoded, const QRectF& target) {
    placeImage(m_doc.d->imageObject(encoded), target);
}

void Page::image(const QImage& img, const QRectF& target) {
    if (img.isNull())
        return;
    // Pictures painted again and again (a logo on each page) are stored once.
    Document::Impl& d = *m_doc.d;
    QCryptographicHash h(QCryptographicHash::Sha1);
    h.addData(QByteArrayView(reinterpret_cast<const char*>(img.constBits()), img.sizeInBytes()));
    // Size and format belong to the key, because the same bytes can be another picture: 4 by 2 and
    // 8 by 1 pixels of one byte each both take 8 bytes.
    h.addData(QByteArray::number(img.width()) + 'x' + QByteArray::number(img.height()) + ':' +
              QByteArray::number(int(img.format())));
    const QByteArray hash = h.result();
    auto it = d.images.constFind(hash);
    int obj = it != d.images.cend() ? *it : 0;
    if (!obj) {
        obj = d.imageObject(img);
        d.images.insert(hash, obj);
    }
    placeImage(obj, target);
}

// The sh operator paints the whole current clip, not a path, so the caller clips to the shape
// first. Each call writes a new shading, which is why m_shadings needs no check for duplicates.
void Page::gradient(const QGradient& g) {
    endText();
    const int obj = m_doc.d->shading(g);
    m_shadings.push_back(obj);
    m_content += "/Sh" + std::to_string(obj) + " sh\n";
}

void Page::link(const QRectF& r, const QString& uri) {
    // Annotations are placed in default user space: points from the bottom left.
    const QRectF device = m_state.matrix.mapRect(r);
    Document::Impl& d = *m_doc.d;
    const int obj = d.reserve();
    // F 4 is the print flag, which PDF/A requires on annotations. The annotation is an object of
    // its own outside the content stream, so an open text object can stay open.
    std::string a = "<</Type/Annot/Subtype/Link/F 4/Border[0 0 0]/Rect[";
    appendNumber(a, device.left() * PointsPerPixel);
    a += ' ';
    appendNumber(a, (m_height - device.bottom()) * PointsPerPixel);
    a += ' ';
    appendNumber(a, device.right() * PointsPerPixel);
    a += ' ';
    appendNumber(a, (m_height - device.top()) * PointsPerPixel);
    QByteArray u = uri.toUtf8();
    std::string escaped;
    for (char c : u) {
        if (c == '(' || c == ')' || c == '\\')
            escaped += '\\';
        escaped += c;
    }
    a += "]/A<</S/URI/URI(" + escaped + ")>>>>";
    d.object(obj, a);
    m_annotations.push_back(obj);
}

// --- Document ---------------------------------------------------------------------------------

Document::Document(QIODevice& out, const Metadata& meta) : d(std::make_unique<Impl>(out, meta)) {
    // 1.7: OpenType font files (1.6) and what PDF/A-2 is based on.
    d->put(std::string("%PDF-1.7\n") + "%\xe2\xe3\xcf\xd3\n");
    // Reserved now and written in finish(): each page names the page tree as its parent, but its
    // list of pages is complete only at the end.
    d->catalog = d->reserve();
    d->pagesObject = d->reserve();
}

// Writes nothing: bytes still in the buffer are lost unless finish() has run.
Document::~Document() = default;

Font& Document::fontOf(const FontFace& face, const QFont& query) {
    // Families that resolve to the same file and face share one font in the document. Faked bold
    // or italic is part of the key, because the Font object carries these flags and selectFont()
    // and text() act on them.
    const QString key = face.file + QLatin1Char('|') + QString::number(face.index) +
                        QLatin1Char('|') + QString::number(face.fakeBold) +
                        QString::number(face.fakeItalic);
    auto it = d->faces.find(key);
    if (it != d->faces.end())
        return *it->second;
    const int obj = d->reserve();
    auto font = std::make_unique<Font>(face, query, obj);
    Font& ref = *font;
    d->faces.emplace(key, std::move(font));
    d->fontList.push_back(&ref);
    d->fontObjects.push_back(obj);
    return ref;
}

Font& Document::font(const QFont& f) {
    // The size is not part of the key, as it is given with each text; one Font serves all sizes.
    const QString key = f.family() + QLatin1Char('|') + QChar(f.bold() ? u'b' : u'-') +
                        QChar(f.italic() ? u'i' : u'-');
    auto it = d->fonts.find(key);
    if (it != d->fonts.end())
        return *it->second;
    Font& ref = fontOf(Font::face(f), f);
    d->fonts.emplace(key, &ref);
    return ref;
}

// Finds another face for a character the font lacks. The answer is remembered even when it is
// null, so the search through the installed fonts runs once per font and character.
Font* Document::fallback(Font& font, char32_t c) {
    const std::pair<int, char32_t> key(font.resource(), c);
    auto it = d->fallbacks.find(key);
    if (it != d->fallbacks.end())
        return it->second;
    Font* found = nullptr;
    if (const std::optional<FontFace> face = Font::faceWith(font.query(), c)) {
        Font& other = fontOf(*face, font.query());
        // The face found is checked again, so that text() is not handed the same font or one
        // without the character.
        if (&other != &font && other.has(c))
            found = &other;
    }
    d->fallbacks.emplace(key, found);
    return found;
}

double Document::underlinePosition(Font& font) {
    return font.underlinePosition();
}

double Document::lineThickness(Font& font) {
    return font.lineThickness();
}

// Ends a page that is still open. The returned reference is valid until the next beginPage(),
// endPage() or finish(), which destroy the page.
Page& Document::beginPage(double width, double height) {
    if (d->page)
        endPage();
    d->page.reset(new Page(*this, width, height));
    return *d->page;
}

void Document::endPage() {
    if (!d->page)
        return;
    Page& p = *d->page;
    // Both numbers are reserved first, so that the dictionary can name the content stream that
    // follows it.
    const int obj = d->reserve(), content = d->reserve();
    d->pages.push_back(obj);
    std::string dict =
        "<</Type/Page/Parent " + std::to_string(d->pagesObject) + " 0 R/MediaBox[0 0 ";
    appendNumber(dict, p.m_width * PointsPerPixel);
    dict += ' ';
    appendNumber(dict, p.m_height * PointsPerPixel);
    dict += "]/Resources<<";
    if (!p.m_fonts.empty()) {
        dict += "/Font<<";
        for (int f : p.m_fonts)
            dict += "/F" + std::to_string(f) + ' ' + std::to_string(f) + " 0 R";
        dict += ">>";
    }
    if (!p.m_images.empty()) {
        dict += "/XObject<<";
        for (int i : p.m_images)
            dict += "/Im" + std::to_string(i) + ' ' + std::to_string(i) + " 0 R";
        dict += ">>";
    }
    if (!p.m_states.empty()) {
        dict += "/ExtGState<<";
        for (int i : p.m_states)
            dict += "/GS" + std::to_string(i) + ' ' + std::to_string(i) + " 0 R";
        dict += ">>";
    }
    if (!p.m_shadings.empty()) {
        dict += "/Shading<<";
        for (int i : p.m_shadings)
            dict += "/Sh" + std::to_string(i) + ' ' + std::to_string(i) + " 0 R";
        dict += ">>";
    }
    dict += ">>";
    if (!p.m_annotations.empty()) {
        dict += "/Annots[";
        for (int a : p.m_annotations)
            dict += std::to_string(a) + " 0 R ";
        dict += ']';
    }
    dict += "/Contents " + std::to_string(content) + " 0 R>>";
    d->object(obj, dict);
    // Closes the text and any save() left open, so that q and Q balance. This adds to the content
    // alone, not to the resource lists, so it may come after the dictionary but must come before
    // the stream.
    p.endText();
    while (!p.m_saved.empty())
        p.restore();
    d->stream(content, "", p.m_content);
    d->page.reset();
}

// Counts the pages already ended, not the one being drawn.
int Document::pageCount() const {
    return int(d->pages.size());
}

// Call it once, as the last step. It returns false when any write to the device fell short, and
// throws when a stream cannot be deflated or the colour profile cannot be read.
bool Document::finish() {
    if (d->page)
        endPage();
    if (d->pages.empty()) {
        beginPage(794, 1123); // a document has at least one page: an empty A4 sheet
        endPage();
    }
    // Fonts are written last, when no more text can be added to them. Pages already refer to them
    // by the number reserved in fontOf(), which becomes the Type0 dictionary here.
    for (Font* f : d->fontList) {
        const int type0 = f->resource();
        const int cid = d->reserve(), descriptor = d->reserve(), file = d->reserve(),
                  unicode = d->reserve();
        const std::string name = f->postScriptName();
        const std::string program = f->subset();
        if (f->cff())
            d->stream(file, "/Subtype/OpenType", program);
        else
            d->stream(file, "/Length1 " + std::to_string(program.size()), program);
        d->stream(unicode, "", f->toUnicode());
        // TrueType outlines as a CIDFontType2 program, CFF ones in an OpenType file; both
        // with glyph ids as character ids.
        d->object(descriptor, "<</Type/FontDescriptor/FontName/" + name + f->descriptorEntries() +
                                  (f->cff() ? "/FontFile3 " : "/FontFile2 ") +
                                  std::to_string(file) + " 0 R>>");
        d->object(cid, "<</Type/Font/Subtype/" +
                           std::string(f->cff() ? "CIDFontType0" : "CIDFontType2") + "/BaseFont/" +
                           name +
                           "/CIDSystemInfo<</Registry(Adobe)/Ordering(Identity)/Supplement 0>>"
                           "/FontDescriptor " +
                           std::to_string(descriptor) + " 0 R" +
                           (f->cff() ? "" : "/CIDToGIDMap/Identity") + "/W" + f->widths() + ">>");
        // Identity-H takes each two-byte code as the character id, which is how appendCode()
        // writes the glyph ids.
        d->object(type0, "<</Type/Font/Subtype/Type0/BaseFont/" + name +
                             "/Encoding/Identity-H/DescendantFonts[" + std::to_string(cid) +
                             " 0 R]/ToUnicode " + std::to_string(unicode) + " 0 R>>");
    }
    std::string kids = "<</Type/Pages/Count " + std::to_string(d->pages.size()) + "/Kids[";
    for (int p : d->pages)
        kids += std::to_string(p) + " 0 R ";
    kids += "]>>";
    d->object(d->pagesObject, kids);

    // Information, in the dictionary and as XMP with the same values.
    const QDateTime now = QDateTime::currentDateTime();
    const int offset = now.offsetFromUtc();
    // An offset of 19800 seconds gives 5 hours and 1800 / 60 = 30 minutes, "+05:30". The sign is
    // put in separately, so the divisions use the absolute value.
    const QString zone = offset == 0 ? u"Z"_s
                                     : u"%1%2:%3"_s.arg(offset < 0 ? u'-' : u'+')
                                           .arg(std::abs(offset) / 3600, 2, 10, QChar(u'0'))
                                           .arg(std::abs(offset) % 3600 / 60, 2, 10, QChar(u'0'));
    const QString xmpDate = now.toString(u"yyyy-MM-ddTHH:mm:ss"_s) + zone;
    QString pdfDate = u"D:"_s + now.toString(u"yyyyMMddHHmmss"_s);
    // PDF dates write the zone with apostrophes: "+05:30" is cut into "+05" and "30" and becomes
    // +05'30'.
    pdfDate += offset == 0 ? u"Z"_s : zone.left(3) + u"'"_s + zone.mid(4, 2) + u"'"_s;
    const int info = d->reserve();
    std::string i = "<<";
    if (!d->meta.title.isEmpty())
        i += "/Title" + textString(d->meta.title);
    if (!d->meta.author.isEmpty())
        i += "/Author" + textString(d->meta.author);
    if (!d->meta.subject.isEmpty())
        i += "/Subject" + textString(d->meta.subject);
    if (!d->meta.creator.isEmpty())
        i += "/Creator" + textString(d->meta.creator);
    i += "/Producer" + textString(d->producer());
    i += "/CreationDate(" + pdfDate.toStdString() + ")/ModDate(" + pdfDate.toStdString() + ")>>";
    d->object(info, i);
    const int metadata = d->reserve();
    // Left undeflated, so that programs that search a file for its XMP packet can read it without
    // knowing PDF.
    d->stream(metadata, "/Type/Metadata/Subtype/XML", d->xmp(xmpDate), false);

    std::string catalog = "<</Type/Catalog/Pages " + std::to_string(d->pagesObject) +
                          " 0 R/Metadata " + std::to_string(metadata) + " 0 R";
    if (d->meta.pdfA) {
        QString path =
            d->meta.iccProfile.isEmpty() ? u"/usr/share/color/icc/sRGB.icc"_s : d->meta.iccProfile;
        QFile icc(path);
        // The profile says what the device colours in the document mean, and PDF/A requires that.
        // Without it the exception leaves the output with no cross-reference table or trailer, so
        // the caller has to discard it.
        if (!icc.open(QIODevice::ReadOnly))
            throw std::runtime_error("the sRGB colour profile " + path.toStdString() +
                                     " cannot be read (package icc-profiles-free)");
        const QByteArray profile = icc.readAll();
        const int iccObj = d->reserve(), intent = d->reserve();
        d->stream(iccObj, "/N 3", profile.constData(), size_t(profile.size()));
        d->object(intent, "<</Type/OutputIntent/S/GTS_PDFA1/OutputConditionIdentifier"
                          "(sRGB IEC61966-2.1)/Info(sRGB IEC61966-2.1)/RegistryName"
                          "(http://www.color.org)/DestOutputProfile " +
                              std::to_string(iccObj) + " 0 R>>");
        catalog += "/OutputIntents[" + std::to_string(intent) + " 0 R]";
    }
    catalog += ">>";
    d->object(d->catalog, catalog);

    // Read before the table is put, as startxref must give the position of the word "xref".
    const qint64 xref = d->position;
    // The count is one more than the objects written, because entry 0 is the fixed head of the
    // list of free objects.
    std::string x = "xref\n0 " + std::to_string(d->offsets.size() + 1) + "\n0000000000 65535 f \n";
    char line[32];
    for (qint64 o : d->offsets) {
        // Readers jump straight to an entry, so each must be exactly 20 bytes: ten digits, a
        // space, five digits, a space, "n", a space and the line feed.
        std::snprintf(line, sizeof line, "%010lld 00000 n \n", static_cast<long long>(o));
        x += line;
    }
    // The first half of the ID names the document and the second its current state; in a newly
    // written file both are the same.
    const QByteArray id =
        QCryptographicHash::hash((xmpDate + d->meta.title + QString::number(d->position)).toUtf8(),
                                 QCryptographicHash::Md5)
            .toHex();
    x += "trailer\n<</Size " + std::to_string(d->offsets.size() + 1) + "/Root " +
         std::to_string(d->catalog) + " 0 R/Info " + std::to_string(info) + " 0 R/ID[<" +
         id.toStdString() + "><" + id.toStdString() + ">]>>\nstartxref\n" + std::to_string(xref) +
         "\n%%EOF\n";
    d->put(x);
    d->flush();
    return !d->failed;
}

} // namespace engine::pdf
