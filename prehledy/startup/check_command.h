#pragma once
// "prehledy --check": the catalogue check from the command line. It connects as a run of this
// workstation connects (the host's settings, the site folder), checks every selected definition
// without changing anything in any database, shows its progress on the terminal, writes the
// reports asked for and ends with 0 (no definition has an error), 1 (one has) or 2 (nothing
// could be checked: no connection, no catalogue, a report that cannot be written).

#include "prehledy/base/start_options.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace prehledy {

struct CheckCommand {
    bool requested = false;   // --check given
    QString json, html, pdf;  // --json FILE, --html FILE, --pdf FILE (also --json=FILE)
    std::optional<qint64> id; // --id=N (or /id=N of the start switches)
    QString problem;          // an option without its value, a bad number
};

// Takes --check and its options out of arguments; what is left goes to the program's other
// options (--site, /idsk=N, /id=N, /aj).
CheckCommand takeCheckCommand(QStringList& arguments);

// Runs the check; the exit code.
int runCheckCommand(const CheckCommand& command, const StartOptions& options);

} // namespace prehledy
