#pragma once
// The rendering stage of a run and the stages around it: the preview guard, the report
// templates written into the report folder, the report object of a run, rendering to the
// preview, "prehled.pdf", the copy at pdf_path and the web outputs, the merge of the per-record
// PDF attachments and the preview of an empty one-report run. The run driver calls them at
// their steps.

#include "prehledy/base/run_context.h"

#include <functional>
#include <memory>

namespace db {
class Query;
}
namespace engine {
class Report;
namespace preview {
class PreviewWindow;
}
} // namespace engine

namespace prehledy {
class Session;
}

namespace prehledy::render {

namespace detail {
struct Renderer;
}
class PreviewExtensions;
class ReportActions;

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

// "sesta.fr3" and "sesta_graf.fr3" of the definition row (columns sesta, sesta_graf; the
// default templates for NULL) written into context.report_folder. An empty row (no definition)
// writes nothing.
void writeTemplateFiles(const db::Query& definitionRow, const RunContext& context);

// The report engine objects of the process (the report, its data set over the session's main
// query, the editing list and the preview window of the last run) and the steps of a run that
// use them. The program keeps one for its whole life, so that the pages of the last run stay.
class RenderStage {
public:
    // session: owns the main query the data set reads (not owned; it outlives the stage).
    explicit RenderStage(Session& session);
    ~RenderStage();
    RenderStage(const RenderStage&) = delete;
    RenderStage& operator=(const RenderStage&) = delete;

    // Whether a preview window of the report is open (the guard at the start of a run).
    bool previewShowing() const;

    // Clears the report object and registers the report script procedures Zapis and Test.
    void prepareReportObject(RunContext& context);

    // Rendering of a plain or graph report and its outputs by mode. False when the person
    // cancelled a dialog page of the template (nothing is written or shown): the run ends as
    // cancelled. Dialog pages are shown only to a person at a desktop; unattended and web runs
    // use the values stored in the template.
    bool renderReport(RunContext& context);

    // The per-record PDF attachments (columns PDF, PDF2, PDF3) merged into "prehled.pdf".
    void mergePdfAttachments(RunContext& context);

    // A one-report run with an empty result: "prazdny_vystup.fr3" in a modal, maximised
    // preview.
    void showEmptyPreview();

    void setPreviewPresenter(PreviewPresenter presenter);

    // Gives a preview window of the report what the request asks for: the program's buttons
    // (extensions) and the write-back of clicked values (editing). The default presenter does
    // it; a presenter of its own may.
    void decoratePreview(engine::preview::PreviewWindow& window, const PreviewRequest& request);

    // The script functions Zapis and Test of the report.
    ReportActions& actions();
    // The buttons of the last decorated preview; nullptr before one.
    PreviewExtensions* extensions();

    // The report object (prepared pages of the last run stay in it).
    engine::Report& report();

private:
    std::unique_ptr<detail::Renderer> r_;
};

} // namespace prehledy::render
