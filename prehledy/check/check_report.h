#pragma once
// The check's reports: JSON for programs, HTML and PDF (through the engine, with a template of
// its own) for people. Each throws common::Error naming the file when it cannot be written
// ("Nelze zapsat soubor FILE: REASON", English wording "Cannot write the file FILE: REASON");
// each file is written under a temporary name and renamed when complete, so nothing half
// written is left behind.

#include "prehledy/check/finding.h"

#include <QString>

namespace check {

// UTF-8, indented: {"database", "server", "checked_at", "milliseconds", "summary":
// {"definitions", "with_errors", "errors", "warnings", "not_checked"}, "definitions": [{"id",
// "title", "status", "findings": [{"kind", "severity", "where", "text"}]}]}. status is "error"
// when the definition has an error, else "warning" when it has a warning, else "ok" (what could
// not be checked is listed among the findings but changes no status).
void writeJson(const CheckResult& result, const QString& path);

// One self-contained page (its style inside, well-formed XHTML, every text escaped): the header,
// the summary, a table of contents with a mark per definition, the findings of each definition
// coloured by severity, and the clean definitions listed together. Captions in Czech, English
// under english.
void writeHtml(const CheckResult& result, const QString& path, bool english);

// Prepared by the report engine from the delivered template "kontrola.fr3" (the site's own copy
// first, as with every delivered file: common::dataFile) over the data set "kontrola", one row
// per finding and one "clean" row per definition without findings; the captions and the header
// are report variables. A missing template is an error naming it.
void writePdf(const CheckResult& result, const QString& path, bool english);

} // namespace check
