// The template filling of the XML export: any template text, field names, values and parameters
// are filled without a crash; a well-formed template filled with any value (every UTF-16 code
// unit, lone surrogates and control characters included) still parses.

#include "common/error.h"
#include "fuzz/fuzz_input.h"
#include "prehledy/export/xml_filling.h"

#include <QXmlStreamReader>

using namespace Qt::StringLiterals;
using namespace prehledy::exports;

namespace {

// The input's pieces between "\xff\xff".
QList<QByteArray> pieces(const QByteArray& input) {
    QList<QByteArray> out;
    qsizetype from = 0;
    for (qsizetype at = input.indexOf("\xff\xff"); at >= 0; at = input.indexOf("\xff\xff", from)) {
        out << input.mid(from, at - from);
        from = at + 2;
    }
    out << input.mid(from);
    return out;
}

// Bytes as UTF-16 code units, any of them.
QString units(const QByteArray& bytes) {
    return QString(reinterpret_cast<const QChar*>(bytes.constData()), bytes.size() / 2);
}

bool parses(const QString& xml) {
    QXmlStreamReader reader(xml);
    while (!reader.atEnd())
        reader.readNext();
    return !reader.hasError();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QList<QByteArray> parts = pieces(fuzz::bytes(data, size));
    // Piece 0 is the template; then pairs of a field name (UTF-8) and its value (UTF-16).
    const QString text = QString::fromUtf8(parts[0]);
    RowValues row;
    QList<XmlParameter> parameters;
    static const QString types[] = {u"S"_s, u"N"_s, u"L"_s, u"D"_s, u"V"_s};
    for (qsizetype i = 1; i + 1 < parts.size(); i += 2) {
        const QString name = QString::fromUtf8(parts[i]);
        const QString value = units(parts[i + 1]);
        row.names << name;
        row.values << value;
        parameters.append({name, types[i / 2 % 5], value});
    }
    const QString prefix = tablePrefixOf(text);
    QString filled = removePrefix(fillFields(text, row), prefix);
    try {
        filled = fillParameters(filled, parameters);
    } catch (const common::Error&) {
        // an unreadable date of a "D" parameter
    }
    (void)joinedWithLineEnds(filled.split(u'\n'));

    // Every value, in an element and in attributes of both quotes, keeps the file well-formed.
    for (const QString& value : row.values) {
        const RowValues one{{u"v"_s}, {value}};
        const QString xml =
            fillFields(u"<?xml version=\"1.0\"?>\r\n<r a=\"%v%\" b='%V%'>%v%<i>%v%</i></r>"_s, one);
        fuzz::require(parses(xml), "a filled value keeps the XML well-formed");
    }
    return 0;
}
