// Runs the installed program against a register stand-in on 127.0.0.1 (aresserver.py) and
// compares the result files byte for byte.

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

const QString kTestDir = QString::fromUtf8(FIRMLOOK_TEST_DIR);
// Put into the result files before a run. If it is still there afterwards, the program did not
// touch the file, which a deleted file could not show. It is plain ASCII, so toLatin1() loses
// nothing.
const QString kStale = u"result of an earlier run\r\n"_s;
const QString kRequestPath = u"/cgi-bin/ares/darv_bas.cgi?adr_puv=true&ico="_s;
// RestUrl in the test settings ends at "/rest", so the program itself has to add
// "/ekonomicke-subjekty/" and the number.
const QString kRestPath = u"/ekonomicke-subjekty-v-be/rest/ekonomicke-subjekty/"_s;

// The marker keeps a missing file apart from an empty one and shows up in the message of a failed
// comparison.
QByteArray readBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// ASSERT_TRUE needs a void function and leaves only this helper: the test is marked as failed but
// its caller goes on. The file is closed when f goes out of scope, so a program started afterwards
// sees all the bytes.
void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// The program installed once into a temporary program folder, as a user would get it.
const QString& programFolder() {
    // Static, so one folder serves every test in the process and is removed at exit. The tests
    // therefore share its firmlook.ini and result files, and each must reset what it relies on.
    static QTemporaryDir dir;
    // The initializer runs on the first call only; later calls reuse its result. A cmake that does
    // not start, needs more than 60 seconds or returns non-zero counts as not installed.
    static const bool installed = [] {
        QProcess install;
        install.start(QString::fromUtf8(FIRMLOOK_CMAKE),
                      {u"--install"_s, QString::fromUtf8(FIRMLOOK_BUILD_DIR), u"--prefix"_s,
                       dir.path(), u"--component"_s, u"firmlook"_s});
        return install.waitForFinished(60000) && install.exitCode() == 0;
    }();
    // Ends with a slash because callers append file names directly. It is empty after a failed
    // installation, which the tests assert against before they do anything else.
    static const QString folder = installed ? dir.path() + u'/' : QString();
    return folder;
}

// A TCP port on 127.0.0.1 that nobody listens on.
int closedPort() {
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    // Zeroed, so sin_port is 0 and bind() lets the system pick a free port. getsockname() then
    // reads that port back, and since listen() is never called, a connection to it is refused.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(s);
    // The port is stored in network byte order: 8080 lies in memory as the bytes 1F 90 and has to
    // be converted before it is printed into the settings.
    return ntohs(a.sin_port);
}

struct Outcome {
    int exitCode = -1;
    QByteArray screen; // stdout and stderr
    qint64 milliseconds = 0;
    QStringList requests;
    qint64 peakKilobytes = -1; // with Options::measureMemory
};

struct Options {
    bool rest = false;          // Api=rest, the REST address on the stand-in
    // Must end with a slash, as the names of the settings file and the program are appended to it.
    QString folder;             // the installed program folder; empty: programFolder()
    // Joined to the command with "; ", so it runs in the same shell and a limit it sets is
    // inherited by the program.
    QString shellPrefix;        // shell commands run before the program (e.g. "ulimit -f 4")
    bool asNobody = false;      // run as the user nobody (root would write anywhere)
    bool measureMemory = false; // the program's peak resident size
};

