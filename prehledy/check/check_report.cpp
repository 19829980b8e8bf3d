#include "prehledy/check/check_report.h"

namespace check {

void writeJson(const CheckResult&, const QString&) {}
void writeHtml(const CheckResult&, const QString&, bool) {}
void writePdf(const CheckResult&, const QString&, bool) {}

} // namespace check
