#pragma once
// The English-mode rewrite of fetched rows, used wherever a run reads the main table's texts.

#include <QString>

#include <functional>

namespace db {
class Query;
}

namespace prehledy {

// English mode: every value of every plain text column of mainTable in the fetched rows of
// the open query loses its diacritics; the table itself is not changed. Columns of other
// tables and expressions stay. progress, when given, hears (row number, row count) after every
// 10th row.
void rewriteWithoutDiacritics(db::Query& query, const QString& mainTable,
                              const std::function<void(int row, int rows)>& progress = {});

} // namespace prehledy
