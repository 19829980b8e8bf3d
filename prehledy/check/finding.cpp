/*
 * Derives the names and totals of the check's result: DefinitionResult counts its own findings,
 * and CheckResult adds those counts up anew on each call, so nothing has to be updated when
 * findings are appended.
 */
#include "prehledy/check/finding.h"

#include <algorithm>

namespace check {

QString severityName(Severity severity) {
    switch (severity) {
    case Severity::Error:
        return u"error"_s;
    case Severity::Warning:
        return u"warning"_s;
    case Severity::NotChecked:
        return u"not_checked"_s;
    }
    // Only a value outside the enum gets here; without a default case a compiler can warn about a
    // severity that has no name.
    return {};
}

bool DefinitionResult::hasError() const {
    return count(Severity::Error) > 0;
}

int DefinitionResult::count(Severity severity) const {
    return int(std::count_if(findings.begin(), findings.end(),
                             [severity](const Finding& f) { return f.severity == severity; }));
}

int CheckResult::definitionsWithErrors() const {
    return int(std::count_if(definitions.begin(), definitions.end(),
                             [](const DefinitionResult& d) { return d.hasError(); }));
}

int CheckResult::count(Severity severity) const {
    int n = 0;
    for (const DefinitionResult& d : definitions)
        n += d.count(severity);
    return n;
}

} // namespace check
