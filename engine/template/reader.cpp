/*
 * Reads the bytes of a template into a tree of elements and turns that tree into the `Template`
 * model. Bytes that are not UTF-8 travel through the XML parser as private characters, because the
 * code page they belong to is known only once the fonts of the tree have been seen. So the order
 * is fixed: parse, merge the parents of an inherited template, choose the code page, resolve the
 * private characters, then build the model. When the file turns out to be written in a code page,
 * it is parsed a second time with its high bytes kept raw. Damage that makes the tree unusable is
 * thrown as TemplateError, while odd values and unsupported objects become warnings that Reader
 * gathers during the build.
 */
#include "engine/template/reader.h"

#include "common/codec.h"
#include "engine/pages/custom.h"
#include "engine/template/rtf.h"
#include "engine/template/values.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <functional>
#include <limits>
#include <map>

using namespace Qt::StringLiterals;

namespace engine {

TemplateError::TemplateError(const QString& message, const common::Place& place, qint64 column)
    : common::Error(message, place), column_(column) {}

// The first attribute of that name wins. A missing attribute and an empty one both give an empty
// string, so a caller that must tell them apart has to look through `attributes` itself.
QString RawNode::attribute(const QString& name) const {
    for (const auto& a : attributes)
        if (a.first == name)
            return a.second;
    return {};
}

namespace {

// A byte of a single-byte or multi-byte Windows code page, kept through the XML parser as a
// private-use character (U+F700 + byte) until the code page of its object is known.
constexpr char16_t kRawByteBase = 0xF700;

// ASCII bytes are not marked, so the range starts at base + 0x80: U+F780 to U+F7FF.
bool isRawByte(QChar c) {
    return c.unicode() >= kRawByteBase + 0x80 && c.unicode() <= kRawByteBase + 0xFF;
}

// The code page of an element: the one its font's character set names, else its parent's.
int elementCodePage(const QString& charset, int parentCodePage) {
    // A missing charset, or one for which codePageOfCharset gives 0, takes the parent's code page.
    // Text that is no number converts to 0 and is looked up as charset 0.
    const int cp = charset.isEmpty() ? 0 : common::codePageOfCharset(charset.toInt());
    return cp ? cp : parentCodePage;
}

// Length of the valid UTF-8 sequence at p[i] (1 for ASCII), 0 when none starts there.
int utf8Length(const unsigned char* p, int i, int n) {
    // Reading stays within n: a sequence cut off by the end of the data counts as invalid. C3 A9
    // gives 2; E9 followed by the letter a gives 0, since a is no continuation byte.
    const unsigned char c = p[i];
    if (c < 0x80)
        return 1;
    const int len = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
    // C0 and C1 could only start overlong forms of ASCII, and lead bytes above F4 would lie beyond
    // U+10FFFF, so neither starts a sequence.
    bool valid = len > 0 && i + len <= n && c >= 0xC2 && c <= 0xF4;
    for (int k = 1; valid && k < len; ++k)
        valid = (p[i + k] & 0xC0) == 0x80;
    return valid ? len : 0;
}

} // namespace

// The two counters have different units: `valid` counts whole multi-byte sequences, `invalid`
// counts single bytes. ASCII adds to neither. The bytes C3 A9 E9 give one valid and one invalid.
Utf8Census utf8Census(const QByteArray& bytes) {
    const int n = int(bytes.size());
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    Utf8Census c;
    for (int i = 0; i < n;) {
        const int len = utf8Length(p, i, n);
        if (len > 1)
            ++c.valid;
        else if (len == 0)
            ++c.invalid;
        // An invalid byte is stepped over alone, so a sequence that starts right after it is still
        // found, and the loop moves on in either case.
        i += len ? len : 1;
    }
    return c;
}

// Decides whether the valid-looking sequences are real UTF-8 or chance pairs of code page letters.
// Without an invalid byte the answer is no, whatever the code page.
bool isWrittenInCodePage(const Utf8Census& c, int codePage) {
    // Pairs of a Chinese, Japanese or Korean code page, and Thai letters with their vowel
    // signs, look like UTF-8 quite often; letters of the other code pages seldom do. A UTF-8
    // file with a few stray bytes stays UTF-8.
    const bool oftenUtf8 =
        codePage == 874 || codePage == 932 || codePage == 936 || codePage == 949 || codePage == 950;
    // For 1250, 20 invalid bytes outweigh 2 valid sequences (2 * 10 <= 20) but not 3 (30 > 20).
    // For 932, 5 invalid against 5 valid are already enough.
    return c.invalid > 0 && (oftenUtf8 ? c.invalid >= c.valid : c.valid * 10 <= c.invalid);
}

namespace {

// The bytes as valid UTF-8, every byte that is no UTF-8 (with `allRaw` every byte above 0x7F)
// marked as the private character U+F700 + byte. Input without such bytes comes back as it is
// (shared, not copied).
QByteArray markedUtf8(const QByteArray& bytes, bool allRaw) {
    const int n = int(bytes.size());
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    QByteArray out;
    bool changed = false;
    // `copied` is the first input byte not yet in `out`. Good bytes are not copied one at a time
    // but as a run, when the next raw byte or the end of the input is reached.
    int i = 0, copied = 0;
    while (i < n) {
        // With `allRaw`, a high byte is given length 0 even where a valid sequence starts, so each
        // byte of that sequence gets its own mark.
        const int len = allRaw && p[i] >= 0x80 ? 0 : utf8Length(p, i, n);
        if (len > 0) {
            i += len;
            continue;
        }
        if (!changed) {
            out.reserve(bytes.size() + 64);
            changed = true;
        }
        out.append(bytes.constData() + copied, i - copied);
        // Byte E9 becomes U+F7E9, written as EF 9F A9. The three-byte form holds 4, 6 and 6 bits
        // of the mark.
        const char16_t mark = char16_t(kRawByteBase + p[i]); // U+F780..U+F7FF: EF 9E/9F xx
        out.append(char(0xE0 | (mark >> 12)));
        out.append(char(0x80 | ((mark >> 6) & 0x3F)));
        out.append(char(0x80 | (mark & 0x3F)));
        copied = ++i;
    }
    if (!changed)
        return bytes;
    // The run after the last raw byte is still outstanding here.
    out.append(bytes.constData() + copied, n - copied);
    return out;
}

} // namespace

// The marks are ordinary three-byte UTF-8, so they come through this decoding as single characters
// that isRawByte recognises.
QString decodeKeepingRawBytes(const QByteArray& bytes, bool allRaw) {
    return QString::fromUtf8(markedUtf8(bytes, allRaw));
}

// Turns the marked bytes of one value back into letters. Neighbouring marks are gathered in `run`
// and decoded together, since a character of a double-byte code page needs both its bytes in one
// call. Characters that are no marks pass through unchanged and end the run.
QString resolveRawBytes(const QString& value, int codePage) {
    // Values without marks, such as plain ASCII ones, are returned without building a new string.
    if (std::none_of(value.cbegin(), value.cend(), isRawByte))
        return value;
    // In the Chinese, Japanese and Korean code pages a lead byte may take an ASCII letter or
    // sign as its second byte.
    const bool doubleByte =
        codePage == 932 || codePage == 936 || codePage == 949 || codePage == 950;
    // In code page 932 the bytes A1 to DF are single half-width katakana, so the lead bytes form
    // two separate ranges. The other three are treated as one range, 81 to FE.
    const auto isLead = [&](char16_t raw) {
        const int b = raw - kRawByteBase;
        return codePage == 932 ? (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC)
                               : b >= 0x81 && b <= 0xFE;
    };
    QString out;
    QByteArray run;
    const auto flush = [&] {
        if (!run.isEmpty())
            out += common::fromCodePage(run, codePage);
        run.clear();
    };
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (!isRawByte(c)) {
            flush();
            out.append(c);
            continue;
        }
        run.append(char(c.unicode() - kRawByteBase));
        // The second byte may have come through the parser as plain ASCII. In code page 932 the
        // bytes 83 5C are one katakana letter: 83 arrives as a mark and 5C as a backslash, and
        // both must go into the run. Taken apart, they would give a broken letter and a stray
        // backslash.
        if (doubleByte && isLead(c.unicode()) && i + 1 < value.size()) {
            const QChar next = value[i + 1];
            if (isRawByte(next))
                run.append(char(next.unicode() - kRawByteBase));
            else if (next.unicode() >= 0x40 && next.unicode() <= 0x7E)
                run.append(char(next.unicode()));
            else
                continue;
            // The second byte is consumed here, so that it is not looked at again as a lead byte
            // of the character after it.
            ++i;
        }
    }
    // A value that ends in raw bytes still has them in the run.
    flush();
    return out;
}

