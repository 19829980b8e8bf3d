/*
 * Walks a binary stream of named values, measuring most values instead of decoding them, so that
 * one can be cut out or replaced without touching the bytes around it. A cursor class does the
 * bounds-checked reading; parsing records the start and end offset of each value, and reading a
 * collection or replacing a property works from such offsets. Offsets hold only for the exact
 * bytes they were parsed from. Malformed or truncated input comes back as nullopt, without a
 * partial result.
 */
#include "engine/template/propstream.h"

#include <QtEndian>

namespace engine {

namespace {

// Value codes of the stream.
enum Code : unsigned char {
    Null = 0,
    List = 1,
    Int8 = 2,
    Int16 = 3,
    Int32 = 4,
    Extended = 5,
    String = 6,
    Ident = 7,
    False = 8,
    True = 9,
    Binary = 10,
    Set = 11,
    LString = 12,
    Nil = 13,
    Collection = 14,
    Single = 15,
    Currency = 16,
    Date = 17,
    WString = 18,
    Int64 = 19,
    Utf8String = 20,
    Double = 21
};

// Lists nest no deeper than this in any stream a template holds; deeper is taken as damage.
constexpr int kMaxDepth = 64;

// Keeps a reference to the bytes, so the array must outlive the scanner. A read that returns false
// may already have moved the cursor, so callers give up at the first failure instead of retrying.
class Scanner {
public:
    explicit Scanner(const QByteArray& data) : d(data) {}

    bool atEnd() const { return pos >= d.size(); }
    qsizetype position() const { return pos; }
    void seek(qsizetype p) { pos = p; }
    void back() { --pos; }

    bool byte(unsigned char& out) {
        if (pos >= d.size())
            return false;
        out = static_cast<unsigned char>(d[pos++]);
        return true;
    }
    bool skip(qint64 n) {
        // Compares with what is left instead of adding to the position first, so a huge length
        // cannot overflow or pass the end.
        if (n < 0 || n > d.size() - pos)
            return false;
        pos += n;
        return true;
    }
    bool length32(qint64& out) {
        if (d.size() - pos < 4)
            return false;
        // The length is read as signed; a negative one is refused here before it can reach skip.
        out = qFromLittleEndian<qint32>(d.constData() + pos);
        pos += 4;
        return out >= 0;
    }
    bool shortString(QString& out) {
        unsigned char n = 0;
        if (!byte(n) || n > d.size() - pos)
            return false;
        out = QString::fromLatin1(d.constData() + pos, n);
        pos += n;
        return true;
    }

    // Moves past one whole value, with the cursor on its type code at the start. The depth limit
    // bounds the recursion: nested lists or collections in damaged data fail instead of exhausting
    // the stack.
    bool value(int depth) {
        unsigned char code = 0;
        if (depth > kMaxDepth || !byte(code))
            return false;
        qint64 n = 0;
        switch (code) {
        case Null:
        case False:
        case True:
        case Nil:
            return true;
        case List:
            return listItems(depth);
        case Int8:
            return skip(1);
        case Int16:
            return skip(2);
        case Int32:
        case Single:
            return skip(4);
        case Extended:
            return skip(10);
        case Currency:
        case Date:
        case Int64:
        case Double:
            return skip(8);
        case String:
        case Ident: {
            unsigned char len = 0;
            return byte(len) && skip(len);
        }
        case Binary:
        case LString:
        case Utf8String:
            return length32(n) && skip(n);
        case WString:
            // The length counts two-byte units: a length of 3 skips 6 bytes. The 64-bit count
            // keeps the doubling from overflowing.
            return length32(n) && skip(n * 2);
        case Set: {
            QString ident;
            // A set is a run of short strings closed by an empty one, so the loop must read that
            // empty string too.
            do {
                if (!shortString(ident))
                    return false;
            } while (!ident.isEmpty());
            return true;
        }
        case Collection: {
            // items: an optional order value, then properties up to an empty name each
            for (;;) {
                unsigned char c = 0;
                if (!byte(c))
                    return false;
                if (c == Null)
                    return true;
                if (c != List) {
                    // The byte just read is the type code of the order value; stepping back lets
                    // value() read it whole. The list code must then follow.
                    --pos;
                    if (!value(depth + 1) || !byte(c) || c != List)
                        return false;
                }
                if (!properties(depth + 1))
                    return false;
            }
        }
        default:
            return false;
        }
    }

private:
    // Values up to the end mark of a list.
    bool listItems(int depth) {
        for (;;) {
            if (pos >= d.size())
                return false;
            // Peeks without consuming, because any byte other than the end mark is the type code
            // of the next value.
            if (static_cast<unsigned char>(d[pos]) == Null) {
                ++pos;
                return true;
            }
            if (!value(depth + 1))
                return false;
        }
    }
    // Named values up to an empty name.
    bool properties(int depth) {
        for (;;) {
            QString name;
            if (!shortString(name))
                return false;
            if (name.isEmpty())
                return true;
            // The depth is passed on unchanged, since the collection case already raised it for
            // the item.
            if (!value(depth))
                return false;
        }
    }

