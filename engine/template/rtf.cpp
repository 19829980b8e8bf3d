/*
 * Turns an RTF document into short marked-up text plus one font name, one size and one alignment,
 * and cuts such a document out of a length-prefixed property blob. The reader walks the bytes
 * once. Braces push and pop a stack of group states, control words change the state on top, and
 * characters become runs of equal format or feed the font and colour tables. Bytes written as \'hh
 * wait in a buffer and are decoded before anything that could change their meaning. When the input
 * ends, the runs are compared with the first visible one, and the differences in size and colour,
 * along with bold, italic and underline, become tags.
 */
#include "engine/template/rtf.h"

#include "common/codec.h"

#include <QStringList>

#include <cctype>

#include <vector>

using namespace Qt::StringLiterals;

namespace engine {

namespace {

// Formatting of a run of text. Equality decides whether new text joins the previous run, so a
// field added here also splits runs.
struct CharFormat {
    bool bold = false, italic = false, underline = false;
    int font = 0;
    int halfPoints = 24; // \fsN: the RTF default of 12 pt
    int color = 0;       // index into the colour table; 0 is the automatic colour
    bool operator==(const CharFormat&) const = default;
};

// State of one brace group. An opening brace copies it and a closing one drops the copy, so nested
// groups inherit everything, skip included, and their changes end with them.
struct GroupState {
    CharFormat format;
    int align = 0;
    bool skip = false;   // inside a destination whose text is not printed
    int destination = 0; // 1 font table, 2 colour table
    int unicodeSkip = 1; // \ucN: characters that stand in for each \u
};

struct Segment {
    QString text;
    CharFormat format;
};

// Groups of these destinations hold no printed text.
bool isSkippedDestination(const QString& word) {
    // Of a field, the instruction (fldinst) is dropped, while its result is not listed here and so
    // prints as ordinary text.
    static const QStringList skipped = {u"stylesheet"_s,   u"info"_s,
                                        u"pict"_s,         u"header"_s,
                                        u"footer"_s,       u"headerl"_s,
                                        u"headerr"_s,      u"headerf"_s,
                                        u"footerl"_s,      u"footerr"_s,
                                        u"footerf"_s,      u"footnote"_s,
                                        u"object"_s,       u"themedata"_s,
                                        u"listtable"_s,    u"rsidtbl"_s,
                                        u"fldinst"_s,      u"listoverridetable"_s,
                                        u"latentstyles"_s, u"datastore"_s,
                                        u"xmlnstbl"_s,     u"colorschememapping"_s,
                                        u"generator"_s};
    return skipped.contains(word);
}

// Applied to the text of a run but not to the tags around it, so that a literal "<" in the
// document cannot be taken for markup.
QString escaped(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c == u'<')
            out += u"&lt;"_s;
        else if (c == u'>')
            out += u"&gt;"_s;
        else if (c == u'&')
            out += u"&amp;"_s;
        else
            out += c;
    }
    return out;
}

// Good for one pass: position, tables and runs are not reset. It keeps a reference to the bytes,
// which must outlive it.
class RtfReader {
public:
    explicit RtfReader(const QByteArray& rtf) : in(rtf) {}

    RtfText read() {
        std::vector<GroupState> stack{GroupState()};
        while (pos < in.size()) {
            const char c = in[pos++];
            if (c == '{') {
                // Pending bytes belong to the outer group, so they are decoded before the new
                // state is pushed.
                flushBytes(stack.back());
                stack.push_back(stack.back());
            } else if (c == '}') {
                flushBytes(stack.back());
                // A font entry usually sits in its own group inside the table and inherits
                // destination 1, so its closing brace completes the name.
                if (stack.back().destination == 1)
                    finishFont();
                // The bottom state is never popped: a surplus closing brace leaves stack.back()
                // valid.
                if (stack.size() > 1)
                    stack.pop_back();
            } else if (c == '\\') {
                control(stack);
            } else if (c == '\r' || c == '\n') {
                // Line ends in the source are not text. They do not flush either, so a double-byte
                // pair split over two lines is still decoded as one.
                continue;
            } else {
                flushBytes(stack.back());
                character(stack.back(), QChar(char16_t(static_cast<unsigned char>(c))));
            }
        }
        flushBytes(stack.back());
        return result();
    }

private:
    const QByteArray& in;
    qsizetype pos = 0;
    // Used until an \ansicpg with a known code page replaces it.
    int codePage = 1252;
    QByteArray pendingBytes; // \'hh bytes, decoded together (a double-byte code page's pairs)
    std::vector<QString> fonts;
    int fontIndex = 0;
    QString fontName;
    std::vector<QColor> colors;
    int red = 0, green = 0, blue = 0;
    std::vector<Segment> segments;
    // Alignment of the first text that is not a line break; -1 until there is some.
    int firstAlign = -1;
    int skipChars = 0; // characters still to skip after a \u

