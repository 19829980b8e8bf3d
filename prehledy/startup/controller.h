#pragma once
// The program's controller: it stands where the original design had an invisible main window.
// It is the process's session (start settings, host profile, connections, main query, status
// texts), owns the state of the run stages that lives from run to run (the report engine
// objects), runs the start-up sequence and starts report runs. No window is created for it.

#include "prehledy/base/session.h"
#include "prehledy/render/render_stage.h"
#include "prehledy/run/run_driver.h"

namespace prehledy {

using namespace Qt::StringLiterals;

class Controller : public Session {
    Q_OBJECT
public:
    // options: parsed from the command line; interaction: the person's side (not owned).
    // tracePath: the statement trace file ("monitor.log" in the working folder).
    Controller(const StartOptions& options, Interaction& interaction,
               const QString& tracePath = u"monitor.log"_s, QObject* parent = nullptr);
    ~Controller() override;

    // The start-up sequence: host profile or company profile, connection test and history
    // record, catalogue check, folder list; in web mode also the report run. The result says
    // whether the program ends here (web mode always; a failed connection as well). An SQL error
    // after the connection is shown and stops the rest of the sequence, but the program goes on
    // (startUpFailed() then says so).
    Ending startUp();

    // Whether start-up stopped at an SQL error (already shown to the person).
    bool startUpFailed() const { return startUpFailed_; }

    // The report run entry (the click of a report button; tag: the button's number, the
    // report identifier or in folder mode the position in the folder list). A click while a
    // run goes on (its progress lets the windows work) starts nothing.
    Ending runReport(int originatorTag = 0);
    bool running() const { return running_; }

    // The report engine objects of the runs (the pages of the last run stay in them).
    render::RenderStage& renderStage() { return renderStage_; }

signals:
    // The host beside the program is known (early detection): its splashes may be shown.
    void hostDetected();
    // The connection test failed; the error message follows and the program ends.
    void connectionFailed();

private:
    Ending startUpWeb();
    Ending startUpDesktop();

    render::RenderStage renderStage_;
    bool startUpFailed_ = false;
    bool running_ = false;
};

} // namespace prehledy
