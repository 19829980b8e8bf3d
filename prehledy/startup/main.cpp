// Entry of the report catalogue program: a web front end's run without any window, or the
// program with windows (catalogue, or one report two seconds after start-up).

#include "prehledy/base/start_options.h"
#include "prehledy/startup/controller.h"
#include "prehledy/startup/desktop_interaction.h"
#include "prehledy/startup/desktop_program.h"
#include "prehledy/ui/web_interaction.h"

#include <QApplication>

#include <csignal>

using namespace Qt::StringLiterals;
using namespace prehledy;

namespace {

int webRun(const StartOptions& options) {
    WebInteraction person;
    Controller controller(options, person);
    return controller.startUp().exitCode;
}

} // namespace

int main(int argc, char** argv) {
    // A file-size limit (shared web hosts set one) then fails the write with EFBIG, which
    // takes the path of a full disk: a message, the error page, no half-written file.
    std::signal(SIGXFSZ, SIG_IGN);
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const bool web = isWebModeCommandLine(arguments);
    if (web)
        qputenv("QT_QPA_PLATFORM", "offscreen"); // nobody sees a window in web mode

    QApplication app(argc, argv);
    QApplication::setApplicationName(u"prehledy"_s);
    const StartOptions options = parseStartOptions(arguments);
    if (web)
        return webRun(options);

    DesktopInteraction person;
    DesktopProgram program(options, person);
    return program.exec();
}
