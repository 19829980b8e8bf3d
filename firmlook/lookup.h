#pragma once
// One lookup of a company number in the register: two identical requests, the results in
// "kares.txt" (first answer) and "karesor.txt" (second answer) in the given folder.

#include <QString>

#include <chrono>

class QTextStream;

namespace firmlook {

// Exit codes of the program.
inline constexpr int exitDone = 0;       // the result files hold the outcome
inline constexpr int exitNotWritten = 1; // a result file could not be written
inline constexpr int exitUsage = 2;      // an unknown option

// Runs the whole lookup with the settings of folder + "firmlook.ini" and writes the result
// files into folder (with a trailing '/'). Every outcome of the register, errors included,
// ends up in the files and gives exitDone. When a result file cannot be written, both
// result files are removed where that is possible (so that no earlier company's answer is
// read as this one's), the reason goes to errors and the result is exitNotWritten.
int runLookup(const QString& ico, const QString& folder, QTextStream& errors);

// The millisecond part (0 to 999) of an elapsed time as a decimal number: 1250 ms is "250".
QString elapsedLine(std::chrono::milliseconds elapsed);

} // namespace firmlook
