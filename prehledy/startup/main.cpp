// Entry of the report catalogue program: a web front end's run without any window, or the
// program with windows (catalogue, or one report two seconds after start-up).

#include "prehledy/base/start_options.h"
#include "prehledy/startup/check_command.h"
#include "prehledy/startup/controller.h"
#include "prehledy/startup/desktop_interaction.h"
#include "prehledy/startup/desktop_program.h"
#include "prehledy/ui/web_interaction.h"

#include "common/files.h"
#include "common/program_options.h"
#include "common/site.h"

#include <QApplication>
#include <QGuiApplication>

#include <csignal>

using namespace Qt::StringLiterals;
using namespace prehledy;

namespace {

// Printed as it stands, line breaks included; main passes it to answerProgramOptions both for the
// ordinary switches and for a wrong --check command line.
const QString usage =
    uR"(Usage: prehledy [--site=DIR] [/id=N] [/param] [/fr3] [/vyber] [/ignpc] [/idsk=N] [/hotkey=ne] [/aj]
       prehledy [--site=DIR] /php=pdf|html /id=N /ico=ICO [/pc=NN] /idfile=NAME
       prehledy [--site=DIR] --check [/idsk=N | --id=N] [--json FILE] [--html FILE] [--pdf FILE] [/aj]
       prehledy --init-site DIR | --help | --version

The report catalogue: without /id= the catalogue window, with /id=N report N of the
catalogue; /php= runs one report without any window for a web front end and leaves
NAME.pdf or NAME.html in the site folder.

  /id=N          run report N (unattended unless /param)
  /param         show the parameter dialog of report N
  /fr3           preview instead of the report's output
  /vyber         record selection before the report
  /ignpc         show every report, whatever the workstation
  /idsk=N        only the reports of group N
  /hotkey=ne     no design hot key (Ctrl+Shift+F10)
  /aj            English texts
  /php=FORMAT    web mode: pdf or html
  /ico=ICO       the company of a web run (directory server)
  /pc=NN         the workstation number of a web run
  /idfile=NAME   the name of a web run's output
  --site=DIR     the site folder (also PREHLEDY_SITE): settings, report folders, outputs
  --check        check every definition of the catalogue without running it or changing
                 anything (templates, parameters, SQL, editing, paths, XML); the findings on
                 standard output, or in the reports of --json, --html and --pdf FILE;
                 --id=N (or /id=N) checks one definition, /idsk=N one group
  --init-site DIR  lay a site folder out from the installed defaults and say what to edit
  --help         this text
  --version      the program's version

Exit codes: 0 done (an empty result or failed parameters deliver their page), 1 the
connection or an unattended run failed, 2 a web run failed (the error page is delivered)
or the command line is wrong. --check: 0 no definition has an error, 1 one has, 2 nothing
could be checked (no connection, no catalogue, a report that cannot be written).
)"_s;

// Runs the report inside startUp and returns its exit code without entering an event loop. The
// application object must already exist. The interaction is declared before the controller that
// uses it, so it is destroyed after it.
int webRun(const StartOptions& options) {
    WebInteraction person;
    Controller controller(options, person, common::logPath(u"monitor.log"_s));
    return controller.startUp().exitCode;
}

} // namespace

// Settles the command line before any Qt application object exists, so that help, version and
// wrong switches are answered without a display and the platform can still be chosen. After that
// exactly one of three ways is taken: the catalogue check, a web run or the program with windows.
int main(int argc, char** argv) {
    // A file-size limit (shared web hosts set one) then fails the write with EFBIG, which
    // takes the path of a full disk: a message, the error page, no half-written file.
    std::signal(SIGXFSZ, SIG_IGN);
    // Copied without the program's name, decoded from the local encoding; argc and argv themselves
    // stay as they were for the Qt constructors below.
    QStringList given;
    for (int i = 1; i < argc; ++i)
        given << QString::fromLocal8Bit(argv[i]);
    // Has to come first: the general parser below works on the list as this call leaves it.
    const CheckCommand check = takeCheckCommand(given);
    const common::ProgramOptions line =
        common::parseProgramOptions(given, isStartSwitch, nullptr, true);
    const int answered = common::answerProgramOptions(line, u"prehledy"_s, usage);
    // A negative result means that nothing was answered and the start goes on; zero or more is
    // already the exit code.
    if (answered >= 0)
        return answered;
    // Set before the branches part, because the log paths and the runs below depend on the site
    // folder.
    common::setSiteFolder(line.site);
    const QStringList& arguments = line.arguments;
    if (check.requested) {
        // A faulty check command is turned into an unknown-option result, so it gets the same
        // answer and exit code as any other wrong switch.
        if (!check.problem.isEmpty())
            return common::answerProgramOptions(
                {common::ProgramOptions::Action::Unknown, {}, {}, {}, check.problem}, u"prehledy"_s,
                usage);
        // The check's PDF is made by the report engine, which measures text with Qt's fonts.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        common::provideRuntimeFolder();
        // The check shows no widgets, so the smaller application class is enough. The platform
        // variable had to be set before this line, since Qt reads it while constructing the
        // object.
        QGuiApplication app(argc, argv);
        QGuiApplication::setApplicationName(u"prehledy"_s);
        return runCheckCommand(check, parseStartOptions(arguments));
    }
    // Decided from the plain arguments, ahead of parseStartOptions, because the platform must be
    // known before the application object is built.
    const bool web = isWebModeCommandLine(arguments);
    if (web) {
        qputenv("QT_QPA_PLATFORM", "offscreen"); // nobody sees a window in web mode
        common::provideRuntimeFolder();
    }

    // Built for web runs too, where the offscreen platform set above keeps it from needing a
    // display. Qt holds references to argc and argv, which live until main returns.
    QApplication app(argc, argv);
    QApplication::setApplicationName(u"prehledy"_s);
    const StartOptions options = parseStartOptions(arguments);
    if (web)
        return webRun(options);

    // Declared before the program that uses it and therefore destroyed after it; the same holds
    // for the application object above both.
    DesktopInteraction person;
    DesktopProgram program(options, person, common::logPath(u"monitor.log"_s));
    // The result of exec becomes the exit code of the process.
    return program.exec();
}
