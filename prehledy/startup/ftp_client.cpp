/*
 * Asks an FTP server for file sizes and downloads files through libcurl, passing the server's
 * replies to a log line by line. The first request opens one libcurl handle with the login,
 * timeouts and debug function, and later requests reuse it and its connection until it is closed.
 * Each request therefore has to put back the options it changed, or the next one would run with
 * them. Failures come out as FtpError, and closing, by quit() or the destructor, says goodbye to
 * the server in a way the log can see.
 */
#include "prehledy/startup/ftp_client.h"

#include "common/codec.h"

#include <QSaveFile>
#include <QUrl>

#include <curl/curl.h>

using namespace Qt::StringLiterals;

namespace prehledy {
namespace {

// The static local makes this run once per process, even with several threads. When it throws, the
// static stays unset and the next call tries again.
void initialiseCurl() {
    static const bool done = [] {
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
            throw FtpError(u"libcurl could not be initialised"_s);
        return true;
    }();
    (void)done;
}

// Reports everything as taken. Without a write function libcurl would send the data to standard
// output.
size_t discardBody(char*, size_t size, size_t count, void*) {
    return size * count;
}

// Where a download goes, and how much of it may come.
struct DownloadTarget {
    QSaveFile& file;
    qint64 maxBytes; // negative: no bound
    qint64 received = 0;
    bool tooLarge = false;
};

// Called for each chunk; a return other than the chunk's size makes libcurl fail the transfer. The
// bound is checked before writing: with maxBytes 100 and 80 bytes received, a chunk of 30 makes
// 110 and none of it is written.
size_t writeToFile(char* data, size_t size, size_t count, void* target) {
    auto& t = *static_cast<DownloadTarget*>(target);
    const qint64 bytes = static_cast<qint64>(size * count);
    t.received += bytes;
    if (t.maxBytes >= 0 && t.received > t.maxBytes) {
        t.tooLarge = true;
        return 0; // ends the transfer
    }
    return t.file.write(data, bytes) == bytes ? size * count : 0;
}

// libcurl gives a total of 0 while the size is unknown, which is passed on as -1. Returning
// anything but 0 would abort the transfer.
int reportProgress(void* target, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t) {
    const auto& progress = *static_cast<const FtpClient::Progress*>(target);
    if (progress)
        progress(static_cast<qint64>(now), total > 0 ? static_cast<qint64>(total) : -1);
    return 0;
}

} // namespace

// With a proxy, the connection and login go to the proxy, and the real server travels in the user
// name: user "u" on host "h" becomes "u@h", or "u@h:2121" when the port is 2121 instead of 21.
FtpEndpoint ftpEndpoint(const FtpSettings& settings) {
    if (settings.proxyHost.trimmed().isEmpty())
        return {settings.host, settings.port, settings.user};
    QString server = settings.host;
    if (settings.port.trimmed() != u"21"_s)
        server += u':' + settings.port.trimmed();
    return {settings.proxyHost.trimmed(), settings.effectiveProxyPort(),
            settings.user + u'@' + server};
}

struct FtpClient::State {
    FtpSettings settings;
    FtpEndpoint endpoint;
    ReplyLog log;
    std::chrono::seconds timeout;
    CURL* handle = nullptr;
    QByteArray pending; // a reply line not complete yet
    // libcurl keeps a pointer to this buffer, so it must live as long as the handle.
    char errorText[CURL_ERROR_SIZE] = {};

    // Server replies arrive as incoming header data; each complete line is one log line.
    static int onDebug(CURL*, curl_infotype type, char* data, size_t size, void* self) {
        if (type == CURLINFO_HEADER_IN)
            static_cast<State*>(self)->takeReply(QByteArray(data, static_cast<qsizetype>(size)));
        return 0;
    }

