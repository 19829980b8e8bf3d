#include "prehledy/check/sql_check.h"

namespace check {

QueryColumns checkScripts(const Definition&, CheckContext&, Findings&) {
    return {};
}

} // namespace check