// Starts the register stand-in with the given replies (none: a refused connection), runs
// the installed program with the arguments and waits for it.
Outcome runLookup(const QStringList& replies, const QStringList& arguments,
                  const Options& options = {}) {
    Outcome run;
    const QString folder = options.folder.isEmpty() ? programFolder() : options.folder;
    QTemporaryDir work;
    const QString log = work.filePath(u"requests.log"_s);
    std::unique_ptr<QProcess> server;
    int port = 0;
    if (replies.isEmpty()) {
        port = closedPort();
    } else {
        server = std::make_unique<QProcess>();
        server->start(QString::fromUtf8(FIRMLOOK_PYTHON),
                      QStringList{kTestDir + u"/aresserver.py"_s, log, kTestDir + u"/data"_s} +
                          replies);
        if (!server->waitForReadyRead(10000))
            return run;
        port = server->readLine().trimmed().toInt();
    }
    // Rewrites the settings for every run because the port changes. The time-outs are in seconds
    // and kept short so that the failing cases end quickly.
    QByteArray ini = "[ARES]\r\nServer=127.0.0.1:" + QByteArray::number(port) +
                     "\r\nConnectTimeout=1\r\nTimeout=2\r\n";
    // Appended last, so both keys still belong to the [ARES] section opened above.
    if (options.rest)
        ini += "Api=rest\r\nRestUrl=http://127.0.0.1:" + QByteArray::number(port) +
               "/ekonomicke-subjekty-v-be/rest\r\n";
    writeBytes(folder + u"firmlook.ini"_s, ini);

    QProcess program;
    program.setWorkingDirectory(work.path()); // the files go beside the program, not here
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Without this a proxy configured in the environment could receive the requests meant for
    // 127.0.0.1.
    env.insert(u"no_proxy"_s, u"*"_s);
    program.setProcessEnvironment(env);
    // Both streams arrive in one buffer, so a single comparison with an empty array proves that
    // the program printed nothing at all.
    program.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer timer;
    timer.start();
    // The shell runs the prefix and the program; python measures the program's peak size.
    QString command = options.shellPrefix.isEmpty() ? QString() : options.shellPrefix + u"; "_s;
    if (options.asNobody)
        command += u"setpriv --reuid=65534 --regid=65534 --clear-groups "_s;
    if (options.measureMemory)
        command += QString::fromUtf8(FIRMLOOK_PYTHON) + u" "_s + kTestDir + u"/peakmemory.py "_s;
    // With sh -c, the first word after the command becomes $0, here the program's path, and the
    // rest become $@. The quotes keep an argument such as "27082440&ico=1 x" in one piece, so the
    // shell neither splits it nor acts on the ampersand.
    command += u"\"$0\" \"$@\""_s;
    program.start(u"/bin/sh"_s, QStringList{u"-c"_s, command, folder + u"firmlook"_s} + arguments);
    program.waitForFinished(60000);
    run.milliseconds = timer.elapsed();
    // QProcess gives a meaningful exit code only after a normal exit; a crash is mapped to -1,
    // which no test expects.
    run.exitCode = program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
    run.screen = program.readAll();
    if (options.measureMemory) {
        // peakmemory.py prints "peak-kb N" as its last line.
        const qsizetype at = run.screen.lastIndexOf("peak-kb ");
        if (at >= 0) {
            // 8 is the length of "peak-kb ". From "peak-kb 41200" and a line end this takes 41200,
            // then cuts the marker off so that screen holds only the program's own output.
            run.peakKilobytes = run.screen.mid(at + 8).trimmed().toLongLong();
            run.screen.truncate(at);
        }
    }
    if (server) {
        server->kill();
        server->waitForFinished();
    }
    QFile f(log);
    if (f.open(QIODevice::ReadOnly))
        run.requests = QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    // Result files must not land in the working directory. The log is named requests.log so that
    // it does not match this pattern.
    EXPECT_TRUE(QDir(work.path()).entryList({u"*.txt"_s}).isEmpty());
    return run;
}

