#pragma once
// The rendering stage of a run and the stages around it: the preview guard, the report
// templates written into the report folder, the report object of a run, rendering to the
// preview, "prehled.pdf", the copy at pdf_path and the web outputs, the merge of the per-record
// PDF attachments and the preview of an empty one-report run. The run driver calls them at
// their steps; each takes the controller that owns the connections and the main query.

#include "prehledy/run/run_context.h"

#include <functional>

namespace db {
class Query;
}
namespace engine {
class Report;
}

namespace prehledy {
class Controller;
}

namespace prehledy::render {

// Whether a preview window of the report is open (the guard at the start of a run).
bool previewShowing(Controller& controller);

// "sesta.fr3" and "sesta_graf.fr3" of the definition row (columns sesta, sesta_graf; the
// default templates for NULL) written into context.report_folder.
void writeTemplateFiles(const db::Query& definitionRow, const RunContext& context);

// Clears the report object and registers the report script procedures Zapis and Test.
void prepareReportObject(Controller& controller, RunContext& context);

// Rendering of a plain or graph report and its outputs by mode.
void renderReport(Controller& controller, RunContext& context);

// The per-record PDF attachments (columns PDF, PDF2, PDF3) merged into "prehled.pdf".
void mergePdfAttachments(Controller& controller, RunContext& context);

// A one-report run with an empty result: "prazdny_vystup.fr3" in a modal, maximised preview.
void showEmptyPreview(Controller& controller);

// How a preview is to be shown.
struct PreviewRequest {
    bool modal = false;
    bool maximized = true;
    bool extensions = false; // the program's own tool-bar buttons (plain interactive preview)
    bool editing = false;    // clicks on editable memos write back
};

// Shows the report's prepared pages. The default shows the engine's preview window; tests put
// their own here. A modal request returns when the preview is closed.
using PreviewPresenter = std::function<void(engine::Report& report, const PreviewRequest&)>;
void setPreviewPresenter(Controller& controller, PreviewPresenter presenter);

// The controller's report object (prepared pages of the last run stay in it).
engine::Report& report(Controller& controller);

} // namespace prehledy::render
