#pragma once
// The program's controller: it stands where the original design had an invisible main window.
// It owns, for the whole process, the start settings, the host profile, the statement trace,
// the main and the second connection, the script processor, the main query and the status
// texts, runs the start-up sequence and starts report runs. No window is created for it.

#include "prehledy/catalogue/catalogue_tables.h"
#include "prehledy/startup/host_profile.h"
#include "prehledy/startup/start_options.h"
#include "prehledy/ui/interaction.h"

#include "db/connection.h"
#include "db/query.h"
#include "db/script_processor.h"
#include "db/statement_trace.h"

#include <QObject>
#include <QStringList>

namespace prehledy {

// How a stage sequence ended for the process: go on, or end the program with a code.
struct Ending {
    bool endProgram = false;
    int exitCode = 0;
};

class Controller : public QObject {
    Q_OBJECT
public:
    // options: parsed from the command line; interaction: the person's side (not owned).
    // tracePath: the statement trace file ("monitor.log" in the working folder).
    Controller(const StartOptions& options, Interaction& interaction,
               const QString& tracePath = QStringLiteral("monitor.log"), QObject* parent = nullptr);
    ~Controller() override;

    // The start-up sequence: host profile or company profile, connection test and history
    // record, catalogue check, folder list; in web mode also the report run. The result says
    // whether the program ends here (web mode always; a failed start-up as well).
    Ending startUp();

    // The report run entry (the click of a report button; tag: the button's number, the
    // report identifier or in folder mode the position in the folder list).
    Ending runReport(int originatorTag = 0);

    StartOptions& options() { return options_; }
    const StartOptions& options() const { return options_; }
    HostProfile& host() { return host_; }
    const HostProfile& host() const { return host_; }
    Interaction& interaction() { return interaction_; }
    db::StatementTrace& trace() { return trace_; }
    db::Connection& mainConnection() { return main_; }
    db::Connection& secondConnection() { return second_; }
    db::ScriptProcessor& processor() { return processor_; }
    db::Query& mainQuery() { return mainQuery_; }
    const CatalogueTableNames& tableNames() const { return tableNames_; }
    // In folder mode: the report definition folders below the program folder.
    const QStringList& folderList() const { return folderList_; }

    // Run-time flags.
    bool design_request = false;  // the next run opens the definition for editing
    bool catalogue_shown = false; // the catalogue window has been shown

    // The first status panel; every change lets the event loop paint it.
    void setStatusText(const QString& text);
    const QString& statusText() const { return statusText_; }

    // Shows an error that a run or start-up did not handle (the general error handler).
    void showError(const QString& text);

signals:
    void statusTextChanged(const QString& text);

private:
    Ending startUpWeb();
    Ending startUpDesktop();

    StartOptions options_;
    Interaction& interaction_;
    HostProfile host_;
    db::StatementTrace trace_;
    db::Connection main_;
    db::Connection second_;
    db::ScriptProcessor processor_;
    db::Query mainQuery_;
    CatalogueTableNames tableNames_;
    QStringList folderList_;
    QString statusText_;
};

} // namespace prehledy