// The result file equals the expected file plus, when asked, an elapsed-time line:
// a number from 0 to 999 without leading zeros.
void expectResult(const QString& path, const QString& expectedName, bool elapsed) {
    // Names the file in every failure below, since one test checks several files through this
    // helper.
    SCOPED_TRACE(path.toStdString());
    QByteArray actual = readBytes(path);
    // For an ending of CR LF, "250", CR LF the last two bytes go first, then "250" is taken from
    // behind the remaining last CR LF and checked. Cutting there leaves the text with its own line
    // end for the byte comparison. Without the flag the whole file is compared, so an unexpected
    // time line fails.
    if (elapsed) {
        ASSERT_TRUE(actual.endsWith("\r\n"));
        actual.chop(2);
        const qsizetype lineStart = actual.lastIndexOf("\r\n") + 2;
        const QByteArray line = actual.mid(lineStart);
        EXPECT_TRUE(QRegularExpression(u"^(0|[1-9][0-9]{0,2})$"_s)
                        .match(QString::fromLatin1(line))
                        .hasMatch())
            << "elapsed-time line: " << line.toStdString();
        actual.truncate(lineStart);
    }
    EXPECT_EQ(actual, readBytes(kTestDir + u"/data/expected/"_s + expectedName));
}

struct Case {
    const char* what;
    QStringList replies;
    // No value starts the program without an argument, and the request then ends right after
    // "ico=".
    std::optional<QString> ico; // none: no argument at all
    const char* encodedIco;     // as it appears in the request
    const char* kares;          // expected file
    bool karesElapsed;
    // The earlier file is the kStale text written before each run.
    const char* karesor; // expected file, nullptr: the earlier file stays
    int requests;
};

} // namespace

// One row per register answer or failure; long because the table is.
TEST(FirmlookInstalled, ResultFilesForRegisterAnswersAndFailures) {
    ASSERT_FALSE(programFolder().isEmpty()) << "cmake --install failed";
    // Looks at the settings as installed. runLookup overwrites them, so this has to come before
    // the first run in the process.
    EXPECT_EQ(readBytes(programFolder() + u"firmlook.ini"_s).contains("Server=wwwinfo.mfcr.cz"),
              true);
    // The rows trace the program's path. A found subject sets the flag in kares.txt and leads to a
    // second request for karesor.txt. Not found, a failed request or undecodable bytes stop after
    // one request and leave karesor.txt alone. An empty first answer is an error in kares.txt, yet
    // the second request is still sent.
    const std::vector<Case> cases = {
        {"company with DIC",
         {u"200:found_company_with_dic.xml"_s},
         u"27082440"_s,
         "27082440",
         "flag_A.kares.txt",
         true,
         "with_dic.karesor.txt",
         2},
        {"company without DIC",
         {u"200:found_company_without_dic.xml"_s},
         u"01475461"_s,
         "01475461",
         "flag_N.kares.txt",
         true,
         "without_dic.karesor.txt",
         2},
        {"natural person",
         {u"200:found_natural_person_osvc.xml"_s},
         u"01603094"_s,
         "01603094",
         "flag_N.kares.txt",
         true,
         "natural_person.karesor.txt",
         2},
        {"cancelled subject: D:PZA 0",
         {u"200:cancelled_subject.xml"_s},
         u"62739913"_s,
         "62739913",
         "not_found.kares.txt",
         false,
         nullptr,
         1},
        {"unknown number: D:PZA 0",
         {u"200:not_found.xml"_s},
         u"27082441"_s,
         "27082441",
         "not_found.kares.txt",
         false,
         nullptr,
         1},
        {"&amp; in the name, D:AT in D:Adr_puv",
         {u"200:ampersand_in_name.xml"_s},
         u"27082440"_s,
         "27082440",
         "flag_A.kares.txt",
         true,
         "ampersand_in_name.karesor.txt",
         2},
        {"undecodable reference in D:OF",
         {u"200:undecodable_reference.xml"_s},
         u"27082440"_s,
         "27082440",
         "flag_A.kares.txt",
         true,
         "error.txt",
         2},
        {"answer not UTF-8",
         {u"200:not_utf8.xml"_s},
         u"27082440"_s,
         "27082440",
         "error.txt",
         true,
         nullptr,
         1},
        {"status 500", {u"500"_s}, u"27082440"_s, "27082440", "error.txt", true, nullptr, 1},
        {"refused connection", {}, u"27082440"_s, "27082440", "error.txt", true, nullptr, 0},
        {"second request fails",
         {u"200:found_company_with_dic.xml"_s, u"500"_s},
         u"27082440"_s,
         "27082440",
         "flag_A.kares.txt",
         true,
         "error.txt",
         2},
        {"first answer empty (204), second good",
         {u"204"_s, u"200:found_company_with_dic.xml"_s},
         u"27082440"_s,
         "27082440",
         "error.txt",
         true,
         "with_dic.karesor.txt",
         2},
        {"first answer empty (200 without body), second fails",
         {u"200:empty.txt"_s, u"500"_s},
         u"27082440"_s,
         "27082440",
         "error.txt",
         true,
         "error.txt",
         2},
        {"no argument at all",
         {u"200:found_company_with_dic.xml"_s},
         std::nullopt,
         "",
         "flag_A.kares.txt",
         true,
         "with_dic.karesor.txt",
         2},
        {"argument that climbs folders and leaves the ASCII range",
         {u"200:found_company_with_dic.xml"_s},
         u"../../x #Ř"_s,
         "..%2F..%2Fx%20%23%C5%98",
         "flag_A.kares.txt",
         true,
         "with_dic.karesor.txt",
         2},
        {"argument that tries to add parameters",
         {u"200:found_company_with_dic.xml"_s},
         u"27082440&ico=1 x"_s,
         "27082440%26ico%3D1%20x",
         "flag_A.kares.txt",
         true,
         "with_dic.karesor.txt",
         2},
    };
    const QString folder = programFolder();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // kares.txt is removed, so a file found later comes from this run. karesor.txt gets the
        // stale text instead, because some rows expect it to survive.
        QFile::remove(folder + u"kares.txt"_s);
        writeBytes(folder + u"karesor.txt"_s, kStale.toLatin1());
        QStringList arguments;
        if (c.ico)
            arguments << *c.ico;
        const Outcome run = runLookup(c.replies, arguments);
        // Exit code 0 and a silent screen hold for the failure rows too: a communication error is
        // reported in the result files only.
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.screen, QByteArray());
        expectResult(folder + u"kares.txt"_s, QString::fromLatin1(c.kares), c.karesElapsed);
        if (c.karesor)
            expectResult(folder + u"karesor.txt"_s, QString::fromLatin1(c.karesor), true);
        else
            EXPECT_EQ(readBytes(folder + u"karesor.txt"_s), kStale.toLatin1());
        // QStringList(n, text) holds n equal entries, so both requests must be identical; 0 gives
        // an empty list for the refused connection.
        EXPECT_EQ(run.requests,
                  QStringList(c.requests, kRequestPath + QString::fromLatin1(c.encodedIco)));
    }
}

