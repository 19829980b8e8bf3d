// Tdranel: makes one business document of the forwarding database per start. With a document
// switch ("/DL 2204002 pdf") it makes that document and ends; otherwise its window stays open.

#include "Tdranel/command_line.h"
#include "Tdranel/generator.h"
#include "Tdranel/main_window.h"
#include "Tdranel/program.h"
#include "Tdranel/window_presenter.h"

#include "common/paths.h"

#include <QApplication>
#include <QTextStream>

using namespace Qt::StringLiterals;

using namespace tdranel;

int main(int argc, char** argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const CommandLine line = parseCommandLine(arguments);
    if (!line.needsDisplay()) {
        qputenv("QT_QPA_PLATFORM", "offscreen"); // a web server's start has no display
    } else if (!displayAvailable()) {
        // Qt would abort with its plugin error; the caller gets our reason and exit code 1.
        QTextStream(stderr) << u"Tdranel: tento doklad se zobrazuje v okně náhledu, ale není "
                               u"k dispozici žádný displej (DISPLAY ani WAYLAND_DISPLAY nejsou "
                               u"nastaveny); bez okna lze vytvořit jen /DL … pdf a /PDFFA."_s
                            << Qt::endl;
        return 1;
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(u"Tdranel"_s);
    const QString folder = common::programFolder();
    WindowPresenter presenter;
    Generator generator(readSettings(folder), folder, presenter, line.editMode);
    if (line.document) {
        QTextStream err(stderr);
        return runAutomatic(generator, line, err);
    }
    MainWindow window(line.editMode);
    attachWindow(window, generator, line, showProblemBox);
    window.show();
    return QApplication::exec();
}
