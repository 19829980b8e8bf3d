#pragma once
// The names of the catalogue tables in the host's database.

#include <QString>

namespace prehledy {

struct CatalogueTableNames {
    QString definitions = QStringLiteral("def_prehledy"); // report definitions
    QString iniValues = QStringLiteral("def_ini");        // remembered parameter values
    QString runLog = QStringLiteral("def_run");           // one row per report run
};

} // namespace prehledy
