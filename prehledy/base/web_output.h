#pragma once
// The output files of web mode: program folder + output_name + ".pdf" or ".html".

#include "prehledy/base/start_options.h"

#include <QString>
#include <QStringList>

namespace prehledy {

enum class WebOutputKind {
    Empty, // "zadnyvystup.*": the main query returned no rows
    Error  // "chybahodnot.*": the parameters failed, or the run failed without an output
};

// The output file of web mode (the name kept to one file name inside the program folder).
QString webOutputPath(const StartOptions& options, bool pdf);
QString webOutputPath(const StartOptions& options);

// The program's own files in its folder, as patterns (case-blind, as on Windows): the
// delivered pages, the default templates, the settings file, the program, the "sql", "skins"
// and "pdf" folders, and what the installation puts beside it for Tdranel and firmlook (the
// programs, their settings, "fr3" and "kopie"). A run never deletes or replaces one of them.
const QStringList& reservedProgramFiles();

// Why a web output name cannot be used: it is empty (the program folder itself would be the
// report folder), or a file the run writes for it (the ".pdf", ".html" and ".xlsx" output, its
// report folder) would be one of the reserved program files. Empty when the name is good;
// the reason in English under /aj.
QString refusedOutputName(const QString& outputName, bool english = false);

// Deletes the ".pdf" and the ".html" output left by an earlier run.
void deleteWebOutputs(const StartOptions& options);

// Copies the delivered page of the kind (PDF or HTML by web_format) to the output file,
// through a temporary name, so that the caller never reads half a file. False when the
// delivered page is missing or the copy failed.
bool deliverWebOutput(const StartOptions& options, WebOutputKind kind);

} // namespace prehledy
