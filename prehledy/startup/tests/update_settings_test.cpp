/*
 * Checks how the FTP settings and the update key are read from two INI files, and how those
 * settings become the address, port and user name for the connection. The fixture writes the
 * program's own file before a test body runs; a test that needs the host's file adds it before it
 * reads the settings. The endpoint cases fill the settings by hand and touch no files.
 */
#include "prehledy/startup/ftp_client.h"
#include "prehledy/startup/update_settings.h"

#include "common/codec.h"
#include "common/inifile.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace prehledy;

namespace {

// A program folder "prog/" with its own settings file; the host's file lies beside it.
class UpdateSettings : public ::testing::Test {
protected:
    void SetUp() override {
        folder = dir.path() + u"/prog/"_s;
        QDir().mkpath(folder);
        // The blanks around a2V5 are part of the test: the key is expected back without them.
        common::writeCp1250File(folder + u"prehledy.INI"_s,
                                u"[Defaults]\r\nFTP=update.example.test\r\nFTPpassword=vychozi\r\n"
                                u"[Update]\r\nPublicKey= a2V5 \r\n"_s);
    }
    // Writes the whole file anew, so the loop over the passive values never sees a key from an
    // earlier round.
    void hostFile(const QString& logOnLines) {
        common::writeCp1250File(dir.path() + u"/kalvor05.ini"_s, u"[LogOn]\r\n"_s + logOnLines);
    }

    QTemporaryDir dir;
    QString folder;
};

TEST_F(UpdateSettings, WithoutTheHostFileEveryKeyTakesItsDefault) {
    // Host and password come from section Defaults. No file names a port, user or folder, so those
    // values come from the reader itself.
    const FtpSettings s = readFtpSettings(folder);
    EXPECT_EQ(s.host, u"update.example.test"_s);
    EXPECT_EQ(s.port, u"21"_s);
    EXPECT_EQ(s.user, u"tanvik"_s);
    EXPECT_EQ(s.password, u"vychozi"_s);
    EXPECT_TRUE(s.passive);
    EXPECT_EQ(s.proxyHost, QString());
    EXPECT_EQ(s.directory, u"tanvik/kalvor05"_s);
    EXPECT_EQ(readUpdatePublicKey(folder), u"a2V5"_s);
}

TEST_F(UpdateSettings, TheHostFileGivesEachKey) {
    hostFile(u"ftp=ftp.host.test\r\nFTPport=2121\r\nFTPuser=jan\r\nFTPpassword=tajne\r\n"
             u"FTPpassive=0\r\nFTPprox=proxy.test\r\nFTPproxport=8021\r\nFTPdir=a/b\r\n"_s);
    const FtpSettings s = readFtpSettings(folder);
    EXPECT_EQ(s.host, u"ftp.host.test"_s);
    EXPECT_EQ(s.port, u"2121"_s);
    EXPECT_EQ(s.user, u"jan"_s);
    EXPECT_EQ(s.password, u"tajne"_s);
    EXPECT_FALSE(s.passive);
    EXPECT_EQ(s.proxyHost, u"proxy.test"_s);
    EXPECT_EQ(s.effectiveProxyPort(), u"8021"_s);
    EXPECT_EQ(s.directory, u"a/b"_s);
}

TEST_F(UpdateSettings, PassiveIsAWholeNumberAndOtherTextKeepsTheDefault) {
    // A number is true unless it is zero, so -1 gives true. Text that is no number, such as false,
    // and an empty value leave the default, true.
    const std::pair<QString, bool> cases[] = {
        {u"1"_s, true}, {u"0"_s, false}, {u"-1"_s, true}, {u"false"_s, true}, {QString(), true}};
    for (const auto& [text, passive] : cases) {
        hostFile(u"FTPpassive="_s + text + u"\r\n"_s);
        EXPECT_EQ(readFtpSettings(folder).passive, passive) << text.toStdString();
    }
}

struct EndpointCase {
    const char* name;
    QString port, proxy, proxyPort;
    FtpEndpoint endpoint;
};

TEST(FtpEndpoint, AProxyIsReachedAtItsPortOr21AndToldTheServerInTheUserName) {
    const EndpointCase cases[] = {
        {"no proxy", u"2121"_s, QString(), u"8021"_s, {u"ftp.test"_s, u"2121"_s, u"tanvik"_s}},
        {"proxy without port",
         u"21"_s,
         u"proxy.test"_s,
         QString(),
         {u"proxy.test"_s, u"21"_s, u"tanvik@ftp.test"_s}},
        {"proxy with port",
         u"21"_s,
         u"proxy.test"_s,
         u"8021"_s,
         {u"proxy.test"_s, u"8021"_s, u"tanvik@ftp.test"_s}},
        {"server on another port",
         u"2121"_s,
         u"proxy.test"_s,
         u" "_s,
         {u"proxy.test"_s, u"21"_s, u"tanvik@ftp.test:2121"_s}},
    };
    for (const EndpointCase& c : cases) {
        FtpSettings s;
        s.host = u"ftp.test"_s;
        s.user = u"tanvik"_s;
        s.port = c.port;
        s.proxyHost = c.proxy;
        s.proxyPort = c.proxyPort;
        EXPECT_EQ(ftpEndpoint(s), c.endpoint) << c.name;
    }
}

} // namespace