    // Data may end in the middle of a line, so the rest waits in pending for the next call. Empty
    // lines are not logged.
    void takeReply(const QByteArray& data) {
        pending += data;
        // A reply without a line end is not kept whole: its start goes to the log.
        constexpr qsizetype longestLine = 4096;
        // Keeps pending bounded: of 5000 bytes without a line end, the first 4096 are logged and
        // the other 904 dropped.
        if (pending.size() > longestLine && pending.indexOf('\n') < 0) {
            if (log)
                log(common::fromCp1250(pending.left(longestLine)));
            pending.clear();
        }
        for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
            const QByteArray line = pending.left(end).trimmed();
            pending.remove(0, end + 1);
            if (!line.isEmpty() && log)
                log(common::fromCp1250(line));
        }
    }

    CURL* open() {
        if (handle)
            return handle;
        initialiseCurl();
        handle = curl_easy_init();
        if (!handle)
            throw FtpError(u"libcurl handle could not be created"_s);
        // These arrays may end with this method, as libcurl copies string options.
        const QByteArray user = endpoint.user.toUtf8();
        const QByteArray password = settings.password.toUtf8();
        const long seconds = static_cast<long>(timeout.count());
        curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "ftp");
        curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(handle, CURLOPT_PROXY, ""); // no proxy from the environment
        curl_easy_setopt(handle, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(handle, CURLOPT_PASSWORD, password.constData());
        curl_easy_setopt(handle, CURLOPT_FTP_FILEMETHOD,
                         static_cast<long>(CURLFTPMETHOD_SINGLECWD));
        // "-" selects active mode, where the server connects back, to this machine's default
        // address.
        if (!settings.passive)
            curl_easy_setopt(handle, CURLOPT_FTPPORT, "-");
        // The timeout bounds each wait, not the whole transfer: connecting, a reply, the server's
        // connection in active mode, and a stretch below one byte per second. A long download that
        // keeps moving is not cut off.
        curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, seconds);
        curl_easy_setopt(handle, CURLOPT_SERVER_RESPONSE_TIMEOUT, seconds);
        curl_easy_setopt(handle, CURLOPT_ACCEPTTIMEOUT_MS, seconds * 1000L);
        curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, seconds);
        curl_easy_setopt(handle, CURLOPT_VERBOSE, 1L); // the debug function sees the replies
        curl_easy_setopt(handle, CURLOPT_DEBUGFUNCTION, &State::onDebug);
        curl_easy_setopt(handle, CURLOPT_DEBUGDATA, this);
        curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, errorText);
        return handle;
    }

    // Directory "a/b/" and name "x.txt" give the path /a/b/x.txt, an empty directory gives /x.txt,
    // and an empty name gives the folder itself. Characters with a meaning in URLs are encoded. A
    // port that is not a number from 1 to 65535 throws.
    QByteArray url(const QString& name) const {
        bool ok = false;
        const uint port = endpoint.port.trimmed().toUInt(&ok);
        if (!ok || port == 0 || port > 65535)
            throw FtpError(u"invalid FTP port: "_s + endpoint.port);
        QString folder = settings.directory;
        while (folder.endsWith(u'/'))
            folder.chop(1);
        QUrl url;
        url.setScheme(u"ftp"_s);
        url.setHost(endpoint.host.trimmed());
        url.setPort(static_cast<int>(port));
        url.setPath(u'/' + (folder.isEmpty() ? QString() : folder + u'/') + name);
        if (!url.isValid() || url.host().isEmpty())
            throw FtpError(u"invalid FTP server: "_s + endpoint.host);
        return url.toEncoded();
    }

    void perform(CURL* h, const QByteArray& address) {
        // Cleared so that an earlier failure's text is not reported again; when libcurl leaves it
        // empty, the general text of the result code is used.
        errorText[0] = 0;
        curl_easy_setopt(h, CURLOPT_URL, address.constData());
        const CURLcode result = curl_easy_perform(h);
        if (result != CURLE_OK)
            throw FtpError(
                QString::fromLocal8Bit(errorText[0] ? errorText : curl_easy_strerror(result)));
    }

    // Sends QUIT. A request for the folder that sends no command of its own, made with the
    // connection closed after it, has libcurl quit on this handle, so the reply is logged
    // (a connection closed later by curl_easy_cleanup quits out of sight of the debug function).
    void close() {
        // Only a connection that is still open is worth a QUIT; without this check the request
        // would connect anew just to leave.
        curl_socket_t open = CURL_SOCKET_BAD;
        if (handle && curl_easy_getinfo(handle, CURLINFO_ACTIVESOCKET, &open) == CURLE_OK &&
            open != CURL_SOCKET_BAD) {
            try {
                const QByteArray folder = url(QString());
                curl_easy_setopt(handle, CURLOPT_NOBODY, 1L);
                curl_easy_setopt(handle, CURLOPT_FORBID_REUSE, 1L);
                curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, discardBody);
                perform(handle, folder);
            } catch (const FtpError&) {
                // No connection left to quit.
            }
        }
        // A null handle makes a second close harmless, as when the destructor follows quit(), and
        // lets a later request open a new one.
        if (handle) {
            curl_easy_cleanup(handle);
            handle = nullptr;
        }
        // Completes a last reply that came without a line end, so it is logged too; with nothing
        // pending it adds only an empty line, which is skipped.
        takeReply("\n");
    }
};

