#pragma once
// The XLS stage of a run: the main query's rows written as a workbook.

#include "prehledy/base/run_context.h"

namespace prehledy {

class Session;

namespace exports {

// Writes the workbook of the run. Not built into this version: throws NotAvailable.
void exportXls(Session& session, RunContext& context);

} // namespace exports
} // namespace prehledy
