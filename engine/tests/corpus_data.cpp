/*
 * Scans a template's decoded text for field names qualified by a dataset, then builds an in-memory
 * source for each dataset named by the report's dataset list or bands. The scan has to come first:
 * its upper-cased map supplies the columns, and its numeric set decides which columns hold
 * numbers. The report gets plain pointers, so the returned vector must outlive its use of the
 * data.
 */
#include "corpus_data.h"

#include "engine/template/reader.h"

#include <QRegularExpression>
#include <QSet>

#include <map>

using namespace Qt::StringLiterals;

namespace enginetest {

namespace {

// Fields named in the template's texts and conditions, by dataset (upper-cased).
std::map<QString, QStringList> namedFields(const QByteArray& bytes, int codePage,
                                           QSet<QString>& numeric) {
    std::map<QString, QStringList> out;
    // Read as the reader reads it: bytes of a code page in the template's code page.
    QString text = engine::resolveRawBytes(
        engine::decodeKeepingRawBytes(
            bytes, engine::isWrittenInCodePage(engine::utf8Census(bytes), codePage)),
        codePage);
    // Quotes inside attributes are stored as entities, while the patterns below look for plain
    // ones.
    text.replace(u"&#34;"_s, u"\""_s).replace(u"&quot;"_s, u"\""_s);
    static const QRegularExpression field(uR"re(([A-Za-z_][A-Za-z0-9_]*)\."([^"&<>]+)")re"_s);
    static const QRegularExpression aggregate(uR"re((SUM|AVG|MIN|MAX)\(([^)]*)\))re"_s,
                                              QRegularExpression::CaseInsensitiveOption);
    for (auto it = field.globalMatch(text); it.hasNext();) {
        auto m = it.next();
        QStringList& list = out[m.captured(1).toUpper()];
        if (!list.contains(m.captured(2)))
            list << m.captured(2);
    }
    // Only the field name is kept, so a field summed in one dataset is numeric in every dataset
    // that has it.
    for (auto it = aggregate.globalMatch(text); it.hasNext();) {
        auto m = it.next();
        for (auto f = field.globalMatch(m.captured(2)); f.hasNext();)
            numeric.insert(f.next().captured(2));
    }
    return out;
}

} // namespace

GeneratedData attachGeneratedData(engine::Report& r, const QByteArray& templateBytes) {
    QSet<QString> numeric;
    auto fields = namedFields(templateBytes, r.reportTemplate().codePage, numeric);
    GeneratedData sources;
    QSet<QString> names;
    for (const auto& d : r.reportTemplate().datasets)
        names << d.dataSetName.toUpper() << d.dataSet.toUpper();
    for (const auto& p : r.reportTemplate().pages)
        for (const auto& b : p.bands)
            if (!b.dataSetName.isEmpty())
                names << b.dataSetName.toUpper();
    for (const QString& ds : names) {
        if (ds.isEmpty())
            continue;
        // A dataset whose fields no text names still gets rows, with one ID column.
        QStringList cols = fields.count(ds) ? fields[ds] : QStringList{u"ID"_s};
        auto src = std::make_unique<engine::MemoryDataSource>(cols);
        for (int row = 1; row <= 6; ++row) {
            // Numbers run from 10.5 to 63; texts count 1, 1, 2, 2, 3, 3, so neighbouring rows
            // share values.
            std::vector<QVariant> values;
            for (const QString& c : cols)
                values.push_back(numeric.contains(c)
                                     ? QVariant(row * 10.5)
                                     : QVariant(c + u" "_s + QString::number((row + 1) / 2)));
            src->addRow(values);
        }
        r.setDataSource(ds, src.get());
        // Moving the unique_ptr leaves the source at its address, so the registered pointer stays
        // valid.
        sources.push_back(std::move(src));
    }
    return sources;
}

} // namespace enginetest
