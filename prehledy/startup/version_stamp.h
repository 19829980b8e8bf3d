#pragma once
// Build stamps of the version check and the texts of its small logs. A stamp is
// "yyyy-mm-dd hh:nn:ss": the remote one comes from the server's version file, the local one
// from the modification time of the program's executable. Dates are formatted with explicit
// patterns; the process's locale is never changed.

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace prehledy {

// The remote stamp of a version file: the third TAB-separated field of the second line, cut
// to its first 19 characters. A missing line or field gives an empty or short stamp.
QString remoteStamp(const QString& versionFileText);

// The local stamp of a modification time: "yyyy-MM-dd hh:mm:ss".
QString localStamp(const QDateTime& modified);

// The local stamp of a file (the program's executable); empty when it does not exist.
QString fileStamp(const QString& path);

// True when the remote stamp is newer: both without blanks, '-' and ':', compared character
// by character. A remote stamp shorter than the local one (a short or missing version line)
// is never newer.
bool isNewerStamp(const QString& remote, const QString& local);

// The two lines of "verze.log".
QStringList versionLogLines(const QString& local, const QString& remote);

// The line that "..\updlog\prehledy.log" gets for an installed update:
// "dd.MM.yyyy hh:mm:ss - NOVÁ VERZE programu".
QString updateLogLine(const QDateTime& when);

} // namespace prehledy
