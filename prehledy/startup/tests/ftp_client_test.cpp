/*
 * Runs the FTP client against a local test server that records the commands it receives, while the
 * client hands each reply line to a callback. One test downloads a file, removes it on the server
 * and downloads again, then checks both the local folder and the recorded dialogue. The other
 * gives unusable connection settings and expects an error before the server sees anything.
 */
#include "prehledy/startup/ftp_client.h"

#include "update_tools.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace prehledy;

namespace {

// The marker text keeps a file that cannot be opened apart from an empty one.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

class FtpClientTest : public ::testing::Test {
protected:
    // The port is known only from the running server, so the settings are filled here. A failed
    // assertion in SetUp keeps the test body from running.
    void SetUp() override {
        ASSERT_TRUE(server.ok());
        settings.host = u"127.0.0.1"_s;
        settings.port = QString::number(server.port());
        settings.user = u"u"_s;
        settings.password = u"heslo"_s;
        settings.directory = u"dir/sub/"_s;
        server.put(u"dir/sub/a.bin"_s, QByteArray(5000, 'a'));
    }

    updatetest::FtpServer server{u"u"_s, u"heslo"_s};
    FtpSettings settings;
    QTemporaryDir local;
    QStringList replies;
};

TEST_F(FtpClientTest, OneConnectionServesEveryTransferAndAFailedOneKeepsTheEarlierFile) {
    const QString target = local.filePath(u"a.bin"_s);
    QFile earlier(target);
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("earlier download");
    earlier.close();
    {
        // The client lives in this block so that its end closes the session; the QUIT and the 221
        // reply checked below depend on it.
        FtpClient client(settings, [this](const QString& line) { replies << line; });
        EXPECT_EQ(client.size(u"a.bin"_s), 5000);
        // Starts at -1, a value no byte count has, so a progress callback that never ran would
        // show.
        qint64 last = -1;
        client.download(u"a.bin"_s, target, [&last](qint64 received, qint64) { last = received; });
        EXPECT_EQ(readAll(target), QByteArray(5000, 'a'));
        EXPECT_EQ(last, 5000);

        QFile::remove(server.root() + u"dir/sub/a.bin"_s);
        EXPECT_THROW(client.download(u"a.bin"_s, target), FtpError);
        EXPECT_EQ(readAll(target), QByteArray(5000, 'a'));
        // The failed transfer must leave no partial or temporary file beside the earlier download.
        EXPECT_EQ(QDir(local.path()).entryList(QDir::Files), QStringList{u"a.bin"_s});
        EXPECT_THROW(client.size(u"a.bin"_s), FtpError);
    }
    const QStringList commands = server.commands();
    EXPECT_EQ(commands.count(u"CONNECT"_s), 1);
    EXPECT_TRUE(commands.contains(u"CWD dir/sub"_s)); // one change of folder
    EXPECT_EQ(commands.last(), u"QUIT"_s);
    EXPECT_TRUE(replies.first().startsWith(u"220 "_s));
    EXPECT_TRUE(replies.last().startsWith(u"221 "_s));
    EXPECT_FALSE(replies.filter(u"550 "_s).isEmpty());
    EXPECT_TRUE(replies.filter(u"heslo"_s).isEmpty());
}

TEST_F(FtpClientTest, AnInvalidPortOrServerIsAnErrorWithoutTraffic) {
    // A port that is no number, a port above 65535, and an empty host with a valid port.
    for (const auto& [host, port] :
         {std::pair{u"127.0.0.1"_s, u"port"_s}, std::pair{u"127.0.0.1"_s, u"70000"_s},
          std::pair{QString(), QString::number(server.port())}}) {
        settings.host = host;
        settings.port = port;
        // Construction stands outside the expectation: bad settings may be reported only by the
        // transfer.
        FtpClient client(settings, [this](const QString& line) { replies << line; });
        EXPECT_THROW(client.download(u"a.bin"_s, local.filePath(u"a.bin"_s)), FtpError);
    }
    EXPECT_TRUE(server.commands().isEmpty());
    EXPECT_TRUE(replies.isEmpty());
}

} // namespace
