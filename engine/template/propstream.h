#pragma once
// The binary property stream that older template files keep in a `PropData` attribute (hex):
// a sequence of properties, each a short name followed by one value in the stream's value
// coding. The root's stream holds the dataset and variable lists as lists of attribute strings
// (` DataSet="x" DataSetName="y"`, ` Name="v" Value="expr"`), or, in 3.x files, as collections
// of items with the properties `DataSet`, `DataSetName` and `Name`, `Value`.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace engine {

struct StreamProperty {
    QString name;
    qsizetype valueStart = 0, valueEnd = 0; // byte range of the value in the stream
};

// The properties of a stream in order; nothing when the stream is damaged.
std::optional<std::vector<StreamProperty>> parsePropertyStream(const QByteArray& stream);

// The string-valued properties of one item of a collection value (name, the value's bytes).
using StreamItem = std::vector<std::pair<QString, QByteArray>>;

// The items of property `p` when its value is a collection (as 3.x files keep the dataset and
// variable lists: items of named properties); nothing for other values or a damaged stream.
std::optional<std::vector<StreamItem>> collectionItems(const QByteArray& stream,
                                                       const StreamProperty& p);

// A list value whose items each hold one string, as the dataset and variable lists are kept.
QByteArray encodeStringItems(const QStringList& items);

// The stream with the value of property `name` replaced by `value` (encoded), or the property
// added at the end when the stream lacks it; nothing when the stream is damaged.
std::optional<QByteArray> replaceStreamProperty(const QByteArray& stream, const QString& name,
                                                const QByteArray& value);

} // namespace engine