// The counterpart of reading a file written in code pages: each start tag, and with it its
// attribute values, is written in the code page of its element. Text between tags, end tags,
// declarations and comments stay UTF-8. The input must be UTF-8 with any '>' inside attribute
// values escaped, since a tag is taken to end at the first one.
QByteArray encodeInCodePages(const QByteArray& utf8, int defaultCodePage) {
    const QString text = QString::fromUtf8(utf8);
    // The white space before the name keeps out longer names that merely end in it, such as
    // Highlight.Font.Charset.
    static const QRegularExpression charsetRe(uR"re(\sFont\.Charset="(\d+)")re"_s);
    // The default at the bottom is not popped, so `open.back()` has a value even when there are
    // more end tags than start tags.
    std::vector<int> open{defaultCodePage}; // code pages of the elements not closed yet
    QByteArray out;
    out.reserve(utf8.size());
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype lt = text.indexOf(u'<', i);
        if (lt < 0) {
            out += text.mid(i).toUtf8();
            break;
        }
        out += text.mid(i, lt - i).toUtf8();
        const qsizetype gt = text.indexOf(u'>', lt);
        // A tag that is never closed runs to the end of the text, which also ends the loop.
        const qsizetype end = gt < 0 ? text.size() : gt + 1;
        const QString tag = text.mid(lt, end - lt);
        if (tag.startsWith(u"</")) {
            if (open.size() > 1)
                open.pop_back();
            out += tag.toUtf8();
        } else if (tag.startsWith(u"<?") || tag.startsWith(u"<!")) {
            out += tag.toUtf8();
        } else {
            const auto m = charsetRe.match(tag);
            // The same rule as in resolveTree: the element's own charset, else the code page of
            // the element around it. The two must stay alike, or written files would be read back
            // with other letters.
            const int cp = elementCodePage(m.hasMatch() ? m.captured(1) : QString(), open.back());
            out += common::toCodePage(tag, cp);
            // A self-closing tag has no end tag that would pop its entry, so it must not push one.
            if (!tag.endsWith(u"/>"))
                open.push_back(cp);
        }
        i = end;
    }
    return out;
}

// For text without a font to name its code page: valid UTF-8 is kept and the remaining bytes are
// read as Windows-1250.
QString decodeLenient(const QByteArray& bytes) {
    return resolveRawBytes(decodeKeepingRawBytes(bytes), 1250);
}

// Undoes a double encoding, in which each character of the value stands for one byte of UTF-8
// text. The characters U+00C3 U+00A9 are the bytes C3 A9 and become the single letter é.
QString decodeUtf8Memo(const QString& value) {
    bool wide = false, high = false;
    for (QChar ch : value) {
        if (ch.unicode() > 0xFF)
            wide = true;
        else if (ch.unicode() >= 0x80)
            high = true;
    }
    // A character above U+00FF cannot stand for a byte, so the value is already real text. Pure
    // ASCII would decode to itself.
    if (wide || !high)
        return value;
    QByteArray bytes = value.toLatin1();
    QString decoded = QString::fromUtf8(bytes);
    // A replacement character shows that the bytes were no UTF-8: a lone é (E9) was a letter from
    // the start, and the value is kept as it is.
    if (decoded.contains(QChar(0xFFFD)))
        return value;
    return decoded;
}

