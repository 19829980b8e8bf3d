#pragma once
// The XML stage of a run: the main query's rows and the parameters written as an XML file.

#include "prehledy/base/run_context.h"

namespace prehledy {

class Session;

namespace exports {

// Writes the XML file of the run from the head, body and foot templates of the report folder,
// the tables they name (or xml_table) and the parameters (export_parameters), as UTF-8 with
// CR LF. Inserted values are escaped for XML. Errors (SQL, file) throw and end the run.
void exportXml(Session& session, RunContext& context);

} // namespace exports
} // namespace prehledy