    // Handles what follows a backslash: a \'hh byte, a one-character symbol, or a word with an
    // optional number. pos is already past the backslash.
    void control(std::vector<GroupState>& stack) {
        if (pos >= in.size())
            return;
        GroupState& g = stack.back();
        const char c = in[pos];
        if (c == '\'') {
            const QByteArray hex = in.mid(pos + 1, 2);
            // May step past the end when the input is cut short; the loops test pos against the
            // size, so reading just stops.
            pos += 3;
            if (skipChars > 0) {
                --skipChars;
                return;
            }
            pendingBytes.append(char(hex.toInt(nullptr, 16)));
            return;
        }
        if (!std::isalpha(static_cast<unsigned char>(c))) {
            ++pos;
            flushBytes(g);
            if (c == '*')
                g.skip = true; // an ignorable destination
            else if (c == '~')
                character(g, QChar(0xA0));
            else if (c == '\\' || c == '{' || c == '}')
                character(g, QChar(char16_t(c)));
            return;
        }
        QString word;
        while (pos < in.size() && std::isalpha(static_cast<unsigned char>(in[pos])))
            word += QChar(char16_t(in[pos++]));
        bool hasParam = false;
        int param = 0;
        const qsizetype start = pos;
        if (pos < in.size() &&
            (in[pos] == '-' || std::isdigit(static_cast<unsigned char>(in[pos])))) {
            ++pos;
            while (pos < in.size() && std::isdigit(static_cast<unsigned char>(in[pos])))
                ++pos;
            param = in.mid(start, pos - start).toInt();
            hasParam = true;
        }
        // One space after a control word is its delimiter and not text: "\b word" prints "word",
        // while a second space would print.
        if (pos < in.size() && in[pos] == ' ')
            ++pos;
        // Bytes gathered so far were written under the old format and code page, so they are
        // decoded before the word takes effect.
        if (word != u"u")
            flushBytes(g);
        controlWord(stack, word, hasParam, param);
    }

    void controlWord(std::vector<GroupState>& stack, const QString& w, bool hasParam, int param) {
        GroupState& g = stack.back();
        if (w == u"fonttbl") {
            g.destination = 1;
            g.skip = true;
        } else if (w == u"colortbl") {
            g.destination = 2;
            g.skip = true;
        } else if (isSkippedDestination(w)) {
            g.skip = true;
        } else if (w == u"ansicpg") {
            if (common::isKnownCodePage(param))
                codePage = param;
        } else if (w == u"f") {
            if (g.destination == 1) {
                // In a table without inner groups the next \f is what ends the previous entry, so
                // its name is stored under the old index first.
                finishFont();
                fontIndex = param;
            } else {
                g.format.font = param;
            }
        } else if (w == u"red" || w == u"green" || w == u"blue") {
            (w == u"red" ? red : w == u"green" ? green : blue) = param;
        } else if (w == u"fs") {
            g.format.halfPoints = hasParam ? param : 24;
        } else if (w == u"b" || w == u"i" || w == u"ul" || w == u"ulnone") {
            const bool on = w != u"ulnone" && (!hasParam || param != 0);
            (w == u"b" ? g.format.bold : w == u"i" ? g.format.italic : g.format.underline) = on;
        } else if (w == u"cf") {
            g.format.color = param;
        } else if (w == u"plain") {
            g.format = CharFormat();
        } else if (w == u"pard") {
            g.align = 0;
        } else if (w == u"qc" || w == u"qr" || w == u"qj" || w == u"ql") {
            g.align = w == u"qr" ? 1 : w == u"qc" ? 2 : w == u"qj" ? 3 : 0;
        } else if (w == u"par" || w == u"line" || w == u"row") {
            text(g, u"\n"_s);
        } else if (w == u"tab" || w == u"cell") {
            text(g, u"  "_s);
        } else if (w == u"uc") {
            g.unicodeSkip = param;
        } else if (w == u"u") {
            flushBytes(g);
            character(g, QChar(char16_t(param < 0 ? param + 65536 : param)));
            skipChars = g.unicodeSkip;
        }
    }

    // Stores the collected name, "Arial;" as "Arial", under the current index. An empty name
    // stores nothing, so calling this at both \f and a closing brace is harmless.
    void finishFont() {
        if (!fontName.isEmpty()) {
            QString name = fontName.trimmed();
            if (name.endsWith(u';'))
                name.chop(1);
            // The bound keeps a huge or negative index in the file from sizing the vector.
            if (fontIndex >= 0 && fontIndex < 1000) {
                if (fonts.size() <= size_t(fontIndex))
                    fonts.resize(size_t(fontIndex) + 1);
                fonts[size_t(fontIndex)] = name.trimmed();
            }
        }
        fontName.clear();
    }