namespace {

// ---- XML to raw tree ------------------------------------------------------------------------

// Elements deeper than any template nests are refused rather than read into the stack.
constexpr int kMaxElementDepth = 256;

// Tags, attribute names and short values repeat from object to object: each is held once.
class Texts {
public:
    // Returns a string that shares its data with the held one. Qt strings count their references,
    // so the results stay valid after this object is gone.
    QString operator()(QStringView text) {
        // Long values such as scripts, memo texts and hex data rarely repeat; holding them would
        // cost a hash of the whole text for little gain.
        if (text.size() > 12)
            return text.toString();
        const QString key = text.toString();
        auto it = held_.constFind(key);
        if (it == held_.cend())
            it = held_.insert(key, key);
        return *it;
    }

private:
    QHash<QString, QString> held_;
};

// Expects the reader to stand on a start element and leaves it on the matching end element. Text
// between the elements is dropped. XML errors are not thrown here: they end the loop at each
// level, and parseTree looks at the reader's error state afterwards.
RawNode readElement(QXmlStreamReader& xml, Texts& texts, int depth = 0) {
    if (depth > kMaxElementDepth)
        throw TemplateError(u"The template nests elements too deeply"_s);
    RawNode node;
    // The name and the attributes belong to the current token and must be taken before the next
    // readNext.
    node.tag = texts(xml.name());
    const QXmlStreamAttributes attributes = xml.attributes();
    node.attributes.reserve(attributes.size());
    for (const auto& a : attributes)
        node.attributes.append({texts(a.qualifiedName()), texts(a.value())});
    while (!xml.atEnd()) {
        auto t = xml.readNext();
        // Each nested call consumes its own end tag, so the first end tag this loop sees is the
        // one of `node`.
        if (t == QXmlStreamReader::StartElement)
            node.children.push_back(readElement(xml, texts, depth + 1));
        else if (t == QXmlStreamReader::EndElement)
            break;
    }
    return node;
}

// Gives the root element with all its marks still unresolved; the caller has to pass the tree
// through resolveTree before its texts are used.
RawNode parseTree(const QByteArray& bytes, bool allRaw = false) {
    // The reader takes the text from a buffer, a piece at a time: the template is not held
    // again as one decoded text.
    QBuffer buffer;
    buffer.setData(markedUtf8(bytes, allRaw));
    buffer.open(QIODevice::ReadOnly);
    const QByteArray& text = buffer.data();
    // White space before the declaration (files stored with a leading line break) is dropped;
    // the encoding declaration is moot once the text is UTF-8.
    qsizetype start = 0;
    // White space and a byte order mark may come in either order, so both are tried again after
    // each step. startsWith fails on a rest that is too short, which keeps `start` within the
    // text.
    for (;;) {
        if (start < text.size() && std::isspace(static_cast<unsigned char>(text[start])))
            ++start;
        else if (QByteArrayView(text).sliced(start).startsWith("\xEF\xBB\xBF"))
            start += 3;
        else
            break;
    }
    // A declaration such as encoding="windows-1250" would make the reader decode by it, although
    // the text has become UTF-8. One without its closing "?>" is left for the parser to judge.
    if (QByteArrayView(text).sliced(start).startsWith("<?xml")) {
        const qsizetype end = text.indexOf("?>", start);
        if (end > 0)
            start = end + 2;
    }
    buffer.seek(start);
    QXmlStreamReader xml(&buffer);
    // Comments and the like before the root are passed over. The first start element decides: the
    // function returns or throws from there, and the lines after the loop are reached only when
    // there is no element.
    while (!xml.atEnd()) {
        auto t = xml.readNext();
        if (t == QXmlStreamReader::StartElement) {
            Texts texts;
            // Reading stops at the root's end tag, so what follows in the file is not parsed and
            // cannot cause an error.
            RawNode root = readElement(xml, texts);
            // Anything after the root (designer settings some files carry) is ignored.
            if (xml.hasError() && xml.error() != QXmlStreamReader::PrematureEndOfDocumentError)
                throw TemplateError(u"template is not well-formed XML: %1"_s.arg(xml.errorString()),
                                    common::Place::inFile({}, int(xml.lineNumber())),
                                    xml.columnNumber());
            // Reported apart from other XML errors: a file that was cut short is the usual reason
            // for this one.
            if (xml.hasError())
                throw TemplateError(u"template ends before its root element is closed"_s,
                                    common::Place::inFile({}, int(xml.lineNumber())),
                                    xml.columnNumber());
            return root;
        }
    }
    throw TemplateError(xml.hasError() ? u"template is not XML: %1"_s.arg(xml.errorString())
                                       : u"template has no root element"_s,
                        common::Place::inFile({}, int(xml.lineNumber())), xml.columnNumber());
}

// Inherited templates: elements named like a parent element change its attributes and add
// children; other elements are added.
void mergeInto(RawNode& base, const RawNode& diff) {
    // The attributes of `diff` win over those of `base`, and what `diff` does not name stays. A
    // parent's Memo1 with Left 10 and Top 5, changed by a Memo1 with Left 20, ends with Left 20
    // and Top 5.
    for (const auto& a : diff.attributes) {
        // The link to the parent has been followed by now and is no property of the merged report.
        if (a.first == u"ParentReport")
            continue;
        bool found = false;
        for (auto& b : base.attributes)
            if (b.first == a.first) {
                b.second = a.second;
                found = true;
            }
        if (!found)
            base.attributes.append(a);
    }
    for (const auto& child : diff.children) {
        // Matching goes by Name among the direct children of `base`, not by tag and not deeper in
        // the tree.
        QString name = child.attribute(u"Name"_s);
        RawNode* target = nullptr;
        if (!name.isEmpty())
            for (auto& bc : base.children)
                if (bc.attribute(u"Name"_s) == name)
                    target = &bc;
        // `target` points into `base.children` and would dangle after a push_back, so it is used
        // before the list can grow. An element with the tag "inherited" that finds no partner only
        // holds changes to something absent, and is left out.
        if (target)
            mergeInto(*target, child);
        else if (child.tag != u"inherited")
            base.children.push_back(child);
    }
}

// Objects drawn by registered handlers (engine/pages/custom.h); files spell some of these
// names with other letter case.
bool isCustomClass(const QString& c) {
    // The listed names count as custom even if no handler is registered for them, so they do not
    // fall through to the unsupported objects.
    static const QStringList known = {u"TfrxBarCodeView"_s, u"TfrxBarcode2DView"_s,
                                      u"TfrxChartView"_s,   u"TfrxGradientView"_s,
                                      u"TfrxCrossView"_s,   u"TfrxDBCrossView"_s};
    return known.contains(c, Qt::CaseInsensitive) || customObject(c);
}

// ---- tree to model --------------------------------------------------------------------------

class Attrs {
public:
    // Unlike RawNode::attribute, the last of several attributes with one name wins here.
    explicit Attrs(const QList<std::pair<QString, QString>>& list) {
        for (const auto& a : list)
            map.insert(a.first, a.second);
    }
    // True for an empty value as well. Callers that pick between old and new attribute names
    // depend on this: an empty new attribute still wins over the old one.
    bool has(const QString& k) const { return map.contains(k); }
    QString str(const QString& k, const QString& def = {}) const { return map.value(k, def); }
    double num(const QString& k, double def) const {
        auto it = map.constFind(k);
        return it == map.cend() ? def : parseNumber(*it, def);
    }
    // Goes through double, so a fraction is cut off: 12.7 gives 12.
    int integer(const QString& k, int def) const { return toInt(num(k, def), def); }
    // A count beyond int (RowCount="1e300": rows without end) is taken as the largest int, so
    // that the page limit stops it as it would stop any endless report.
    int count(const QString& k, int def) const {
        const double v = num(k, def);
        // NaN has to be caught before the clamp, which would pass it on to a conversion to int
        // with an undefined result.
        if (std::isnan(v))
            return def;
        return int(std::clamp(v, double(std::numeric_limits<int>::min()),
                              double(std::numeric_limits<int>::max())));
    }
    // A number too large for an int (or not a number) in a damaged file keeps the default.
    static int toInt(double v, int def) {
        constexpr double limit = std::numeric_limits<int>::max();
        // NaN fails both comparisons and so gives the default as well. The test must come before
        // the cast, since converting a double outside the range of int is undefined.
        return v >= -limit && v <= limit ? int(v) : def;
    }
    bool flag(const QString& k, bool def) const {
        auto it = map.constFind(k);
        return it == map.cend() ? def : parseBool(*it, def);
    }
    QColor color(const QString& k, const QColor& def = {}) const {
        auto it = map.constFind(k);
        return it == map.cend() ? def : parseColor(*it, def);
    }
    // Yields an index into `names`, which callers cast straight to an enum. The order of the names
    // must therefore match the order of that enum's values, and `def` is an index too.
    int enumeration(const QString& k, const QStringList& names, int def) const {
        auto it = map.constFind(k);
        return it == map.cend() ? def : parseEnum(*it, names, def);
    }

private:
    QHash<QString, QString> map;
};

// The code page of a template's texts where an object's font names none: the character set its
// fonts name most often, else the one its UTF-8 letters are written in (Cyrillic, Greek,
// Chinese...), else Windows-1250.
int reportCodePage(const RawNode& root, const QString& text) {
    std::map<int, int> counts;
    // A std::function because the lambda has to call itself by name for the children.
    std::function<void(const RawNode&)> walk = [&](const RawNode& n) {
        for (const auto& [key, value] : n.attributes)
            if (key == u"Font.Charset")
                if (const int cp = common::codePageOfCharset(value.toInt()))
                    ++counts[cp];
        for (const auto& c : n.children)
            walk(c);
    };
    walk(root);
    // The letters are looked at only when no font names a known charset. Marked bytes lie in none
    // of the ranges below and do not take part, nor do accented Latin letters, so a text with
    // nothing else ends as 1250.
    if (counts.empty()) {
        for (QChar c : text) {
            const char16_t u = c.unicode();
            const int cp = u >= 0x400 && u < 0x530     ? 1251
                           : u >= 0x370 && u < 0x400   ? 1253
                           : u >= 0x590 && u < 0x600   ? 1255
                           : u >= 0x600 && u < 0x700   ? 1256
                           : u >= 0xE00 && u < 0xE80   ? 874
                           : u >= 0x3040 && u < 0x3100 ? 932
                           : u >= 0xAC00 && u < 0xD7B0 ? 949
                           : u >= 0x4E00 && u < 0xA000 ? 936
                                                       : 0;
            if (cp)
                ++counts[cp];
        }
    }
    int best = 1250, most = 0;
    // The map is ordered by code page and only a greater count replaces the best one, so a tie
    // goes to the lower number: 4 fonts each for 1250 and 1251 give 1250.
    for (const auto& [cp, count] : counts)
        if (count > most) {
            best = cp;
            most = count;
        }
    return best;
}

// Every attribute of the tree decoded in the code page of its element.
void resolveTree(RawNode& n, int parentCodePage) {
    // The charset is digits, which are never marked, so it can be read before the attributes are
    // decoded. Children take over `cp` when their own font names none.
    const int cp = elementCodePage(n.attribute(u"Font.Charset"_s), parentCodePage);
    for (auto& a : n.attributes)
        a.second = resolveRawBytes(a.second, cp);
    for (auto& c : n.children)
        resolveTree(c, cp);
}

// The position of a name in this list is cast to BandKind in band(), so the order must be that of
// the enum. A new band type needs its place in both.
const QStringList bandNames = {u"TfrxReportTitle"_s, u"TfrxReportSummary"_s, u"TfrxPageHeader"_s,
                               u"TfrxPageFooter"_s,  u"TfrxColumnHeader"_s,  u"TfrxColumnFooter"_s,
                               u"TfrxHeader"_s,      u"TfrxFooter"_s,        u"TfrxMasterData"_s,
                               u"TfrxDetailData"_s,  u"TfrxSubdetailData"_s, u"TfrxDataBand4"_s,
                               u"TfrxDataBand5"_s,   u"TfrxDataBand6"_s,     u"TfrxGroupHeader"_s,
                               u"TfrxGroupFooter"_s, u"TfrxChild"_s,         u"TfrxOverlay"_s};

// Builds the model from a tree whose marks are already resolved. One Reader serves one template:
// warnings add up in it, and defaultCodePage is needed again for texts that sit hex-coded inside
// attributes and so escaped resolveTree.
struct Reader {
    QStringList warnings;
    QString baseFolder;
    int defaultCodePage = 1250;

    // The same text is kept once, so a fault repeated in many objects does not flood the list,
    // provided the message does not name the object.
    void warn(const QString& text) {
        if (!warnings.contains(text))
            warnings << text;
    }

