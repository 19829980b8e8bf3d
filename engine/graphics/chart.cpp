/*
 * Turns the property stream of a chart into series definitions, fills them with values and paints
 * them with Qt Charts. The stream and a script's changes go through the same property setter, so
 * both follow the same rules, and the position of a series in the list is what links it to its
 * item and to script keys. Script changes have to be applied before the values are collected.
 * Fixed and data source series both end in the same sort and cut, and drawing sees just the
 * resulting labels and values.
 */
#include "engine/graphics/chart.h"

#include <QAreaSeries>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QCoreApplication>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QLineSeries>
#include <QLocale>
#include <QPainter>
#include <QPieSeries>
#include <QRegularExpression>
#include <QValueAxis>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace engine::graphics {
namespace {

// In `XSource="ds."name"" YSource="..."` the quotes around name are passed over, since neither is
// followed by a space and a new attribute; the value is `ds."name"`. A missing attribute gives an
// empty string. The name goes into the pattern unescaped, so it must hold no special characters.
QString attribute(const QString& item, const QString& name) {
    // A value ends at the quote before the next attribute or the end: hand-written sources
    // may hold bare quotes around the field name (ds."field") instead of &#34;.
    const QRegularExpression re(u"\\b"_s + name + u"=\"(.*?)\"(?=\\s+\\w[\\w.]*=\"|\\s*$)"_s);
    const QRegularExpressionMatch m = re.match(item);
    return m.hasMatch() ? m.captured(1) : QString();
}

// The test is case-sensitive and by substring; a class that fits none of the three is drawn as
// bars.
SeriesKind kindOf(const QString& className) {
    if (className.contains(u"Pie"_s))
        return SeriesKind::Pie;
    if (className.contains(u"Area"_s))
        return SeriesKind::Area;
    if (className.contains(u"Line"_s))
        return SeriesKind::Line;
    return SeriesKind::Bar;
}

// A property of a SeriesData item, as the file or a script writes it.
void setSeriesProperty(SeriesDefinition& d, const QString& name, const QString& value) {
    // Unknown names are ignored. An empty value resets the property: DataType to not fixed,
    // SortOrder to None, TopN to 0. A negative TopN also becomes 0, which means no cut.
    const QString n = name.toLower();
    if (n == u"datatype"_s)
        d.fixedData = value.compare(u"dtFixedData"_s, Qt::CaseInsensitive) == 0 || value == u"2"_s;
    else if (n == u"datasetname"_s || n == u"dataset"_s)
        d.dataSetName = value;
    else if (n == u"xsource"_s) {
        // Kept in both readings, because DataType may be set later: "Jan;Feb" serves as a label
        // list when the data is fixed, the extracted field name otherwise. YSource works the same
        // way.
        d.fixedLabels = value;
        d.xField = sourceField(value);
    } else if (n == u"ysource"_s) {
        d.fixedValues = value;
        d.yField = sourceField(value);
    } else if (n == u"sortorder"_s) {
        const QString v = value.toLower();
        // Names and ordinals are both accepted; other values mean the order of the rows.
        d.sortOrder = v == u"soascending"_s || v == u"1"_s    ? SortOrder::Ascending
                      : v == u"sodescending"_s || v == u"2"_s ? SortOrder::Descending
                                                              : SortOrder::None;
    } else if (n == u"topn"_s)
        d.topN = std::max(0, value.toInt());
    else if (n == u"topncaption"_s)
        d.topNCaption = value;
}

// Sorts the points by value and keeps the largest N, the others summed in one more point.
void sortAndCut(SeriesData& s, const SeriesDefinition& d) {
    // Label and value are paired so that sorting moves them together. The number of values
    // decides; a point without a label gets an empty one.
    std::vector<std::pair<QString, double>> points;
    for (qsizetype i = 0; i < s.values.size(); ++i)
        points.emplace_back(s.labels.value(i), s.values[i]);
    auto byValue = [](const auto& a, const auto& b) { return a.second < b.second; };
    // Values 5, 9, 2, 7 with topN 2 keep 9 and 7, and the rest is 5 + 2 = 7. Nothing is cut when
    // there are N points or fewer.
    if (d.topN > 0 && qsizetype(points.size()) > d.topN) {
        // Swapping the arguments gives descending order and, with the stable sort, leaves equal
        // values in row order.
        std::stable_sort(points.begin(), points.end(),
                         [&](const auto& a, const auto& b) { return byValue(b, a); });
        double rest = 0;
        for (size_t i = size_t(d.topN); i < points.size(); ++i)
            rest += points[i].second;
        // The tail must be summed before it is dropped here.
        points.resize(size_t(d.topN));
        // Just the kept points are turned round. The rest is appended afterwards, so it stands
        // last whatever its size; without an ascending order the points stay largest first.
        if (d.sortOrder == SortOrder::Ascending)
            std::stable_sort(points.begin(), points.end(), byValue);
        points.emplace_back(d.topNCaption, rest);
    } else if (d.sortOrder == SortOrder::Ascending) {
        std::stable_sort(points.begin(), points.end(), byValue);
    } else if (d.sortOrder == SortOrder::Descending) {
        std::stable_sort(points.begin(), points.end(),
                         [&](const auto& a, const auto& b) { return byValue(b, a); });
    }
    s.labels.clear();
    s.values.clear();
    for (const auto& [label, value] : points) {
        s.labels << label;
        s.values << value;
    }
}

} // namespace

