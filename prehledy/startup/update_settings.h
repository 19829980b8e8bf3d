#pragma once
// The settings of the version check: the update server from section LogOn of the host's
// "..\kalvor05.ini" (whatever the host; a missing file or key takes the default), the default
// server and password from the program's own "prehledy.INI" section Defaults (keys FTP and
// FTPpassword; no password is compiled in), and the public key that installers must be signed
// with (section Update key PublicKey).

#include <QString>

namespace prehledy {

struct FtpSettings {
    QString host;        // FTP; default [Defaults] FTP of prehledy.INI
    QString port;        // FTPport, as written; default "21"
    QString user;        // FTPuser; default "tanvik"
    QString password;    // FTPpassword; default [Defaults] FTPpassword of prehledy.INI
    bool passive = true; // FTPpassive: a whole number, 0 is false; anything else keeps true
    QString proxyHost;   // FTPprox; empty: no proxy
    QString proxyPort;   // FTPproxport; empty: "21" when a proxy is set
    QString directory;   // FTPdir; default "tanvik/kalvor05"

    // The proxy's port: FTPproxport, or "21" when it is empty.
    QString effectiveProxyPort() const;
};

// programFolder: the program folder with a trailing '/'.
FtpSettings readFtpSettings(const QString& programFolder);

// [Update] PublicKey of the program's own settings file, trimmed; empty when none is set.
QString readUpdatePublicKey(const QString& programFolder);

// The most bytes that the version file "setupps.ver" and the installer's signature may have:
// [Update] SmallFileLimitKB of the program's own settings file (16 when missing or not a
// positive whole number) times 1024.
qint64 readSmallFileLimit(const QString& programFolder);

// The program's own settings file in programFolder: "prehledy.INI", or "prehledy.ini" when
// only that one exists.
QString ownSettingsFileIn(const QString& programFolder);

} // namespace prehledy
