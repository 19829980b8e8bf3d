#pragma once
// The module history record: each start of the program is written into the host
// application's table historiem. Writing it is also the test of the main connection.

#include <QString>

namespace db {
class Connection;
}

namespace prehledy {

// The values of one history record, as texts.
struct HistoryRecord {
    QString modul;        // module name
    QString pc;           // pc_number
    QString stredisko;    // centre
    QString datumcas;     // now, "yyyy-MM-dd hh:mm:ss"
    QString ipadr;        // last IPv4 address of this computer's name; empty when unresolved
    QString computeruser; // computerUser()
    QString computername; // COMPUTERNAME, else the host name
    QString mdatumcas;    // modification time of the executable, "yyyy-MM-dd hh:mm:ss"
    QString mverze;       // version of the executable, four parts joined by "."
};

// The record of this start, gathered from the clock, the environment and the executable.
HistoryRecord currentHistoryRecord(const QString& module, const QString& centre,
                                   const QString& pcNumber);

// USERNAME when set, else USER, else the login name of the process's user.
QString computerUser();

// The last IPv4 address that the name resolves to, in dotted decimal form; empty when the
// name does not resolve.
QString lastIpv4Address(const QString& hostName);

// The insert for a historiem of columnCount columns: nine columns take the positional form
// (the fifth value empty), any other count the form with named columns. Every value is
// escaped with the connection's quoting inside the statement's double quotes.
QString historyInsertStatement(const db::Connection& connection, const HistoryRecord& record,
                               int columnCount);

// Connect and log: sets the connection's port (the whole number of portText) and database,
// opens it and, once open, writes the history record and switches the connection to an
// empty SQL mode. Returns false when the connection did not open (or portText is not a
// port number); failure then receives the reason (the server's number and text). A missing
// historiem or a failing insert throws db::Error; the connection stays open then.
bool connectAndLog(db::Connection& connection, const QString& portText, const QString& database,
                   const QString& module, const QString& centre, const QString& pcNumber,
                   QString* failure = nullptr);

} // namespace prehledy
