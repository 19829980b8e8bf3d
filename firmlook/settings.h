#pragma once
// The lookup's own settings, "firmlook.ini" beside the program, section "ARES".

#include <QString>

#include <chrono>

namespace firmlook {

using namespace Qt::StringLiterals;

// Which of the register's interfaces is asked.
enum class Api {
    Xml, // the basic-data service (XML over plain HTTP)
    Rest // the current REST interface (JSON)
};

struct Settings {
    Api api = Api::Xml;
    // Host or host:port of the basic-data service's HTTP server.
    QString server = u"wwwinfo.mfcr.cz"_s;
    // Base address of the REST interface; the company is asked at
    // restUrl + "/ekonomicke-subjekty/" + IČO.
    QString restUrl = u"https://ares.gov.cz/ekonomicke-subjekty-v-be/rest"_s;
    // Longest wait for the connection, and for a whole request from start to the last byte.
    std::chrono::milliseconds connectTimeout{5000};
    std::chrono::milliseconds timeout{15000};
    // The largest answer read; a longer one is a failed request.
    qint64 maxAnswerBytes = 4 * 1024 * 1024;
};

// Keys "Api" ("xml" or "rest"), "Server", "RestUrl", "ConnectTimeout" and "Timeout"
// (seconds, fractions allowed: "0.5" or "0,5"), "MaxAnswerMB" (whole megabytes, 1 to 1024).
// A missing file, key or unusable value keeps the default.
Settings readSettings(const QString& iniPath);

// "http://" + server + the basic-data path and query with the company number
// percent-encoded, so that it cannot add parameters; a plain number stays as it is.
QString requestUrl(const QString& server, const QString& ico);

// The REST interface's address of one company: the number percent-encoded as one path
// segment, so that it can neither climb nor add a query.
QString restRequestUrl(const QString& restUrl, const QString& ico);

// The address of the request that settings make for ico.
QString requestUrl(const Settings& settings, const QString& ico);

} // namespace firmlook
