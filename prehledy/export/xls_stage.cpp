#include "prehledy/export/xls_stage.h"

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
            throw ExportError(u"Cannot rename %1 to %2"_s.arg(temporary, target),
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
        return programFolder + reportFolderName + u".xlsx"_s;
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

    const QString name =
        xlsTargetName(context.xls_path, common::programFolder(), context.report_folder_name);
    std::optional<WorkbookSummary> saved;
    QString reason; // why the workbook was not saved, told with the message
    const QString folder = QFileInfo(name).absolutePath();
    if (!common::createFolder(folder)) {
        reason = texts::xlsFolderNotCreated(folder, english);
    } else if (common::fileInUse(name)) {
        reason = texts::xlsFileInUse(name, english);
    } else {
        try {
            saved = writeTarget(query, name);
        } catch (const ExportError& error) {
            // The writer's own reason is shown even without a person at the desk, as before.
            reason = error.text();
            session.interaction().message(error.text(), texts::captionPrehledyDiacritics,
                                          MessageIcon::Stop);
        }
    }
    query.close();

    if (unattended)
        return;
    if (saved)
        session.interaction().message(texts::xlsSaved(name, saved->sheets, english),
                                      texts::captionPrehledyDiacritics, MessageIcon::Information);
    else
        session.interaction().message(texts::xlsNotSaved.pick(english) + u'\r' + reason,
                                      texts::captionPrehledyDiacritics, MessageIcon::Information);
}

} // namespace prehledy::exports