    // A position or size in pixels; one beyond MaxLength (Height="1e300") would make pages
    // without end and is taken as MaxLength.
    double length(const Attrs& a, const QString& key, const QString& where) {
        const double v = a.num(key, 0);
        // NaN gives 0 without a warning. Infinity passes this test and is cut to MaxLength with a
        // warning below.
        if (std::isnan(v))
            return 0;
        if (std::abs(v) <= MaxLength)
            return v;
        warn(u"%1: %2 %3 is out of range and is taken as %4"_s.arg(where, key, a.str(key))
                 .arg(v < 0 ? -MaxLength : MaxLength));
        return v < 0 ? -MaxLength : MaxLength;
    }

    // A child band that leads back to itself (Child1 -> Child2 -> Child1) would print without
    // end: the link that closes the circle is dropped.
    void breakChildCycles(Template& t) {
        // Names are compared without regard to case, hence the upper-case keys. The map points
        // into the band lists of the pages, so no page or band may be added or removed while this
        // runs.
        QHash<QString, Band*> byName;
        for (auto& p : t.pages)
            for (auto& b : p.bands)
                byName.insert(b.name.toUpper(), &b);
        for (auto& p : t.pages)
            for (auto& start : p.bands) {
                // All bands met on the way are remembered, not just the start, so a chain that
                // runs into a circle further on ends too.
                QSet<const Band*> seen{&start};
                for (Band* b = &start; b && !b->childName.isEmpty();) {
                    Band* next = byName.value(b->childName.toUpper());
                    // From Child1, `seen` takes in Child2; the link of Child2 leads back to
                    // Child1, so Child2 loses it and Child1 keeps its own. A name that matches no
                    // band gives null, which ends the walk and leaves the link untouched.
                    if (next && seen.contains(next)) {
                        warn(u"%1/%2: child band %3 leads back to %2; the link is ignored"_s.arg(
                            p.name, b->name, b->childName));
                        b->childName.clear();
                        break;
                    }
                    seen.insert(next);
                    b = next;
                }
            }
    }

    FontSpec font(const Attrs& a, const QString& prefix, const FontSpec& parent) {
        // Starts from a copy of the parent, so whatever the object does not state is inherited.
        FontSpec f = parent;
        f.name = a.str(prefix + u"Name"_s, f.name);
        f.height = a.integer(prefix + u"Height"_s, f.height);
        // Height wins when both are given. Size is in points and turns into a negative height in
        // pixels at 96 per inch: 10 gives 13.33 + 0.5, cut to 13, so -13. The fallback is negated
        // twice and leaves the inherited height as it was.
        if (a.has(prefix + u"Size"_s) && !a.has(prefix + u"Height"_s))
            f.height = -Attrs::toInt(a.num(prefix + u"Size"_s, 10) * 96 / 72 + 0.5, -f.height);
        f.style = a.integer(prefix + u"Style"_s, f.style);
        f.color = a.color(prefix + u"Color"_s, f.color);
        // A colour that comes out invalid would leave the text without one, so black is used.
        if (!f.color.isValid())
            f.color = Qt::black;
        f.charset = a.integer(prefix + u"Charset"_s, f.charset);
        return f;
    }

    // Without attributes the frame has no sides, but it still has width 1 and black, ready for a
    // side that is switched on alone.
    FrameSpec frame(const Attrs& a, const QString& prefix = u"Frame."_s) {
        FrameSpec f;
        f.sides = a.integer(prefix + u"Typ"_s, 0);
        f.width = a.num(prefix + u"Width"_s, 1);
        f.color = a.color(prefix + u"Color"_s, Qt::black);
        if (!f.color.isValid())
            f.color = Qt::black;
        f.style = LineStyle(a.enumeration(prefix + u"Style"_s,
                                          {u"fsSolid"_s, u"fsDash"_s, u"fsDot"_s, u"fsDashDot"_s,
                                           u"fsDashDotDot"_s, u"fsDouble"_s},
                                          0));
        return f;
    }

    // Fill.BackColor wins over the plain Color attribute. With neither, the result is an invalid
    // QColor, which means no fill.
    static QColor fillColor(const Attrs& a) {
        if (a.has(u"Fill.BackColor"_s))
            return a.color(u"Fill.BackColor"_s);
        return a.color(u"Color"_s);
    }

    static QString handler(const Attrs& a, const QString& name) { return a.str(name); }

    // fromHex skips characters that are no hex digits, such as line breaks. An empty property is
    // simply an object without a picture and gives no warning.
    QByteArray pictureBytes(const QString& hex, const QString& where) {
        const QByteArray data = QByteArray::fromHex(hex.toLatin1());
        QByteArray image = imageBytes(data);
        if (image.isEmpty() && !data.isEmpty())
            warn(u"%1: picture data in an unknown format is not shown"_s.arg(where));
        return image;
    }