TEST(FirmlookInstalled, SilentServerEndsWithinTheTimeOut) {
    ASSERT_FALSE(programFolder().isEmpty()) << "cmake --install failed";
    const QString folder = programFolder();
    QFile::remove(folder + u"kares.txt"_s);
    writeBytes(folder + u"karesor.txt"_s, kStale.toLatin1());
    const Outcome run = runLookup({u"silent"_s}, {u"27082440"_s});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.screen, QByteArray());
    // The lower bound lies above ConnectTimeout=1 and below Timeout=2, so it shows that the total
    // time-out ended the run. The upper bound leaves room for a slow machine.
    EXPECT_GE(run.milliseconds, 1500); // Timeout=2 in the test settings
    EXPECT_LT(run.milliseconds, 10000);
    expectResult(folder + u"kares.txt"_s, u"error.txt"_s, true);
    EXPECT_EQ(readBytes(folder + u"karesor.txt"_s), kStale.toLatin1());
    // After a timed-out first request the second one is not sent.
    EXPECT_EQ(run.requests.size(), 1);
}

// The REST interface: the request and the answers as the register's published description
// gives them (tests/data/rest_*.json), written in the layout of the basic service's files.
TEST(FirmlookInstalled, RestInterfaceWritesTheSameFiles) {
    ASSERT_FALSE(programFolder().isEmpty()) << "cmake --install failed";
    // A 404 has two meanings here: with the interface's own error body the subject does not exist,
    // with any other body the request failed. The number is the same in every row, as the replies
    // alone decide the outcome.
    const struct {
        const char* what;
        QStringList replies;
        const char* kares;
        bool karesElapsed;
        const char* karesor; // nullptr: the earlier file stays
        int requests;
    } cases[] = {
        {"company, VAT payer",
         {u"200:rest_company.json"_s},
         "flag_A.kares.txt",
         true,
         "rest_company.karesor.txt",
         2},
        {"natural person, no VAT, no public register, several lines",
         {u"200:rest_natural_person.json"_s},
         "flag_N.kares.txt",
         true,
         "rest_natural_person.karesor.txt",
         2},
        {"404 NENALEZENO: no such subject",
         {u"404:rest_not_found.json"_s},
         "not_found.kares.txt",
         false,
         nullptr,
         1},
        {"404 without the interface's error: a failed request",
         {u"404:rest_not_json.json"_s},
         "error.txt",
         true,
         nullptr,
         1},
        {"200 that is not JSON", {u"200:rest_not_json.json"_s}, "error.txt", true, nullptr, 1},
        {"status 500", {u"500"_s}, "error.txt", true, nullptr, 1},
        {"second request fails",
         {u"200:rest_company.json"_s, u"503"_s},
         "flag_A.kares.txt",
         true,
         "error.txt",
         2},
    };
    const QString folder = programFolder();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(folder + u"kares.txt"_s);
        writeBytes(folder + u"karesor.txt"_s, kStale.toLatin1());
        Options rest;
        rest.rest = true;
        const Outcome run = runLookup(c.replies, {u"27082440"_s}, rest);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.screen, QByteArray());
        expectResult(folder + u"kares.txt"_s, QString::fromLatin1(c.kares), c.karesElapsed);
        if (c.karesor)
            expectResult(folder + u"karesor.txt"_s, QString::fromLatin1(c.karesor), true);
        else
            EXPECT_EQ(readBytes(folder + u"karesor.txt"_s), kStale.toLatin1());
        QStringList expected;
        // Each request adds its path and then its Accept line, so two requests must give four
        // lines in this order.
        for (int k = 0; k < c.requests; ++k)
            expected << kRestPath + u"27082440"_s << u"Accept: application/json"_s;
        EXPECT_EQ(run.requests, expected);
    }
    // The number is one path segment: it can neither climb nor add a query.
    Options rest;
    rest.rest = true;
    const Outcome run = runLookup({u"200:rest_company.json"_s}, {u"../x?a=1#b"_s}, rest);
    // Ends the test when nothing was logged, as the next line reads the first entry.
    ASSERT_FALSE(run.requests.isEmpty());
    // The slash, question mark, equals sign and hash are escaped while the dots stay: "../x?a=1#b"
    // becomes "..%2Fx%3Fa%3D1%23b".
    EXPECT_EQ(run.requests[0], kRestPath + u"..%2Fx%3Fa%3D1%23b"_s);
}

