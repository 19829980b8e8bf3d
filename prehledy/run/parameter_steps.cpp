#include "prehledy/run/parameter_steps.h"

#include "prehledy/params/param_language.h"
#include "prehledy/params/parameter_dialog.h"
#include "prehledy/params/parameter_stage.h"
#include "prehledy/startup/controller.h"
#include "prehledy/startup/program_settings.h"
#include "prehledy/ui/wait_cursor.h"

#include <QDate>

namespace prehledy::paramsteps {

QString expandParam(const QString& paramText) {
    return params::expandParamText(paramText, QDate::currentDate());
}

void fillWebIniho(Controller& controller, const RunContext& context, const QString&) {
    const StartOptions& o = controller.options();
    params::fillWebRememberedValues(controller.mainConnection(), context.report_folder,
                                    o.report_id.toInt(), o.web_pc, o.ignore_pc);
}

bool askParameters(Controller& controller, RunContext& context) {
    const StartOptions& o = controller.options();
    db::Connection& main = controller.mainConnection();
    params::ParameterSupport support = params::loadSupportFiles(context.report_folder);
    context.parameter_definitions = support.parameterLines;
    params::copyFromLinkedReports(support, main, controller.host().pc_number,
                                  controller.interaction());
    auto entries =
        std::make_shared<params::ParameterEntries>(params::buildEntries(support, o.english, main));
    context.parameter_entries = entries;
    if (!o.report_id.isEmpty() && !o.param_mode)
        return true; // the initial values stand
    params::ParameterDialogOptions options;
    options.english = o.english;
    options.host = controller.host().caption_host == Host::None ? Host::Kalvor05
                                                                : controller.host().caption_host;
    options.paramMode = o.param_mode;
    options.cursorPos = o.cursor_pos;
    options.reportIdSet = !o.report_id.isEmpty();
    options.designRequest = &controller.design_request;
    options.connection = &main;
    options.settingsPath = ownSettingsPath();
    return controller.interaction().parameterDialog(*entries, options);
}

void collate(Controller& controller, RunContext& context) {
    const HostProfile& host = controller.host();
    const params::HostPlaceholders placeholders{host.pc_placeholder, host.dealer_placeholder,
                                                host.centre_placeholder};
    db::ScriptProcessor& processor = controller.processor();
    const params::ParameterEntries empty;
    const params::ParameterEntries& entries =
        context.parameter_entries ? *context.parameter_entries : empty;
    context.condition_summary = params::collateParameters(
        entries, processor.script(), placeholders, controller.mainConnection(),
        context.report_folder, [&processor](const QString& script) {
            WaitCursor wait;
            processor.execute(script);
        });
}

void remember(Controller& controller, RunContext& context) {
    if (!context.parameter_entries)
        return;
    context.remembered_values = params::saveRememberedValues(
        *context.parameter_entries, controller.mainConnection(), context.report_folder,
        context.definition_id, controller.host().pc_number);
}

} // namespace prehledy::paramsteps
