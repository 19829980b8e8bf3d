#pragma once
// The remote table copy of a definition with connect_sql: a table of a second database is
// copied, structure and rows, into the main database before the run goes on.

#include "common/error.h"

#include <QString>

namespace db {
class Connection;
class ScriptProcessor;
} // namespace db

namespace prehledy {

struct RemoteCopy {
    QString connect_sql;   // five lines: host, port, database, user, password
    QString connect_query; // script run on the second database first
    QString connect_table; // the table copied
};

class RemoteCopyError : public common::Error {
public:
    using common::Error::Error;
};

// Copies connect_table from the second database into the main one: runs connect_query and the
// program folder's "sql/struktura.sql" (with %databaze% and %tabulka% filled in) on the second
// connection, reads the creating statement from _struktura.prikaz, drops and re-creates the
// local table and appends every source row by column position. The processor is pointed back
// at main afterwards and the second connection is disconnected, also after an error.
// Throws RemoteCopyError (connect_sql incomplete, "sql/struktura.sql" missing) or db::Error.
void copyRemoteTable(const RemoteCopy& copy, db::Connection& main, db::Connection& second,
                     db::ScriptProcessor& processor);

} // namespace prehledy
