#include "prehledy/render/auto_columns.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace prehledy::render {
namespace {

const QString headerMarker = u"AutoHlavicka"_s;
const QString valueMarker = u"AutoHodnota"_s;

// Narrowest column in pixels before the page turns to landscape.
constexpr double minimumColumn = 50;
constexpr double pixelsPerMm = 96.0 / 25.4;

bool isMarker(const engine::ReportObject& o) {
    return o.name.compare(headerMarker, Qt::CaseInsensitive) == 0 ||
           o.name.compare(valueMarker, Qt::CaseInsensitive) == 0;
}

// Width shares of the columns: the expected characters, or the header's (bold, with the gaps:
// two more), kept between 4 and 40.
std::vector<double> shares(const QList<AutoColumn>& columns, double width) {
    std::vector<double> weight;
    double total = 0;
    for (const AutoColumn& c : columns) {
        weight.push_back(std::clamp(std::max<double>(c.characters, c.name.size() + 2), 4.0, 40.0));
        total += weight.back();
    }
    for (double& w : weight)
        w = width * w / total;
    return weight;
}

QString fieldExpression(const QString& dataSet, const QString& column) {
    return u"["_s + dataSet + u".\""_s + column + u"\"]"_s;
}

void expandBand(engine::Band& band, const QString& dataSet, const QList<AutoColumn>& columns,
                double extraWidth) {
    std::vector<engine::ReportObject> objects;
    for (const engine::ReportObject& o : band.objects) {
        if (!isMarker(o)) {
            objects.push_back(o);
            continue;
        }
        const bool header = o.name.compare(headerMarker, Qt::CaseInsensitive) == 0;
        const std::vector<double> widths = shares(columns, o.width + extraWidth);
        double left = o.left;
        for (qsizetype i = 0; i < columns.size(); ++i) {
            engine::ReportObject cell = o;
            cell.name = (header ? headerMarker : valueMarker) + QString::number(i + 1);
            cell.left = left;
            cell.width = widths[size_t(i)];
            left += cell.width;
            // The bytes of a blob would print as text: its cell stays empty.
            const bool field = !header && !columns[i].binary;
            cell.text = header  ? columns[i].name
                        : field ? fieldExpression(dataSet, columns[i].name)
                                : QString();
            cell.allowExpressions = field;
            if (field) {
                cell.dataSetName = dataSet;
                cell.dataField = columns[i].name;
            }
            if (columns[i].numeric)
                cell.hAlign = engine::HAlign::Right;
            // The attributes as read describe the marker; the model's fields now say it all.
            cell.attributes.clear();
            objects.push_back(cell);
        }
    }
    band.objects = std::move(objects);
    band.width += extraWidth;
}

} // namespace

bool expandAutoColumns(engine::Template& report, const QString& dataSetName,
                       const QList<AutoColumn>& columns) {
    bool found = false;
    for (engine::ReportPage& page : report.pages) {
        const bool marked = std::any_of(page.bands.begin(), page.bands.end(), [](const auto& b) {
            return std::any_of(b.objects.begin(), b.objects.end(), isMarker);
        });
        if (!marked)
            continue;
        found = true;
        double extra = 0;
        const double inner = (page.paperWidth - page.leftMargin - page.rightMargin) * pixelsPerMm;
        if (!page.landscape && columns.size() * minimumColumn > inner &&
            page.paperHeight > page.paperWidth) {
            // Portrait paper turned: the width gained goes to the column cells and bands.
            page.landscape = true;
            std::swap(page.paperWidth, page.paperHeight);
            extra = (page.paperWidth - page.leftMargin - page.rightMargin) * pixelsPerMm - inner;
        }
        for (engine::Band& band : page.bands) {
            if (std::any_of(band.objects.begin(), band.objects.end(), isMarker)) {
                if (columns.isEmpty()) {
                    std::erase_if(band.objects, isMarker);
                    continue;
                }
                expandBand(band, dataSetName, columns, extra);
            } else if (extra > 0) {
                band.width += extra;
                // Objects spanning the whole band (title, subtitle) widen with it.
                for (engine::ReportObject& o : band.objects)
                    if (o.left + o.width >= band.width - extra - 1)
                        o.width += extra;
            }
        }
    }
    return found;
}

} // namespace prehledy::render
