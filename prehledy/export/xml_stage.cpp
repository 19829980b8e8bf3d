#include "prehledy/export/xml_stage.h"

#include "prehledy/ui/not_available.h"

using namespace Qt::StringLiterals;

namespace prehledy::exports {

void exportXml(Session&, RunContext&) {
    throw NotAvailable(u"export XML"_s);
}

} // namespace prehledy::exports
