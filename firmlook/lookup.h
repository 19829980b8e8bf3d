#pragma once
// One lookup of a company number in the register: two identical requests, the results in
// "kares.txt" (first answer) and "karesor.txt" (second answer) in the given folder.

#include <QString>

#include <chrono>

namespace firmlook {

// Runs the whole lookup with the settings of folder + "firmlook.ini" and writes the result
// files into folder (with a trailing '/'). Every outcome, errors included, ends up in the
// files; nothing is thrown and nothing is printed.
void runLookup(const QString& ico, const QString& folder);

// The millisecond part (0 to 999) of an elapsed time as a decimal number: 1250 ms is "250".
QString elapsedLine(std::chrono::milliseconds elapsed);

} // namespace firmlook
