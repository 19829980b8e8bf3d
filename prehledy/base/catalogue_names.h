#pragma once
// The names of the catalogue tables in the host's database.

#include <QString>

namespace prehledy {

using namespace Qt::StringLiterals;

struct CatalogueTableNames {
    QString definitions = u"def_prehledy"_s; // report definitions
    QString iniValues = u"def_ini"_s;        // remembered parameter values
    QString runLog = u"def_run"_s;           // one row per report run
};

} // namespace prehledy
