#pragma once
// The parameter support files of a report folder, read once per run before the dialog is built.

#include <QString>
#include <QStringList>

namespace params {

struct ParameterSupport {
    QStringList parameterLines; // "param.dat"
    QStringList initialLines;   // "iniho.ini" (after the copy from linked reports)
    QStringList optionalLines;  // "nepov_param.dat"
    QStringList lockedLines;    // "zamceny_param.dat"
    QStringList allowedLines;   // "pov_opera.dat"
    QStringList linkLines;      // "kopie_ini_hodnot.txt"
    bool hasLinks = false;      // "kopie_ini_hodnot.txt" holds any text
};

// Reads the files of folder (path with a trailing '/'). A missing "iniho.ini" gives no initial
// values; any other missing file throws ParameterError.
ParameterSupport loadSupportFiles(const QString& folder);

} // namespace params
