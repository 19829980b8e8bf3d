/*
 * Picks the main table's plain text columns once from the field descriptions, then walks the
 * fetched rows with the query's own cursor and rewrites those columns in place.
 */
#include "prehledy/base/english_rows.h"

#include "common/text.h"
#include "db/query.h"

namespace prehledy {

void rewriteWithoutDiacritics(db::Query& query, const QString& mainTable,
                              const std::function<void(int row, int rows)>& progress) {
    // The table name as the query's fields carry it (a database prefix and backticks dropped).
    QString table = mainTable;
    table.remove(u'`');
    // The part after the last dot: `a`.`b` gives b, and a name without a dot stays whole.
    table = table.section(u'.', -1);
    QList<int> columns;
    for (int i = 0; i < query.fieldCount(); ++i) {
        const db::Field& field = query.field(i);
        const bool ofTable = field.orgTable.compare(table, Qt::CaseInsensitive) == 0 ||
                             field.table.compare(table, Qt::CaseInsensitive) == 0;
        if (field.isPlainText() && ofTable)
            columns << i;
    }
    if (columns.isEmpty())
        return;
    const int rows = static_cast<int>(query.rowCount());
    int row = 0;
    for (query.first(); !query.eof(); query.next()) {
        // NULL stays NULL instead of turning into an empty text.
        for (int column : columns)
            if (!query.isNull(column))
                query.setValue(column, common::withoutDiacritics(query.text(column)));
        // With 25 rows progress hears 10 and 20 but no final 25.
        if (++row % 10 == 0 && progress)
            progress(row, rows);
    }
    // Leaves the cursor on the first row for the next reader; the early return above does not move
    // it.
    query.first();
}

} // namespace prehledy
