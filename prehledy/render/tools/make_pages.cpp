// Writes the delivered pages for an empty result and for failing parameters as PDF/A-2b files
// (A4, one page, text embedded as font subsets) with the engine's PDF writer, so that they are
// what a run writes when reports are archived as PDF/A. Built with the program (target
// make_pages, not installed) and run by hand when the texts change:
//   QT_QPA_PLATFORM=offscreen build/prehledy/render/make_pages prehledy/dist

#include "engine/export/pdf/document.h"
#include "engine/export/pdf/paintdevice.h"

#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QPainter>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// A4 in the writer's 96 dpi page pixels.
constexpr double pageWidth = 210 / 25.4 * 96, pageHeight = 297 / 25.4 * 96;

bool page(const QString& path, const QString& title, const QString& text) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    engine::pdf::Metadata meta;
    meta.title = title;
    meta.creator = u"Prehledy"_s;
    meta.pdfA = true;
    engine::pdf::Document doc(file, meta);
    engine::pdf::Page& sheet = doc.beginPage(pageWidth, pageHeight);
    {
        engine::pdf::PaintDevice device(doc, sheet);
        QPainter painter(&device);
        QFont heading(u"DejaVu Sans"_s);
        heading.setPixelSize(27); // 20 pt
        heading.setBold(true);
        QFont body(u"DejaVu Sans"_s);
        body.setPixelSize(16); // 12 pt
        painter.setFont(heading);
        painter.drawText(QRectF(64, 96, 640, 64), Qt::AlignLeft | Qt::AlignTop, title);
        painter.setFont(body);
        painter.drawText(QRectF(64, 176, 640, 192), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                         text);
    }
    doc.endPage();
    return doc.finish() && file.error() == QFileDevice::NoError;
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : u"."_s;
    const bool ok = page(folder + u"/zadnyvystup.pdf"_s, u"Prázdný výběr"_s,
                         u"Pro zadané parametry sestava neobsahuje žádná data."_s) &&
                    page(folder + u"/chybahodnot.pdf"_s, u"Chyba zadaných parametrů"_s,
                         u"Sestavu nelze vytvořit: zadané parametry jsou chybné "
                         "nebo se sestavu nepodařilo připravit."_s);
    if (!ok)
        std::fprintf(stderr, "make_pages: the pages cannot be written into %s\n",
                     folder.toLocal8Bit().constData());
    return ok ? 0 : 1;
}