// The entities are decoded first, as the quotes they stand for mark the field. `<ds."name">` gives
// name through the outermost quotes; an unquoted ds.name gives what follows the first dot, and a
// text with neither is returned whole.
QString sourceField(const QString& source) {
    QString s = source;
    s.replace(u"&#34;"_s, u"\""_s).replace(u"&quot;"_s, u"\""_s);
    s.remove(u'<').remove(u'>');
    const qsizetype open = s.indexOf(u'"');
    const qsizetype close = s.lastIndexOf(u'"');
    if (open >= 0 && close > open)
        return s.mid(open + 1, close - open - 1);
    const qsizetype dot = s.indexOf(u'.');
    return dot >= 0 ? s.mid(dot + 1) : s;
}

ChartDefinition parseChartPropData(const QString& hex) {
    ChartDefinition chart;
    const QByteArray bytes = QByteArray::fromHex(hex.toLatin1());
    // Latin-1 makes one character of each byte, so positions in the text are byte positions and
    // control bytes can be matched.
    const QString text = QString::fromLatin1(bytes);
    // Series objects of the chart stream: a length byte and a class name ending in "Series".
    static const QRegularExpression seriesClass(u"T[A-Za-z]*Series"_s);
    for (auto it = seriesClass.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const qsizetype at = m.capturedStart();
        // "TBarSeries" counts only when the byte before it is 10, its own length. This keeps out
        // class names that merely occur inside other text.
        if (at > 0 && text[at - 1].unicode() == uint(m.capturedLength())) {
            SeriesDefinition s;
            s.className = m.captured();
            s.kind = kindOf(s.className);
            chart.series << s;
        }
    }
    // The legend stays on unless byte 8 directly follows the property name.
    if (text.contains(u"Legend.Visible\x08"_s))
        chart.legend = false;
    // SeriesData items, one per series in order.
    // An item runs to the type marker or end of list that follows its text.
    static const QRegularExpression item(u" DataType=\"[^\\x00-\\x08\\x0c]*"_s);
    // Item i belongs to series i. With two series and three items, the third item gets a new
    // series of the default kind, Bar.
    qsizetype i = 0;
    for (auto it = item.globalMatch(text); it.hasNext(); ++i) {
        const QString s = it.next().captured();
        if (i >= chart.series.size())
            chart.series << SeriesDefinition{};
        SeriesDefinition& d = chart.series[i];
        // Missing attributes are passed on as empty values, which sets those properties to their
        // defaults.
        for (const QString& name : {u"DataType"_s, u"DataSetName"_s, u"XSource"_s, u"YSource"_s,
                                    u"SortOrder"_s, u"TopN"_s, u"TopNCaption"_s})
            setSeriesProperty(d, name, attribute(s, name));
    }
    return chart;
}

