#pragma once
// Charts of templates (TfrxChartView): the series kinds and data sources read from the
// object's property stream, the values collected from a data source, and the chart drawn
// through Qt Charts into a QPainter, so that a PDF keeps it as vector shapes and text.

#include "engine/layout/datasource.h"

#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <utility>

class QPainter;

namespace engine::graphics {

enum class SeriesKind { Bar, Line, Pie, Area };

enum class SortOrder { None, Ascending, Descending };

struct SeriesDefinition {
    SeriesKind kind = SeriesKind::Bar;
    QString className;   // as the chart stream names it, e.g. "TBarSeries"
    QString dataSetName; // data set of the values
    QString xField;      // field of the labels ("ds."field"" in the template)
    QString yField;      // field of the values
    // dtFixedData: labels and values written in the series itself, separated by ";"
    bool fixedData = false;
    QString fixedLabels, fixedValues;
    SortOrder sortOrder = SortOrder::None; // by value
    int topN = 0; // more than 0: the largest N values, the rest summed under topNCaption
    QString topNCaption;
};

struct ChartDefinition {
    QList<SeriesDefinition> series;
    bool legend = true;
};

// Reads the hex PropData of a chart object: series classes from the chart stream, sources
// from SeriesData. A series without SeriesData item has empty fields.
ChartDefinition parseChartPropData(const QString& hex);

// Applies what a script did to the chart while the report ran (ReportObject::chartScript):
// ("AddSeries", "csBar") appends a series of that kind, ("<i>.<Property>", value) sets a
// property of SeriesData item i (DataType, DataSet/DataSetName, XSource, YSource, SortOrder,
// TopN, TopNCaption). Items out of range are ignored.
void applyChartScript(ChartDefinition& chart, const QList<std::pair<QString, QString>>& script);

// The series kind a script names (csBar, csLine, csPie, csArea..., or their ordinals).
SeriesKind seriesKindOf(const QString& name);

// The field name of a source written `ds."field"` (or `<ds."field">`, or with &#34; quotes).
QString sourceField(const QString& source);

struct SeriesData {
    SeriesKind kind = SeriesKind::Bar;
    QString name;
    QStringList labels;
    QList<double> values;
};

// Collects the labels and values of every series from the data source, row by row from the
// first (fixed series from their own lists), then sorts them and keeps the top N as the series
// asks. Values that are not numbers count as 0.
QList<SeriesData> collectSeries(const ChartDefinition& chart, DataSource& source);
// The same for one series with fixed data or no source: nothing is read.
SeriesData fixedSeries(const SeriesDefinition& definition);

// Draws the series into box (page units). Needs a QApplication (Qt Charts are graphics items).
void drawChart(QPainter& painter, const QRectF& box, const QList<SeriesData>& series,
               bool legend = true);

} // namespace engine::graphics