    // Reads what all objects share first and then branches on the tag. The branches rely on that
    // order: a table places its cells by the position and font already set, and rich text
    // overrides the font. An object of an unknown class is still returned, with its attributes and
    // children, after a warning.
    ReportObject object(const RawNode& n, const FontSpec& parentFont, const QString& where) {
        Attrs a(n.attributes);
        ReportObject o;
        o.className = n.tag;
        o.attributes = n.attributes;
        o.name = a.str(u"Name"_s);
        const QString place = where + u"/"_s + o.name;
        o.left = length(a, u"Left"_s, place);
        o.top = length(a, u"Top"_s, place);
        o.width = length(a, u"Width"_s, place);
        o.height = length(a, u"Height"_s, place);
        o.visible = a.flag(u"Visible"_s, true);
        o.tag = a.integer(u"Tag"_s, 0);
        QString cursor = a.str(u"Cursor"_s);
        // crHandPoint is the one name understood, with its number -21. Another name is no number
        // and gives 0.
        o.cursor = cursor.compare(u"crHandPoint", Qt::CaseInsensitive) == 0 ? -21 : cursor.toInt();
        o.onBeforePrint = handler(a, u"OnBeforePrint"_s);
        o.onAfterPrint = handler(a, u"OnAfterPrint"_s);
        o.onAfterData = handler(a, u"OnAfterData"_s);
        // The fallback depends on DataSetName being absent, not on its being empty.
        o.dataSetName = a.str(u"DataSetName"_s, a.str(u"DataSet"_s));
        o.dataField = a.str(u"DataField"_s);
        o.shiftMode = ShiftMode(a.enumeration(
            u"ShiftMode"_s, {u"smDontShift"_s, u"smAlways"_s, u"smWhenOverlapped"_s}, 1));
        o.font = font(a, u"Font."_s, parentFont);
        o.parentFont = a.flag(u"ParentFont"_s, true);
        o.frame = frame(a);
        o.fill = fillColor(a);
        const QString label = where + u": "_s + n.tag + u" "_s + o.name;

        const QString& c = n.tag;
        if (c == u"TfrxMemoView" || c == u"TfrxSysMemoView" || c == u"TfrxDMPMemoView") {
            o.kind = c == u"TfrxSysMemoView" ? ObjectKind::SysMemo : ObjectKind::Memo;
            // The attributes are tried in a fixed order and the first one present is used, even if
            // it is empty. Only Memo.UTF8 holds its text as single UTF-8 bytes and needs
            // decodeUtf8Memo.
            if (a.has(u"Text"_s))
                o.text = a.str(u"Text"_s);
            else if (a.has(u"Memo.UTF8W"_s))
                o.text = a.str(u"Memo.UTF8W"_s);
            else if (a.has(u"Memo.UTF8"_s))
                o.text = decodeUtf8Memo(a.str(u"Memo.UTF8"_s));
            else
                o.text = a.str(u"Memo.Text"_s);
            o.text.replace(u"\r\n"_s, u"\n"_s);
            // A memo bound to a field but without text prints the field: data set Orders and field
            // Total give [Orders."Total"].
            if (o.text.isEmpty() && !o.dataField.isEmpty() && !o.dataSetName.isEmpty())
                o.text = u"["_s + o.dataSetName + u".\""_s + o.dataField + u"\"]"_s;
            o.hAlign = HAlign(a.enumeration(
                u"HAlign"_s, {u"haLeft"_s, u"haRight"_s, u"haCenter"_s, u"haBlock"_s}, 0));
            o.vAlign =
                VAlign(a.enumeration(u"VAlign"_s, {u"vaTop"_s, u"vaBottom"_s, u"vaCenter"_s}, 0));
            o.wordWrap = a.flag(u"WordWrap"_s, true);
            o.stretchMode = StretchMode(a.enumeration(
                u"StretchMode"_s, {u"smDontStretch"_s, u"smActualHeight"_s, u"smMaxHeight"_s}, 0));
            o.allowExpressions = a.flag(u"AllowExpressions"_s, true);
            o.allowHtmlTags = a.flag(u"AllowHTMLTags"_s, false);
            o.hideZeros = a.flag(u"HideZeros"_s, false);
            o.autoWidth = a.flag(u"AutoWidth"_s, false);
            o.clipped = a.flag(u"Clipped"_s, true);
            o.exprDelimiters = a.str(u"ExpressionDelimiters"_s, u"[,]"_s);
            const bool dotMatrix = c == u"TfrxDMPMemoView";
            if (dotMatrix) {
                // A dot-matrix printer prints a grid of characters 9.6 px wide and 17 px high
                // (ten characters an inch, six lines an inch): a monospace font whose characters
                // are 9.6 px wide (16 px), its lines pulled together to 17 px.
                o.font.name = u"Courier New"_s;
                o.font.height = -16;
                // Only the lowest bit of FontStyle is taken, as the bold style; the other bits
                // have no effect here.
                o.font.style = (a.integer(u"FontStyle"_s, 0) & 1) ? 1 : 0;
                o.font.charset = a.integer(u"Font.Charset"_s, parentFont.charset);
            }
            // Dot-matrix text has no inner gaps, which would shift it off the character grid.
            o.gapX = a.num(u"GapX"_s, dotMatrix ? 0 : 2);
            o.gapY = a.num(u"GapY"_s, dotMatrix ? 0 : 1);
            // Liberation Mono (Courier New's twin) is 1.1328 em from ascent to descent.
            constexpr double kDotMatrixLineSpacing = 17 - 16 * 1.1328;
            // The constant comes to 17 - 18.1248 = -1.1248, a negative spacing that draws the
            // lines together.
            o.lineSpacing = a.num(u"LineSpacing"_s, dotMatrix ? kDotMatrixLineSpacing : 2);
            int rot = a.integer(u"Rotation"_s, 0);
            // Adding 360 after the first remainder brings negative angles into 0 to 359: -90
            // becomes 270, and 450 becomes 90.
            rot = ((rot % 360) + 360) % 360;
            if (rot % 90 != 0) {
                warn(u"%1: rotation %2 is drawn as %3"_s.arg(label).arg(rot).arg(rot / 90 * 90));
                // Rounds down to a quarter turn, so 179 becomes 90. After this the rotation is one
                // of 0, 90, 180 and 270.
                rot = rot / 90 * 90;
            }
            o.rotation = rot;
            o.format.kind = FormatKind(
                a.enumeration(u"DisplayFormat.Kind"_s,
                              {u"fkText"_s, u"fkNumeric"_s, u"fkDateTime"_s, u"fkBoolean"_s}, 0));
            o.format.formatStr = a.str(u"DisplayFormat.FormatStr"_s);
            o.format.decimalSeparator = a.str(u"DisplayFormat.DecimalSeparator"_s);
            // A highlight may stand in the memo's own attributes, in child elements, or in both.
            // The memo's own comes first in the list, followed by the children in file order;
            // those without a condition are left out.
            if (a.has(u"Highlight.Condition"_s) && !a.str(u"Highlight.Condition"_s).isEmpty())
                o.highlights.push_back(highlight(a, u"Highlight."_s));
            for (const auto& ch : n.children) {
                if (ch.tag == u"Highlights" || ch.tag == u"TfrxHighlight") {
                    // A single TfrxHighlight is wrapped in a list of one, so that both forms run
                    // through the same loop.
                    for (const auto& item :
                         ch.tag == u"Highlights" ? ch.children : std::vector<RawNode>{ch}) {
                        Attrs ia(item.attributes);
                        if (!ia.str(u"Condition"_s).isEmpty())
                            o.highlights.push_back(highlight(ia, QString()));
                    }
                }
            }
            if (a.has(u"URL"_s) && !a.str(u"URL"_s).isEmpty())
                warn(u"%1: links (URL) are not exported"_s.arg(label));
        } else if (c == u"TfrxLineView" || c == u"TfrxDMPLineView") {
            o.kind = ObjectKind::Line;
            o.diagonal = a.flag(u"Diagonal"_s, false);
        } else if (c == u"TfrxShapeView") {
            o.kind = ObjectKind::Shape;
            o.shape = ShapeKind(
                a.enumeration(u"Shape"_s,
                              {u"skRectangle"_s, u"skRoundRectangle"_s, u"skEllipse"_s,
                               u"skTriangle"_s, u"skDiamond"_s, u"skDiagonal1"_s, u"skDiagonal2"_s},
                              0));
        } else if (c == u"TfrxPictureView") {
            o.kind = ObjectKind::Picture;
            o.center = a.flag(u"Center"_s, false);
            o.stretched = a.flag(u"Stretched"_s, true);
            o.keepAspectRatio = a.flag(u"KeepAspectRatio"_s, true);
            o.imageData = pictureBytes(a.str(u"Picture.PropData"_s), label);
            o.fileLink = a.str(u"FileLink"_s);
        } else if (c == u"TfrxCheckBoxView") {
            o.kind = ObjectKind::CheckBox;
            o.checkStyle = CheckStyle(a.enumeration(
                u"CheckStyle"_s, {u"csCross"_s, u"csCheck"_s, u"csLineCross"_s, u"csPlus"_s}, 0));
            o.expression = a.str(u"Expression"_s);
            o.checked = a.flag(u"Checked"_s, true);
            o.checkColor = a.color(u"CheckColor"_s, Qt::black);
            if (!o.checkColor.isValid())
                o.checkColor = Qt::black;
        } else if (c == u"TfrxDMPCommand") {
            // Escape sequences for the printer (condensed, bold, a form feed) mean nothing on a
            // page drawn here.
            o.kind = ObjectKind::Unsupported;
            warn(u"%1: the printer command is ignored"_s.arg(label));
        } else if (c == u"TfrxSubreport") {
            o.kind = ObjectKind::Subreport;
            o.subPage = a.str(u"Page"_s);
        } else if (c == u"TfrxRichView") {
            richText(a, o);
        } else if (c == u"TfrxTableObject") {
            o.kind = ObjectKind::Unsupported; // printed through its cells
            // Needs the position and font of `o`, which are set above.
            o.tableCells = tableCells(n, o, where);
        } else if (isCustomClass(c)) {
            // Comes before the test on name endings, so a registered class keeps its handler even
            // if its name ends in Query, Table or Database.
            o.kind = ObjectKind::Custom; // attributes and property data kept as read
            if (c.compare(u"TfrxCrossView"_s, Qt::CaseInsensitive) == 0 ||
                c.compare(u"TfrxDBCrossView"_s, Qt::CaseInsensitive) == 0)
                o.cross = crossTab(a, o.font, label);
        } else if (c.endsWith(u"Query") || c.endsWith(u"Table") || c.endsWith(u"Database")) {
            // A data component placed on a report page instead of the data page.
            o.kind = ObjectKind::Unsupported;
            warn(u"data component %1 (%2) is not opened; data come from the host"_s.arg(o.name, c));
        } else {
            o.kind = ObjectKind::Unsupported;
            warn(u"%1 is not supported and is not rendered"_s.arg(label));
        }
        o.children = n.children; // highlight collections too: the writer gives them back
        return o;
    }

