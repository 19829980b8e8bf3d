#include "prehledy/base/web_output.h"

#include "common/files.h"
#include "common/paths.h"

#include <QFile>

using namespace Qt::StringLiterals;

namespace prehledy {

QString webOutputPath(const StartOptions& options, bool pdf) {
    return common::programFolder() + common::safeFileName(options.output_name) +
           (pdf ? u".pdf"_s : u".html"_s);
}

QString webOutputPath(const StartOptions& options) {
    return webOutputPath(options, options.webPdf());
}

void deleteWebOutputs(const StartOptions& options) {
    QFile::remove(webOutputPath(options, true));
    QFile::remove(webOutputPath(options, false));
}

bool deliverWebOutput(const StartOptions& options, WebOutputKind kind) {
    const QString base = kind == WebOutputKind::Empty ? u"zadnyvystup"_s : u"chybahodnot"_s;
    const QString source = common::programPath(base + (options.webPdf() ? u".pdf"_s : u".html"_s));
    const QString target = webOutputPath(options);
    const QString temporary = target + u".part"_s;
    QFile::remove(temporary);
    if (!common::copyFile(source, temporary))
        return false;
    if (!common::replaceFile(temporary, target)) {
        QFile::remove(temporary);
        return false;
    }
    return true;
}

} // namespace prehledy
