#pragma once
// The design run: what a run does in place of rendering while the design request is on. A
// database definition is first shown in the definition editor; when the editor stored it, the
// run ends here and the person chooses the report again. Otherwise the report designer edits
// "sesta.fr3" of the report folder (and "sesta_graf.fr3" of a graph report over the graph
// data), and the edited templates are stored back into the definition on request.

#include "prehledy/base/run_context.h"

namespace prehledy {
class Session;
}

namespace prehledy::editor {

// Runs the design of the run's report. False when the run ends here (the editor stored the
// definition or a copy of it); true when the run goes on with the main query as it was before.
// A design run needs a person: in web mode or without one it is not available (NotAvailable).
bool designRun(Session& session, RunContext& context);

} // namespace prehledy::editor
