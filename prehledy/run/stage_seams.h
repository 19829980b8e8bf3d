#pragma once
// The stages of a run that other parts of the program carry out: the report templates, the
// preview, record selection, rendering, the PDF merge and the exports. Each is called by the
// run driver at its place in the run. A stage whose part is not built into this version
// throws NotAvailable, so that a run reaching it ends with that error, never as a success.

#include "prehledy/run/run_context.h"

namespace db {
class Query;
}

namespace prehledy {

class Controller;

namespace seams {

// Whether a preview window of the report engine is open (the guard at the start of a run).
bool previewShowing(Controller& controller);

// The report templates "sesta.fr3" and "sesta_graf.fr3" of the definition row (columns sesta,
// sesta_graf; the default templates when NULL) written into the report folder. A missing
// row writes nothing.
void writeTemplateFiles(Controller& controller, const db::Query& row, const RunContext& context);

// Record selection before printing (redirects main_query to _uvyber).
void selectRecords(Controller& controller, RunContext& context);

// Clears the report object and registers the report script functions Zapis and Test.
void prepareReportObject(Controller& controller, RunContext& context);

// Rendering (or the design run when design_request is set).
void renderReport(Controller& controller, RunContext& context);

// The per-record PDF attachments (columns PDF, PDF2, PDF3) merged into "prehled.pdf".
void mergePdfAttachments(Controller& controller, RunContext& context);

// The XLS and XML stages.
void exportXls(Controller& controller, RunContext& context);
void exportXml(Controller& controller, RunContext& context);

// A one-report run with an empty result: the template "prazdny_vystup.fr3" in a modal,
// maximised preview.
void showEmptyPreview(Controller& controller);

} // namespace seams
} // namespace prehledy
