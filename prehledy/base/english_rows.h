#pragma once
// The English-mode rewrite of fetched rows, used wherever a run reads the main table's texts.

#include <QString>

namespace db {
class Query;
}

namespace prehledy {

// English mode: every value of every plain text column of mainTable in the fetched rows of
// the open query loses its diacritics; the table itself is not changed. Columns of other
// tables and expressions stay.
void rewriteWithoutDiacritics(db::Query& query, const QString& mainTable);

} // namespace prehledy
