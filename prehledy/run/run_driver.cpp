#include "prehledy/run/run_driver.h"

#include "prehledy/base/english_rows.h"
#include "prehledy/base/program_settings.h"
#include "prehledy/base/web_output.h"
#include "prehledy/collate/record_selection.h"
#include "prehledy/collate/remote_copy.h"
#include "prehledy/collate/scripts.h"
#include "prehledy/editor/design_run.h"
#include "prehledy/export/xls_stage.h"
#include "prehledy/export/xml_stage.h"
#include "prehledy/params/entries.h"
#include "prehledy/params/param_error.h"
#include "prehledy/render/render_stage.h"
#include "prehledy/run/definition_files.h"
#include "prehledy/run/parameter_steps.h"
#include "prehledy/run/report_folder_lock.h"
#include "prehledy/ui/not_available.h"
#include "prehledy/ui/texts.h"
#include "prehledy/ui/wait_cursor.h"

#include "common/error.h"
#include "common/paths.h"
#include "common/site.h"
#include "db/error.h"
#include "db/query.h"
#include "db/statement_trace.h"

#include <QFileInfo>

#include <cstdio>

#include <optional>

using namespace Qt::StringLiterals;

namespace prehledy {
namespace {

// Ends the stages early with a result.
struct Stop {
    RunResult result;
};

bool hasPdfColumn(const db::Query& query) {
    return query.isOpen() && query.fieldIndex(u"PDF"_s) >= 0;
}

// The parameters' values as the XML export reads them: the value field, or for a date the
// date field.
QList<ExportParameter> exportParameters(const RunContext& x) {
    QList<ExportParameter> out;
    if (!x.parameter_entries)
        return out;
    for (const params::ParameterEntry& e : x.parameter_entries->rows)
        out.append({e.definition.key, e.definition.letter, e.hasDateField() ? e.dateText : e.text});
    return out;
}

} // namespace

RunDriver::RunDriver(Session& session, render::RenderStage& render)
    : s_(session), render_(render) {}

RunDriver::~RunDriver() = default;

bool RunDriver::english() const {
    return s_.options().english;
}

void RunDriver::stage(const Wording& text) {
    s_.setStatusText(text.pick(english()));
}

bool RunDriver::runLogExempt(const QString& pcNumber, const QString& exemptPcs) {
    // Does pc_number occur anywhere inside the text; an empty PC number occurs nowhere.
    return !pcNumber.isEmpty() && exemptPcs.contains(pcNumber);
}

Ending RunDriver::run(int originatorTag) {
    s_.clearCancel();
    try {
        result_ = stages(originatorTag);
    } catch (const Stop& stop) {
        result_ = stop.result;
    } catch (const common::Error& error) {
        fail(error);
    } catch (const std::exception& error) {
        // What the libraries throw (std::bad_alloc ...) ends the run the same way.
        fail(common::Error(QString::fromUtf8(error.what())));
    }
    s_.hideProgress();
    s_.setStatusText(QString());
    const Ending end = ending(result_);
    folderLock_.reset(); // the next run of the folder may begin
    return end;
}

void RunDriver::enterFolder(const QString& folder) {
    folderLock_.reset();
    folderLock_ = std::make_unique<ReportFolderLock>(
        folder, std::chrono::seconds(folderWaitSeconds()), [this](const QString& text) {
            s_.trace().record(db::StatementTrace::Kind::Error, text);
            std::fprintf(stderr, "Prehledy: %s\n", text.toLocal8Bit().constData());
        });
}

void RunDriver::fail(const common::Error& error) {
    const auto* missing = dynamic_cast<const NotAvailable*>(&error);
    const auto* database = dynamic_cast<const db::Error*>(&error);
    // A connection lost inside the run (or one that cannot be opened again at its start) ends
    // it with the connection message and the server's reason; the next run connects anew.
    const QString text = missing    ? texts::notAvailable.pick(english()) + missing->part()
                         : database ? s_.databaseErrorText(*database)
                                    : error.wording(english());
    // The database layer traces its own errors; every other reason goes into the trace here, so
    // that monitor.log tells why the run ended.
    if (!database)
        s_.trace().record(db::StatementTrace::Kind::Error, text);
    s_.showError(text);
    result_ = RunResult::Failed;
}

Ending RunDriver::ending(RunResult result) {
    const StartOptions& o = s_.options();
    if (o.web_mode) {
        // A run whose output did not appear (the report prepared no pages, or the empty or
        // error page could not be copied) is a failure for the caller.
        if ((result == RunResult::Finished || result == RunResult::EmptyResult ||
             result == RunResult::ParameterFailure) &&
            !QFileInfo::exists(webOutputPath(o)))
            result = result_ = RunResult::Failed;
        switch (result) {
        case RunResult::Finished:
        case RunResult::EmptyResult:
        case RunResult::ParameterFailure:
            return {true, 0};
        default:
            // A failure without an output of its own still gives the caller a page.
            deliverWebOutput(o, WebOutputKind::Error);
            return {true, 2};
        }
    }
    // Failing parameters are the report's designed outcome, not a failure of the program.
    const bool ok = result == RunResult::Finished || result == RunResult::EmptyResult ||
                    result == RunResult::ParameterFailure || result == RunResult::Cancelled;
    if (!o.report_id.isEmpty())
        return {true, ok ? 0 : 1};
    if (endProgram_)
        return {true, 0};
    return {false, 0};
}

RunResult RunDriver::stages(int originatorTag) {
    const StartOptions& o = s_.options();
    RunContext& x = context_;
    x = RunContext();
    x.main_query = &s_.mainQuery();
    endProgram_ = false;

    // The connection may have been dropped by the server since the last run (idle time-out,
    // restart, KILL): it is opened again, as start-up opened it, before the run uses it.
    s_.mainConnection().ensureOpen();

    // A report number without a definition ends the run before anything is written: no
    // working files, no run log, no remembered values.
    if (!o.folder_mode)
        requireDefinition(o.report_id.isEmpty() ? QString::number(originatorTag) : o.report_id);

    // 1. Outputs of an earlier web run. Web runs of one output name share the report folder
    // and the output files: a second run waits here until the first has ended.
    if (o.web_mode) {
        enterFolder(reportFolderPath(reportFolderName(QString(), true, o.output_name)));
        deleteWebOutputs(o);
    }

    // 2. Preview guard.
    if (render_.previewShowing()) {
        if (o.report_id.isEmpty())
            s_.interaction().message(texts::closePreview.pick(english()), texts::captionPrehledy,
                                     MessageIcon::Stop);
        return RunResult::Refused;
    }

    // 5. The catalogue marks the button of the run (not in an unattended run).
    if (!o.unattended && !o.web_mode)
        s_.announceRun(originatorTag);

    // 3.-4. Defaults (RunContext) and, in folder mode, the chosen folder.
    if (o.folder_mode) {
        x.report_folder_name = s_.folderList().value(originatorTag);
        x.report_folder = reportFolderPath(x.report_folder_name);
        enterFolder(x.report_folder);
    } else {
        loadDefinition(originatorTag);
    }

    // 13. Data preparation.
    stage(texts::stagePreparation);
    prepareScripts(s_.processor(), x.report_folder);
    s_.setStatusText(QString());

    // 14.-15. Support files, linked values and the parameter dialog.
    if (!paramsteps::askParameters(s_, x)) {
        if (o.param_mode)
            endProgram_ = true;
        return RunResult::Cancelled;
    }

    // 16. Run log.
    logRun();

    // 17. Data collation.
    stage(texts::stageCollation);
    try {
        paramsteps::collate(s_, x);
    } catch (const NotAvailable&) {
        throw;
    } catch (const std::exception& error) {
        // A connection lost here is no fault of the parameters: the run ends with the
        // connection message.
        const auto* database = dynamic_cast<const db::Error*>(&error);
        if (database && database->connectionFailed())
            throw;
        // What is wrong with which parameter follows the message; an SQL error of the script
        // has been shown by the script processor with its statement.
        const auto* parameter = dynamic_cast<const params::ParameterError*>(&error);
        const QString reason = parameter ? parameter->wording(english()) : QString();
        if (!reason.isEmpty())
            s_.trace().record(db::StatementTrace::Kind::Error, reason);
        try {
            paramsteps::keepTyped(x); // the next dialog shows what was typed
        } catch (const std::exception&) {
            // The folder cannot be written: the values are lost, the message still comes.
        }
        if (o.report_id.isEmpty())
            s_.interaction().message(texts::parameterError.pick(english()) +
                                         (reason.isEmpty() ? QString() : u"\r"_s + reason),
                                     texts::captionPrehledy, MessageIcon::Stop);
        if (o.web_mode)
            deliverWebOutput(o, WebOutputKind::Error);
        return RunResult::ParameterFailure;
    }

    // 18. Remembered values.
    paramsteps::remember(s_, x);

    // 19. Main query.
    WaitCursor wait;
    db::Query& query = s_.mainQuery();
    x.empty_result = !openMainQuery(query, x.report_folder);
    x.main_table = findMainTable(query.sql());
    if (x.empty_result) {
        wait.end();
        emptyResult();
        return RunResult::EmptyResult;
    }

    // 20. Record selection.
    if (x.record_selection && (o.report_id.isEmpty() || o.select_records)) {
        if (!collate::selectRecords(s_, x))
            return RunResult::Cancelled; // "storno"
        x.main_table = findMainTable(query.sql());
    }

    // 21. The report object and its script functions.
    render_.prepareReportObject(x);

    // 22. English mode: the fetched rows of the main table lose their diacritics; the
    // catalogue's progress bar follows while it is showing.
    if (english())
        rewriteEnglish(query, x.main_table);

    // 23. Hand-off.
    query.first();
    x.main_sql_text = query.sql();
    stage(texts::stageReport);

    // 24. Rendering, or the design run while the design request is on; a design run that
    // stored the definition ends the run.
    if (s_.design_request) {
        if (!editor::designRun(s_, x))
            return RunResult::Finished;
    } else if (!render_.renderReport(x)) {
        // A dialog page of the template was cancelled, or the person stopped the run.
        return RunResult::Cancelled;
    }

    // 25. The main query as it was, and the PDF attachments.
    query.close();
    query.setSql(x.main_sql_text);
    query.open();
    if (english())
        rewriteEnglish(query, x.main_table);
    for (const char16_t* name : {u"PDF", u"PDF2", u"PDF3"})
        if (query.fieldIndex(QString::fromUtf16(name)) >= 0) {
            render_.mergePdfAttachments(x);
            break;
        }
    query.first();
    wait.end();

    // 26.-27. Exports.
    const bool pdfColumn = hasPdfColumn(query);
    if (x.generate_xls && !pdfColumn && !o.web_mode)
        exports::exportXls(s_, x);
    query.close();
    if (x.generate_xml && !pdfColumn && !o.web_mode) {
        x.export_parameters = exportParameters(x);
        exports::exportXml(s_, x);
    }

    // 28. End.
    return RunResult::Finished;
}

void RunDriver::rewriteEnglish(db::Query& query, const QString& mainTable) {
    if (!s_.catalogue_shown) {
        rewriteWithoutDiacritics(query, mainTable);
        return;
    }
    s_.setProgress(0, static_cast<int>(query.rowCount()));
    rewriteWithoutDiacritics(query, mainTable,
                             [this](int row, int rows) { s_.setProgress(row, rows); });
    s_.hideProgress();
}

void RunDriver::loadDefinition(int originatorTag) {
    const StartOptions& o = s_.options();
    RunContext& x = context_;

    // 6. The definition row. report_id holds digits only.
    const QString idText = o.report_id.isEmpty() ? QString::number(originatorTag) : o.report_id;
    x.definition_id = idText.toInt();
    db::Query row(s_.mainConnection(),
                  u"select * from "_s + s_.tableNames().definitions + u" where id = "_s + idText);
    row.open();
    // A missing row gives empty columns; the run then fails at its first script or query.
    const DefinitionColumn column = [&row](const QString& name) {
        if (row.isEmpty())
            return QString();
        const int i = row.fieldIndex(name);
        return i < 0 || row.isNull(i) ? QString() : row.text(i);
    };

    // 7. Remote table copy.
    if (!column(u"connect_sql"_s).isEmpty())
        copyRemoteTable(
            {column(u"connect_sql"_s), column(u"connect_query"_s), column(u"connect_table"_s)},
            s_.mainConnection(), s_.secondConnection(), s_.processor());

    // 8. PIN lock.
    if (column(u"pin_pro_pristup"_s) == u"A")
        askPin();

    // 9. Title, caption and folder.
    const QString title = column(u"titul"_s);
    x.report_title = o.web_mode ? o.output_name : title;
    x.report_caption = title + u" ("_s + column(u"id"_s) + u")"_s;
    x.report_folder_name = reportFolderName(title, o.web_mode, o.output_name);
    x.report_folder = reportFolderPath(x.report_folder_name);
    if (!o.web_mode) // web mode holds its folder from the start
        enterFolder(x.report_folder);

    // 10. Definition files and templates.
    DefinitionFileHooks hooks;
    hooks.expandParam = [](const QString& param) { return paramsteps::expandParam(param); };
    if (o.web_mode)
        hooks.webIniho = [this](const QString& path) {
            paramsteps::fillWebIniho(s_, context_, path);
        };
    writeDefinitionFiles(column, x.report_folder, hooks);
    render::writeTemplateFiles(row, x);

    // 11. Settings of the run.
    x.run_log_exempt_pcs = column(u"nesledovat_pc"_s);
    readRunSwitches(column, x);
    x.xml_path = column(u"xml_cesta"_s);
    x.xml_table = column(u"xml_table"_s);
    x.xls_path = column(u"xls_cesta"_s);
    x.pdf_path = column(u"pdf_cesta"_s);
    // 12. The row is released here.
}

void RunDriver::requireDefinition(const QString& idText) {
    bool number = false;
    idText.toLongLong(&number);
    const bool exists =
        number && !s_.mainConnection()
                       .queryValue(u"select id from "_s + s_.tableNames().definitions +
                                   u" where id = "_s + idText)
                       .isNull();
    if (exists)
        return;
    common::Error error(texts::reportMissing(idText, false));
    error.setEnglish(texts::reportMissing(idText, true));
    throw error;
}

void RunDriver::askPin() {
    Interaction& person = s_.interaction();
    if (!person.attended()) {
        // Nobody can type a PIN (web mode): the report is refused.
        person.message(texts::wrongPin.pick(english()), texts::captionError, MessageIcon::Stop);
        throw Stop{RunResult::Refused};
    }
    InputRequest request;
    request.caption = texts::captionReports;
    request.prompt = texts::pinPrompt.pick(english());
    request.password = true;
    const std::optional<QString> pin = person.input(request);
    if (!pin)
        throw Stop{RunResult::Cancelled};
    // Compared in the program; the PIN never reaches SQL.
    if (*pin != s_.host().dealer_pin) {
        person.message(texts::wrongPin.pick(english()), texts::captionError, MessageIcon::Stop);
        throw Stop{RunResult::Refused};
    }
}

void RunDriver::logRun() {
    const QString& pc = s_.host().pc_number;
    if (runLogExempt(pc, context_.run_log_exempt_pcs))
        return;
    db::Connection& main = s_.mainConnection();
    main.execute(u"insert into "_s + s_.tableNames().runLog + u" set id_def = "_s +
                 QString::number(context_.definition_id) + u", id_pc = \""_s + main.quote(pc) +
                 u"\", run_datetime = CURRENT_TIMESTAMP"_s);
}

void RunDriver::emptyResult() {
    const StartOptions& o = s_.options();
    if (o.report_id.isEmpty())
        s_.interaction().message(texts::emptySelection.pick(english()),
                                 texts::captionPrehledyDiacritics, MessageIcon::Stop);
    if (o.web_mode) {
        if (!deliverWebOutput(o, WebOutputKind::Empty)) {
            common::Error error(
                u"Dodaná stránka zadnyvystup chybí nebo ji nelze zkopírovat do %1"_s.arg(
                    webOutputPath(o)),
                common::Place::inFile(webOutputPath(o)));
            error.setEnglish(
                u"The delivered page zadnyvystup is missing or cannot be copied to %1"_s.arg(
                    webOutputPath(o)));
            throw error;
        }
        return;
    }
    if (!o.report_id.isEmpty() && o.param_mode && !o.preview_mode) {
        s_.openFile(common::dataFile(u"zadnyvystup.pdf"_s));
        return;
    }
    if (!o.report_id.isEmpty())
        render_.showEmptyPreview();
}

} // namespace prehledy
