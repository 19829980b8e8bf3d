#include "prehledy/check/param_check.h"

namespace check {

void checkParameters(const Definition&, CheckContext&, Findings&) {}
void checkEditingList(const Definition&, const QStringList&, const QueryColumns&, CheckContext&,
                      Findings&) {}
void checkOutputPaths(const Definition&, CheckContext&, Findings&) {}
void checkXmlTemplates(const Definition&, CheckContext&, Findings&) {}

} // namespace check