    // A rich-text object prints as a memo with the tags of its RTF (paragraphs, fonts, sizes,
    // bold, italic, underline, colours, the first paragraph's alignment, table rows as lines).
    void richText(const Attrs& a, ReportObject& o) {
        // Called from object() after the common part, so the fonts set there stay in force where
        // the RTF names none.
        o.kind = ObjectKind::Memo;
        // PropData is hex around a binary property that holds the RTF; the layers come off in that
        // order.
        const RtfText rich =
            parseRtf(rtfOfPropData(QByteArray::fromHex(a.str(u"PropData"_s).toLatin1())));
        o.text = rich.html;
        o.allowHtmlTags = true;
        o.wordWrap = true;
        o.stretchMode = StretchMode(a.enumeration(
            u"StretchMode"_s, {u"smDontStretch"_s, u"smActualHeight"_s, u"smMaxHeight"_s}, 0));
        if (!rich.fontName.isEmpty())
            o.font.name = rich.fontName;
        // The same conversion as in font(): 12 points give 16.5, cut to 16, so -16.
        if (rich.fontPt > 0)
            o.font.height = -int(rich.fontPt * 96 / 72 + 0.5);
        o.hAlign = HAlign(rich.align);
        o.gapX = a.num(u"GapX"_s, 2);
        o.gapY = a.num(u"GapY"_s, 1);
        o.lineSpacing = a.num(u"LineSpacing"_s, 2);
        o.exprDelimiters = u"[,]"_s;
        o.allowExpressions = true;
    }

    // The cells of a table object: columns (TfrxTableColumn Width) across, rows
    // (TfrxTableRow Height) down, each cell a memo as wide and high as the columns and rows it
    // spans (ColSpan, RowSpan).
    std::shared_ptr<std::vector<ReportObject>>
    tableCells(const RawNode& n, const ReportObject& table, const QString& where) {
        std::vector<double> widths, heights;
        std::vector<const RawNode*> rows;
        // Columns and rows are collected in full before the first cell is placed, since a spanning
        // cell needs the sizes of columns and rows that come after it. Negative sizes count as 0.
        for (const RawNode& ch : n.children) {
            if (ch.tag == u"TfrxTableColumn")
                widths.push_back(std::max(0.0, Attrs(ch.attributes).num(u"Width"_s, 0)));
            else if (ch.tag == u"TfrxTableRow") {
                heights.push_back(std::max(0.0, Attrs(ch.attributes).num(u"Height"_s, 0)));
                rows.push_back(&ch);
            }
        }
        auto cells = std::make_shared<std::vector<ReportObject>>();
        // A span that reaches past the last column or row is cut off there: with widths 50, 70 and
        // 30, a cell in column 1 that spans 5 columns is 100 wide.
        const auto sum = [](const std::vector<double>& v, size_t from, size_t count) {
            double total = 0;
            for (size_t i = from; i < std::min(v.size(), from + count); ++i)
                total += v[i];
            return total;
        };
        double y = table.top;
        for (size_t r = 0; r < rows.size(); ++r) {
            size_t column = 0;
            for (const RawNode& cellNode : rows[r]->children) {
                if (cellNode.tag != u"TfrxTableCell")
                    continue;
                Attrs ca(cellNode.attributes);
                const size_t colSpan = size_t(std::max(1, ca.integer(u"ColSpan"_s, 1)));
                const size_t rowSpan = size_t(std::max(1, ca.integer(u"RowSpan"_s, 1)));
                // The copy gets the memo's tag so that object() reads it by the memo branch. Its
                // class name is put back afterwards, and the position and size it read are
                // replaced by those worked out from the table.
                RawNode memo = cellNode;
                memo.tag = u"TfrxMemoView"_s;
                memo.children.clear();
                ReportObject cell = object(memo, table.font, where);
                cell.className = cellNode.tag;
                cell.left = table.left + sum(widths, 0, column);
                cell.top = y;
                cell.width = sum(widths, column, colSpan);
                cell.height = sum(heights, r, rowSpan);
                // The next cell of the row starts after the columns this one spans: after a first
                // cell with ColSpan 2 it starts in column 2.
                column += colSpan;
                cells->push_back(std::move(cell));
            }
            y += r < heights.size() ? heights[r] : 0;
        }
        return cells;
    }

    // A list property: "X.Text" with line breaks, or the lines of "X.Strings".
    static QStringList lines(const Attrs& a, const QString& name) {
        // Blank lines are dropped, so the entries do not keep the line numbers of the text.
        QString text = a.str(name + u".Text"_s, a.str(name + u".Strings"_s));
        text.replace(u"\r\n"_s, u"\n"_s);
        return text.split(u'\n', Qt::SkipEmptyParts);
    }

    // The cross-tab's fields and the memos of its parts. The memos are an XML document
    // (<cross><cellmemos><TfrxMemoView .../>...) in "Memos", as text or hex, or inside the
    // property stream in "PropData".
    std::shared_ptr<const CrossTabSpec> crossTab(const Attrs& a, const FontSpec& font,
                                                 const QString& label) {
        // Gives a spec in every case. When the memos are missing or unreadable, it holds just the
        // fields and the total and corner settings.
        auto spec = std::make_shared<CrossTabSpec>();
        spec->rowFields = lines(a, u"RowFields"_s);
        spec->columnFields = lines(a, u"ColumnFields"_s);
        spec->cellFields = lines(a, u"CellFields"_s);
        spec->showRowTotal = a.flag(u"ShowRowTotal"_s, true);
        spec->showColumnTotal = a.flag(u"ShowColumnTotal"_s, true);
        spec->showCorner = a.flag(u"ShowCorner"_s, true);
        QByteArray xml;
        for (const QString& key : {u"Memos"_s, u"PropData"_s}) {
            const QString value = a.str(key).trimmed();
            QByteArray bytes =
                value.startsWith(u'<') ? value.toUtf8() : QByteArray::fromHex(value.toLatin1());
            // In a property stream the document lies between other binary data, so it is cut out
            // by its tags. The first attribute that contains it wins.
            const qsizetype from = bytes.indexOf("<cross>");
            const qsizetype to = bytes.indexOf("</cross>");
            if (from >= 0 && to > from) {
                // 8 is the length of "</cross>", which belongs to the document.
                xml = bytes.mid(from, to + 8 - from);
                break;
            }
        }
        if (xml.isEmpty())
            return spec;
        // Numbers are written as <item 1/>, which is no XML: give the number a name.
        static const QRegularExpression bareItem(u"<item\\s+(-?\\d+)\\s*/>"_s);
        // <item 1/> becomes <item v="1"/>; the loop over `numbers` below reads that v.
        xml = QString::fromUtf8(xml).replace(bareItem, u"<item v=\"\\1\"/>"_s).toUtf8();
        RawNode root;
        try {
            root = parseTree(xml);
            // This document was hidden in hex from the decoding of the main tree and has to be
            // resolved on its own. Its starting code page is that of the cross-tab's font, else
            // the report's.
            resolveTree(root, elementCodePage(QString::number(font.charset), defaultCodePage));
        } catch (const TemplateError&) {
            // Broken memos cost only themselves: the error is caught here, so the rest of the
            // report can still be read.
            warn(u"%1: the memos of the cross-tab cannot be read"_s.arg(label));
            return spec;
        }
        // Pairs each tag with the member its memos go to, so that one loop fills all the lists.
        // Elements with other tags are ignored.
        const std::pair<const char16_t*, std::vector<ReportObject> CrossTabSpec::*> parts[] = {
            {u"cellmemos", &CrossTabSpec::cellMemos},
            {u"cellheadermemos", &CrossTabSpec::cellHeaderMemos},
            {u"columnmemos", &CrossTabSpec::columnMemos},
            {u"columntotalmemos", &CrossTabSpec::columnTotalMemos},
            {u"cornermemos", &CrossTabSpec::cornerMemos},
            {u"rowmemos", &CrossTabSpec::rowMemos},
            {u"rowtotalmemos", &CrossTabSpec::rowTotalMemos}};
        const std::pair<const char16_t*, std::vector<int> CrossTabSpec::*> numbers[] = {
            {u"cellfunctions", &CrossTabSpec::cellFunctions},
            {u"columnsort", &CrossTabSpec::columnSort},
            {u"rowsort", &CrossTabSpec::rowSort}};
        for (const RawNode& part : root.children) {
            for (const auto& [tag, member] : parts)
                if (part.tag == QStringView(tag))
                    for (const RawNode& m : part.children)
                        ((*spec).*member).push_back(object(m, font, label));
            for (const auto& [tag, member] : numbers)
                if (part.tag == QStringView(tag))
                    for (const RawNode& item : part.children)
                        ((*spec).*member).push_back(item.attribute(u"v"_s).toInt());
        }
        return spec;
    }

