/*
 * Connects barcodes, charts and gradients to the engine as pairs of functions. The prepare half
 * reads a template object's attributes and data and packs the outcome into a byte array; the paint
 * half unpacks it and draws inside the page item's rectangle. Expressions and data sources are
 * reached only while preparing, so painting needs nothing but the item. The two halves share no
 * other state, and the order of the packed fields must be changed in both at once.
 */
#include "engine/graphics/objects.h"

#include "engine/graphics/barcode.h"
#include "engine/graphics/chart.h"
#include "engine/graphics/gradient.h"
#include "engine/pages/custom.h"
#include "engine/template/values.h"

#include <QDataStream>
#include <QIODevice>
#include <QImage>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace engine::graphics {

namespace {

// The first match wins. An attribute that is present but empty gives the empty value, not the
// fallback.
QString attribute(const ReportObject& o, const QString& name, const QString& fallback = {}) {
    for (const auto& [key, value] : o.attributes)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return fallback;
}

// The barcode's text: its expression, else its data field, else its fixed bytes (HexData, hex
// digits of binary content), else its fixed text.
QByteArray prepareBarcode(const ReportObject& o, const CustomObjectContext& ctx) {
    BarcodeSpec spec;
    const bool twoD = o.className.compare(u"TfrxBarcode2DView"_s, Qt::CaseInsensitive) == 0;
    spec.kind = barcodeKind(attribute(o, u"BarType"_s, twoD ? u"bcCodeQR"_s : u"bcCode39"_s));
    if (spec.kind == BarcodeKind::Unknown)
        ctx.warn(u"unknown barcode type "_s + attribute(o, u"BarType"_s));
    const QString expression = attribute(o, u"Expression"_s);
    const QString hex = attribute(o, u"HexData"_s).remove(u' ');
    if (!expression.isEmpty())
        spec.text = ctx.evaluate(expression);
    else if (!o.dataField.isEmpty())
        spec.text = ctx.field(o.dataSetName, o.dataField);
    else if (!hex.isEmpty())
        spec.data = QByteArray::fromHex(hex.toLatin1());
    else
        spec.text = attribute(o, u"Text"_s);
    spec.showText =
        attribute(o, u"ShowText"_s, u"True"_s).compare(u"False"_s, Qt::CaseInsensitive) != 0;
    // Brings the angle to 0, 90, 180 or 270, rounding down: -90 gives -90 + 360 = 270, and 135 /
    // 90 * 90 gives 90. Adding 360 is needed because % keeps the minus sign.
    spec.rotation = ((attribute(o, u"Rotation"_s).toInt() % 360) + 360) % 360 / 90 * 90;
    // A text the code cannot take prints nothing: say so in the report's warnings.
    if (spec.kind != BarcodeKind::Unknown) {
        // The drawing on one pixel is thrown away; only its result and error text count, since
        // paintBarcode has no way to warn.
        QImage probe(1, 1, QImage::Format_Mono);
        QPainter painter(&probe);
        QString error;
        if (spec.text.isEmpty() && spec.data.isEmpty())
            ctx.warn(u"no text for the barcode"_s);
        else if (!drawBarcode(painter, QRectF(0, 0, 1, 1), spec, &error))
            ctx.warn(u"barcode text "_s + spec.text + u": "_s + error);
    }
    QByteArray payload;
    QDataStream s(&payload, QIODevice::WriteOnly);
    // paintBarcode reads the fields in this order. New ones belong at the end, so that shorter
    // payloads stay readable.
    s << qint32(spec.kind) << spec.text << spec.showText << qint32(spec.rotation) << spec.data;
    return payload;
}

void paintBarcode(QPainter& painter, const PageItem& item) {
    QDataStream s(item.image);
    qint32 kind = 0, rotation = 0;
    BarcodeSpec spec;
    s >> kind >> spec.text >> spec.showText >> rotation;
    if (!s.atEnd()) // pages saved before raw bytes were kept end here
        s >> spec.data;
    spec.kind = BarcodeKind(kind);
    spec.rotation = rotation;
    if (s.status() == QDataStream::Ok && (!spec.text.isEmpty() || !spec.data.isEmpty()))
        drawBarcode(painter, QRectF(item.x, item.y, item.w, item.h), spec);
}

// The chart's series with their values, each read from its own data set.
QByteArray prepareChart(const ReportObject& o, const CustomObjectContext& ctx) {
    ChartDefinition chart = parseChartPropData(attribute(o, u"PropData"_s));
    // Runs before the loop below, so that series set up by the script get their data too.
    applyChartScript(chart, o.chartScript);
    QList<SeriesData> series;
    for (const SeriesDefinition& d : chart.series) {
        if (d.fixedData) {
            series << fixedSeries(d);
            continue;
        }
        DataSource* source = ctx.source(d.dataSetName);
        if (!source) {
            ctx.warn(u"no data set "_s + d.dataSetName + u" for the chart"_s);
            // An empty series keeps the place of the missing one in the list.
            series << SeriesData{d.kind, d.yField, {}, {}};
            continue;
        }
        // collectSeries takes a whole definition and one source, so each series is wrapped in a
        // definition of its own.
        ChartDefinition one;
        one.series << d;
        series << collectSeries(one, *source);
    }
    QByteArray payload;
    QDataStream s(&payload, QIODevice::WriteOnly);
    s << chart.legend << qint32(series.size());
    for (const SeriesData& d : series)
        s << qint32(d.kind) << d.name << d.labels << d.values;
    return payload;
}

void paintChart(QPainter& painter, const PageItem& item) {
    QDataStream s(item.image);
    bool legend = true;
    qint32 count = 0;
    s >> legend >> count;
    QList<SeriesData> series;
    // Reading stops at the first failure, so a wrong count cannot go on adding empty series.
    for (qint32 i = 0; i < count && s.status() == QDataStream::Ok; ++i) {
        SeriesData d;
        qint32 kind = 0;
        s >> kind >> d.name >> d.labels >> d.values;
        d.kind = SeriesKind(kind);
        series << d;
    }
    if (s.status() == QDataStream::Ok)
        drawChart(painter, QRectF(item.x, item.y, item.w, item.h), series, legend);
}

// The colours (the format's BeginColor and EndColor; clNone counts as white) and the style.
QByteArray prepareGradient(const ReportObject& o, const CustomObjectContext&) {
    GradientSpec spec;
    spec.begin = parseColor(attribute(o, u"BeginColor"_s), spec.begin);
    spec.end = parseColor(attribute(o, u"EndColor"_s), spec.end);
    if (!spec.begin.isValid())
        spec.begin = Qt::white;
    if (!spec.end.isValid())
        spec.end = Qt::white;
    spec.style = gradientStyle(attribute(o, u"Style"_s));
    QByteArray payload;
    QDataStream s(&payload, QIODevice::WriteOnly);
    s << spec.begin << spec.end << qint32(spec.style);
    return payload;
}

void paintGradient(QPainter& painter, const PageItem& item) {
    QDataStream s(item.image);
    GradientSpec spec;
    qint32 style = 0;
    s >> spec.begin >> spec.end >> style;
    // HorizCenter is the upper limit: a style added after it in the enum is not drawn until this
    // test is widened.
    if (s.status() != QDataStream::Ok || style < 0 || style > int(GradientStyle::HorizCenter))
        return;
    spec.style = GradientStyle(style);
    drawGradient(painter, QRectF(item.x, item.y, item.w, item.h), spec);
}

} // namespace

// The two barcode classes share one pair; prepareBarcode looks at the class name only to choose
// the default type.
void registerObjects() {
    registerCustomObject(u"TfrxBarCodeView"_s, {prepareBarcode, paintBarcode});
    registerCustomObject(u"TfrxBarcode2DView"_s, {prepareBarcode, paintBarcode});
    registerCustomObject(u"TfrxGradientView"_s, {prepareGradient, paintGradient});
    registerCustomObject(u"TfrxChartView"_s, {prepareChart, paintChart});
}

} // namespace engine::graphics
