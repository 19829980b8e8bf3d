#pragma once
// The catalogue tables: the check at start-up that finds def_prehledy, creates the companion
// tables def_run and def_ini when they are missing and brings def_prehledy to the current
// set of columns.

#include "prehledy/base/catalogue_names.h"

#include <QString>

namespace db {
class Connection;
}

namespace prehledy {

// Checks and upgrades the catalogue on the main connection. Returns true when folder mode
// applies: the database has no definitions table (nothing is then created or changed).
// Otherwise creates a missing run log and ini table (MyISAM, cp1250), adds the missing
// column groups to the definitions table step by step (an existing table of any layout is
// never altered where its step's first column exists; def_run and def_ini never) and trims
// the titles. A database error (db::Error) stops it; steps done stay done.
bool checkAndUpgradeCatalogue(db::Connection& connection, const CatalogueTableNames& names = {});

} // namespace prehledy
