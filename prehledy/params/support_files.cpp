/*
 * Reads the parameter files of a report folder into line lists, stopping with a ParameterError
 * that names the first required file it cannot open.
 */
#include "prehledy/params/support_files.h"

#include "common/codec.h"
#include "prehledy/params/param_error.h"

using namespace Qt::StringLiterals;

namespace params {

namespace {

QString readRequired(const QString& path) {
    bool ok = false;
    QString text = common::readCp1250File(path, &ok);
    if (!ok)
        throw ParameterError(u"Soubor \"%1\" nelze otevřít."_s.arg(path),
                             u"Cannot open file \"%1\"."_s.arg(path));
    return text;
}

} // namespace

ParameterSupport loadSupportFiles(const QString& folder) {
    ParameterSupport s;
    s.parameterLines = common::splitLines(readRequired(folder + u"param.dat"_s));
    // Read without the ok flag: a report that has no remembered values yet is a normal case, not
    // an error.
    s.initialLines = common::splitLines(common::readCp1250File(folder + u"iniho.ini"_s));
    s.optionalLines = common::splitLines(readRequired(folder + u"nepov_param.dat"_s));
    s.lockedLines = common::splitLines(readRequired(folder + u"zamceny_param.dat"_s));
    s.allowedLines = common::splitLines(readRequired(folder + u"pov_opera.dat"_s));
    const QString links = readRequired(folder + u"kopie_ini_hodnot.txt"_s);
    s.linkLines = common::splitLines(links);
    // Tested on the raw text, before the split into lines, so a file with nothing but a line break
    // already counts as having links.
    s.hasLinks = !links.isEmpty();
    return s;
}

} // namespace params
