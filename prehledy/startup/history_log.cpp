/*
 * Gathers the values of one program start and writes them through the main connection that it has
 * just opened. connectAndLog drives the work: it checks the port text, reopens the connection with
 * the new port and database, has currentHistoryRecord collect the values, and counts the columns
 * of historiem to choose the form of the insert. A bad port or a refused connection comes back as
 * false, while an error in the statements after that leaves the function as an exception. The
 * connection also lends its quoting to the statement text, so the insert is built for that very
 * connection.
 */
#include "prehledy/startup/history_log.h"

#include "db/connection.h"
#include "db/query.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QSysInfo>

#include <arpa/inet.h>
#include <netdb.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace prehledy {
namespace {

// Shared by both times of the record, so they compare as plain text; without an AM/PM part hh
// counts to 23, so five past two in the afternoon reads 14:05:00.
const QString timestampFormat = u"yyyy-MM-dd hh:mm:ss"_s;

// A variable that is set but empty counts as missing and gives the fallback.
QString environmentOr(const char* name, const QString& fallback) {
    const QString value = qEnvironmentVariable(name);
    return value.isEmpty() ? fallback : value;
}

} // namespace

QString computerUser() {
    QString name = environmentOr("USERNAME", qEnvironmentVariable("USER"));
    if (!name.isEmpty())
        return name;
    // A service or cron start may set neither: the login name of the process's user.
    if (const passwd* entry = getpwuid(geteuid()))
        name = QString::fromLocal8Bit(entry->pw_name);
    // Still empty when the effective user id has no entry in the user database; the record is then
    // written with an empty user.
    return name;
}

namespace {

// Qt knows the file path only while an application object exists; before that the kernel's link to
// the running executable is resolved instead.
QString executablePath() {
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
    return QFileInfo(u"/proc/self/exe"_s).canonicalFilePath();
}

} // namespace

QString lastIpv4Address(const QString& hostName) {
    // The braces zero the fields that are not set below, as getaddrinfo requires of its hints.
    addrinfo hints{};
    hints.ai_family = AF_INET;
    // Without a fixed socket type the resolver may list the same address once for each type.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* answer = nullptr;
    if (hostName.isEmpty() ||
        getaddrinfo(hostName.toLocal8Bit().constData(), nullptr, &hints, &answer) != 0)
        return QString();
    QString last;
    for (addrinfo* a = answer; a; a = a->ai_next) {
        char text[INET_ADDRSTRLEN] = {};
        const auto* address = reinterpret_cast<const sockaddr_in*>(a->ai_addr);
        if (inet_ntop(AF_INET, &address->sin_addr, text, sizeof text))
            last = QString::fromLatin1(text);
    }
    // The list belongs to the resolver and is released once, after the loop; last holds its own
    // copy of the text.
    freeaddrinfo(answer);
    return last;
}

HistoryRecord currentHistoryRecord(const QString& module, const QString& centre,
                                   const QString& pcNumber) {
    HistoryRecord r;
    r.modul = module;
    r.pc = pcNumber;
    r.stredisko = centre;
    r.datumcas = QDateTime::currentDateTime().toString(timestampFormat);
    const QString hostName = QSysInfo::machineHostName();
    r.ipadr = lastIpv4Address(hostName);
    r.computeruser = computerUser();
    r.computername = environmentOr("COMPUTERNAME", hostName);
    // A path that cannot be resolved has no valid modification time, and the text is then empty.
    r.mdatumcas = QFileInfo(executablePath()).lastModified().toString(timestampFormat);
    r.mverze = QString::fromUtf8(PREHLEDY_VERSION);
    return r;
}

QString historyInsertStatement(const db::Connection& connection, const HistoryRecord& record,
                               int columnCount) {
    auto q = [&connection](const QString& value) { return connection.quote(value); };
    // Positional values must match the table's column order: null, module, PC, centre, an empty
    // text, time, address, user and computer name make nine. The executable's time and version
    // have no place in this form.
    if (columnCount == 9)
        return u"insert into historiem values\r\n"_s + u"(null, \""_s + q(record.modul) +
               u"\",\""_s + q(record.pc) + u"\",\""_s + q(record.stredisko) + u"\",\"\",\""_s +
               q(record.datumcas) + u"\",\r\n"_s + u"\""_s + q(record.ipadr) + u"\",\""_s +
               q(record.computeruser) + u"\",\""_s + q(record.computername) + u"\")"_s;
    return u"insert into historiem \r\n"_s + u"set modul = \""_s + q(record.modul) +
           u"\", pc = \""_s + q(record.pc) + u"\", stredisko = \""_s + q(record.stredisko) +
           u"\",\r\n"_s + u"datumcas = \""_s + q(record.datumcas) + u"\",\r\n"_s + u"ipadr = \""_s +
           q(record.ipadr) + u"\", computeruser = \""_s + q(record.computeruser) +
           u"\", computername = \""_s + q(record.computername) + u"\",\r\n"_s +
           u"mdatumcas = \""_s + q(record.mdatumcas) + u"\", mverze=\""_s + q(record.mverze) +
           u"\""_s;
}

bool connectAndLog(db::Connection& connection, const QString& portText, const QString& database,
                   const QString& module, const QString& centre, const QString& pcNumber,
                   QString* failure) {
    bool portOk = false;
    // The whole trimmed text must be a number: " 3306 " passes, while an empty text, "3306a" and
    // "-1" fail; 65536 parses but is stopped by the range check.
    const uint port = portText.trimmed().toUInt(&portOk);
    if (!portOk || port > 65535) {
        if (failure)
            *failure = u"SQLport \"%1\" není číslo portu"_s.arg(portText);
        return false;
    }
    // The old session is closed first, so that the new port and database apply to the one opened
    // below.
    if (connection.isConnected())
        connection.disconnect();
    connection.settings().port = port;
    connection.settings().database = database;
    try {
        connection.connect();
    } catch (const db::Error& e) {
        if (failure)
            *failure = QString::number(e.number()) + u' ' + e.text();
        return false;
    }
    if (!connection.isConnected())
        return false;

    const HistoryRecord record = currentHistoryRecord(module, centre, pcNumber);
    // SHOW COLUMNS returns one row for each column, so the row count is the column count that
    // selects the insert's form.
    db::Query columns(connection, u"SHOW COLUMNS FROM historiem"_s);
    columns.open();
    const int columnCount = int(columns.rowCount());
    columns.close();
    // The connection runs without strict checks from its opening on (db::Connection), so a PC
    // number too long for the host's column is cut instead of refused.
    connection.execute(historyInsertStatement(connection, record, columnCount));
    return true;
}

} // namespace prehledy
