#pragma once
// What the run driver calls for a report's parameters, in the order of a run:
//   loadSupportFiles (support_files.h), copyFromLinkedReports, buildEntries, the parameter
//   dialog through the Interaction, collateParameters, saveRememberedValues.
// Web runs call fillWebRememberedValues before the support files are read.
// Errors: ParameterError (param_error.h) and db::Error pass to the driver.

#include "prehledy/params/conditions.h"
#include "prehledy/params/entries.h"
#include "prehledy/params/support_files.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace db {
class Connection;
} // namespace db
namespace prehledy {
class Interaction;
}

namespace params {

using namespace Qt::StringLiterals;

// The question of the copy from linked reports (Czech in both languages).
inline const QString copyQuestion = u"Převzít hodnoty parametrů z připojeného přehledu?"_s;

// When the support files link to other reports' values, asks copyQuestion (caption "Prehledy",
// buttons "převzít" and "storno") and on "převzít" copies the values remembered for pcNumber
// into support.initialLines. Nobody answers in a run without a person (web mode): nothing is
// asked and nothing copied there.
void copyFromLinkedReports(ParameterSupport& support, db::Connection& connection,
                           const QString& pcNumber, prehledy::Interaction& interaction);

// The entries of the run: definitions, flags and initial values; T lists read over connection.
ParameterEntries buildEntries(const ParameterSupport& support, bool english,
                              db::Connection& connection);

// The data collation: conditions built from the entries and put into the preparation script,
// which is saved as "hotov.sql" in reportFolder and handed to runScript. Returns the
// condition summary.
QString collateParameters(const ParameterEntries& entries, const QString& preparationScript,
                          const HostPlaceholders& host, db::Connection& connection,
                          const QString& reportFolder,
                          const std::function<void(const QString& script)>& runScript);

// Remembered values: "iniho.ini" of reportFolder and the row of def_ini for the PC and the
// definition (inserted or updated). Returns the lines written.
QStringList saveRememberedValues(const ParameterEntries& entries, db::Connection& connection,
                                 const QString& reportFolder, int definitionId,
                                 const QString& pcNumber);

// The typed values kept for the next dialog after the collation failed: "iniho.ini" of
// reportFolder only (no def_ini row is written for values that did not collate).
void keepTypedValues(const ParameterEntries& entries, const QString& reportFolder);

// Web mode: "iniho.ini" of reportFolder gets the values remembered for webPc (any PC with
// ignorePc); an empty answer leaves it empty.
void fillWebRememberedValues(db::Connection& connection, const QString& reportFolder,
                             int definitionId, const QString& webPc, bool ignorePc);

// Adapters of the connection for the plain logic.
Lookup connectionLookup(db::Connection& connection);
ListQuery connectionListQuery(db::Connection& connection);
Quote connectionQuote(db::Connection& connection);

} // namespace params
