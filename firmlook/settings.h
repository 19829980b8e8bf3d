#pragma once
// The lookup's own settings, "firmlook.ini" beside the program, section "ARES".

#include <QString>

#include <chrono>

namespace firmlook {

using namespace Qt::StringLiterals;

struct Settings {
    // Host or host:port of the register's HTTP server.
    QString server = u"wwwinfo.mfcr.cz"_s;
    // Longest wait for the connection, and for a whole request from start to the last byte.
    std::chrono::milliseconds connectTimeout{5000};
    std::chrono::milliseconds timeout{15000};
};

// Keys "Server", "ConnectTimeout" and "Timeout" (seconds, fractions allowed: "0.5" or
// "0,5"). A missing file, key or unusable value keeps the default.
Settings readSettings(const QString& iniPath);

// "http://" + server + the register's basic-data path and query with the company number
// percent-encoded, so that it cannot add parameters; a plain number stays as it is.
QString requestUrl(const QString& server, const QString& ico);

} // namespace firmlook