    // The prefix is "Highlight." for attributes on the memo itself and empty for a child element,
    // which carries the plain names.
    Highlight highlight(const Attrs& a, const QString& p) {
        Highlight h;
        h.condition = a.str(p + u"Condition"_s);
        h.fontColor = a.color(p + u"Font.Color"_s, QColor(Qt::red));
        if (a.has(p + u"Fill.BackColor"_s))
            h.fillColor = a.color(p + u"Fill.BackColor"_s);
        else
            h.fillColor = a.color(p + u"Color"_s);
        // -1 means that no style is given; 0 could not say so, being the plain style.
        h.fontStyle = a.integer(p + u"Font.Style"_s, -1);
        return h;
    }

    Band band(const RawNode& n, int kindIndex, const FontSpec& pageFont, const QString& pageName) {
        Attrs a(n.attributes);
        Band b;
        b.kind = BandKind(kindIndex);
        b.className = n.tag;
        b.attributes = n.attributes;
        b.name = a.str(u"Name"_s);
        const QString where = pageName + u"/"_s + b.name;
        b.left = length(a, u"Left"_s, where);
        b.top = length(a, u"Top"_s, where);
        b.width = length(a, u"Width"_s, where);
        b.height = length(a, u"Height"_s, where);
        b.visible = a.flag(u"Visible"_s, true);
        b.stretched = a.flag(u"Stretched"_s, false);
        b.startNewPage = a.flag(u"StartNewPage"_s, false);
        b.keepTogether = a.flag(u"KeepTogether"_s, false);
        b.keepChild = a.flag(u"KeepChild"_s, false);
        b.printIfDetailEmpty = a.flag(u"PrintIfDetailEmpty"_s, false);
        b.keepFooter = a.flag(u"KeepFooter"_s, false);
        b.keepHeader = a.flag(u"KeepHeader"_s, false);
        b.printOnFirstPage = a.flag(u"PrintOnFirstPage"_s, true);
        b.printOnLastPage = a.flag(u"PrintOnLastPage"_s, true);
        b.reprintOnNewPage = a.flag(u"ReprintOnNewPage"_s, false);
        b.printChildIfInvisible = a.flag(u"PrintChildIfInvisible"_s, false);
        b.allowSplit = a.flag(u"AllowSplit"_s, false);
        b.condition = a.str(u"Condition"_s);
        b.childName = a.str(u"Child"_s);
        b.dataSetName = a.str(u"DataSetName"_s, a.str(u"DataSet"_s));
        b.filter = a.str(u"Filter"_s);
        // Uses count() and not integer(): a huge number of rows has to stay huge, where integer()
        // would fall back to 0.
        b.rowCount = a.count(u"RowCount"_s, 0);
        b.columns = a.integer(u"Columns"_s, 0);
        b.columnWidth = a.num(u"ColumnWidth"_s, 0);
        b.columnGap = a.num(u"ColumnGap"_s, 0);
        b.outlineText = a.str(u"OutlineText"_s);
        b.onBeforePrint = a.str(u"OnBeforePrint"_s);
        b.onAfterPrint = a.str(u"OnAfterPrint"_s);
        b.onAfterData = a.str(u"OnAfterData"_s);
        b.fill = fillColor(a);
        b.frame = frame(a);
        b.vertical = a.flag(u"Vertical"_s, false);
        // Fonts pass down from page to band to object, each level changing only what it states.
        FontSpec bandFont = font(a, u"Font."_s, pageFont);
        for (const auto& ch : n.children) {
            // Records the tags of all children in file order, which is otherwise lost when they
            // are split into objects and other elements.
            b.elementOrder << ch.tag;
            if (ch.tag.startsWith(u"Tfrx"))
                b.objects.push_back(object(ch, bandFont, where));
            else
                b.children.push_back(ch);
        }
        return b;
    }

    ReportPage page(const RawNode& n) {
        Attrs a(n.attributes);
        ReportPage p;
        p.attributes = n.attributes;
        p.dotMatrix = n.tag == u"TfrxDMPPage";
        p.name = a.str(u"Name"_s);
        p.paperSize = a.integer(u"PaperSize"_s, 9);
        p.paperWidth = a.num(u"PaperWidth"_s, 210);
        p.paperHeight = a.num(u"PaperHeight"_s, 297);
        p.landscape = a.enumeration(u"Orientation"_s, {u"poPortrait"_s, u"poLandscape"_s}, 0) == 1;
        p.leftMargin = a.num(u"LeftMargin"_s, 10);
        p.rightMargin = a.num(u"RightMargin"_s, 10);
        p.topMargin = a.num(u"TopMargin"_s, 10);
        p.bottomMargin = a.num(u"BottomMargin"_s, 10);
        // 0 and negative numbers become 1, so a page has at least one column.
        p.columns = std::max(1, a.integer(u"Columns"_s, 1));
        p.columnWidth = a.num(u"ColumnWidth"_s, 0);
        p.titleBeforeHeader = a.flag(u"TitleBeforeHeader"_s, true);
        p.printOnPreviousPage = a.flag(u"PrintOnPreviousPage"_s, false);
        p.visible = a.flag(u"Visible"_s, true);
        p.resetPageNumbers = a.flag(u"ResetPageNumbers"_s, false);
        p.endlessHeight = a.flag(u"EndlessHeight"_s, false);
        p.dataSetName = a.str(u"DataSetName"_s, a.str(u"DataSet"_s));
        p.onBeforePrint = a.str(u"OnBeforePrint"_s);
        p.onAfterPrint = a.str(u"OnAfterPrint"_s);
        p.frame = frame(a);
        p.fill = fillColor(a);
        // The start of the font chain: the page begins with the defaults of FontSpec.
        FontSpec pageFont = font(a, u"Font."_s, FontSpec());
        for (const auto& ch : n.children) {
            p.elementOrder << ch.tag;
            // Band tags begin with Tfrx too, so they have to be looked up before the test on the
            // prefix, or bands would become plain objects.
            int kind = bandNames.indexOf(ch.tag);
            if (kind >= 0)
                p.bands.push_back(band(ch, kind, pageFont, p.name));
            else if (ch.tag.startsWith(u"Tfrx"))
                p.objects.push_back(object(ch, pageFont, p.name));
            else
                p.children.push_back(ch);
        }
        return p;
    }

    // 4.x keeps the dataset and variable lists in a binary property stream (hex in PropData);
    // its items are attribute strings that can be read out.
    void propData(const QString& hex, Template& t) {
        // The hex hides these bytes from the census of the file, so whether they are UTF-8 is
        // judged anew on the stream itself.
        QByteArray data = QByteArray::fromHex(hex.toLatin1());
        QString text = resolveRawBytes(
            decodeKeepingRawBytes(data, isWrittenInCodePage(utf8Census(data), defaultCodePage)),
            defaultCodePage);
        int ds = text.indexOf(u"Datasets"_s), vars = text.indexOf(u"Variables"_s);
        // The variable list ends where the next property, "Style" (a length byte and its name),
        // begins; a variable may well have "Style" in its name or value.
        int styles = text.indexOf(QChar(5) + u"Style"_s, vars < 0 ? 0 : vars);
        // Some writers leave out the component name (DataSet) and keep only DataSetName.
        static const QRegularExpression dsRe(
            uR"re((?: DataSet="([^"]*)")? DataSetName="([^"]*)")re"_s);
        // The space before Name keeps DataSetName from matching. A variable without a Value is
        // still taken, with an empty one.
        static const QRegularExpression varRe(uR"re( Name="([^"]*)"(?: Value="([^"]*)")?)re"_s);
        if (ds >= 0) {
            // The data set part ends where the variables begin, if they come later; -1 takes the
            // rest of the text.
            QString part = text.mid(ds, vars > ds ? vars - ds : -1);
            for (auto it = dsRe.globalMatch(part); it.hasNext();) {
                auto m = it.next();
                // These strings have not been through the XML parser as attributes of their own,
                // so their entities are still in them and must be replaced here.
                t.datasets.push_back({unescape(m.captured(1)), unescape(m.captured(2))});
            }
        }
        if (vars >= 0) {
            QString part = text.mid(vars, styles > vars ? styles - vars : -1);
            for (auto it = varRe.globalMatch(part); it.hasNext();) {
                auto m = it.next();
                addVariable(t, unescape(m.captured(1)), unescape(m.captured(2)));
            }
        }
    }