    const QByteArray& d;
    qsizetype pos = 0;
};

void appendString(QByteArray& out, const QString& text) {
    bool ascii = true;
    for (QChar c : text)
        ascii = ascii && c.unicode() < 0x80;
    const QByteArray bytes = text.toUtf8();
    // The short form has a single length byte: 255 ASCII characters still fit, 256 take the long
    // form with four length bytes. Text with any other character is written as UTF-8, its length
    // counted in bytes, not characters.
    if (ascii && bytes.size() < 256) {
        out.append(char(String));
        out.append(char(bytes.size()));
    } else {
        out.append(char(ascii ? LString : Utf8String));
        char len[4];
        qToLittleEndian<qint32>(qint32(bytes.size()), len);
        out.append(len, 4);
    }
    out.append(bytes);
}

} // namespace

std::optional<std::vector<StreamProperty>> parsePropertyStream(const QByteArray& stream) {
    std::vector<StreamProperty> out;
    Scanner s(stream);
    while (!s.atEnd()) {
        StreamProperty p;
        // The top level has no end mark and stops where the data ends, so an empty name here means
        // damage. An empty stream gives an empty list, not nullopt.
        if (!s.shortString(p.name) || p.name.isEmpty())
            return std::nullopt;
        // The range includes the type code. For the bytes 1, 'A', 2, 5 the name is "A", valueStart
        // is 2 and valueEnd is 4.
        p.valueStart = s.position();
        if (!s.value(0))
            return std::nullopt;
        p.valueEnd = s.position();
        out.push_back(p);
    }
    return out;
}

namespace {

// The bytes of a string value (short, long or UTF-8 string, identifier); nothing for others.
std::optional<QByteArray> stringBytes(const QByteArray& value) {
    if (value.isEmpty())
        return std::nullopt;
    switch (static_cast<unsigned char>(value[0])) {
    case String:
    case Ident:
        // Drops the type code and one length byte.
        return value.mid(2);
    case LString:
    case Utf8String:
        // Drops the type code and four length bytes.
        return value.mid(5);
    default:
        return std::nullopt;
    }
}

} // namespace

// Gives each item's string-like values as raw bytes, leaving the text encoding to the caller.
// Values of other types are stepped over, but an item without strings is still added empty, so
// positions match those in the stream.
std::optional<std::vector<StreamItem>> collectionItems(const QByteArray& stream,
                                                       const StreamProperty& p) {
    Scanner s(stream);
    s.seek(p.valueStart);
    unsigned char c = 0;
    if (!s.byte(c) || c != Collection)
        return std::nullopt;
    std::vector<StreamItem> out;
    for (;;) {
        if (!s.byte(c))
            return std::nullopt;
        if (c == Null)
            return out;
        if (c != List) { // an order value before the item
            s.back();
            if (!s.value(1) || !s.byte(c) || c != List)
                return std::nullopt;
        }
        StreamItem item;
        for (;;) {
            QString name;
            if (!s.shortString(name))
                return std::nullopt;
            if (name.isEmpty())
                break;
            const qsizetype start = s.position();
            // Starts at depth 1, as value() would when it enters an item from a collection at the
            // top level.
            if (!s.value(1))
                return std::nullopt;
            if (auto bytes = stringBytes(stream.mid(start, s.position() - start)))
                item.push_back({name, *bytes});
        }
        out.push_back(std::move(item));
    }
}

// Builds a complete list value, without a property name, in which each string sits in a list of
// its own. The single item "ab" becomes 1, 1, 6, 2, 'a', 'b', 0, 0; no items give 1, 0.
QByteArray encodeStringItems(const QStringList& items) {
    QByteArray out(1, char(List));
    for (const QString& item : items) {
        out.append(char(List));
        appendString(out, item);
        out.append(char(Null));
    }
    out.append(char(Null));
    return out;
}

// The new value must be fully encoded, type code included, as it is spliced in unchecked. Names
// are compared with letter case, and only the first match is replaced.
std::optional<QByteArray> replaceStreamProperty(const QByteArray& stream, const QString& name,
                                                const QByteArray& value) {
    const auto props = parsePropertyStream(stream);
    if (!props)
        return std::nullopt;
    for (const auto& p : *props)
        if (p.name == name)
            return stream.left(p.valueStart) + value + stream.mid(p.valueEnd);
    // An absent property is appended at the end. Its length goes into one byte, so the name must
    // have 1 to 255 characters, all of them in Latin-1.
    const QByteArray key = name.toLatin1();
    return stream + char(key.size()) + key + value;
}

} // namespace engine
