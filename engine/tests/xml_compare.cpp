/*
 * Turns template bytes into a plain element tree and lists, as readable lines, how two such trees
 * differ. Parsing goes through the engine's own reader, and the comparison walks both trees
 * together from the root, pairing children by tag and Name.
 */
#include "xml_compare.h"

#include "engine/template/reader.h"

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace enginetest {

namespace {

// Gives for example TfrxMemoView[Memo1], or the bare tag when there is no Name. Siblings with
// equal keys are told apart by their order alone.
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
    // Attributes are looked up by name, so their order makes no difference. Values are compared
    // whole but printed up to 200 characters, so a reported pair can look the same.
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
    // len[i][j] is the most pairs that can be matched between x from i on and y from j on. The
    // extra row and column stay zero and stand for an exhausted side, so the table is filled from
    // the end.
    std::vector<std::vector<int>> len(n + 1, std::vector<int>(m + 1, 0));
    for (size_t i = n; i-- > 0;)
        for (size_t j = m; j-- > 0;)
            len[i][j] = key(x[i]) == key(y[j]) ? len[i + 1][j + 1] + 1
                                               : std::max(len[i + 1][j], len[i][j + 1]);
    size_t i = 0, j = 0;
    while (i < n || j < m) {
        // With A, B before and B, C after, dropping A keeps one match and skipping B keeps none,
        // so the lines are "- A" and "+ C", with B compared in between. Testing i == n first keeps
        // len[i + 1] inside the table.
        if (i < n && j < m && key(x[i]) == key(y[j])) {
            compare(x[i], y[j], path + u"/"_s + key(x[i]), out);
            ++i;
            ++j;
        } else if (j < m && (i == n || len[i][j + 1] >= len[i + 1][j])) {
            out << u"+ %1/%2"_s.arg(path, key(y[j++]));
        } else {
            out << u"- %1/%2"_s.arg(path, key(x[i++]));
        }
    }
}

} // namespace

namespace {

XmlElement element(const engine::RawNode& n) {
    XmlElement e{n.tag, n.attributes, {}};
    for (const auto& c : n.children)
        e.children.push_back(element(c));
    return e;
}

} // namespace

XmlElement parseXml(const QByteArray& bytes) {
    try {
        return element(engine::readTemplateTree(bytes));
    } catch (const engine::TemplateError& e) {
        // Callers get a standard exception and need not know the engine's type.
        throw std::runtime_error(e.what());
    }
}

// An empty list means that no difference was found.
QStringList xmlDifferences(const XmlElement& before, const XmlElement& after) {
    QStringList out;
    compare(before, after, key(before), out);
    return out;
}

} // namespace enginetest
