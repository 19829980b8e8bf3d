#pragma once
// The templates of a definition: sesta (or the delivered vzor.fr3 where NULL) and, for a graph
// report, sesta_graf (or vzor_graf.fr3).

#include "prehledy/check/check_context.h"
#include "prehledy/check/definition.h"
#include "prehledy/check/finding.h"
#include "prehledy/check/sql_check.h"

#include <QStringList>

#include <optional>

namespace check {

struct TemplateFacts {
    QStringList objectNames; // of sesta: for the editing list's memos
    bool loaded = false;
};

// The template loads, its script compiles, every object is drawn (the engine's warnings), every
// font is present or mapped (the stand-in named), every data set and field it names is among the
// columns of its query (columns nullopt: listed as not checked), and every Zapis/Test call with a
// constant action names an existing table and columns.
TemplateFacts checkTemplates(const Definition& definition, const QueryColumns& columns,
                             CheckContext& context, Findings& findings);

} // namespace check
