#include "prehledy/export/xls_stage.h"

#include "prehledy/ui/not_available.h"

namespace prehledy::exports {

void exportXls(Session&, RunContext&) {
    throw NotAvailable(u"export XLS"_qs);
}

} // namespace prehledy::exports
