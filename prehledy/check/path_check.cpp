#include "prehledy/check/param_check.h"

#include "prehledy/export/xls_stage.h"

#include "common/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/statvfs.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace check {

namespace {

// Whether a file can be made in the folder, the folder made first where it is missing: the
// nearest existing folder must take new entries. Nothing is created or written. Empty when
// all is well; else why not.
QString folderProblem(const QString& folder, const CheckContext& context) {
    QFileInfo at(QDir::cleanPath(folder));
    while (!at.exists() && at.absoluteFilePath() != at.absolutePath())
        at = QFileInfo(at.absolutePath());
    const QString path = at.absoluteFilePath();
    if (!at.isDir())
        return context.tr(u"„%1“ je soubor, ne složka"_s, u"\"%1\" is a file, not a folder"_s)
            .arg(path);
    const QByteArray native = QFile::encodeName(path);
    struct statvfs volume {};
    const bool readOnly = statvfs(native.constData(), &volume) == 0 && (volume.f_flag & ST_RDONLY);
    if (readOnly || access(native.constData(), W_OK | X_OK) != 0)
        return context
            .tr(u"do složky „%1“ nelze zapisovat"_s, u"the folder \"%1\" is not writable"_s)
            .arg(path);
    return QString();
}

void checkPath(const QString& column, const QString& path, bool replacesFile, CheckContext& context,
               Findings& findings) {
    QString target;
    try {
        target = context.drives.map(path, common::programFolder());
    } catch (const common::UnmappedPathError& error) {
        findings.error(kind::outputPath, column, error.wording(context.english));
        return;
    }
    const QFileInfo file(target);
    QString problem;
    if (file.isDir())
        problem = context.tr(u"„%1“ je složka, ne soubor"_s, u"\"%1\" is a folder, not a file"_s)
                      .arg(target);
    else if (replacesFile && file.exists() && !file.isWritable())
        problem =
            context.tr(u"soubor „%1“ nelze přepsat"_s, u"the file \"%1\" cannot be replaced"_s)
                .arg(target);
    else
        problem = folderProblem(file.absolutePath(), context);
    if (problem.isEmpty())
        return;
    const QString shown = target == path ? path : u"%1 (%2)"_s.arg(path, target);
    findings.error(
        kind::outputPath, column,
        context.tr(u"Výstup %1 nelze zapsat: %2."_s, u"The output %1 cannot be written: %2."_s)
            .arg(shown, problem));
}

} // namespace

void checkOutputPaths(const Definition& definition, CheckContext& context, Findings& findings) {
    const QString pdf = definition.text(u"pdf_cesta"_s).trimmed();
    if (!pdf.isEmpty())
        checkPath(u"pdf_cesta"_s, pdf, false, context, findings);

    if (definition.text(u"generovat_xls"_s) == u"A") {
        // Without a name the workbook goes to the program folder; the name's ending does not
        // change the folder.
        const QString written = definition.text(u"xls_cesta"_s).trimmed();
        try {
            if (!written.isEmpty())
                context.drives.map(written, common::programFolder()); // named as written
            // A workbook in use is not replaced (the run says it was not saved).
            checkPath(
                u"xls_cesta"_s,
                prehledy::exports::xlsTargetName(written, common::programFolder(), u"prehled"_s),
                true, context, findings);
        } catch (const common::UnmappedPathError& error) {
            findings.error(kind::outputPath, u"xls_cesta"_s, error.wording(context.english));
        }
    }

    if (definition.text(u"xml_generace"_s) == u"A") {
        const QString xml = definition.text(u"xml_cesta"_s).trimmed();
        if (xml.isEmpty())
            findings.error(kind::outputPath, u"xml_cesta"_s,
                           context.tr(u"Výstup XML nemá název souboru (xml_cesta je prázdná); "
                                      u"běh skončí chybou."_s,
                                      u"The XML output has no file name (xml_cesta is empty); "
                                      u"the run ends with an error."_s));
        else
            checkPath(u"xml_cesta"_s, xml, false, context, findings);
    }
}

} // namespace check
