// The floor: the same cells painted straight onto QPdfWriter, with no layout logic at all.

#include "common.h"

#include <QDate>
#include <QFont>
#include <QGuiApplication>
#include <QLocale>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

using namespace Qt::StringLiterals;

using namespace bench;

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    Args a;
    if (!parseArgs(argc, argv, a))
        return 2;
    // The query time runs from here to t1, so it takes in setting up the connection as well as
    // opening the query.
    double t0 = seconds();
    db::Connection c(a.settings);
    db::Query q(
        c, u"select id, datum, odberatel, castka, pocet, poznamka from bench_rows order by id"_s);
    q.open();
    double t1 = seconds();

    const double px = 96.0 / 25.4;
    const double pageH = 297 * px, margin = 10 * px;
    // In 96 dpi pixels A4 is about 1122.5 high; less two margins of 37.8 and 44 for header and
    // footer, 1002.9 remain, and 1002.9 / 18 cut down gives 55 rows.
    const int perPage = int((pageH - 2 * margin - headerHeight - footerHeight) / rowHeight);
    const int rows = int(q.rowCount());
    // Rounds up the rows plus one line for the total: 100 rows give (101 + 54) / 55 = 2. The count
    // is needed before painting starts, because the first header already prints it.
    const int pages = std::max(1, (rows + 1 + perPage - 1) / perPage);
    QPdfWriter writer(a.output);
    writer.setResolution(1200);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter p(&writer);
    // One painter unit is 1/1200 inch at this resolution; scaling by 12.5 lets all coordinates
    // below be 96 dpi pixels. With page margins of zero they start at the paper's corner, so
    // margin is added by hand.
    p.scale(1200 / 96.0, 1200 / 96.0);
    QFont font(u"Liberation Sans"_s);
    font.setPixelSize(11);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(false);
    p.setFont(font);
    QLocale cz(QLocale::Czech);
    double sum = 0;
    // Starting with a full page makes the first row open page 1 through the same branch as later
    // ones.
    int page = 0, onPage = perPage;
    q.first();
    auto header = [&] {
        QString t = u"Seznam dodávek – strana %1 of %2"_s.arg(page).arg(pages);
        p.drawText(QRectF(margin + 2, margin, 718, headerHeight), Qt::AlignLeft | Qt::AlignTop, t);
    };
    auto footer = [&] {
        QString t = u"Strana %1 of %2"_s.arg(page).arg(pages);
        p.drawText(QRectF(margin, pageH - margin - footerHeight, 716, footerHeight),
                   Qt::AlignRight | Qt::AlignTop, t);
    };
    double y = 0;
    while (!q.eof()) {
        if (onPage == perPage) {
            // The writer already stands on its first page, so newPage is only for later ones. The
            // footer must come before page is raised, as the lambda reads the current number.
            if (page > 0) {
                footer();
                writer.newPage();
            }
            ++page;
            onPage = 0;
            header();
            y = margin + headerHeight;
        }
        for (int i = 0; i < 6; ++i) {
            const Column& col = columns[i];
            QVariant v = q.value(i);
            QString text;
            if (i == 3) {
                sum += v.toDouble();
                text = cz.toString(v.toDouble(), 'f', 2);
            } else if (i == 1) {
                text = v.toDate().toString(u"dd.MM.yyyy"_s);
            } else {
                text = v.toString();
            }
            p.drawText(QRectF(margin + col.left + 2, y + 1, col.width - 4, rowHeight),
                       (col.right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop, text);
        }
        y += rowHeight;
        ++onPage;
        q.next();
    }
    // The right edge, 448, is that of the castka text: 360 + 2 + 90 - 4.
    p.drawText(QRectF(margin, y + 1, 448, rowHeight), Qt::AlignRight | Qt::AlignTop,
               u"Celkem: "_s + cz.toString(sum, 'f', 2));
    footer();
    // Ending the painter completes the PDF, so that work is counted in the print time.
    p.end();
    double t2 = seconds();
    report("floor", rows, page, t1 - t0, t2 - t1);
    return 0;
}
