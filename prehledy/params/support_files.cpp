#include "prehledy/params/support_files.h"

#include "common/codec.h"
#include "prehledy/params/param_error.h"

namespace params {

namespace {

QString readRequired(const QString& path) {
    bool ok = false;
    QString text = common::readCp1250File(path, &ok);
    if (!ok)
        throw ParameterError(QStringLiteral("Cannot open file \"%1\".").arg(path));
    return text;
}

} // namespace

ParameterSupport loadSupportFiles(const QString& folder) {
    ParameterSupport s;
    s.parameterLines = common::splitLines(readRequired(folder + QStringLiteral("param.dat")));
    s.initialLines =
        common::splitLines(common::readCp1250File(folder + QStringLiteral("iniho.ini")));
    s.optionalLines = common::splitLines(readRequired(folder + QStringLiteral("nepov_param.dat")));
    s.lockedLines = common::splitLines(readRequired(folder + QStringLiteral("zamceny_param.dat")));
    s.allowedLines = common::splitLines(readRequired(folder + QStringLiteral("pov_opera.dat")));
    const QString links = readRequired(folder + QStringLiteral("kopie_ini_hodnot.txt"));
    s.linkLines = common::splitLines(links);
    s.hasLinks = !links.isEmpty();
    return s;
}

} // namespace params
