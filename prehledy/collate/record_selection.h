#pragma once
// Record selection before printing: the person picks the rows of the main query that go into
// the report, and the main query is pointed at the picked ones.

#include "prehledy/base/run_context.h"

#include <QList>
#include <QString>

namespace db {
class Query;
}

namespace prehledy {

class Session;

namespace collate {

// Shows the record selection over the session's main query. False for "storno" (the run
// stops). With rows marked, the main query reads them from "_uvyber" afterwards and
// context.main_table is "_uvyber"; with none marked the main query stays as it is.
bool selectRecords(Session& session, RunContext& context);

// The marked rows (record numbers from 1) of the open query copied into the temporary table
// "_uvyber" of its connection, made anew from the query's SQL; then every occurrence of the
// main table in the SQL (letter case ignored) is replaced by "_uvyber" and the query opened
// again. Returns the main table found. db::Error of a query that cannot be copied passes.
QString redirectToSelection(db::Query& query, const QList<qint64>& rows);

} // namespace collate
} // namespace prehledy