// An answer that never ends is read up to the bound (4 MB) and then given up: the run ends
// at once with the communication error, its memory far below 200 MB. A trickle that never
// ends is given up at the time-out.
TEST(FirmlookInstalled, AnswerWithoutEndIsGivenUp) {
    ASSERT_FALSE(programFolder().isEmpty()) << "cmake --install failed";
    const QString folder = programFolder();
    // Both interfaces are tried with both replies, four runs in all, so the bound and the time-out
    // are shown to hold for each.
    for (const bool rest : {false, true}) {
        for (const char* reply : {"endless", "trickle"}) {
            SCOPED_TRACE(std::string(reply) + (rest ? " rest" : " xml"));
            QFile::remove(folder + u"kares.txt"_s);
            writeBytes(folder + u"karesor.txt"_s, kStale.toLatin1());
            Options o;
            o.rest = rest;
            o.measureMemory = true;
            const Outcome run = runLookup({QString::fromLatin1(reply)}, {u"27082440"_s}, o);
            EXPECT_EQ(run.exitCode, 0);
            EXPECT_EQ(run.screen, QByteArray());
            EXPECT_LT(run.milliseconds, 6000); // Timeout=2
            // Guards the next check: a missing measurement is -1 and would pass as less than 200
            // MB.
            EXPECT_GT(run.peakKilobytes, 0);
            EXPECT_LT(run.peakKilobytes, 200 * 1024);
            expectResult(folder + u"kares.txt"_s, u"error.txt"_s, true);
            EXPECT_EQ(readBytes(folder + u"karesor.txt"_s), kStale.toLatin1());
            EXPECT_EQ(run.requests.size(), rest ? 2 : 1); // the path and its Accept line
        }
    }
}

