/*
 * Checks the lookup's helper functions and its settings reader without starting the program or
 * using a network. Two tests write small ini files into a temporary folder, pass the path to
 * readSettings and compare the fields it returns; the others feed in strings or durations
 * directly. One table also hands the settings it has read to requestUrl, which shows that the
 * chosen interface decides the address.
 */
#include "firmlook/lookup.h"
#include "firmlook/registerclient.h"
#include "firmlook/settings.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

using namespace firmlook;
using namespace std::chrono_literals;

// Letters, digits and "-._~" stay as they are, and everything else is escaped byte by byte from
// its UTF-8 form: "Č" is C4 8C and becomes "%C4%8C". An empty number leaves the query ending in
// "ico=".
TEST(RequestUrl, NumberIsSentAsItIsAndAnythingElseCannotAddParameters) {
    const QString base = u"http://wwwinfo.mfcr.cz/cgi-bin/ares/darv_bas.cgi?adr_puv=true&ico="_s;
    const struct {
        const char16_t* ico;
        const char* query;
    } cases[] = {
        {u"27082440", "27082440"},   {u"", ""},
        {u"1&ico=2", "1%26ico%3D2"}, {u"12 34#x/y?z", "12%2034%23x%2Fy%3Fz"},
        {u"Č-._~", "%C4%8C-._~"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(requestUrl(u"wwwinfo.mfcr.cz"_s, QString::fromUtf16(c.ico)),
                  base + QString::fromLatin1(c.query));
    EXPECT_EQ(requestUrl(u"127.0.0.1:8080"_s, u"1"_s),
              u"http://127.0.0.1:8080/cgi-bin/ares/darv_bas.cgi?adr_puv=true&ico=1"_s);
}

TEST(Settings, DefaultsAndSettingsFile) {
    QTemporaryDir dir;
    // The file does not exist yet, so every value read here is a default.
    const Settings defaults = readSettings(dir.filePath(u"firmlook.ini"_s));
    EXPECT_EQ(defaults.server, u"wwwinfo.mfcr.cz"_s);
    EXPECT_EQ(defaults.connectTimeout, 5000ms);
    EXPECT_EQ(defaults.timeout, 15000ms);
    EXPECT_EQ(defaults.api, Api::Xml);
    EXPECT_EQ(defaults.restUrl, u"https://ares.gov.cz/ekonomicke-subjekty-v-be/rest"_s);
    EXPECT_EQ(defaults.maxAnswerBytes, 4 * 1024 * 1024);

    // Section and key names ignore case, and seconds may have a decimal comma or point: "0,5"
    // gives 500 ms. An empty server and a time-out of 0, -3 or "abc" fall back to the defaults.
    const struct {
        const char* ini;
        const char16_t* server;
        std::chrono::milliseconds connect;
        std::chrono::milliseconds total;
    } cases[] = {
        {"[ares]\r\nserver = 127.0.0.1:8080\r\nconnecttimeout=0,5\r\ntimeout=2\r\n",
         u"127.0.0.1:8080", 500ms, 2000ms},
        {"[ARES]\r\nServer=\r\nConnectTimeout=1.25\r\nTimeout=abc\r\n", u"wwwinfo.mfcr.cz", 1250ms,
         15000ms},
        {"[ARES]\r\nConnectTimeout=0\r\nTimeout=-3\r\n", u"wwwinfo.mfcr.cz", 5000ms, 15000ms},
        {"[Other]\r\nServer=x\r\n", u"wwwinfo.mfcr.cz", 5000ms, 15000ms},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ini);
        QFile f(dir.filePath(u"firmlook.ini"_s));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.ini);
        // Closing flushes the text to disk before readSettings opens the file by name.
        f.close();
        const Settings s = readSettings(f.fileName());
        EXPECT_EQ(s.server, QString::fromUtf16(c.server));
        EXPECT_EQ(s.connectTimeout, c.connect);
        EXPECT_EQ(s.timeout, c.total);
    }
}

// The line is the remainder after whole seconds, without padding: 61007 ms leaves 7, and 1000 ms
// leaves 0.
TEST(ElapsedLine, MillisecondPartOnly) {
    const struct {
        std::chrono::milliseconds elapsed;
        const char* line;
    } cases[] = {{0ms, "0"},    {7ms, "7"},      {999ms, "999"},
                 {1000ms, "0"}, {1250ms, "250"}, {61007ms, "7"}};
    for (const auto& c : cases)
        EXPECT_EQ(elapsedLine(c.elapsed), QString::fromLatin1(c.line));
}

TEST(LineBreaks, EveryKindBecomesCrLf) {
    EXPECT_EQ(withCrLf(u"a\nb\r\nc\rd\n\ne\r"_s), u"a\r\nb\r\nc\r\nd\r\n\r\ne\r\n"_s);
    // A lone CR, a CR LF pair and a lone LF make three breaks; splitting the pair would give four.
    EXPECT_EQ(withCrLf(u"\r\r\n\n"_s), u"\r\n\r\n\r\n"_s);
}

TEST(Settings, InterfaceAndAnswerBound) {
    QTemporaryDir dir;
    // An unknown interface name means Xml. 16 MB becomes 16 << 20 bytes, while 0, 2000 and "x"
    // give the default 4 MB. The slash ending RestUrl is not doubled.
    const struct {
        const char* ini;
        Api api;
        const char16_t* request; // for the number 1
        qint64 maxAnswer;
    } cases[] = {
        {"[ARES]\r\nApi=rest\r\nMaxAnswerMB=16\r\n", Api::Rest,
         u"https://ares.gov.cz/ekonomicke-subjekty-v-be/rest/ekonomicke-subjekty/1", 16 << 20},
        {"[ARES]\r\napi = REST\r\nRestUrl=http://127.0.0.1:9/r/\r\nMaxAnswerMB=0\r\n", Api::Rest,
         u"http://127.0.0.1:9/r/ekonomicke-subjekty/1", 4 << 20},
        {"[ARES]\r\nApi=soap\r\nMaxAnswerMB=2000\r\n", Api::Xml,
         u"http://wwwinfo.mfcr.cz/cgi-bin/ares/darv_bas.cgi?adr_puv=true&ico=1", 4 << 20},
        {"[ARES]\r\nApi=xml\r\nMaxAnswerMB=x\r\n", Api::Xml,
         u"http://wwwinfo.mfcr.cz/cgi-bin/ares/darv_bas.cgi?adr_puv=true&ico=1", 4 << 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ini);
        QFile f(dir.filePath(u"firmlook.ini"_s));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.ini);
        f.close();
        const Settings s = readSettings(f.fileName());
        EXPECT_EQ(s.api, c.api);
        EXPECT_EQ(requestUrl(s, u"1"_s), QString::fromUtf16(c.request));
        EXPECT_EQ(s.maxAnswerBytes, c.maxAnswer);
    }
    EXPECT_EQ(restRequestUrl(u"http://h/r"_s, u"../1?x=2"_s),
              u"http://h/r/ekonomicke-subjekty/..%2F1%3Fx%3D2"_s);
}
