#pragma once
// Compares two XML documents element by element and attribute by attribute, ignoring the
// order of attributes and white space; children are compared in order (matched by tag and
// Name, so that one added or removed element shows as just that).

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace enginetest {

struct XmlElement {
    QString tag;
    QList<std::pair<QString, QString>> attributes;
    std::vector<XmlElement> children;
};

// The root element of a template file as found (single-byte bytes, text after the root).
XmlElement parseXml(const QByteArray& bytes);

// One line per difference, e.g. "TfrxReportPage[Page1]/TfrxMemoView[Memo1]@Left: 10 -> 20",
// "+ TfrxReportPage[Page1]/TfrxMemoView[Memo9]", "- ..."; empty when the documents agree.
QStringList xmlDifferences(const XmlElement& before, const XmlElement& after);

} // namespace enginetest
