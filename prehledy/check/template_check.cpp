#include "prehledy/check/template_check.h"

namespace check {

TemplateFacts checkTemplates(const Definition&, const QueryColumns&, CheckContext&, Findings&) {
    return {};
}

} // namespace check
