#pragma once
// Charts of templates (TfrxChartView): the series kinds and data sources read from the
// object's property stream, the values collected from a data source, and the chart drawn
// through Qt Charts into a QPainter, so that a PDF keeps it as vector shapes and text.

#include "engine/layout/datasource.h"

#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

class QPainter;

namespace engine::graphics {

enum class SeriesKind { Bar, Line, Pie, Area };

struct SeriesDefinition {
    SeriesKind kind = SeriesKind::Bar;
    QString className;   // as the chart stream names it, e.g. "TBarSeries"
    QString dataSetName; // data set of the values
    QString xField;      // field of the labels ("ds."field"" in the template)
    QString yField;      // field of the values
};

struct ChartDefinition {
    QList<SeriesDefinition> series;
    bool legend = true;
};

// Reads the hex PropData of a chart object: series classes from the chart stream, sources
// from SeriesData. A series without SeriesData item has empty fields.
ChartDefinition parseChartPropData(const QString& hex);

// The field name of a source written `ds."field"` (or `<ds."field">`, or with &#34; quotes).
QString sourceField(const QString& source);

struct SeriesData {
    SeriesKind kind = SeriesKind::Bar;
    QString name;
    QStringList labels;
    QList<double> values;
};

// Collects the labels and values of every series from the data source, row by row from the
// first. Values that are not numbers count as 0.
QList<SeriesData> collectSeries(const ChartDefinition& chart, DataSource& source);

// Draws the series into box (page units). Needs a QApplication (Qt Charts are graphics items).
void drawChart(QPainter& painter, const QRectF& box, const QList<SeriesData>& series,
               bool legend = true);

} // namespace engine::graphics
