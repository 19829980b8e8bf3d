#pragma once
// The two ways the program runs. Started with a document switch it makes that one document
// and ends with an exit code (errors on standard error, no window waiting for a click);
// otherwise the window's buttons make the documents and problems are shown to the person.

#include "Tdranel/command_line.h"
#include "Tdranel/generator.h"

#include <QString>
#include <QTextStream>

#include <functional>

namespace tdranel {

class MainWindow;

// Exit codes of an automatic run.
enum ExitCode : int {
    exitDone = 0,      // made (stored and copied, or the preview closed)
    exitFailed = 1,    // not made; a stored document's earlier row stays in doklady
    exitNotCopied = 2, // stored in doklady, but the copy could not be made
};

// Connects, makes the command line's document and returns the exit code; problems go to err,
// and so do the template's warnings (they leave the exit code as it is).
int runAutomatic(Generator& generator, const CommandLine& line, QTextStream& err);

// How the window tells the person about a problem (a message box in the program).
using ShowProblem = std::function<void(const QString& text, bool warning)>;

// Connects the window's buttons to the generator and connects to the database once the event
// loop runs; a failed connection is shown, the window stays open and the next button tries
// again.
void attachWindow(MainWindow& window, Generator& generator, const CommandLine& line,
                  ShowProblem show);

// The message box of the program.
void showProblemBox(const QString& text, bool warning);

} // namespace tdranel
