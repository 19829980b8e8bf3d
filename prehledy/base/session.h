#pragma once
// What the process keeps for every run: the start settings, the host profile, the statement
// trace, the main and the second connection, the script processor, the main query, the catalogue
// table names and the status text. Start-up fills it; the run driver and the stages read and use
// it. No window is created for it.

#include "prehledy/base/catalogue_names.h"
#include "prehledy/base/host.h"
#include "prehledy/base/start_options.h"
#include "prehledy/ui/interaction.h"

#include "db/connection.h"
#include "db/query.h"
#include "db/script_processor.h"
#include "db/statement_trace.h"

#include <QElapsedTimer>
#include <QObject>
#include <QRect>
#include <QStringList>

namespace prehledy {

using namespace Qt::StringLiterals;

class Session : public QObject {
    Q_OBJECT
public:
    // options: parsed from the command line; interaction: the person's side (not owned, it
    // outlives the session). tracePath: the statement trace file ("monitor.log" in the working
    // folder).
    Session(const StartOptions& options, Interaction& interaction,
            const QString& tracePath = u"monitor.log"_s, QObject* parent = nullptr);
    ~Session() override;

    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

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

    // Where the run's originator sits: the catalogue window's frame and the top of the clicked
    // button within it (page control top + button top). The parameter dialog is placed over it;
    // an empty frame places nothing.
    struct OriginatorPlace {
        QRect catalogue;
        int buttonTop = 0;
    };
    OriginatorPlace originator_place;

    // The first status panel; every change lets the event loop paint it.
    void setStatusText(const QString& text);
    const QString& statusText() const { return statusText_; }

    // The progress bar of the status bars: shown with a value of maximum, or hidden.
    void setProgress(int value, int maximum);
    void hideProgress();

    // The progress of a run's long step, for the status text and the progress bar: the stage,
    // the records of the main query read so far of all of them, and the pages made (-1: not
    // counted). Shown at most every 200 ms; each time the windows repaint and a click on
    // "Storno" is heard. False once the person asked to stop the run.
    bool runProgress(const QString& stage, qint64 records, qint64 total, int pages);
    // "Storno" of the progress: the long step ends at its next progress report.
    void requestCancel() { cancelRequested_ = true; }
    bool cancelRequested() const { return cancelRequested_; }
    // A new run begins: nothing is cancelled.
    void clearCancel() { cancelRequested_ = false; }

    // Said by the run driver when a run begins (after its preview guard): the catalogue marks
    // the button of the originator.
    void announceRun(int originatorTag);

    // Shows an error that a run or start-up did not handle (the general error handler).
    void showError(const QString& text);

    // The text of a database error as the person meets it: for a connection that is lost or
    // cannot be opened, the connection message with the server's reason; else its own text.
    QString databaseErrorText(const db::Error& error) const;

    // Opens a file with the desktop's program for it; when none opens it, the person is told
    // (a PDF that silently does not appear looks like a run that did nothing). False then.
    bool openFile(const QString& path);

signals:
    void statusTextChanged(const QString& text);
    void progressChanged(int value, int maximum, bool visible);
    // A long step's progress (runProgress): its stage, records of total, pages (-1: none).
    void runProgressChanged(const QString& stage, qint64 records, qint64 total, int pages);
    void runStarting(int originatorTag);

protected:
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
    QElapsedTimer progressShown_;
    bool cancelRequested_ = false;

private:
    // The latest session of the process: its statement trace gets the name resolver's
    // warnings (common::setNameWarningSink).
    static Session*& nameWarnings();
};

} // namespace prehledy
