#pragma once
// The parameter steps of a run, carried out by the parameter module: the year and season
// lists of "param.dat", the remembered values of web mode, the support files, the dialog,
// the conditions with the preparation script, and the remembered values.

#include "prehledy/base/run_context.h"

namespace prehledy {

class Session;

namespace paramsteps {

// The text of "param.dat" from the column param (generated lists expanded for today).
QString expandParam(const QString& paramText);

// Web mode: "iniho.ini" (inihoPath) from the remembered values in def_ini.
void fillWebIniho(Session& session, const RunContext& context, const QString& inihoPath);

// Steps 14 and 15: the support files, the values of linked reports, the entries and, in an
// interactive run or with param_mode, the dialog. False when the dialog was cancelled.
bool askParameters(Session& session, RunContext& context);

// Step 17: conditions into the loaded preparation script, saved as "hotov.sql" and run.
// Throws params::ParameterError or db::Error.
void collate(Session& session, RunContext& context);

// Step 18: the remembered values into "iniho.ini" and def_ini.
void remember(Session& session, RunContext& context);

// After a failed collation: the typed values stay for the next dialog ("iniho.ini" only).
void keepTyped(RunContext& context);

} // namespace paramsteps
} // namespace prehledy
