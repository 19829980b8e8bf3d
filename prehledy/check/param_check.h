#pragma once
// The parameter texts, the editing list, the output paths and the XML templates of a definition.
// A finding's place names the column and its line as people count them, from 1 ("param:3",
// "iniho:2", "editace:1", "xml_telo:1"; empty lines count too), or the column alone
// ("pdf_cesta", "xml_table"). Only reading statements reach the server (a T list's rows are
// counted, a linked definition's parameters read); nothing is created or written on disk.

#include "prehledy/check/check_context.h"
#include "prehledy/check/definition.h"
#include "prehledy/check/finding.h"
#include "prehledy/check/sql_check.h"

namespace check {

// param (parsed by the parameter language; generated lists expand), its option sources (tables
// and columns exist; a table that uvod or pripr makes is not checked), iniho (each initial value
// fits its line: operator position, list position, date, number), nepovin_param,
// zamceny_param, povol_operator, kopie_ini_hodnot (keys of existing parameters, linked
// definitions exist). What the run would stop on is an error; what it passes over (a line of
// an unknown key, a position outside 0 to 11, an option button's table) a warning.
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
// every placeholder names a column of its table or a parameter that gets a value (one left in
// the file unchanged is a warning); a table that uvod, pripr or xml_sql makes is not checked.
void checkXmlTemplates(const Definition& definition, CheckContext& context, Findings& findings);

} // namespace check
