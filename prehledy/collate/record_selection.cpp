/*
 * Lets the person narrow the main query to picked rows before a report runs. The picked rows are
 * copied into a temporary table, and the query's SQL is then rewritten to read from it.
 */
#include "prehledy/collate/record_selection.h"

#include "prehledy/base/session.h"
#include "prehledy/collate/scripts.h"
#include "prehledy/ui/wait_cursor.h"

#include "common/text.h"
#include "db/query.h"
#include "db/row_editor.h"

using namespace Qt::StringLiterals;

namespace prehledy::collate {

namespace {
const QString selectionTable = u"_uvyber"_s;
}

bool selectRecords(Session& session, RunContext& context) {
    db::Query& query = session.mainQuery();
    std::optional<QList<qint64>> rows;
    {
        CursorPause normal; // the person works in the dialog
        rows = session.interaction().selectRecords(query);
    }
    if (!rows)
        return false;
    if (!rows->isEmpty())
        redirectToSelection(query, *rows);
    // Read after the redirect, so it names the table the query now uses.
    context.main_table = findMainTable(query.sql());
    return true;
}

QString redirectToSelection(db::Query& query, const QList<qint64>& rows) {
    WaitCursor wait;
    db::Connection& c = query.connection();
    c.execute(u"drop temporary table if exists "_s + selectionTable);
    c.execute(u"create temporary table "_s + selectionTable + u" "_s + query.sql());
    // Creating the table from the query brings its columns and all its rows; emptying it leaves
    // just the structure.
    c.execute(u"delete from "_s + selectionTable);
    db::TableEditor target(c, selectionTable);
    for (const qint64 row : rows) {
        query.setRecNo(row);
        target.copyCurrentRow(query);
    }
    const QString mainTable = findMainTable(query.sql());
    // Closed only after copying, since the loop above moves through the open result.
    query.close();
    query.setSql(common::replaceAll(query.sql(), mainTable, selectionTable));
    query.open();
    return mainTable;
}

} // namespace prehledy::collate
