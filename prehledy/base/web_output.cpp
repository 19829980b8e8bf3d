#include "prehledy/base/web_output.h"

#include "common/files.h"
#include "common/paths.h"

#include <QFile>

namespace prehledy {

QString webOutputPath(const StartOptions& options, bool pdf) {
    return common::programFolder() + common::safeFileName(options.output_name) +
           (pdf ? u".pdf"_qs : u".html"_qs);
}

QString webOutputPath(const StartOptions& options) {
    return webOutputPath(options, options.webPdf());
}

void deleteWebOutputs(const StartOptions& options) {
    QFile::remove(webOutputPath(options, true));
    QFile::remove(webOutputPath(options, false));
}

bool deliverWebOutput(const StartOptions& options, WebOutputKind kind) {
    const QString base = kind == WebOutputKind::Empty ? u"zadnyvystup"_qs : u"chybahodnot"_qs;
    const QString source =
        common::programFolder() + base + (options.webPdf() ? u".pdf"_qs : u".html"_qs);
    const QString target = webOutputPath(options);
    const QString temporary = target + u".part"_qs;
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
