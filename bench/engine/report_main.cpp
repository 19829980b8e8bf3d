// The engine's run: template -> layout -> pages (spilled to the cache file) -> PDF.

#include "common.h"
#include "engine/db_source.h"
#include "engine/report.h"

#include <QGuiApplication>

#include <cstdio>

using namespace Qt::StringLiterals;

using namespace bench;

namespace {

// Builds one text object as XML. The text is escaped because it stands in an attribute and holds
// quotes and angle brackets of field expressions; name and extra go in as they are, so extra can
// carry whole attributes.
QString memo(const QString& name, const QString& text, double left, double width, double height,
             bool right, const QString& extra = {}) {
    return u"<TfrxMemoView Name=\"%1\" Left=\"%2\" Top=\"0\" Width=\"%3\" Height=\"%4\" "
           "Font.Name=\"Arial\" Font.Height=\"-11\" WordWrap=\"False\" HAlign=\"%5\" %6 "
           "Text=\"%7\"/>"_s.arg(name)
               .arg(left)
               .arg(width)
               .arg(height)
               .arg(right ? u"haRight"_s : u"haLeft"_s, extra, text.toHtmlEscaped());
}

// Builds the report template with the same columns and heights as the floor program, so both lay
// out the same list. The 718 pixel bands fill the 190 mm left between the side margins.
QByteArray listTemplate() {
    QString data;
    for (int i = 0; i < 6; ++i) {
        const Column& c = columns[i];
        QString field = QString::fromUtf16(c.field);
        QString extra =
            field == u"castka"
                ? u"DisplayFormat.Kind=\"fkNumeric\" DisplayFormat.FormatStr=\"%2.2n\""_s
                : QString();
        data += memo(u"Memo"_s + field, u"[frxDBDataset1.\""_s + field + u"\"]"_s, c.left, c.width,
                     rowHeight, c.right, extra);
    }
    QString page = u"[Page#] of [TotalPages#]"_s;
    QString xml =
        u"<?xml version=\"1.0\" encoding=\"utf-8\"?><TfrxReport Version=\"6.4.1\">"
        "<TfrxReportPage Name=\"Page1\" PaperWidth=\"210\" PaperHeight=\"297\" PaperSize=\"9\" "
        "LeftMargin=\"10\" RightMargin=\"10\" TopMargin=\"10\" BottomMargin=\"10\">"_s;
    xml += u"<TfrxPageHeader Name=\"PageHeader1\" Top=\"0\" Width=\"718\" Height=\"%1\">"_s.arg(
               headerHeight) +
           memo(u"Head"_s, u"Seznam dodávek – strana "_s + page, 0, 718, headerHeight, false) +
           u"</TfrxPageHeader>"_s;
    // The height is filled in before data is appended: data contains "%2.2n", which a later arg
    // would damage. DataSetName must equal the name given to setDataSource in main.
    xml += u"<TfrxMasterData Name=\"MasterData1\" Top=\"50\" Width=\"718\" Height=\"%1\" "
           "DataSetName=\"frxDBDataset1\">"_s.arg(rowHeight) +
           data + u"</TfrxMasterData>"_s;
    // The total's box is 450 wide, so it ends where the castka column does, 360 + 90.
    xml += u"<TfrxReportSummary Name=\"Summary1\" Top=\"100\" Width=\"718\" Height=\"%1\">"_s.arg(
               rowHeight) +
           memo(u"Total"_s, u"Celkem: [SUM(<frxDBDataset1.\"castka\">,MasterData1)]"_s, 0, 450,
                rowHeight, true,
                u"DisplayFormat.Kind=\"fkNumeric\" DisplayFormat.FormatStr=\"%2.2n\""_s) +
           u"</TfrxReportSummary>"_s;
    xml += u"<TfrxPageFooter Name=\"PageFooter1\" Top=\"150\" Width=\"718\" Height=\"%1\">"_s.arg(
               footerHeight) +
           memo(u"Foot"_s, u"Strana "_s + page, 0, 718, footerHeight, true) +
           u"</TfrxPageFooter>"_s;
    xml += u"</TfrxReportPage></TfrxReport>"_s;
    return xml.toUtf8();
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    Args a;
    if (!parseArgs(argc, argv, a))
        return 2;
    double t0 = seconds();
    db::Connection c(a.settings);
    db::Query q(
        c, u"select id, datum, odberatel, castka, pocet, poznamka from bench_rows order by id"_s);
    q.open();
    double t1 = seconds();
    // Everything from t1 on counts as layout until tPrepared, including building and loading the
    // template.
    engine::Report r;
    r.loadFromData(listTemplate());
    engine::DbDataSource source(q);
    r.setDataSource(u"frxDBDataset1"_s, &source);
    // Set before prepare, so that the limit already holds while the pages are being made.
    r.pages().setMemoryLimit(64);
    if (!r.prepare())
        return 1;
    double tPrepared = seconds();
    engine::PdfOptions o;
    o.creator = o.author = o.subject = u"Kalvor05"_s;
    if (!r.exportPdf(a.output, o))
        return 1;
    double t2 = seconds();
    // Warnings are printed after t2, outside the measured time, and to stderr, which keeps stdout
    // to the result lines.
    for (const QString& w : r.warnings())
        std::fprintf(stderr, "warning: %s\n", qPrintable(w));
    // The two parts add up to the print_s of the next line, since both are cut from the span t1 to
    // t2.
    std::printf("engine layout_s=%.2f export_s=%.2f\n", tPrepared - t1, t2 - tPrepared);
    report("engine", q.rowCount(), r.pages().count(), t1 - t0, t2 - t1);
    return 0;
}
