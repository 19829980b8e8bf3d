#include "prehledy/export/xml_stage.h"

#include "prehledy/ui/not_available.h"

namespace prehledy::exports {

void exportXml(Session&, RunContext&) {
    throw NotAvailable(u"export XML"_qs);
}

} // namespace prehledy::exports
