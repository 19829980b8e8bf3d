/*
 * Gives the tests a loaded demo database, a port without a listener, and ways to judge a finished
 * PDF. PDFs are examined by outside programs, pdftotext and qpdf, which have to be installed;
 * bytes in memory are first written to a temporary file that disappears when the helper returns.
 * Extracted text is reduced to single blanks, so that expected phrases can be searched for in
 * sequence whatever the page layout.
 */
#include "Tdranel/tests/test_server.h"

#include "testsupport/test_server.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace tdraneltest {

using testsupport::serverSettings;

QString loadDemo(const QString& database) {
    return testsupport::loadDemoDatabases(database + u"_firma"_s, database + u"_tanvik"_s,
                                          database);
}

unsigned closedPort() {
    // A port the system hands out and takes back at once.
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    // The zeroed address leaves the port at 0, which asks bind for any free one; getsockname then
    // tells which it was.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof a;
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &length);
    ::close(s);
    return ntohs(a.sin_port);
}

QString sourceFolder() {
    return qEnvironmentVariable("PREHLEDY_SOURCE_DIR") + u"/Tdranel/"_s;
}

QString pdfFileText(const QString& path) {
    QProcess text;
    // The final "-" sends the text to standard output. If the program cannot be started, the
    // result is an empty text.
    text.start(u"pdftotext"_s, {u"-layout"_s, path, u"-"_s});
    text.waitForFinished(60000);
    // The hard blank is replaced first, so that it merges with white space beside it.
    return QString::fromUtf8(text.readAllStandardOutput())
        .replace(QChar(0x00A0), u' ') // the thousands separator of Czech numbers
        .replace(QRegularExpression(u"\\s+"_s), u" "_s)
        .trimmed();
}

QString pdfText(const QByteArray& pdf) {
    QTemporaryDir dir;
    QFile f(dir.filePath(u"doc.pdf"_s));
    if (!f.open(QIODevice::WriteOnly) || f.write(pdf) != pdf.size())
        return {};
    // Closing flushes the buffered bytes before another process reads the file.
    f.close();
    return pdfFileText(f.fileName());
}

bool qpdfCheck(const QByteArray& pdf) {
    QTemporaryDir dir;
    QFile f(dir.filePath(u"doc.pdf"_s));
    if (!f.open(QIODevice::WriteOnly) || f.write(pdf) != pdf.size())
        return false;
    f.close();
    QProcess check;
    check.start(u"qpdf"_s, {u"--check"_s, f.fileName()});
    // The exit code means something only after a normal exit. qpdf also returns a nonzero code for
    // mere warnings, so those fail the check too.
    return check.waitForFinished(60000) && check.exitStatus() == QProcess::NormalExit &&
           check.exitCode() == 0;
}

bool inOrder(const QString& text, const QStringList& parts) {
    qsizetype from = 0;
    for (const QString& part : parts) {
        const qsizetype at = text.indexOf(part, from);
        if (at < 0)
            return false;
        // The search goes on behind the part just found, so parts cannot overlap: "ab", "ba" is
        // not in order in "aba".
        from = at + part.size();
    }
    return true;
}

} // namespace tdraneltest
