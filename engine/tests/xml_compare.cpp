/*
 * Parses XML into trees of tags and attributes and lists where two trees differ. parseXml() builds
 * a tree with readElement(), and xmlDifferences() walks two trees with compare(), which appends
 * one line per difference together with its path. Text between tags is not kept, and the order of
 * attributes does not count, while the order of children does.
 */
#include "xml_compare.h"

#include "engine/template/reader.h"

#include <QXmlStreamReader>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace enginetest {

namespace {

// The reader must stand on a start tag; on return it stands on the matching end tag, so the
// caller's loop goes on with the next sibling.
XmlElement readElement(QXmlStreamReader& xml) {
    XmlElement e;
    e.tag = xml.name().toString();
    for (const auto& a : xml.attributes())
        e.attributes.append({a.qualifiedName().toString(), a.value().toString()});
    while (!xml.atEnd()) {
        const auto t = xml.readNext();
        if (t == QXmlStreamReader::StartElement)
            e.children.push_back(readElement(xml));
        else if (t == QXmlStreamReader::EndElement)
            break;
    }
    return e;
}

QString key(const XmlElement& e) {
    for (const auto& [name, value] : e.attributes)
        if (name == u"Name")
            return e.tag + u"["_s + value + u"]"_s;
    return e.tag;
}

void compare(const XmlElement& a, const XmlElement& b, const QString& path, QStringList& out) {
    if (a.tag != b.tag) {
        out << u"%1: element %2 -> %3"_s.arg(path, a.tag, b.tag);
        return;
    }
    for (const auto& [name, value] : a.attributes) {
        auto it = std::find_if(b.attributes.begin(), b.attributes.end(),
                               [&](const auto& kv) { return kv.first == name; });
        if (it == b.attributes.end())
            out << u"%1@%2: removed"_s.arg(path, name);
        else if (it->second != value)
            out << u"%1@%2: %3 -> %4"_s.arg(path, name, value.left(200), it->second.left(200));
    }
    for (const auto& [name, value] : b.attributes)
        if (std::none_of(a.attributes.begin(), a.attributes.end(),
                         [&](const auto& kv) { return kv.first == name; }))
            out << u"%1@%2: added %3"_s.arg(path, name, value.left(200));
    // Children matched in order by their keys (longest common subsequence).
    const auto& x = a.children;
    const auto& y = b.children;
    const size_t n = x.size(), m = y.size();
    // len[i][j] is the longest match of the children from i and j on; the spare row and column of
    // zeros serve the ends.
    std::vector<std::vector<int>> len(n + 1, std::vector<int>(m + 1, 0));
    for (size_t i = n; i-- > 0;)
        for (size_t j = m; j-- > 0;)
            len[i][j] = key(x[i]) == key(y[j]) ? len[i + 1][j + 1] + 1
                                               : std::max(len[i + 1][j], len[i][j + 1]);
    size_t i = 0, j = 0;
    while (i < n || j < m) {
        if (i < n && j < m && key(x[i]) == key(y[j])) {
            compare(x[i], y[j], path + u"/"_s + key(x[i]), out);
            ++i;
            ++j;
        } else if (j < m && (i == n || len[i][j + 1] >= len[i + 1][j])) {
            // Before A B, after A C B: A matches, then len[1][2] = 1 beats len[2][1] = 0, so C is
            // reported as added and B matches. On a tie the addition comes first.
            out << u"+ %1/%2"_s.arg(path, key(y[j++]));
        } else {
            out << u"- %1/%2"_s.arg(path, key(x[i++]));
        }
    }
}

} // namespace

XmlElement parseXml(const QByteArray& bytes) {
    QString text = engine::decodeLenient(bytes);
    // The text is already decoded, so the declaration goes, along with any line break before it,
    // which XML forbids.
    const qsizetype decl = text.indexOf(u"?>"_s);
    if (text.trimmed().startsWith(u"<?xml"_s) && decl > 0)
        text.remove(0, decl + 2);
    QXmlStreamReader xml(text);
    while (!xml.atEnd())
        if (xml.readNext() == QXmlStreamReader::StartElement)
            return readElement(xml);
    throw std::runtime_error("no XML root element");
}

QStringList xmlDifferences(const XmlElement& before, const XmlElement& after) {
    QStringList out;
    compare(before, after, key(before), out);
    return out;
}

} // namespace enginetest
