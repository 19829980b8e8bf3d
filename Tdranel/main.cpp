// Tdranel: makes one business document of the forwarding database per start. With a document
// switch ("/DL 2204002 pdf") it makes that document and ends; otherwise its window stays open.

#include "Tdranel/command_line.h"
#include "Tdranel/generator.h"
#include "Tdranel/main_window.h"
#include "Tdranel/program.h"
#include "Tdranel/window_presenter.h"

#include "common/files.h"
#include "common/paths.h"
#include "common/program_options.h"
#include "common/site.h"

#include <QApplication>
#include <QTextStream>

#include <csignal>

using namespace Qt::StringLiterals;

using namespace tdranel;

namespace {

const QString usage =
    uR"(Usage: Tdranel [--site=DIR] [/DL|/PDFFA|/SEST1|/PRIJ|/SEST2|/VYPIS|/ES [VALUE [THIRD]]]
       Tdranel --help | --version

The document generator: with a document switch it makes that document and ends, without
one its window stays open.

  /DL N [pdf]       delivery note N: stored and copied (with pdf: no preview)
  /PDFFA N          invoice N: stored and copied, no preview
  /SEST1 WHERE [T]  transport orders chosen by the WHERE clause, title T, preview
  /PRIJ N           stock receipts of order N, preview
  /SEST2 WHERE      invoices chosen by the WHERE clause, preview
  /VYPIS CODE       the statement table of CODE, preview
  /ES               the window in template-edit mode
  --site=DIR        the site folder (also PREHLEDY_SITE): dranel.ini, fr3/, kopie/
  --help            this text
  --version         the program's version

Exit codes of a start with a switch: 0 done, 1 failed (nothing stored), 2 stored but not
copied, or the command line is wrong.
)"_s;

} // namespace

int main(int argc, char** argv) {
    // A file-size limit (web hosts set one) fails the write with EFBIG instead of killing the
    // program: the document is not stored, the reason goes to standard error, exit code 1.
    std::signal(SIGXFSZ, SIG_IGN);
    QStringList given;
    for (int i = 1; i < argc; ++i)
        given << QString::fromLocal8Bit(argv[i]);
    const common::ProgramOptions options =
        common::parseProgramOptions(given, isGeneratorSwitch, isSwitchValue, false);
    const int answered = common::answerProgramOptions(options, u"Tdranel"_s, usage);
    if (answered >= 0)
        return answered;
    common::setSiteFolder(options.site);
    const CommandLine line = parseCommandLine(options.arguments);
    if (!line.needsDisplay()) {
        qputenv("QT_QPA_PLATFORM", "offscreen"); // a web server's start has no display
        common::provideRuntimeFolder();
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
