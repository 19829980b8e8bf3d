#pragma once
// The SQL scripts of a definition: uvod, pripr (its placeholders filled from the initial values
// as a run fills them), dotaz, pripr_graf, dotaz_graf, dotaz_xls, xml_sql, and connect_query on
// the second server of connect_sql. Each is split as the script processor splits it and every
// statement is given to the server's parser without running it (prepared, then closed); a
// statement the server cannot prepare is listed as not checked, never run. Tables and columns
// the statements read must exist (or be made by an earlier statement of the run).

#include "prehledy/check/check_context.h"
#include "prehledy/check/definition.h"
#include "prehledy/check/finding.h"

#include <QStringList>

#include <optional>

namespace check {

// The result columns of the queries that feed the templates, as the server announced them for
// the prepared statement; nullopt where they could not be learned without running (the query
// reads a table the scripts make first, or the server cannot prepare it).
struct QueryColumns {
    std::optional<QStringList> main;  // dotaz
    std::optional<QStringList> graph; // dotaz_graf (graf "A" only)
};

QueryColumns checkScripts(const Definition& definition, CheckContext& context, Findings& findings);

} // namespace check
