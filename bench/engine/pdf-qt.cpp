// Copy of the team's shared benchmark floor pdf-qt.cpp; keep it the same as the agreed one.
// clang-format off
// PDF backend floor: rows streamed from MariaDB (mysql_use_result, utf8mb4 so
// the server hands over UTF-8) and drawn with QPainter on QPdfWriter as a plain
// table: 6 text cells a row (numbers right-aligned), ROWS_PER_PAGE rows on an
// A4 page with 10 mm margins, then a page break. No header, lines, grouping or
// formatting: the cost of getting text into a PDF with Qt and nothing else.
//
//   QT_QPA_PLATFORM=offscreen pdf HOST PORT USER PASSWORD DATABASE OUT.pdf [QUERY]
//
// Env: PDF_FONT (default "DejaVu Sans"), PDF_FONT_PT (default 7.5),
//      ROWS_PER_PAGE (default 50),
//      PDF_DRAW=rect (default: drawText into the cell's rectangle with alignment
//      flags, as a report engine's text box does) or point (drawText at a
//      baseline point, right alignment from QFontMetricsF::horizontalAdvance).
#include <QByteArray>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <mysql.h>

static const char *env(const char *name, const char *dflt) {
    const char *v = std::getenv(name);
    return v && *v ? v : dflt;
}

int main(int argc, char **argv) {
    if (argc != 7 && argc != 8) {
        std::fprintf(stderr, "usage: %s HOST PORT USER PASSWORD DATABASE OUT.pdf [QUERY]\n", argv[0]);
        return 2;
    }
    QGuiApplication app(argc, argv);
    const char *query = argc == 8 ? argv[7] : "SELECT * FROM bench_rows";
    const int rowsPerPage = std::atoi(env("ROWS_PER_PAGE", "50"));

    MYSQL *db = mysql_init(nullptr);
    mysql_options(db, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    if (!mysql_real_connect(db, argv[1], argv[3], argv[4], argv[5], unsigned(std::atoi(argv[2])), nullptr, 0)) {
        std::fprintf(stderr, "connect: %s\n", mysql_error(db));
        return 1;
    }
    if (mysql_query(db, query)) {
        std::fprintf(stderr, "query: %s\n", mysql_error(db));
        return 1;
    }
    MYSQL_RES *res = mysql_use_result(db);
    if (!res || mysql_num_fields(res) != 6) {
        std::fprintf(stderr, "expected 6 columns: %s\n", mysql_error(db));
        return 1;
    }

    QPdfWriter writer(QString::fromLocal8Bit(argv[6]));
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
    QPainter painter(&writer);
    QFont font(QString::fromUtf8(env("PDF_FONT", "DejaVu Sans")));
    font.setPointSizeF(std::atof(env("PDF_FONT_PT", "7.5")));
    painter.setFont(font);

    const QRectF area = writer.pageLayout().paintRectPixels(writer.resolution());
    const double mm = writer.resolution() / 25.4, pad = 1.0 * mm;
    // id, datum, odberatel, castka, pocet, poznamka: 190 mm in all
    const double widthMm[6] = {14, 18, 60, 22, 12, 64};
    const bool right[6] = {true, false, false, true, true, false};
    double x[6];
    for (int i = 0, at = 0; i < 6; i++) { x[i] = area.left() + at * mm; at += int(widthMm[i]); }
    const double rowH = area.height() / rowsPerPage;
    const bool pointMode = QByteArray(env("PDF_DRAW", "rect")) == "point";
    const QFontMetricsF fm(painter.font(), &writer);
    const double baseline = (rowH + fm.ascent() - fm.descent()) / 2;

    long rows = 0;
    int onPage = 0;
    MYSQL_ROW row;
    while ((row = mysql_fetch_row(res))) {
        unsigned long *len = mysql_fetch_lengths(res);
        if (onPage == rowsPerPage) { writer.newPage(); onPage = 0; }
        const double y = area.top() + onPage * rowH;
        for (int i = 0; i < 6; i++) {
            if (!row[i]) continue;
            const QString text = QString::fromUtf8(row[i], qsizetype(len[i]));
            if (pointMode) {
                double tx = x[i] + pad;
                if (right[i]) tx = x[i] + widthMm[i] * mm - pad - fm.horizontalAdvance(text);
                painter.drawText(QPointF(tx, y + baseline), text);
            } else {
                painter.drawText(QRectF(x[i] + pad, y, widthMm[i] * mm - 2 * pad, rowH),
                                 Qt::AlignVCenter | (right[i] ? Qt::AlignRight : Qt::AlignLeft), text);
            }
        }
        onPage++;
        rows++;
    }
    if (mysql_errno(db)) {
        std::fprintf(stderr, "fetch: %s\n", mysql_error(db));
        return 1;
    }
    painter.end();
    mysql_free_result(res);
    mysql_close(db);
    std::printf("rows=%ld pages=%ld\n", rows, rows ? (rows + rowsPerPage - 1) / rowsPerPage : 1);
    return 0;
}
