// The chart members a report's script uses to build series while the report runs:
// `Chart1.AddSeries(csBar)`, `Chart1.SeriesData[0].XSource := '...'` (also DataType, DataSet,
// YSource, SortOrder, TopN, TopNCaption) and the names of those enumerations. What the script
// does is recorded on the chart object (ReportObject::chartScript) in order; the chart's handler
// replays it on the series of the template when the chart prints.

#include "engine/layout/layout_p.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace engine {

using expr::Value;

namespace {

bool isChart(const ReportObject* o) {
    return o && o->kind == ObjectKind::Custom &&
           o->className.compare(u"TfrxChartView"_s, Qt::CaseInsensitive) == 0;
}

// "SERIESDATA[3]" -> 3; -1 when `sub` is not an item of SeriesData.
int seriesIndex(const QString& sub) {
    static const QRegularExpression item(u"^SERIESDATA\\[(\\d+)\\]$"_s);
    const QRegularExpressionMatch m = item.match(sub);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

} // namespace

// The names of the series kinds, data types and sort orders stand for themselves.
bool Layout::Impl::chartConstant(const QString& upper, Value& out) {
    static const QRegularExpression names(
        u"^(CS[A-Z0-9]+|DTDBDATA|DTBANDDATA|DTFIXEDDATA|SONONE|SOASCENDING|SODESCENDING)$"_s);
    if (!names.match(upper).hasMatch())
        return false;
    static const QStringList written = {u"dtDBData"_s, u"dtBandData"_s,  u"dtFixedData"_s,
                                        u"soNone"_s,   u"soAscending"_s, u"soDescending"_s};
    for (const QString& w : written)
        if (w.toUpper() == upper) {
            out = Value(w);
            return true;
        }
    out = Value(u"cs"_s + upper.mid(2).toLower());
    return true;
}

bool Layout::Impl::chartMember(ReportObject* o, const QString& sub, const QString& n,
                               const QString& name, Value& out) {
    if (!isChart(o))
        return false;
    if (sub.isEmpty() && n == u"SERIESDATA") {
        out = Value::object(o->name + u".SeriesData"_s);
        return true;
    }
    const int index = seriesIndex(sub);
    if (index < 0)
        return false;
    const QString key = QString::number(index) + u"."_s;
    out = Value(QString());
    for (const auto& [k, v] : o->chartScript)
        if (k.compare(key + name, Qt::CaseInsensitive) == 0)
            out = Value(v);
    return true;
}

bool Layout::Impl::setChartMember(ReportObject* o, const QString& sub, const QString& name,
                                  const Value& value) {
    const int index = seriesIndex(sub);
    if (!isChart(o) || index < 0)
        return false;
    // A data set given as the script's object of it (SeriesData[0].DataSet := ds) by its name.
    const bool object = value.type() == expr::ValueType::Object;
    QString text = object ? value.stringValue() : value.toString();
    if (object && text.startsWith(u"DataSet:"_s))
        text = text.mid(8);
    o->chartScript.append({QString::number(index) + u"."_s + name, text});
    return true;
}

bool Layout::Impl::callChartMethod(const QString& object, const QString& n,
                                   std::span<const Value> args) {
    ReportObject* o = objectsByName.value(object.toUpper());
    if (!isChart(o))
        return false;
    if (n == u"ADDSERIES" && args.size() == 1) {
        o->chartScript.append({u"AddSeries"_s, args[0].toString()});
        return true;
    }
    return false;
}

Value Layout::Impl::chartItem(const Value& object, std::span<const Value> index, bool& found) {
    found = false;
    const QString obj = object.stringValue();
    if (index.size() != 1 || !obj.endsWith(u".SeriesData"_s, Qt::CaseInsensitive))
        return {};
    const QString base = obj.left(obj.size() - 11);
    if (!isChart(objectsByName.value(base.toUpper())))
        return {};
    found = true;
    return Value::object(base + u".SeriesData["_s + QString::number(index[0].toInt()) + u"]"_s);
}

} // namespace engine
