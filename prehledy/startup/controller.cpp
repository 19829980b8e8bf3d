#include "prehledy/startup/controller.h"

#include "prehledy/base/program_settings.h"
#include "prehledy/base/web_output.h"
#include "prehledy/catalogue/catalogue_tables.h"
#include "prehledy/run/folder_list.h"
#include "prehledy/startup/history_log.h"
#include "prehledy/startup/host_profile.h"
#include "prehledy/ui/not_available.h"
#include "prehledy/ui/texts.h"

#include "common/error.h"
#include "common/paths.h"
#include "db/error.h"

using namespace Qt::StringLiterals;

namespace prehledy {

Controller::Controller(const StartOptions& options, Interaction& interaction,
                       const QString& tracePath, QObject* parent)
    : Session(options, interaction, tracePath, parent), renderStage_(*this) {}

Controller::~Controller() = default;

Ending Controller::startUp() {
    // Steps 1-5: the options are parsed; the hot key, the indicator window and the taskbar
    // button belong to the catalogue window's side of the program.
    host_ = HostProfile();
    startUpFailed_ = false;
    catalogue_shown = false;
    design_request = false;
    return options_.web_mode ? startUpWeb() : startUpDesktop();
}

Ending Controller::startUpWeb() {
    // A name that is empty or names one of the program's own files gets no output at all:
    // the error page would land at that very name.
    if (const QString refused = refusedOutputName(options_.output_name, options_.english);
        !refused.isEmpty()) {
        showError(refused);
        return {true, 2};
    }
    // Read inside the try: settings that cannot be read end the run with the error page too.
    db::ConnectionSettings directory;
    try {
        directory = directorySettings();
        applyCompanyProfile(main_, directory, options_.company_id, options_.web_pc, host_);
    } catch (const common::Error& error) {
        // An unknown company (UnknownCompany) or a database error; a directory server that
        // cannot be reached or refuses the login (1045) or the database (1049) is told as the
        // connection error, with its settings' place.
        const auto* database = dynamic_cast<const db::Error*>(&error);
        if (database && (database->connectionFailed() || database->number() == 1045 ||
                         database->number() == 1049))
            showError(texts::connectionError(
                directory.database, QString::number(database->number()) + u' ' + database->text(),
                u"prehledy.INI [Directory]"_s, options_.english));
        else
            showError(error.wording(options_.english));
        deliverWebOutput(options_, WebOutputKind::Error);
        return {true, 2};
    }
    if (options_.report_id.isEmpty()) {
        // No report to run: a web front end that left out /id= (or gave no whole number) is
        // told so, not that a report 0 does not exist.
        showError(texts::reportIdMissing.pick(options_.english));
        deliverWebOutput(options_, WebOutputKind::Error);
        return {true, 2};
    }
    return runReport(0);
}

Ending Controller::startUpDesktop() {
    host_ = detectHost(!options_.report_id.isEmpty());
    emit hostDetected();

    db::ConnectionSettings settings = defaultConnectionSettings();
    applyHostSettings(host_, settings);
    main_.disconnect();
    main_.setSettings(settings);
    QString reason; // the server's, when it gave one
    const auto connectionFailure = [this, &settings, &reason]() -> Ending {
        emit connectionFailed();
        interaction_.message(texts::connectionError(settings.database, reason, host_.settings_file,
                                                    options_.english),
                             texts::captionReports, MessageIcon::Stop);
        return {true, 1};
    };
    try {
        if (needsDealerLookup(host_))
            lookupDealer(main_, host_.raw_pc_number, host_);
        if (!connectAndLog(main_, QString::number(settings.port), settings.database, u"Přehledy"_s,
                           host_.centre, host_.pc_number, &reason))
            return connectionFailure();
        options_.folder_mode = checkAndUpgradeCatalogue(main_, tableNames_);
    } catch (const common::Error& error) {
        // The dealer lookup is the first to open the connection: when it cannot, that is the
        // failed connection, which ends the program, not an SQL error. So is a connection
        // lost while start-up writes the history record: nothing after it could run.
        const auto* databaseError = dynamic_cast<const db::Error*>(&error);
        if (!main_.isConnected() || (databaseError && databaseError->connectionLost())) {
            reason = databaseError
                         ? QString::number(databaseError->number()) + u' ' + databaseError->text()
                         : error.text();
            return connectionFailure();
        }
        // An SQL error (a table that start-up reads is missing, say) stops the rest of
        // start-up; the windows are still created and the program stays open.
        showError(error.text());
        startUpFailed_ = true;
        return {false, 0};
    }
    if (options_.folder_mode)
        folderList_ = reportFolderList(common::programFolder());
    // The report script functions are registered with the report at every run (run driver).
    return {false, 0};
}

Ending Controller::runReport(int originatorTag) {
    // The report objects belong to the run in progress: a second one would clear them under it.
    if (running_)
        return {};
    running_ = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{running_};
    RunDriver driver(*this, renderStage_);
    return driver.run(originatorTag);
}

} // namespace prehledy
