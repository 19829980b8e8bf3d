// Writes the delivered pages for an empty result and for failing parameters as PDF files
// (A4, one page, vector text). Built and run by hand when the texts change:
//   g++ -std=c++20 -fPIC make_pages.cpp $(pkg-config --cflags --libs Qt6Gui) -o make_pages
//   QT_QPA_PLATFORM=offscreen ./make_pages ../../dist

#include <QFont>
#include <QGuiApplication>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

using namespace Qt::StringLiterals;

static void page(const QString& path, const QString& title, const QString& text) {
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setResolution(300);
    writer.setTitle(title);
    writer.setCreator(u"Prehledy"_s);
    QPainter painter(&writer);
    QFont heading(u"DejaVu Sans"_s, 20, QFont::Bold);
    QFont body(u"DejaVu Sans"_s, 12);
    painter.setFont(heading);
    painter.drawText(QRect(200, 300, 2000, 200), Qt::AlignLeft | Qt::AlignTop, title);
    painter.setFont(body);
    painter.drawText(QRect(200, 550, 2000, 600), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                     text);
}

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : u"."_s;
    page(folder + u"/zadnyvystup.pdf"_s, u"Prázdný výběr"_s,
         u"Pro zadané parametry sestava neobsahuje žádná data."_s);
    page(folder + u"/chybahodnot.pdf"_s, u"Chyba zadaných parametrů"_s,
         u"Sestavu nelze vytvořit: zadané parametry jsou chybné "
         "nebo se sestavu nepodařilo připravit."_s);
    return 0;
}
