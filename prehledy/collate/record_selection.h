#pragma once
// Record selection before printing: the person picks the rows of the main query that go into
// the report, and the main query is pointed at the picked ones.

#include "prehledy/base/run_context.h"

namespace prehledy {

class Session;

namespace collate {

// Lets the person pick the rows of the session's main query (redirecting it to "_uvyber").
// Not built into this version: throws NotAvailable.
void selectRecords(Session& session, RunContext& context);

} // namespace collate
} // namespace prehledy
