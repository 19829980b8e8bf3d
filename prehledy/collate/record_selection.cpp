#include "prehledy/collate/record_selection.h"

#include "prehledy/ui/not_available.h"

using namespace Qt::StringLiterals;

namespace prehledy::collate {

void selectRecords(Session&, RunContext&) {
    throw NotAvailable(u"výběr před tiskem (record selection)"_s);
}

} // namespace prehledy::collate
