#pragma once
// The options every program of the suite takes besides its own switches: --help, --version,
// --site=DIR (common/site.h) and, for the catalogue, --init-site DIR. Parsed before any
// window or connection exists, so that they answer without a display and a server.

#include <QString>
#include <QStringList>

#include <functional>

namespace common {

struct ProgramOptions {
    enum class Action {
        Run,      // the program's own work with arguments
        Help,     // --help or -h: the usage on standard output, exit code 0
        Version,  // --version: the four-part version, exit code 0
        InitSite, // --init-site DIR: lay a site folder out in initSite
        Unknown   // problem says what: a usage line on standard error, exit code 2
    };
    Action action = Action::Run;
    QStringList arguments; // what is left for the program: --site taken out
    QString site;          // --site=DIR or --site DIR, empty when not given
    QString initSite;      // the folder of --init-site
    QString problem;       // an unknown option, or an option that lacks its folder
};

// isOwnSwitch(position, argument) says whether an argument that begins with '/' is one of
// the program's switches (position: its index among the program's arguments); an argument
// beginning with '-' is one of the options above or unknown. isValue(program arguments so
// far) says whether the next argument is a value of the program's switches, taken as it is.
// allowInitSite: the program knows --init-site.
using SwitchTest = std::function<bool(qsizetype, const QString&)>;
using ValueTest = std::function<bool(const QStringList&)>;
ProgramOptions parseProgramOptions(const QStringList& arguments, const SwitchTest& isOwnSwitch,
                                   const ValueTest& isValue, bool allowInitSite);

// For a program that reads its other options itself: takes "--site=DIR" and "--site DIR" out of
// arguments and returns the folder (the last one given); *missing is set when a "--site" has
// no folder.
QString takeSiteOption(QStringList& arguments, bool* missing);

// "NAME VERSION" with the program's four-part version.
QString versionLine(const QString& program);

// Carries out Help, Version, InitSite and Unknown (usage: the whole usage text; its first
// line is the usage line of an error) and returns the exit code; -1 for Run.
int answerProgramOptions(const ProgramOptions& options, const QString& program,
                         const QString& usage);

} // namespace common
