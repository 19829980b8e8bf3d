#include "prehledy/export/xls_stage.h"

#include "prehledy/base/program_settings.h"
#include "prehledy/base/session.h"
#include "prehledy/export/export_error.h"
#include "prehledy/export/workbook.h"
#include "prehledy/ui/texts.h"

#include "common/codec.h"
#include "common/files.h"
#include "common/paths.h"

#include <QFile>
#include <QFileInfo>

#include <optional>

using namespace Qt::StringLiterals;

namespace prehledy::exports {
namespace {

// Writes the workbook under a temporary name beside target and renames it over target, so
// that nobody opens half a workbook. Before that, the target's "x" twin is removed (a stale
// ".xlsx" beside an ".xls" name).
WorkbookSummary writeTarget(db::Query& query, const QString& target) {
    QFile::remove(target + u'x');
    const QString temporary = target + u'_';
    try {
        const WorkbookSummary summary = writeWorkbook(query, temporary);
        if (!common::replaceFile(temporary, target))
            throw ExportError({u"Soubor %1 nelze přejmenovat na %2"_s.arg(temporary, target),
                               u"Cannot rename %1 to %2"_s.arg(temporary, target)},
                              common::Place::inFile(target));
        return summary;
    } catch (...) {
        QFile::remove(temporary);
        throw;
    }
}

} // namespace

QString xlsTargetName(const QString& xlsPath, const QString& programFolder,
                      const QString& reportFolderName) {
    // Without a name of its own the workbook is named after the report folder.
    if (xlsPath.isEmpty())
        return programFolder + common::safeFileName(reportFolderName) + u".xlsx"_s;
    QString name = xlsPath;
    if (writerVersion >= 12 && !name.contains(u".xlsx"_s, Qt::CaseSensitive))
        name += u'x';
    return name;
}

void exportXls(Session& session, RunContext& context) {
    const bool english = session.options().english;
    const bool unattended = !session.options().report_id.isEmpty();

    QString sql = common::readCp1250File(context.report_folder + u"dotaz_xls.sql"_s);
    if (sql.trimmed().isEmpty())
        sql = session.mainQuery().sql();
    db::Query query(session.mainConnection(), sql);
    session.setStatusText(texts::stageXls.pick(english));
    // Read row by row as the workbook is written: a result of a million rows is never held
    // in memory as a whole.
    query.openForward();

    auto stop = [&session](const QString& text) {
        // The reason is shown even without a person at the desk, as the writer's reason is.
        session.trace().record(db::StatementTrace::Kind::Error, text);
        session.interaction().message(text, texts::captionPrehledyDiacritics, MessageIcon::Stop);
    };
    QString name;
    try {
        // A path without its drive's folder is named as the definition writes it.
        if (!context.xls_path.isEmpty())
            outsidePath(context.xls_path, english);
        name = outsidePath(
            xlsTargetName(context.xls_path, common::programFolder(), context.report_folder_name),
            english);
    } catch (const common::Error& error) {
        stop(error.text()); // a Windows path without a folder: no workbook, nothing created
        query.close();
        return;
    }
    std::optional<WorkbookSummary> saved;
    QString cause; // why the workbook was not even begun
    const QString folder = QFileInfo(name).absolutePath();
    if (!common::createFolder(folder))
        cause = english ? u"Cannot create the folder %1 of the workbook: %2."_s.arg(
                              folder, common::folderProblem(folder, true))
                        : u"Složku %1 pro sešit nelze vytvořit: %2."_s.arg(
                              folder, common::folderProblem(folder, false));
    else if (common::fileInUse(name))
        cause = english ? u"The workbook %1 is open in another program."_s.arg(name)
                        : u"Sešit %1 je otevřen v jiném programu."_s.arg(name);
    else {
        try {
            saved = writeTarget(query, name);
        } catch (const ExportError& error) {
            stop(error.wording(english));
        }
    }
    if (!cause.isEmpty())
        session.trace().record(db::StatementTrace::Kind::Error, cause);
    query.close();

    if (unattended)
        return;
    if (saved)
        session.interaction().message(texts::xlsSaved(name, saved->sheets, english),
                                      texts::captionPrehledyDiacritics, MessageIcon::Information);
    else
        session.interaction().message(texts::xlsNotSaved.pick(english) +
                                          (cause.isEmpty() ? QString() : u"\r"_s + cause),
                                      texts::captionPrehledyDiacritics, MessageIcon::Information);
}

} // namespace prehledy::exports