// A folder the program cannot write into, and a file-size limit that stops the second file:
// a message with its cause on standard error, exit code 1, and no earlier company's file.
TEST(FirmlookInstalled, ResultFilesThatCannotBeWritten) {
    ASSERT_FALSE(programFolder().isEmpty()) << "cmake --install failed";
    {
        SCOPED_TRACE("read-only program folder");
        QTemporaryDir dir;
        const QString folder = dir.path() + u'/';
        ASSERT_TRUE(QFile::copy(programFolder() + u"firmlook"_s, folder + u"firmlook"_s));
        // Created while the folder is still writable. runLookup can later overwrite an existing
        // file in a read-only folder, but could not create one there.
        writeBytes(folder + u"firmlook.ini"_s, "");
        // QTemporaryDir makes a folder for its owner only. The user nobody needs read and execute
        // rights to enter it and start the program; nobody gets the write right.
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther |
                                              QFile::ExeOther | QFile::ReadGroup | QFile::ExeGroup);
        Options o;
        o.folder = folder;
        o.asNobody = ::geteuid() == 0; // root writes into any folder
        const Outcome run = runLookup({u"200:found_company_with_dic.xml"_s}, {u"27082440"_s}, o);
        // Restores the write right, without which an ordinary user's QTemporaryDir could not
        // delete its contents.
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        EXPECT_EQ(run.exitCode, 1);
        const QString screen = QString::fromUtf8(run.screen);
        EXPECT_TRUE(screen.contains(u"firmlook: soubor "_s + folder +
                                    u"kares.txt nelze zapsat: do složky "_s + dir.path() +
                                    u" nelze zapisovat"_s))
            << screen.toStdString();
        EXPECT_FALSE(QFileInfo::exists(folder + u"kares.txt"_s));
        EXPECT_FALSE(QFileInfo::exists(folder + u"karesor.txt"_s));
        // Hidden files count as well, so a temporary file left behind by the failed attempt would
        // be noticed.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2); // program, ini
    }
    {
        SCOPED_TRACE("file-size limit: kares.txt fits, karesor.txt does not");
        const QString folder = programFolder();
        // Both files start with the earlier text, so their absence afterwards shows that the
        // program removed them.
        writeBytes(folder + u"kares.txt"_s, kStale.toLatin1());
        writeBytes(folder + u"karesor.txt"_s, kStale.toLatin1());
        Options o;
        o.shellPrefix = u"ulimit -f 4"_s; // 4 KB; the answer alone is 7 KB
        const Outcome run = runLookup({u"200:found_company_with_dic.xml"_s}, {u"27082440"_s}, o);
        EXPECT_EQ(run.exitCode, 1);
        const QString screen = QString::fromUtf8(run.screen);
        EXPECT_TRUE(screen.contains(u"karesor.txt nelze zapsat: "_s)) << screen.toStdString();
        // kares.txt alone would have fitted, but it must go as well, so that no result of half a
        // lookup remains.
        EXPECT_FALSE(QFileInfo::exists(folder + u"kares.txt"_s));
        EXPECT_FALSE(QFileInfo::exists(folder + u"karesor.txt"_s));
        // Also matches hidden or longer names that contain karesor, such as a partly written
        // temporary file.
        EXPECT_TRUE(QDir(folder).entryList({u"*karesor*"_s}, QDir::Files | QDir::Hidden).isEmpty());
    }
}

