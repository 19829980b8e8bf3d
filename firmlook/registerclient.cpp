/*
 * Performs one blocking GET through libcurl and turns the body into text for the result files.
 * fetch() collects the raw bytes under a size bound and returns them with whatever status came.
 * fetchAnswer() then applies the status rules of the XML service and answerText() the decoding,
 * while the REST side calls both steps itself because it must look into a 404 body. Failures of
 * set-up, transfer, status or decoding leave as LookupError.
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

// The body so far and its bound; a body that would pass the bound ends the transfer.
struct Body {
    QByteArray bytes;
    qint64 limit = 0;
    bool tooLong = false;
};

// The libcurl write callback, called once per arriving piece. A body of exactly limit bytes still
// passes; the piece that would go beyond it is dropped whole, and tooLong lets fetch() tell this
// stop from other write errors.
size_t appendBody(char* data, size_t size, size_t count, void* target) {
    auto* body = static_cast<Body*>(target);
    const auto n = static_cast<qint64>(size * count);
    if (body->bytes.size() + n > body->limit) {
        body->tooLong = true;
        return 0; // libcurl stops reading and fails with a write error
    }
    body->bytes.append(data, static_cast<qsizetype>(n));
    return size * count;
}

struct CurlDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};

// The static's initialiser runs once per process. If it throws, the static stays uninitialised, so
// the next call tries again.
void initialiseCurl() {
    static const bool done = [] {
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
            throw LookupError(u"knihovnu libcurl nelze připravit"_s);
        return true;
    }();
    (void)done;
}

} // namespace

// The lookahead keeps an existing CR LF as one break: "a\r\nb\nc" becomes "a\r\nb\r\nc", so text
// already converted passes through unchanged.
QString withCrLf(const QString& text) {
    QString out;
    out.reserve(text.size() + text.size() / 32);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\r' || c == u'\n') {
            out += u"\r\n"_s;
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
        } else {
            out += c;
        }
    }
    return out;
}

HttpReply fetch(const QString& url, const Settings& settings, const QByteArray& accept,
                bool allowHttps) {
    initialiseCurl();
    std::unique_ptr<CURL, CurlDeleter> handle(curl_easy_init());
    if (!handle)
        throw LookupError(u"knihovnu libcurl nelze připravit"_s);
    CURL* h = handle.get();
    Body body;
    body.limit = settings.maxAnswerBytes;
    const QByteArray urlBytes = url.toUtf8();
    char errorText[CURL_ERROR_SIZE] = {};
    curl_slist* headers = nullptr;
    const QByteArray acceptHeader = "Accept: " + accept;
    if (!accept.isEmpty())
        headers = curl_slist_append(headers, acceptHeader.constData());
    // Owns the list until fetch() returns or throws; libcurl keeps only the pointer, so the list
    // must outlive the transfer.
    std::unique_ptr<curl_slist, void (*)(curl_slist*)> headerList(headers, curl_slist_free_all);
    curl_easy_setopt(h, CURLOPT_URL, urlBytes.constData());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, allowHttps ? "http,https" : "http");
    curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    // Keeps libcurl from using signals for its time-outs.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(settings.connectTimeout.count()));
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(settings.timeout.count()));
    // An announced length beyond the bound fails before the body is read.
    curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE,
                     static_cast<curl_off_t>(settings.maxAnswerBytes));
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, appendBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorText);
    if (headers)
        curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers);

    const CURLcode result = curl_easy_perform(h);
    // Tested before the general failure, since a stop by appendBody would otherwise be reported as
    // a plain write error. The two conditions cover a body that outgrew the bound and one whose
    // announced length did.
    if (body.tooLong || result == CURLE_FILESIZE_EXCEEDED)
        throw LookupError(
            u"odpověď registru je delší než %1 bajtů (MaxAnswerMB)"_s.arg(settings.maxAnswerBytes));
    if (result != CURLE_OK)
        throw LookupError(
            u"dotaz na registr selhal: "_s +
            QString::fromLocal8Bit(errorText[0] ? errorText : curl_easy_strerror(result)));
    HttpReply reply;
    // A 4xx or 5xx status also arrives here, because libcurl counts a completed HTTP exchange as
    // success unless told otherwise. Judging the status is left to the caller.
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &reply.status);
    reply.body = std::move(body.bytes);
    return reply;
}

QString answerText(const QByteArray& body) {
    // Stateless makes a character cut off at the end of the body an error instead of a wait for
    // more bytes. The conversion runs when its result is assigned to the QString, so hasError()
    // has to come after that.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(body);
    if (utf8.hasError())
        throw LookupError(u"odpověď registru není v kódování UTF-8"_s);
    // The result files are cp1250: characters without a cp1250 form become '?' here, as
    // they will in the files.
    return withCrLf(common::fromCp1250(common::toCp1250(text)));
}

QString fetchAnswer(const QString& url, const Settings& settings) {
    const HttpReply reply = fetch(url, settings);
    if (reply.status >= 400)
        throw LookupError(u"registr odpověděl stavem HTTP %1"_s.arg(reply.status));
    // For example a redirect, which is not followed; lookup() writes the empty text as a
    // communication error.
    if (reply.status != 200)
        return {};
    return answerText(reply.body);
}

} // namespace firmlook