// A number is taken as an ordinal: "5" is Pie, and one outside the table is Bar. Names are matched
// by substring in lower case, except csPoint, which must match whole.
SeriesKind seriesKindOf(const QString& name) {
    // the first kinds of the format's list, for ordinals: csLine, csArea, csPoint, csBar,
    // csHorizBar, csPie
    static const SeriesKind byOrdinal[] = {SeriesKind::Line, SeriesKind::Area, SeriesKind::Line,
                                           SeriesKind::Bar,  SeriesKind::Bar,  SeriesKind::Pie};
    bool ok = false;
    const int ordinal = name.toInt(&ok);
    if (ok)
        return ordinal >= 0 && ordinal < 6 ? byOrdinal[ordinal] : SeriesKind::Bar;
    const QString n = name.toLower();
    if (n.contains(u"pie"_s) || n.contains(u"donut"_s))
        return SeriesKind::Pie;
    if (n.contains(u"area"_s))
        return SeriesKind::Area;
    if (n.contains(u"line"_s) || n.contains(u"bezier"_s) || n == u"cspoint"_s)
        return SeriesKind::Line;
    return SeriesKind::Bar;
}

// Entries are applied in their order, so a later one can address a series added earlier: with two
// series present, "AddSeries" creates the one that "2.YSource" then sets.
void applyChartScript(ChartDefinition& chart, const QList<std::pair<QString, QString>>& script) {
    for (const auto& [key, value] : script) {
        if (key.compare(u"AddSeries"_s, Qt::CaseInsensitive) == 0) {
            SeriesDefinition d;
            d.kind = seriesKindOf(value);
            chart.series << d;
            continue;
        }
        const qsizetype dot = key.indexOf(u'.');
        bool ok = false;
        // Without a dot, left(-1) gives the whole key and mid(0) as well, so a key "1" reaches the
        // setter as property "1" and has no effect.
        const int index = key.left(dot).toInt(&ok);
        if (ok && index >= 0 && index < chart.series.size())
            setSeriesProperty(chart.series[index], key.mid(dot + 1), value);
    }
}

// A definition without fixed data gives a series with its kind and no points.
SeriesData fixedSeries(const SeriesDefinition& d) {
    SeriesData s;
    s.kind = d.kind;
    if (d.fixedData) {
        const QStringList labels = d.fixedLabels.split(u';');
        const QStringList values = d.fixedValues.split(u';', Qt::SkipEmptyParts);
        for (qsizetype i = 0; i < values.size(); ++i) {
            bool ok = false;
            const double v = QString(values[i]).replace(u',', u'.').trimmed().toDouble(&ok);
            s.values << (ok ? v : 0.0);
            // With values 4;6;8 and labels Jan;Feb the third point is labelled 3.
            s.labels << (i < labels.size() ? labels[i].trimmed() : QString::number(i + 1));
        }
        sortAndCut(s, d);
    }
    return s;
}

// The result has one entry per definition, in the same order, even when the value field is not
// found and the series stays empty. The cursor of the source is moved and not put back.
QList<SeriesData> collectSeries(const ChartDefinition& chart, DataSource& source) {
    QList<SeriesData> out;
    for (const SeriesDefinition& d : chart.series) {
        if (d.fixedData) {
            out << fixedSeries(d);
            continue;
        }
        SeriesData s;
        s.kind = d.kind;
        s.name = d.yField;
        const int x = source.fieldIndex(d.xField);
        const int y = source.fieldIndex(d.yField);
        if (y >= 0) {
            // Each series rewinds the source, as the one before has run it to the end.
            for (source.first(); !source.eof(); source.next()) {
                // Without a label field the rows are numbered from 1; the labels collected so far
                // serve as the counter.
                s.labels << (x >= 0 ? source.value(x).toString()
                                    : QString::number(s.labels.size() + 1));
                bool ok = false;
                const double v = source.value(y).toDouble(&ok);
                s.values << (ok ? v : 0.0);
            }
        }
        sortAndCut(s, d);
        out << s;
    }
    return out;
}

