#pragma once
// The SQL scripts of a definition: uvod, pripr (its placeholders filled from the initial values
// as a run fills them), dotaz, pripr_graf, dotaz_graf, dotaz_xls, xml_sql, and connect_query on
// the second server of connect_sql. Each is split as the script processor splits it and every
// statement is given to the server's parser without running it (prepared, then closed); a
// statement the server cannot prepare is listed as not checked, never run. Tables and columns
// the statements read must exist (or be made by an earlier statement of the run).
//
// Where: "pripr:2" is the statement's position in its script counted from 0, as the script
// processor's error box counts it (the text says so); a query sent whole is named by its column
// alone ("dotaz"). The server's answer:
//   1064, 1149 syntax, 1065 empty, other refusals of the parser    sql_statement  error
//   1146 table, 1054/1109 column, 1049 database, 1305 function     sql_object     error
//     ... of a table the run makes first (an earlier statement,   sql_object     not_checked
//         the remote copy), after CALL, EXECUTE or USE of another
//         database
//   1295 cannot be prepared; CALL; rights the check's user lacks; sql_statement  not_checked
//     HANDLER ... READ (through a handler only a run opens)
//   prepared, but "?" outside quotes (refused as text)             sql_statement  error
//   CREATE TABLE of a table there (no IF NOT EXISTS), DROP TABLE   sql_object     error
//     of one not there (no IF EXISTS): 1050 / 1051 when run
//   an insert into a made table naming a column it lacks (1054)    sql_object     error
//     or filling another number of columns (1136)                  sql_statement  error
// A table the run makes is known by its columns (CREATE TABLE x (definitions), CREATE TABLE x
// [AS] SELECT: the query's prepared columns, LIKE, RENAME, ALTER TABLE); a later statement that
// reads it is prepared with the table replaced by "(select NULL as `a`, ...) as `x`", and an
// insert into, an update of or a delete from it by what it reads. Only ever prepared.
//
// Preparing executes nothing (the server parses and resolves only: a stored function that
// writes, a trigger, INTO OUTFILE, FOR UPDATE, GET_LOCK, NEXTVAL, SLEEP, SET GLOBAL, CALL, DO are
// left as they are; EXECUTE IMMEDIATE and PREPARE are refused, 1295). The one kind of the
// author's statement that is run is the reading query of a parameter (a T list, a condition's
// lookup) that the initial values need, and only as db::runReadOnly runs it; one it refuses
// gives no rows. The second server's connection runs no session statements of the host.

#include "prehledy/check/check_context.h"
#include "prehledy/check/definition.h"
#include "prehledy/check/finding.h"

#include <QStringList>

#include <optional>

namespace check {

// The result columns of the queries that feed the templates, as the server announced them for
// the prepared statement; nullopt where they could not be learned without running (the query
// reads a table the scripts make first, or the server cannot prepare it).
struct QueryColumns {
    std::optional<QStringList> main;  // dotaz
    std::optional<QStringList> graph; // dotaz_graf (graf "A" only)
};

// The longest a statement of the check may take on a server (its session's bound, see
// db::boundStatementTime): a prepare or a reading query that takes longer is stopped there.
inline constexpr unsigned int statementSeconds = 30;
// The longest the check waits for any answer of a server (the client's own bound, for what the
// session's bound does not stop, such as a prepare): the connection is then given up.
inline constexpr unsigned int answerSeconds = 2 * statementSeconds;

QueryColumns checkScripts(const Definition& definition, CheckContext& context, Findings& findings);

} // namespace check
