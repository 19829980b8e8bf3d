/*
 * Passes the stages of a run on to the functions of the same names in the render namespace, so
 * that a caller needs the declarations here and not the render headers. The context goes through
 * by reference, so what a stage changes in it is there for the next one.
 */
#include "prehledy/run/stage_seams.h"

#include "prehledy/render/render_stage.h"
#include "prehledy/render/template_storage.h"
#include "prehledy/ui/not_available.h"

#include "db/query.h"

namespace prehledy::seams {

bool previewShowing(Controller& controller) {
    return render::previewShowing(controller);
}

void writeTemplateFiles(Controller&, const db::Query& row, const RunContext& context) {
    if (row.isEmpty())
        return;
    // The file name is appended as it stands, so report_folder must end with a slash: "/p/Trzby/"
    // gives "/p/Trzby/sesta.fr3".
    render::zblobu(row, context.report_folder + u"sesta.fr3"_qs);
    render::zblobu2(row, context.report_folder + u"sesta_graf.fr3"_qs);
}

void selectRecords(Controller&, RunContext&) {
    throw NotAvailable(u"výběr před tiskem (record selection)"_qs);
}

void prepareReportObject(Controller& controller, RunContext& context) {
    render::prepareReportObject(controller, context);
}

void renderReport(Controller& controller, RunContext& context) {
    render::renderReport(controller, context);
}

void mergePdfAttachments(Controller& controller, RunContext& context) {
    render::mergePdfAttachments(controller, context);
}

void exportXls(Controller&, RunContext&) {
    throw NotAvailable(u"export XLS"_qs);
}

void exportXml(Controller&, RunContext&) {
    throw NotAvailable(u"export XML"_qs);
}

void showEmptyPreview(Controller& controller) {
    render::showEmptyPreview(controller);
}

} // namespace prehledy::seams
