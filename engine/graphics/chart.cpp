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

QString attribute(const QString& item, const QString& name) {
    // A value ends at the quote before the next attribute or the end: hand-written sources
    // may hold bare quotes around the field name (ds."field") instead of &#34;.
    const QRegularExpression re(u"\\b"_s + name + u"=\"(.*?)\"(?=\\s+\\w[\\w.]*=\"|\\s*$)"_s);
    const QRegularExpressionMatch m = re.match(item);
    return m.hasMatch() ? m.captured(1) : QString();
}

SeriesKind kindOf(const QString& className) {
    if (className.contains(u"Pie"_s))
        return SeriesKind::Pie;
    if (className.contains(u"Area"_s))
        return SeriesKind::Area;
    if (className.contains(u"Line"_s))
        return SeriesKind::Line;
    return SeriesKind::Bar;
}

} // namespace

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
    const QString text = QString::fromLatin1(bytes);
    // Series objects of the chart stream: a length byte and a class name ending in "Series".
    static const QRegularExpression seriesClass(u"T[A-Za-z]*Series"_s);
    for (auto it = seriesClass.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const qsizetype at = m.capturedStart();
        if (at > 0 && text[at - 1].unicode() == uint(m.capturedLength())) {
            SeriesDefinition s;
            s.className = m.captured();
            s.kind = kindOf(s.className);
            chart.series << s;
        }
    }
    if (text.contains(u"Legend.Visible\x08"_s))
        chart.legend = false;
    // SeriesData items, one per series in order.
    // An item runs to the type marker or end of list that follows its text.
    static const QRegularExpression item(u" DataType=\"[^\\x00-\\x08\\x0c]*"_s);
    qsizetype i = 0;
    for (auto it = item.globalMatch(text); it.hasNext(); ++i) {
        const QString s = it.next().captured();
        if (i >= chart.series.size())
            chart.series << SeriesDefinition{};
        SeriesDefinition& d = chart.series[i];
        d.dataSetName = attribute(s, u"DataSetName"_s);
        d.xField = sourceField(attribute(s, u"XSource"_s));
        d.yField = sourceField(attribute(s, u"YSource"_s));
    }
    return chart;
}

QList<SeriesData> collectSeries(const ChartDefinition& chart, DataSource& source) {
    QList<SeriesData> out;
    for (const SeriesDefinition& d : chart.series) {
        SeriesData s;
        s.kind = d.kind;
        s.name = d.yField;
        const int x = source.fieldIndex(d.xField);
        const int y = source.fieldIndex(d.yField);
        if (y >= 0) {
            for (source.first(); !source.eof(); source.next()) {
                s.labels << (x >= 0 ? source.value(x).toString()
                                    : QString::number(s.labels.size() + 1));
                bool ok = false;
                const double v = source.value(y).toDouble(&ok);
                s.values << (ok ? v : 0.0);
            }
        }
        out << s;
    }
    return out;
}

void drawChart(QPainter& painter, const QRectF& box, const QList<SeriesData>& series, bool legend) {
    QGraphicsScene scene;
    auto* chart = new QChart;
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setBackgroundRoundness(0);
    // Axis and value labels with Czech separators, as the memos print numbers.
    chart->setLocalizeNumbers(true);
    chart->setLocale(QLocale(QLocale::Czech, QLocale::CzechRepublic));
    chart->legend()->setVisible(legend && !series.isEmpty());
    chart->setGeometry(QRectF(QPointF(0, 0), box.size()));
    scene.addItem(chart);

    QStringList categories;
    for (const SeriesData& s : series)
        if (s.labels.size() > categories.size())
            categories = s.labels;
    QBarSeries* bars = nullptr;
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
    if (bars || !xy.isEmpty()) {
        auto* axisX = new QBarCategoryAxis;
        axisX->append(categories);
        auto* axisY = new QValueAxis;
        axisY->setRange(minY, maxY > minY ? maxY * 1.05 : minY + 1);
        chart->addAxis(axisX, Qt::AlignBottom);
        chart->addAxis(axisY, Qt::AlignLeft);
        if (bars) {
            bars->attachAxis(axisX);
            bars->attachAxis(axisY);
        }
        for (QAbstractSeries* s : xy) {
            // Line points sit on category indices; a value axis keeps them aligned with bars.
            auto* lineAxis = new QValueAxis;
            lineAxis->setRange(-0.5, std::max<qsizetype>(1, categories.size()) - 0.5);
            lineAxis->setVisible(false);
            chart->addAxis(lineAxis, Qt::AlignBottom);
            s->attachAxis(lineAxis);
            s->attachAxis(axisY);
        }
    }
    scene.setSceneRect(QRectF(QPointF(0, 0), box.size()));
    // Axis texts and the legend are laid out when the chart is polished, which Qt posts as an
    // event: deliver it now, the chart is drawn at once.
    QCoreApplication::sendPostedEvents(chart, 0);
    QCoreApplication::sendPostedEvents(&scene, 0);
    if (chart->layout())
        chart->layout()->activate();
    scene.render(&painter, box, scene.sceneRect(), Qt::IgnoreAspectRatio);
}

} // namespace engine::graphics