// --help and --version answer without asking anybody; an unknown option is a usage error.
TEST(FirmlookInstalled, CommandLineOptions) {
    ASSERT_FALSE(programFolder().isEmpty()) << "cmake --install failed";
    const QString folder = programFolder();
    // The expected text only has to occur in the output. It is compared as UTF-8 bytes, so the
    // accented letters must match exactly.
    const struct {
        const char16_t* option;
        int exitCode;
        const char* shown;
    } cases[] = {
        {u"--help", 0, "použití: firmlook [--site=SLOŽKA] IČO"},
        {u"--version", 0, "firmlook " PREHLEDY_VERSION "\n"},
        {u"--ico=1", 2,
         "firmlook: neznámý přepínač --ico=1\npoužití: firmlook [--site=SLOŽKA] IČO"},
        {u"-x", 2, "neznámý přepínač -x"},
        {u"--site", 2, "přepínač --site potřebuje složku"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.option).toStdString());
        QFile::remove(folder + u"kares.txt"_s);
        QProcess program;
        // Started directly and not through runLookup, which merges the two streams that have to be
        // told apart here.
        program.start(folder + u"firmlook"_s, {QString::fromUtf16(c.option)});
        ASSERT_TRUE(program.waitForFinished(10000));
        EXPECT_EQ(program.exitCode(), c.exitCode);
        const QByteArray out = program.readAllStandardOutput();
        const QByteArray err = program.readAllStandardError();
        // Help and version belong on standard output, usage errors on standard error; the other
        // stream must stay empty in both cases.
        EXPECT_TRUE((c.exitCode == 0 ? out : err).contains(c.shown))
            << out.toStdString() << err.toStdString();
        EXPECT_EQ((c.exitCode == 0 ? err : out), QByteArray());
        EXPECT_FALSE(QFileInfo::exists(folder + u"kares.txt"_s)); // nobody was asked
    }
}

// A site folder given with --site or PREHLEDY_SITE takes the settings and the result files; the
// program folder stays as it was.
TEST(FirmlookInstalled, TheSiteFolderTakesSettingsAndResults) {
    ASSERT_FALSE(programFolder().isEmpty()) << "cmake --install failed";
    const QString folder = programFolder();
    // The same lookup runs twice, once with the folder in the environment variable and once as an
    // option placed before the number.
    for (const bool byEnvironment : {false, true}) {
        SCOPED_TRACE(byEnvironment ? "PREHLEDY_SITE" : "--site");
        QTemporaryDir site;
        // Nobody listens on port 1: the lookup ends with the communication error at once.
        writeBytes(site.filePath(u"firmlook.ini"_s),
                   "[ARES]\r\nServer=127.0.0.1:1\r\nConnectTimeout=1\r\nTimeout=2\r\n");
        // Removes what an earlier test left, so that the check at the end can tell whether this
        // run wrote into the program folder.
        QFile::remove(folder + u"kares.txt"_s);
        QProcess program;
        QStringList arguments{u"27082440"_s};
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (byEnvironment)
            env.insert(u"PREHLEDY_SITE"_s, site.path());
        else
            arguments.prepend(u"--site="_s + site.path());
        program.setProcessEnvironment(env);
        program.start(folder + u"firmlook"_s, arguments);
        ASSERT_TRUE(program.waitForFinished(10000));
        EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
        QFile result(site.filePath(u"kares.txt"_s));
        ASSERT_TRUE(result.open(QIODevice::ReadOnly));
        EXPECT_TRUE(result.readAll().startsWith("E - chyba komunikace"));
        EXPECT_FALSE(QFileInfo::exists(folder + u"kares.txt"_s));
    }
}
