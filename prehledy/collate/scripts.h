#pragma once
// The definition's scripts in the stages of a run: the opening script, the preparation
// script, the main query and the main table.

#include "common/error.h"

#include <QString>
#include <QStringList>

namespace db {
class Query;
class ScriptProcessor;
} // namespace db

namespace prehledy {

// A script file as the script processor holds it: its lines, every one ended by CR LF.
// A missing file throws ScriptFileError.
QString loadScriptFile(const QString& path);

// Opening scripts of up to this many characters (as held) are not run.
constexpr int openingScriptMinimum = 20;

// "Data preparation": loads "uvod.sql" of the report folder into the processor and runs it
// when it holds more than 20 characters; then loads "pripr.sql" without running it.
// Returns whether the opening script was run. db::Error of the script passes through.
bool prepareScripts(db::ScriptProcessor& processor, const QString& reportFolder);

// Opens the main query with the text of "dotaz.sql" of the report folder; true when it
// returned rows.
bool openMainQuery(db::Query& mainQuery, const QString& reportFolder);

// main_table: in the SQL with CR and LF made blanks and a blank added, the 30 characters after
// the first " from " (lower case), leading blanks removed, cut at the first blank.
QString findMainTable(const QString& sql);

// "Soubor nelze načíst: " and the path; the place names the file.
class ScriptFileError : public common::Error {
public:
    explicit ScriptFileError(const QString& path);
};

} // namespace prehledy
