#pragma once
// The run driver: carries one report from its start to its last output, stage by stage, and
// decides how the run ends for the process (web and one-report runs end the program).

#include "prehledy/base/run_context.h"
#include "prehledy/base/session.h"
#include "prehledy/ui/texts.h"

#include <memory>

namespace common {
class Error;
}
namespace db {
class Query;
}

namespace prehledy {

class ReportFolderLock;

namespace render {
class RenderStage;
}

// How a stage sequence ended for the process: go on, or end the program with a code.
struct Ending {
    bool endProgram = false;
    int exitCode = 0;
};

// How a run ended.
enum class RunResult {
    Finished,         // every stage done
    Cancelled,        // the person cancelled (PIN box, parameter dialog)
    Refused,          // preview open, wrong PIN, or nobody to answer the PIN
    EmptyResult,      // the main query returned no rows (designed output)
    ParameterFailure, // building the conditions or the preparation script failed
    Failed            // any other error (database, file, a stage not available yet)
};

class RunDriver {
public:
    // session: the process's connections, main query and person; render: the report engine
    // objects that live from run to run. Neither is owned.
    RunDriver(Session& session, render::RenderStage& render);
    ~RunDriver();

    // Runs the report of the originator's tag (or report_id) and says whether the program
    // ends now, with which exit code.
    Ending run(int originatorTag);

    // How the last run ended, and its context (for tests and the catalogue).
    RunResult result() const { return result_; }
    const RunContext& context() const { return context_; }

    // The run-log rule: no def_run row when pc_number occurs anywhere in nesledovat_pc.
    static bool runLogExempt(const QString& pcNumber, const QString& exemptPcs);

private:
    RunResult stages(int originatorTag);
    void loadDefinition(int originatorTag);
    void askPin();
    // Throws "Sestava N neexistuje." when the catalogue has no definition of that number.
    void requireDefinition(const QString& idText);
    void logRun();
    void emptyResult();
    void rewriteEnglish(db::Query& query, const QString& mainTable);
    Ending ending(RunResult result);
    // A run ended by an error: its text shown (and recorded in the statement trace).
    void fail(const common::Error& error);
    bool english() const;
    void stage(const Wording& text);
    // Waits until no other process runs in the report folder; held until the run has ended.
    void enterFolder(const QString& folder);

    Session& s_;
    render::RenderStage& render_;
    RunContext context_;
    RunResult result_ = RunResult::Finished;
    bool endProgram_ = false; // the parameter dialog of param_mode was cancelled
    std::unique_ptr<ReportFolderLock> folderLock_;
};

} // namespace prehledy
