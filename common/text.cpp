/*
 * Works on text by scanning it from left to right and returning a new string; the arguments are
 * never changed. The field functions count separators, with no quoting or escaping, and differ at
 * the end of a line: field gives an empty text behind the last separator, fieldCount does not
 * count that piece. The other functions build or patch a copy one character or one match at a
 * time. The only lasting data is the table of letters, filled on first use.
 */
#include "common/text.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace common {

QString field(const QString& line, int k, QChar sep) {
    if (k < 0)
        return {};
    qsizetype start = 0;
    // Each round moves start behind the next separator: for k = 2 in "a;b;c" it goes 0, 2, 4.
    // Running out of separators means the field does not exist.
    for (int i = 0; i < k; ++i) {
        qsizetype next = line.indexOf(sep, start);
        if (next < 0)
            return {};
        start = next + 1;
    }
    qsizetype end = line.indexOf(sep, start);
    // A length of -1 takes the rest of the line, for the last field has no separator behind it. If
    // start is already the end of the line, the result is empty.
    return line.mid(start, end < 0 ? -1 : end - start);
}

int fieldCount(const QString& line, QChar sep) {
    if (line.isEmpty())
        return 0;
    int count = static_cast<int>(line.count(sep)) + 1;
    if (line.endsWith(sep))
        --count;
    return count;
}

QString replaceAll(const QString& text, const QString& key, const QString& value) {
    // An empty key would match at every position without moving from forward, and the loop below
    // would not end.
    if (key.isEmpty())
        return text;
    QString out;
    out.reserve(text.size());
    qsizetype from = 0;
    for (;;) {
        qsizetype at = text.indexOf(key, from, Qt::CaseInsensitive);
        if (at < 0)
            break;
        out += QStringView(text).mid(from, at - from);
        out += value;
        // Continues in the source text behind the match, so the inserted value is never searched
        // and a value containing the key cannot cause a loop.
        from = at + key.size();
    }
    out += QStringView(text).mid(from);
    return out;
}

QString withoutDiacritics(const QString& text) {
    // Every letter with a diacritic or stroke that cp1250 can hold, and its base letter.
    static const QHash<QChar, QChar> map = [] {
        // Each letter is paired with the one at the same index in the second string, so a letter
        // added here needs its base letter at the same place there.
        const QString from =
            u"ŠŚŤŽŹšśťžźŁĄŞŻłąşĽľżŔÁÂĂÄĹĆÇČÉĘËĚÍÎĎĐŃŇÓÔŐÖŘŮÚŰÜÝŢŕáâăäĺćçčéęëěíîďđńňóôőöřůúűüýţ"_s;
        const QString to =
            u"SSTZZsstzzLASZlasLlzRAAAALCCCEEEEIIDDNNOOOORUUUUYTraaaalccceeeeiiddnnooooruuuuyt"_s;
        QHash<QChar, QChar> m;
        for (qsizetype i = 0; i < from.size(); ++i)
            m.insert(from[i], to[i]);
        return m;
    }();
    QString out = text;
    for (QChar& c : out) {
        // The table holds no ASCII letter, so the lookup can be skipped.
        if (c.unicode() < 0x80)
            continue;
        auto it = map.constFind(c);
        if (it != map.constEnd())
            c = *it;
    }
    return out;
}

QString escapeXmlText(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        switch (c) {
        case u'&':
            out += u"&amp;";
            // Inside the switch this goes on with the next character of the loop, so the plain
            // character is not added after its escape.
            continue;
        case u'<':
            out += u"&lt;";
            continue;
        case u'>':
            out += u"&gt;";
            continue;
        case u'"':
            out += u"&quot;";
            continue;
        default:
            break;
        }
        // A character above U+FFFF takes two units, which are copied together, and the extra step
        // of i skips the second. U+1F600 is D83D DE00; taken one by one, both halves would be
        // replaced.
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out += text[i];
            out += text[++i];
            continue;
        }
        // Complete pairs are handled above, so a surrogate that gets here is alone. The ranges
        // leave out D800 to DFFF and it is replaced.
        const bool allowed = c == u'\t' || c == u'\n' || c == u'\r' || (c >= 0x20 && c < 0xD800) ||
                             (c >= 0xE000 && c < 0xFFFE);
        out += allowed ? QChar(c) : QChar(QChar::ReplacementCharacter);
    }
    return out;
}

QString printableLine(const QString& text, qsizetype maxLength) {
    // Compared before the cut, since afterwards a shortened text looks the same as one that just
    // fits.
    const bool cut = text.size() > maxLength;
    QString out = text.left(maxLength);
    for (QChar& c : out)
        if (!c.isPrint() && c != u' ')
            c = u'?';
    return cut ? out + u"..."_s : out;
}

} // namespace common