FtpClient::FtpClient(const FtpSettings& settings, ReplyLog log, std::chrono::seconds timeout)
    : state_(std::make_unique<State>()) {
    state_->settings = settings;
    state_->endpoint = ftpEndpoint(settings);
    state_->log = std::move(log);
    state_->timeout = timeout;
}

// May still call the log, so whatever the log refers to must outlive the client.
FtpClient::~FtpClient() {
    state_->close();
}

// Requests the file without its body and reads the length libcurl learned; -1 means the server did
// not tell it. A failed request throws.
qint64 FtpClient::size(const QString& name) {
    const QByteArray address = state_->url(name);
    CURL* h = state_->open();
    curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
    // Also replaces the writer of an earlier download, whose target pointer is null by now.
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, discardBody);
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 1L);
    try {
        state_->perform(h, address);
    } catch (...) {
        // Put back on both ways out, or a following download would fetch no data.
        curl_easy_setopt(h, CURLOPT_NOBODY, 0L);
        throw;
    }
    curl_easy_setopt(h, CURLOPT_NOBODY, 0L);
    curl_off_t length = -1;
    if (curl_easy_getinfo(h, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) != CURLE_OK)
        return -1;
    return length >= 0 ? static_cast<qint64>(length) : -1;
}

void FtpClient::download(const QString& name, const QString& localPath, const Progress& progress,
                         qint64 maxBytes) {
    const QByteArray address = state_->url(name);
    // Collects the data in a temporary file that takes localPath's place only at commit(). On any
    // failure before that it is discarded, and a file already there stays as it was.
    QSaveFile file(localPath);
    if (!file.open(QIODevice::WriteOnly))
        throw FtpError(u"cannot write "_s + localPath + u": "_s + file.errorString());
    DownloadTarget target{file, maxBytes};
    CURL* h = state_->open();
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, writeToFile);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &target);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, reportProgress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &progress);
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    try {
        state_->perform(h, address);
    } catch (...) {
        curl_easy_setopt(h, CURLOPT_NOPROGRESS, 1L);
        // target and progress belong to this call, so the handle must not use them afterwards.
        curl_easy_setopt(h, CURLOPT_WRITEDATA, nullptr);
        // libcurl reports only a write error here; the flag tells the exceeded bound apart from a
        // failed write to disk.
        if (target.tooLarge)
            throw FtpError(
                u"%1 is larger than %2 bytes; it is not taken"_s.arg(name).arg(maxBytes));
        throw;
    }
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 1L);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, nullptr);
    if (!file.commit())
        throw FtpError(u"cannot write "_s + localPath + u": "_s + file.errorString());
}

void FtpClient::quit() {
    state_->close();
}

} // namespace prehledy
