#pragma once
// Transfer of report templates and PDF attachments between blob columns and files. The
// report engine works with files; templates live byte for byte in the definition row.
// Every failure leaves as an exception (db::Error from the database, TemplateFileError for
// files), so that the run ends with its text.

#include "common/error.h"

#include <QString>

namespace db {
class Connection;
class Query;
} // namespace db

namespace prehledy::render {

class TemplateFileError : public common::Error {
public:
    using common::Error::Error;
};

// Column `sesta` of the query's current row written to file; a NULL column copies the default
// template program folder + "vzor.fr3" instead (nothing happens when that is missing).
void zblobu(const db::Query& query, const QString& file);
// The same for `sesta_graf` and "vzor_graf.fr3".
void zblobu2(const db::Query& query, const QString& file);
// The named blob column of the current record written to file; a NULL column writes nothing.
void zblobupdf(const db::Query& query, const QString& column, const QString& file);

// The file written into column `sesta` (`sesta_graf`) of the query's current row of `table`,
// which is found by the row's `id`. The file is read whole first: when it cannot be read the
// row is not changed.
void doblobu(db::Connection& connection, const QString& table, const db::Query& query,
             const QString& file);
void doblobu2(db::Connection& connection, const QString& table, const db::Query& query,
              const QString& file);

} // namespace prehledy::render
