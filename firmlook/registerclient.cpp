/*
 * Performs one blocking HTTP GET with libcurl and turns the body into text that the cp1250 result
 * files can hold. A call makes its own handle, gathers the body through a callback, and then
 * checks in turn the transfer, the status and the encoding, so an error page is never decoded.
 */
#include "firmlook/registerclient.h"

#include "common/codec.h"
#include "firmlook/lookuperror.h"

#include <QByteArray>
#include <QStringDecoder>

#include <curl/curl.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace firmlook {
namespace {

// libcurl calls this for each block received; returning any other number than size * count would
// make it abort the transfer.
size_t appendBody(char* data, size_t size, size_t count, void* target) {
    static_cast<QByteArray*>(target)->append(data, static_cast<qsizetype>(size * count));
    return size * count;
}

struct CurlDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};

void initialiseCurl() {
    // The static makes this run once per process; if the initialisation throws, the next call
    // tries again.
    static const bool done = [] {
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
            throw LookupError(u"libcurl could not be initialised"_s);
        return true;
    }();
    (void)done;
}

} // namespace

QString withCrLf(const QString& text) {
    QString out;
    out.reserve(text.size() + text.size() / 32);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\r' || c == u'\n') {
            out += u"\r\n"_s;
            // Skips the LF of a CR LF pair, so that "a\r\n\nb" keeps two line breaks and does not
            // get three.
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
        } else {
            out += c;
        }
    }
    return out;
}

QString fetchAnswer(const QString& url, const Settings& settings) {
    initialiseCurl();
    std::unique_ptr<CURL, CurlDeleter> handle(curl_easy_init());
    if (!handle)
        throw LookupError(u"libcurl handle could not be created"_s);
    CURL* h = handle.get();
    QByteArray body;
    const QByteArray urlBytes = url.toUtf8();
    char errorText[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(h, CURLOPT_URL, urlBytes.constData());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http");
    curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    // Keeps libcurl from using signals for its time-outs.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(settings.connectTimeout.count()));
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(settings.timeout.count()));
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, appendBody);
    // libcurl keeps bare pointers to body and errorText, so both must outlive the transfer.
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorText);

    const CURLcode result = curl_easy_perform(h);
    if (result != CURLE_OK)
        throw LookupError(
            u"request failed: "_s +
            QString::fromLocal8Bit(errorText[0] ? errorText : curl_easy_strerror(result)));
    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    if (status >= 400)
        throw LookupError(u"register answered with HTTP status %1"_s.arg(status));
    // Redirects are not followed, so a 302 ends here as an empty answer, just like a 204.
    if (status != 200)
        return {};

    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The conversion happens on assignment to a QString, so hasError() has to be asked after this
    // line.
    const QString text = utf8(body);
    if (utf8.hasError())
        throw LookupError(u"register answer is not valid UTF-8"_s);
    // The result files are cp1250: characters without a cp1250 form become '?' here, as
    // they will in the files.
    return withCrLf(common::fromCp1250(common::toCp1250(text)));
}

} // namespace firmlook
