#pragma once
// The XML stage of a run: the main query's rows and the parameters written as an XML file.

#include "prehledy/base/run_context.h"

namespace prehledy {

class Session;

namespace exports {

// Writes the XML file of the run. Not built into this version: throws NotAvailable.
void exportXml(Session& session, RunContext& context);

} // namespace exports
} // namespace prehledy
