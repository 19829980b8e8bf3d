#pragma once
// The parameter texts, the editing list, the output paths and the XML templates of a definition.

#include "prehledy/check/check_context.h"
#include "prehledy/check/definition.h"
#include "prehledy/check/finding.h"
#include "prehledy/check/sql_check.h"

namespace check {

// param (parsed by the parameter language; generated lists expand), its option sources (tables
// and columns exist), iniho (each initial value fits its line: operator position, list position,
// date, number), nepovin_param, zamceny_param, povol_operator, kopie_ini_hodnot (keys of
// existing parameters, linked definitions exist).
void checkParameters(const Definition& definition, CheckContext& context, Findings& findings);

// editace: every line names an existing table and columns, a key field among the main query's
// columns, and a memo of the template (memoNames: the template's object names; empty when the
// template did not load).
void checkEditingList(const Definition& definition, const QStringList& memoNames,
                      const QueryColumns& columns, CheckContext& context, Findings& findings);

// pdf_cesta, xls_cesta (when generovat_xls is "A"), xml_cesta (when xml_generace is "A"): they
// resolve through [Drives] and their folder is writable (or can be created); nothing is created.
void checkOutputPaths(const Definition& definition, CheckContext& context, Findings& findings);

// xml_hlava, xml_telo, xml_pata (when xml_generace is "A"): the mode the stage will take, and
// every placeholder names a column of its table (or a parameter).
void checkXmlTemplates(const Definition& definition, CheckContext& context, Findings& findings);

} // namespace check