    static QString unescape(QString s) {
        s.replace(u"&quot;"_s, u"\""_s);
        s.replace(u"&#34;"_s, u"\""_s);
        s.replace(u"&lt;"_s, u"<"_s);
        s.replace(u"&#60;"_s, u"<"_s);
        s.replace(u"&gt;"_s, u">"_s);
        s.replace(u"&#62;"_s, u">"_s);
        s.replace(u"&#13;&#10;"_s, u"\n"_s);
        // The ampersand comes last: &amp;lt; must end as the text &lt;, but would turn into < if
        // &amp; were replaced first.
        s.replace(u"&amp;"_s, u"&"_s);
        return s;
    }

    static void addVariable(Template& t, const QString& name, const QString& value) {
        VariableDef v;
        // A leading space marks a category heading rather than a variable. It is removed from the
        // name, so " Sales" becomes the category "Sales".
        v.category = name.startsWith(QLatin1Char(' '));
        v.name = v.category ? name.mid(1) : name;
        v.value = value;
        t.variables.push_back(v);
    }

    // Expects the merged and resolved tree. Data sets and variables may come from the root's
    // property stream as well as from elements; both add to the same lists, those of the stream
    // first.
    Template build(const RawNode& root) {
        Template t;
        Attrs a(root.attributes);
        t.codePage = defaultCodePage;
        t.rootTag = root.tag;
        t.attributes = root.attributes;
        t.version = a.str(u"Version"_s);
        t.name = a.str(u"Name"_s);
        t.scriptLanguage = a.str(u"ScriptLanguage"_s, u"PascalScript"_s);
        t.scriptText = a.str(u"ScriptText.Text"_s);
        t.scriptText.replace(u"\r\n"_s, u"\n"_s);
        t.onStartReport = a.str(u"OnStartReport"_s);
        t.onStopReport = a.str(u"OnStopReport"_s);
        t.doublePass = a.flag(u"EngineOptions.DoublePass"_s, false);
        if (!t.scriptLanguage.isEmpty() && t.scriptLanguage != u"PascalScript")
            warn(u"script language %1 is not supported; the script is not run"_s.arg(
                t.scriptLanguage));
        if (a.has(u"PropData"_s))
            propData(a.str(u"PropData"_s), t);
        for (const auto& ch : root.children) {
            t.elementOrder << ch.tag;
            if (ch.tag == u"TfrxReportPage" || ch.tag == u"TfrxDMPPage") {
                // `continue` ends the elements that have their place in the model. The rest go
                // whole into otherElements, in file order.
                t.pages.push_back(page(ch));
                continue;
            }
            if (ch.tag == u"Datasets") {
                for (const auto& item : ch.children)
                    t.datasets.push_back(
                        {item.attribute(u"DataSet"_s), item.attribute(u"DataSetName"_s)});
                continue;
            }
            if (ch.tag == u"Variables") {
                for (const auto& item : ch.children)
                    addVariable(t, item.attribute(u"Name"_s), item.attribute(u"Value"_s));
                continue;
            }
            t.otherElements.push_back(ch);
            if (ch.tag == u"TfrxDataPage")
                for (const auto& comp : ch.children)
                    warn(u"data component %1 (%2) is not opened; data come from the host"_s.arg(
                        comp.attribute(u"Name"_s), comp.tag));
        }
        // Runs after the last page is in place: child links are looked up across all pages, and
        // the pointers it takes would not survive a growing list.
        breakChildCycles(t);
        return t;
    }
};

// Loads a template with its ancestors merged in. The oldest ancestor is the base and each
// descendant is laid over it in turn, so the result has the tag and the order of the oldest.
RawNode loadTree(const QByteArray& bytes, const QString& baseFolder, int depth,
                 bool allRaw = false) {
    RawNode root = parseTree(bytes, allRaw);
    if (root.tag == u"inherited") {
        QString parentName = root.attribute(u"ParentReport"_s);
        // Also stops a template that names itself, directly or in a circle, as its parent. The
        // first file has depth 0.
        if (depth > 8)
            throw TemplateError(u"template inheritance is nested too deeply"_s);
        // The name is relative to the folder of the file that mentions it. Each ancestor therefore
        // passes on its own folder rather than that of the first template.
        QString path = QDir(baseFolder).filePath(parentName);
        QFile f(path);
        if (parentName.isEmpty() || !f.open(QIODevice::ReadOnly))
            throw TemplateError(
                u"parent template \"%1\" of an inherited template is missing"_s.arg(parentName),
                common::Place::inFile(path));
        RawNode parent = loadTree(f.readAll(), QFileInfo(path).absolutePath(), depth + 1);
        mergeInto(parent, root);
        return parent;
    }
    // Reached only by a root that inherits nothing, so in a chain it is the oldest ancestor that
    // must be a TfrxReport.
    if (root.tag != u"TfrxReport")
        throw TemplateError(u"root element %1 is not a report template"_s.arg(root.tag));
    return root;
}

} // namespace

namespace {
// 256 MB, as 256 << 20 bytes. Atomic, so that the limit may be set while another thread reads a
// template.
std::atomic<qint64> sizeLimit{qint64(256) << 20};
}

qint64 templateSizeLimit() {
    return sizeLimit.load();
}

void setTemplateSizeLimit(qint64 bytes) {
    // The limit does not go below 1 MB: 0 or a negative number gives 1 MB and does not switch the
    // check off.
    sizeLimit.store(std::max<qint64>(bytes, 1 << 20));
}

// A template of exactly the limit is still accepted.
void checkTemplateSize(qint64 bytes, const QString& path) {
    if (bytes > templateSizeLimit())
        throw TemplateError(
            u"the template has %1 MB, more than the limit of %2 MB"_s.arg(bytes >> 20)
                .arg(templateSizeLimit() >> 20),
            common::Place::inFile(path));
}

// A `codePage` of 0 means that it is to be found from the template. `baseFolder` is where the
// parent of an inherited template is looked for.
ReadResult readTemplate(const QByteArray& bytes, const QString& baseFolder, int codePage) {
    checkTemplateSize(bytes.size());
    // This first tree is needed even if it is thrown away below, because its fonts tell which code
    // page to expect.
    RawNode root = loadTree(bytes, baseFolder, 0);
    Reader r;
    r.baseFolder = baseFolder;
    r.defaultCodePage = codePage ? codePage : reportCodePage(root, decodeKeepingRawBytes(bytes));
    // A file written in a code page is read again with all its bytes above 0x7F in it.
    const bool inCodePage = isWrittenInCodePage(utf8Census(bytes), r.defaultCodePage);
    // In the first tree, pairs of code page letters that happened to form valid UTF-8 were already
    // joined into wrong characters. Only reading the bytes again brings them back.
    if (inCodePage)
        root = loadTree(bytes, baseFolder, 0, true);
    // From here on the texts are real letters; build() compares and splits them and must not meet
    // marks.
    resolveTree(root, r.defaultCodePage);
    ReadResult result;
    result.report = r.build(root);
    result.report.folder = baseFolder;
    result.report.writtenInCodePage = inCodePage;
    result.warnings = r.warnings;
    return result;
}

// The tree of this one file: parents are not merged in, and a root with the tag "inherited" or any
// other is returned as it is. The code page is found and applied as in readTemplate.
RawNode readTemplateTree(const QByteArray& bytes) {
    RawNode root = parseTree(bytes);
    const int codePage = reportCodePage(root, decodeKeepingRawBytes(bytes));
    if (isWrittenInCodePage(utf8Census(bytes), codePage))
        root = parseTree(bytes, true);
    resolveTree(root, codePage);
    return root;
}

ReadResult readTemplateFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw TemplateError(u"template file %1 cannot be read"_s.arg(path),
                            common::Place::inFile(path));
    // Checked by the size on disk before readAll, so a file that is too large is not loaded into
    // memory first.
    checkTemplateSize(f.size(), path);
    // Parents of an inherited template are looked for beside the file itself.
    return readTemplate(f.readAll(), QFileInfo(path).absolutePath());
}

} // namespace engine
