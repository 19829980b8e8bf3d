// Entry of the report catalogue program: the command line into start options, the controller's
// start-up, then either the web-mode run (already done inside start-up), the one-report run two
// seconds later, or the catalogue.

#include "prehledy/base/start_options.h"
#include "prehledy/startup/controller.h"
#include "prehledy/startup/desktop_interaction.h"
#include "prehledy/ui/texts.h"
#include "prehledy/ui/web_interaction.h"

#include <QApplication>
#include <QCursor>
#include <QTimer>

#include <memory>

using namespace Qt::StringLiterals;

using namespace prehledy;

int main(int argc, char** argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const bool web = isWebModeCommandLine(arguments);
    if (web)
        qputenv("QT_QPA_PLATFORM", "offscreen"); // nobody sees a window in web mode

    QApplication app(argc, argv);
    QApplication::setApplicationName(u"prehledy"_s);

    StartOptions options = parseStartOptions(arguments);
    if (options.param_mode)
        options.cursor_pos = QCursor::pos();
    std::unique_ptr<Interaction> person;
    if (web)
        person = std::make_unique<WebInteraction>();
    else
        person = std::make_unique<DesktopInteraction>();

    Controller controller(options, *person);
    const Ending started = controller.startUp();
    if (started.endProgram)
        return started.exitCode;

    if (options.report_id.isEmpty()) {
        person->message(texts::notAvailable.pick(options.english) + u"katalog sestav"_s,
                        texts::captionPrehledy, MessageIcon::Stop);
        return 1;
    }

    // One report: the run starts two seconds after start-up and ends the program.
    QTimer::singleShot(2000, &controller, [&controller] {
        const Ending ended = controller.runReport(0);
        QCoreApplication::exit(ended.endProgram ? ended.exitCode : 0);
    });
    return QApplication::exec();
}
