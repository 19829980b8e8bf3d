/*
 * Connects the run driver to the parameter module by passing it the parts of the session and run
 * context it needs. askParameters reads the support files from the report folder, so the
 * definition files must be in place, and it leaves the entries in the context. collate works on
 * those same entries, after which the driver calls remember on success or keepTyped when the
 * parameters or the script failed.
 */
#include "prehledy/run/parameter_steps.h"

#include "prehledy/base/host_skins.h"
#include "prehledy/base/program_settings.h"
#include "prehledy/base/session.h"
#include "prehledy/params/param_language.h"
#include "prehledy/params/parameter_dialog.h"
#include "prehledy/params/parameter_stage.h"
#include "prehledy/ui/skins.h"
#include "prehledy/ui/wait_cursor.h"

#include <QDate>

namespace prehledy::paramsteps {

QString expandParam(const QString& paramText) {
    return params::expandParamText(paramText, QDate::currentDate());
}

// Called as the webIniho hook while the definition files are being written, so
// context.report_folder must be set before that.
void fillWebIniho(Session& session, const RunContext& context, const QString&) {
    const StartOptions& o = session.options();
    params::fillWebRememberedValues(session.mainConnection(), context.report_folder,
                                    o.report_id.toInt(), o.web_pc, o.ignore_pc);
}

bool askParameters(Session& session, RunContext& context) {
    const StartOptions& o = session.options();
    db::Connection& main = session.mainConnection();
    params::ParameterSupport support = params::loadSupportFiles(context.report_folder);
    context.parameter_definitions = support.parameterLines;
    // Has to come before buildEntries, which makes the entries from this same support object.
    params::copyFromLinkedReports(support, main, session.host().pc_number, session.interaction());
    auto entries =
        std::make_shared<params::ParameterEntries>(params::buildEntries(support, o.english, main));
    // The context shares the object the dialog works on, so what is typed there is what collate
    // and remember see later.
    context.parameter_entries = entries;
    // With report_id "12" the dialog is skipped unless param_mode is on; with an empty report_id
    // it is shown.
    if (!o.report_id.isEmpty() && !o.param_mode)
        return true; // the initial values stand
    params::ParameterDialogOptions options;
    options.english = o.english;
    // The fallback host applies to this dialog only; the session's profile is not changed.
    options.host =
        session.host().caption_host == Host::None ? Host::Kalvor05 : session.host().caption_host;
    options.paramMode = o.param_mode;
    options.cursorPos = o.cursor_pos;
    options.reportIdSet = !o.report_id.isEmpty();
    // Passed by address, so a change made by the dialog reaches the session flag, which the driver
    // later tests to choose between the design run and rendering.
    options.designRequest = &session.design_request;
    options.connection = &main;
    options.settingsPath = ownSettingsPath();
    options.catalogue = session.originator_place.catalogue;
    options.buttonTop = session.originator_place.buttonTop;
    options.styleSheet = skins::styleSheet(hostSkins(session.host()).messages);
    return session.interaction().parameterDialog(*entries, options);
}

// The processor must already hold the preparation script, which the driver loads before the
// dialog. If anything throws, condition_summary is not assigned.
void collate(Session& session, RunContext& context) {
    const HostProfile& host = session.host();
    const params::HostPlaceholders placeholders{host.pc_placeholder, host.dealer_placeholder,
                                                host.centre_placeholder};
    db::ScriptProcessor& processor = session.processor();
    // Stands in when the context has no entries, so the script is still collated and run.
    const params::ParameterEntries empty;
    const params::ParameterEntries& entries =
        context.parameter_entries ? *context.parameter_entries : empty;
    context.condition_summary = params::collateParameters(
        entries, processor.script(), placeholders, session.mainConnection(), context.report_folder,
        [&processor](const QString& script) {
            // Created inside the callback, so the wait cursor covers the running of the script and
            // not the collation before it.
            WaitCursor wait;
            processor.execute(script);
        });
}

void remember(Session& session, RunContext& context) {
    if (!context.parameter_entries)
        return;
    context.remembered_values = params::saveRememberedValues(
        *context.parameter_entries, session.mainConnection(), context.report_folder,
        context.definition_id, session.host().pc_number);
}

// Takes no session and so needs no database connection; the report folder is enough.
void keepTyped(RunContext& context) {
    if (context.parameter_entries)
        params::keepTypedValues(*context.parameter_entries, context.report_folder);
}

} // namespace prehledy::paramsteps
