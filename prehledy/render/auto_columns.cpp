#include "prehledy/render/auto_columns.h"

#include "engine/pages/text.h"

#include <algorithm>
#include <numeric>

using namespace Qt::StringLiterals;

namespace prehledy::render {
namespace {

const QString headerMarker = u"AutoHlavicka"_s;
const QString valueMarker = u"AutoHodnota"_s;

constexpr double pixelsPerMm = 96.0 / 25.4;
// Texts up to this many characters (codes, numbers, dates, times) print whole on one line;
// longer texts share what the others leave and wrap.
constexpr int wholeCharacters = 20;
// A long text column gets at least this many characters (or its header).
constexpr int shortestText = 10;
// Room for rounding and the frame line beside the gaps.
constexpr double slack = 2;

// How many of the longest values and words a column keeps for measuring.
constexpr qsizetype keptSamples = 4;

// Keeps `text` among the `keptSamples` longest of `list` (longest first).
void keepLongest(QStringList& list, const QString& text) {
    if (text.isEmpty() || list.contains(text))
        return;
    if (list.size() >= keptSamples && list.back().size() >= text.size())
        return;
    qsizetype at = 0;
    while (at < list.size() && list[at].size() >= text.size())
        ++at;
    list.insert(at, text);
    if (list.size() > keptSamples)
        list.removeLast();
}

bool isMarker(const engine::ReportObject& o) {
    return o.name.compare(headerMarker, Qt::CaseInsensitive) == 0 ||
           o.name.compare(valueMarker, Qt::CaseInsensitive) == 0;
}

bool isHeaderMarker(const engine::ReportObject& o) {
    return o.name.compare(headerMarker, Qt::CaseInsensitive) == 0;
}

// What the columns of one page need, in the fonts of its markers.
struct ColumnNeeds {
    std::vector<double> need;    // pixels for the whole header and value
    std::vector<double> minimum; // pixels below which the column does not go
    std::vector<bool> whole;     // printed whole: never narrower than `need`
};

ColumnNeeds measure(const QList<AutoColumn>& columns, const engine::ReportObject* header,
                    const engine::ReportObject* value) {
    const engine::ReportObject fallback;
    const engine::ReportObject& h = header ? *header : (value ? *value : fallback);
    const engine::ReportObject& v = value ? *value : h;
    const QFontMetricsF& headerFont = engine::fontMetrics(h.font);
    const QFontMetricsF& valueFont = engine::fontMetrics(v.font);
    // Digits for numbers and dates; codes mix digits and capitals; long texts are mostly
    // small letters.
    const double digit = valueFont.horizontalAdvance(u"0123456789"_s) / 10;
    const QString codeSample = u"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"_s;
    const double code = valueFont.horizontalAdvance(codeSample) / double(codeSample.size());
    const QString textSample = u"Příliš žluťoučký kůň úpěl ďábelské ódy"_s;
    const double letter = valueFont.horizontalAdvance(textSample) / double(textSample.size());

    auto widest = [&](const QStringList& texts) {
        double w = 0;
        for (const QString& t : texts)
            w = std::max(w, valueFont.horizontalAdvance(t));
        return w;
    };
    ColumnNeeds n;
    for (const AutoColumn& c : columns) {
        const double headerNeed = headerFont.horizontalAdvance(c.name) + 2 * h.gapX + slack;
        const bool sampled = !c.longestValues.isEmpty();
        const bool whole =
            c.numeric || c.binary || (sampled ? c.longestValue : c.characters) <= wholeCharacters;
        const double perCharacter = c.numeric ? digit : whole ? code : letter;
        // A number may print with thousands separators: one more character for every three.
        const int characters = c.numeric ? c.characters + c.characters / 3 : c.characters;
        double valueNeed = c.binary ? 0 : characters * perCharacter + 2 * v.gapX + slack;
        // Values seen: what the longest of them takes, and never less than its longest word.
        double wordNeed = 0;
        if (sampled && !c.binary) {
            const double seen = widest(c.longestValues) + 2 * v.gapX + slack;
            valueNeed = c.numeric ? std::max(valueNeed, seen) : seen;
            wordNeed = widest(c.longestWords) + 2 * v.gapX + slack;
        }
        n.need.push_back(std::max(headerNeed, valueNeed));
        n.whole.push_back(whole);
        n.minimum.push_back(
            whole ? n.need.back()
                  : std::max({headerNeed, wordNeed,
                              std::min(valueNeed, shortestText * letter + 2 * v.gapX + slack)}));
    }
    return n;
}

double sum(const std::vector<double>& v) {
    return std::accumulate(v.begin(), v.end(), 0.0);
}

// Widths of the columns in `width`: whole columns get what they need, long texts share the
// rest by what they need (never below their minimum) and wrap. Room left over goes to the long
// texts, or to every column when there is none. When even the minimums do not fit, every
// column gives up the same share.
std::vector<double> columnWidths(const ColumnNeeds& n, double width) {
    const size_t count = n.need.size();
    std::vector<double> widths(count, 0);
    if (sum(n.minimum) > width) {
        const double scale = width / sum(n.minimum);
        for (size_t i = 0; i < count; ++i)
            widths[i] = n.minimum[i] * scale;
        return widths;
    }
    double fixed = 0, longNeed = 0;
    for (size_t i = 0; i < count; ++i)
        (n.whole[i] ? fixed : longNeed) += n.need[i];
    if (longNeed == 0) {
        for (size_t i = 0; i < count; ++i)
            widths[i] = n.need[i] * width / fixed;
        return widths;
    }
    // Long texts share the rest in proportion to their needs; one that would fall below its
    // minimum keeps the minimum and the others share what is left.
    std::vector<bool> atMinimum(count, false);
    for (bool changed = true; changed;) {
        changed = false;
        double rest = width - fixed, share = 0;
        for (size_t i = 0; i < count; ++i) {
            if (n.whole[i])
                continue;
            if (atMinimum[i])
                rest -= n.minimum[i];
            else
                share += n.need[i];
        }
        for (size_t i = 0; i < count; ++i) {
            if (n.whole[i]) {
                widths[i] = n.need[i];
            } else if (atMinimum[i]) {
                widths[i] = n.minimum[i];
            } else {
                widths[i] = share > 0 ? n.need[i] * rest / share : n.minimum[i];
                if (widths[i] < n.minimum[i]) {
                    atMinimum[i] = true;
                    changed = true;
                }
            }
        }
    }
    return widths;
}

QString fieldExpression(const QString& dataSet, const QString& column) {
    return u"["_s + dataSet + u".\""_s + column + u"\"]"_s;
}

// The markers of a band become one cell per column, side by side from the marker's left, with
// the page's column widths fitted to the marker's own width.
void expandBand(engine::Band& band, const QString& dataSet, const QList<AutoColumn>& columns,
                const std::vector<double>& pageWidths, double extraWidth) {
    std::vector<engine::ReportObject> objects;
    for (const engine::ReportObject& o : band.objects) {
        if (!isMarker(o)) {
            objects.push_back(o);
            continue;
        }
        const bool header = isHeaderMarker(o);
        const double scale = (o.width + extraWidth) / sum(pageWidths);
        double left = o.left;
        for (qsizetype i = 0; i < columns.size(); ++i) {
            engine::ReportObject cell = o;
            cell.name = (header ? headerMarker : valueMarker) + QString::number(i + 1);
            cell.left = left;
            cell.width = pageWidths[size_t(i)] * scale;
            left += cell.width;
            // The bytes of a blob would print as text: its cell stays empty.
            const bool field = !header && !columns[i].binary;
            cell.text = header  ? columns[i].name
                        : field ? fieldExpression(dataSet, columns[i].name)
                                : QString();
            cell.allowExpressions = field;
            cell.wordWrap = true;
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

// The first header and value markers of a page.
std::pair<const engine::ReportObject*, const engine::ReportObject*>
findMarkers(const engine::ReportPage& page) {
    const engine::ReportObject* header = nullptr;
    const engine::ReportObject* value = nullptr;
    for (const engine::Band& b : page.bands)
        for (const engine::ReportObject& o : b.objects) {
            if (!isMarker(o))
                continue;
            if (isHeaderMarker(o))
                header = header ? header : &o;
            else
                value = value ? value : &o;
        }
    return {header, value};
}

} // namespace

void noteValue(AutoColumn& column, const QString& text) {
    column.longestValue = std::max(column.longestValue, int(text.size()));
    keepLongest(column.longestValues, text);
    // No word is longer than its value: one no longer than the shortest word kept adds none.
    QStringList& words = column.longestWords;
    if (words.size() >= keptSamples && text.size() <= words.back().size())
        return;
    qsizetype start = -1;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const bool space = i == text.size() || text[i].isSpace();
        if (!space && start < 0) {
            start = i;
        } else if (space && start >= 0) {
            keepLongest(words, text.mid(start, i - start));
            start = -1;
        }
    }
}

bool hasAutoColumns(const engine::Template& report) {
    for (const engine::ReportPage& page : report.pages)
        if (const auto [header, value] = findMarkers(page); header || value)
            return true;
    return false;
}

bool expandAutoColumns(engine::Template& report, const QString& dataSetName,
                       const QList<AutoColumn>& columns) {
    bool found = false;
    for (engine::ReportPage& page : report.pages) {
        const auto [header, value] = findMarkers(page);
        if (!header && !value)
            continue;
        found = true;
        const ColumnNeeds needs = measure(columns, header, value);
        const double markerWidth = value ? value->width : header->width;
        double extra = 0;
        const double inner = (page.paperWidth - page.leftMargin - page.rightMargin) * pixelsPerMm;
        if (!page.landscape && sum(needs.minimum) > markerWidth &&
            page.paperHeight > page.paperWidth) {
            // Portrait paper turned: the width gained goes to the column cells and bands.
            page.landscape = true;
            std::swap(page.paperWidth, page.paperHeight);
            extra = (page.paperWidth - page.leftMargin - page.rightMargin) * pixelsPerMm - inner;
        }
        const std::vector<double> widths =
            columns.isEmpty() ? std::vector<double>() : columnWidths(needs, markerWidth + extra);
        for (engine::Band& band : page.bands) {
            if (std::any_of(band.objects.begin(), band.objects.end(), isMarker)) {
                if (columns.isEmpty()) {
                    std::erase_if(band.objects, isMarker);
                    continue;
                }
                expandBand(band, dataSetName, columns, widths, extra);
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
