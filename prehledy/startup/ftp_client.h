#pragma once
// The FTP client of the version check (libcurl). One client keeps one control connection
// open across its transfers: the first transfer connects and logs in, the following ones
// reuse the connection, and quit() (or the destructor) sends QUIT. Every reply line of the
// server goes to the reply log as it arrives; the commands sent (the password among them)
// are never logged.
//
// Passive or active transfers as the settings say (active offers the address of the control
// connection, that is this computer's address towards the server). With a proxy the client
// connects to the proxy (an FTP gateway) and names the real server in the user name:
// "user@host", or "user@host:port" for a port other than 21. Connecting, each reply and a
// transfer that stops moving time out after the given time (60 s by default).

#include "prehledy/startup/update_settings.h"

#include "common/error.h"

#include <QString>

#include <chrono>
#include <functional>
#include <memory>

namespace prehledy {

class FtpError : public common::Error {
public:
    using common::Error::Error;
};

// Where the client connects and as whom.
struct FtpEndpoint {
    QString host;
    QString port;
    QString user;
    bool operator==(const FtpEndpoint&) const = default;
};
FtpEndpoint ftpEndpoint(const FtpSettings& settings);

class FtpClient {
public:
    using ReplyLog = std::function<void(const QString& line)>;
    // received and total bytes of a download; total is -1 while unknown.
    using Progress = std::function<void(qint64 received, qint64 total)>;

    FtpClient(const FtpSettings& settings, ReplyLog log,
              std::chrono::seconds timeout = std::chrono::seconds(60));
    ~FtpClient();
    FtpClient(const FtpClient&) = delete;
    FtpClient& operator=(const FtpClient&) = delete;

    // The size of a file in the settings' folder on the server (FTP SIZE); -1 when the server
    // does not tell. Throws FtpError.
    qint64 size(const QString& name);

    // Downloads a file of the settings' folder to localPath: written to a temporary file
    // beside it and renamed over it when complete. Throws FtpError (localPath untouched), also
    // when the file has more than maxBytes (a negative maxBytes: no bound).
    void download(const QString& name, const QString& localPath, const Progress& progress = {},
                  qint64 maxBytes = -1);

    // Quits the connection; its reply goes to the log. A later transfer connects again.
    void quit();

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace prehledy