// Builds a chart in a temporary scene and renders it at once. The scene owns the chart from
// addItem on and deletes it on return.
void drawChart(QPainter& painter, const QRectF& box, const QList<SeriesData>& series, bool legend) {
    QGraphicsScene scene;
    auto* chart = new QChart;
    // An animated chart would be caught at the start of its animation, as it is rendered only
    // once.
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setBackgroundRoundness(0);
    // Axis and value labels with Czech separators, as the memos print numbers.
    chart->setLocalizeNumbers(true);
    chart->setLocale(QLocale(QLocale::Czech, QLocale::CzechRepublic));
    chart->legend()->setVisible(legend && !series.isEmpty());
    chart->setGeometry(QRectF(QPointF(0, 0), box.size()));
    scene.addItem(chart);

    // The longest label list names the categories for the whole chart; among equal lengths the
    // first wins.
    QStringList categories;
    for (const SeriesData& s : series)
        if (s.labels.size() > categories.size())
            categories = s.labels;
    // Bar series become sets of one shared QBarSeries, which places them side by side within a
    // category.
    QBarSeries* bars = nullptr;
    // Starting at 0 keeps zero on the value axis even when the values all lie above or below it.
    double minY = 0, maxY = 0;
    QList<QAbstractSeries*> xy;
    for (const SeriesData& s : series) {
        for (double v : s.values) {
            minY = std::min(minY, v);
            maxY = std::max(maxY, v);
        }
        switch (s.kind) {
        case SeriesKind::Pie: {
            auto* pie = new QPieSeries;
            pie->setName(s.name);
            // A slice cannot have a negative size, so such values count as 0.
            for (qsizetype i = 0; i < s.values.size(); ++i)
                pie->append(s.labels.value(i), std::max(0.0, s.values[i]));
            chart->addSeries(pie);
            break;
        }
        case SeriesKind::Bar: {
            if (!bars) {
                bars = new QBarSeries;
                chart->addSeries(bars);
            }
            auto* set = new QBarSet(s.name);
            for (double v : s.values)
                set->append(v);
            bars->append(set);
            break;
        }
        case SeriesKind::Line:
        case SeriesKind::Area: {
            auto* line = new QLineSeries;
            line->setName(s.name);
            // Points at the middle of the categories, as bars stand.
            for (qsizetype i = 0; i < s.values.size(); ++i)
                line->append(double(i), s.values[i]);
            if (s.kind == SeriesKind::Area) {
                auto* area = new QAreaSeries(line);
                area->setName(s.name);
                chart->addSeries(area);
                xy << area;
            } else {
                chart->addSeries(line);
                xy << line;
            }
            break;
        }
        }
    }
    // Pies have no axes. The others get theirs after the loop, when the value range and the
    // categories are known.
    if (bars || !xy.isEmpty()) {
        auto* axisX = new QBarCategoryAxis;
        axisX->append(categories);
        auto* axisY = new QValueAxis;
        // Values from 20 to 100 give an axis from 0 to 105. When they are all 0 the range becomes
        // 0 to 1, as it must not be empty.
        axisY->setRange(minY, maxY > minY ? maxY * 1.05 : minY + 1);
        // An axis has to be added to the chart before a series can be attached to it.
        chart->addAxis(axisX, Qt::AlignBottom);
        chart->addAxis(axisY, Qt::AlignLeft);
        if (bars) {
            bars->attachAxis(axisX);
            bars->attachAxis(axisY);
        }
        for (QAbstractSeries* s : xy) {
            // Line points sit on category indices; a value axis keeps them aligned with bars.
            auto* lineAxis = new QValueAxis;
            // Four categories give -0.5 to 3.5, so index 0 falls in the middle of the first
            // quarter, where its bars stand. The minimum of 1 keeps the range from being empty
            // without categories.
            lineAxis->setRange(-0.5, std::max<qsizetype>(1, categories.size()) - 0.5);
            // Hidden, so that the bottom shows the category names and not the indices.
            lineAxis->setVisible(false);
            chart->addAxis(lineAxis, Qt::AlignBottom);
            s->attachAxis(lineAxis);
            s->attachAxis(axisY);
        }
    }
    // Fixed to the size of the box, so the render below moves the chart into place without scaling
    // it.
    scene.setSceneRect(QRectF(QPointF(0, 0), box.size()));
    // Axis texts and the legend are laid out when the chart is polished, which Qt posts as an
    // event: deliver it now, the chart is drawn at once.
    QCoreApplication::sendPostedEvents(chart, 0);
    QCoreApplication::sendPostedEvents(&scene, 0);
    // Activating the layout applies changes still pending after the events, before the chart is
    // painted.
    if (chart->layout())
        chart->layout()->activate();
    scene.render(&painter, box, scene.sceneRect(), Qt::IgnoreAspectRatio);
}

} // namespace engine::graphics
