#include "prehledy/export/xls_stage.h"

#include "prehledy/ui/not_available.h"

using namespace Qt::StringLiterals;

namespace prehledy::exports {

void exportXls(Session&, RunContext&) {
    throw NotAvailable(u"export XLS"_s);
}

} // namespace prehledy::exports