    void flushBytes(GroupState& g) {
        if (pendingBytes.isEmpty())
            return;
        const QString decoded = common::fromCodePage(pendingBytes, codePage);
        pendingBytes.clear();
        for (QChar c : decoded)
            character(g, c);
    }

    void character(GroupState& g, QChar c) {
        if (skipChars > 0) {
            --skipChars;
            return;
        }
        // Both tables also have skip set, so these tests must come before the one for skip.
        if (g.destination == 1) {
            fontName += c;
            return;
        }
        if (g.destination == 2) {
            // A semicolon ends an entry. "\colortbl;\red255;" gives black at index 0 and red at
            // index 1, and \cf1 then selects the red.
            if (c == u';') {
                colors.push_back(QColor(red, green, blue));
                red = green = blue = 0;
            }
            return;
        }
        if (g.skip)
            return;
        text(g, QString(c));
    }

    void text(const GroupState& g, const QString& t) {
        if (g.skip)
            return;
        if (firstAlign < 0 && t != u"\n")
            firstAlign = g.align;
        if (!segments.empty() && segments.back().format == g.format)
            segments.back().text += t;
        else
            segments.push_back({t, g.format});
    }

    QColor colorOf(int index) const {
        // The table starts with the automatic colour (an empty entry).
        return index > 0 && size_t(index) < colors.size() ? colors[size_t(index)] : QColor();
    }

    // The first run with visible text sets the base font and size. Without one, the font name and
    // size keep their defaults.
    RtfText result() const {
        RtfText out;
        out.align = firstAlign < 0 ? 0 : firstAlign;
        const Segment* first = nullptr;
        for (const Segment& s : segments)
            if (!s.text.trimmed().isEmpty()) {
                first = &s;
                break;
            }
        const CharFormat base = first ? first->format : CharFormat();
        if (first) {
            if (size_t(base.font) < fonts.size())
                out.fontName = fonts[size_t(base.font)];
            // Sizes are in half-points: \fs21 gives 10.5 pt.
            out.fontPt = base.halfPoints / 2.0;
        }
        for (const Segment& s : segments) {
            QString open, close;
            const QColor color = colorOf(s.format.color);
            const bool otherColor = color.isValid() && color != QColor(Qt::black);
            const bool otherSize = s.format.halfPoints != base.halfPoints;
            if (otherColor || otherSize) {
                open += u"<font"_s;
                if (otherColor)
                    open += u" color=\"%1\""_s.arg(color.name());
                if (otherSize)
                    open += u" size=\"%1pt\""_s.arg(s.format.halfPoints / 2.0);
                open += u">"_s;
                // Each closing tag is put in front of the earlier ones, so tags close in the
                // reverse of the order they open.
                close = u"</font>"_s + close;
            }
            if (s.format.bold) {
                open += u"<b>"_s;
                close = u"</b>"_s + close;
            }
            if (s.format.italic) {
                open += u"<i>"_s;
                close = u"</i>"_s + close;
            }
            if (s.format.underline) {
                open += u"<u>"_s;
                close = u"</u>"_s + close;
            }
            // Tags close before a line break and open again after it.
            const QStringList lines = s.text.split(u'\n');
            for (qsizetype i = 0; i < lines.size(); ++i) {
                if (i > 0)
                    out.html += u'\n';
                if (!lines[i].isEmpty())
                    out.html += open + escaped(lines[i]) + close;
            }
        }
        // Cell separators at the end of a table row, and empty last paragraphs, print nothing.
        QStringList lines = out.html.split(u'\n');
        for (QString& line : lines)
            while (line.endsWith(u' '))
                line.chop(1);
        // "a\par b\par" yields the lines "a", "b" and an empty one; the last is dropped and "a\nb"
        // remains.
        while (!lines.isEmpty() && lines.back().isEmpty())
            lines.removeLast();
        out.html = lines.join(u'\n');
        return out;
    }
};

} // namespace

RtfText parseRtf(const QByteArray& rtf) {
    return RtfReader(rtf).read();
}

// Returns an empty array when there is no RTF header.
QByteArray rtfOfPropData(const QByteArray& propData) {
    const qsizetype start = propData.indexOf("{\\rtf");
    if (start < 0)
        return {};
    // The value is a length (4 bytes, little-endian) and the document's bytes.
    if (start >= 4) {
        // Read as unsigned bytes so that values above 0x7F do not turn negative: 10 01 00 00 (hex)
        // is 16 + 256 = 272.
        const auto* p = reinterpret_cast<const unsigned char*>(propData.constData() + start - 4);
        const qint64 length =
            qint64(p[0]) | qint64(p[1]) << 8 | qint64(p[2]) << 16 | qint64(p[3]) << 24;
        // The four bytes count as a length only if it is positive and fits in the data; otherwise
        // everything from the header on is returned.
        if (length > 0 && start + length <= propData.size())
            return propData.mid(start, length);
    }
    return propData.mid(start);
}

} // namespace engine
