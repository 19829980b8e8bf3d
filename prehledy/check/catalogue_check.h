#pragma once
// The catalogue check: every selected definition of the catalogue checked by every check, in
// the order of their identifiers, changing nothing in any database.

#include "prehledy/check/check_context.h"
#include "prehledy/check/definition.h"
#include "prehledy/check/finding.h"

#include <functional>

namespace check {

// After each definition: how many are done of all, and the title of the one done.
using Progress = std::function<void(int done, int total, const QString& title)>;

// Reads the definitions (context.definitionsTable) and checks them. A definition whose check
// stops at an unexpected error gets that error as a finding and the next one is checked; a
// connection lost on the way ends the check with db::Error.
CheckResult checkCatalogue(CheckContext& context, const Selection& selection,
                           const Progress& progress = {});

// One definition.
DefinitionResult checkDefinition(const Definition& definition, CheckContext& context);

} // namespace check
