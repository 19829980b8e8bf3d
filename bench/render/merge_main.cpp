// Merges N one-page PDFs in process and with `qpdf --empty --pages ... --`, alternating, and
// prints the best time of each and their ratio.
//   bench_render_merge <work folder> [count = 1000] [rounds = 3]

#include "prehledy/render/pdf_merge.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>

#include <algorithm>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// Coordinates are in the writer's default 1200 dpi, so the frame is about 6.7 by 2.5 inches. The
// painter is destroyed before the writer, which completes the file on return.
void makeAttachment(const QString& path, int n) {
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    QPainter p(&writer);
    QFont font(u"DejaVu Sans"_s);
    font.setPointSize(14);
    p.setFont(font);
    p.drawText(QPointF(600, 900), u"Příloha č. %1"_s.arg(n));
    p.drawRect(QRectF(500, 500, 8000, 3000));
}

} // namespace

int main(int argc, char** argv) {
    // Must be set before QGuiApplication is constructed, because the platform plugin is chosen
    // there; offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: bench_render_merge <folder> [count] [rounds]\n");
        return 2;
    }
    const QString folder = args[1];
    const int count = args.size() > 2 ? args[2].toInt() : 1000;
    const int rounds = args.size() > 3 ? args[3].toInt() : 3;
    QDir().mkpath(folder);
    QStringList inputs;
    for (int i = 1; i <= count; ++i) {
        const QString path = folder + u"/prehled_%1.pdf"_s.arg(i);
        // Files of an earlier run in the same folder are used again, so after a change to
        // makeAttachment the folder has to be emptied first.
        if (!QFileInfo::exists(path))
            makeAttachment(path, i);
        inputs << path;
    }
    const QString ours = folder + u"/merged_in_process.pdf"_s;
    const QString theirs = folder + u"/merged_qpdf.pdf"_s;

    // -1 means no round measured yet; 0 would not do, as it is a possible time in milliseconds.
    qint64 bestOurs = -1, bestQpdf = -1;
    // Both ways run in every round, so a slow spell of the machine tends to touch both, and the
    // minimum drops the disturbed rounds.
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer t;
        t.start();
        QProcess qpdf;
        qpdf.start(u"qpdf"_s,
                   QStringList{u"--empty"_s, u"--pages"_s} + inputs + QStringList{u"--"_s, theirs});
        // The wait has no time limit. It also fails when qpdf cannot be started, and any exit code
        // but 0 ends the benchmark. The time taken includes starting the process.
        if (!qpdf.waitForFinished(-1) || qpdf.exitCode() != 0) {
            std::fprintf(stderr, "qpdf failed: %s\n", qpdf.readAllStandardError().constData());
            return 1;
        }
        const qint64 q = t.elapsed();
        t.restart();
        const prehledy::render::MergeResult m = prehledy::render::mergePdfFiles(inputs, ours);
        const qint64 o = t.elapsed();
        // Each input has one page, so the page total must equal the number of files.
        if (!m.ok || m.pages != count) {
            std::fprintf(stderr, "merge failed: %s\n", qPrintable(m.error));
            return 1;
        }
        bestOurs = bestOurs < 0 ? o : std::min(bestOurs, o);
        bestQpdf = bestQpdf < 0 ? q : std::min(bestQpdf, q);
    }
    // A ratio below 1 means the in-process merge was faster: 50 ms against 200 ms prints 0.25.
    std::printf("files=%d in_process_ms=%lld qpdf_ms=%lld ratio=%.2f\n", count,
                static_cast<long long>(bestOurs), static_cast<long long>(bestQpdf),
                bestQpdf > 0 ? double(bestOurs) / double(bestQpdf) : 0.0);
    return 0;
}
