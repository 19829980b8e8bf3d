// The whole version check against a real FTP server on 127.0.0.1: the settings point the
// update server there (never at the internet), the installer is a small script of the test
// that records its arguments.

#include "prehledy/startup/version_check.h"

#include "update_tools.h"

#include "common/codec.h"
#include "testsupport/program_folder.h"
#include "testsupport/scripted_interaction.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QThread>

#include <gtest/gtest.h>

#include <utility>

using namespace Qt::StringLiterals;
using namespace prehledy;

namespace {

// The same text is given to the test server and written to [Defaults] FTPpassword, so a login
// succeeds unless a test puts another password in the LogOn section.
const QString password = u"703861qzt-test"_s;
// Ends with '/' so that file names can be appended. Without the slash it equals the FTPdir
// default, which is why no test has to set FTPdir.
const QString remoteFolder = u"tanvik/kalvor05/"_s;
// Must stay equal to the modification time that SetUp gives the executable: this is the local side
// of each stamp comparison and the text expected in verze.log.
const QString localStamp = u"2024-05-02 09:59:59"_s;
const QString notSignedStart = u"Stažená aktualizace není podepsána"_s;

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The pattern may match anywhere in a line, so callers write ^ and $ themselves when the start or
// the whole line matters.
bool containsLine(const QStringList& lines, const QString& pattern) {
    return !lines.filter(QRegularExpression(pattern)).isEmpty();
}

// Good signs with the key whose public half is in the settings, Wrong makes a real signature with
// an unrelated key, and None writes no signature but leaves one that is already on the server.
enum class Signing { Good, Wrong, None };

// Holds both ends of an update: the FTP server with its files and a program folder with settings
// and a dated executable. A test calls publish() to fill the server, check() to run the version
// check, and then compares the recorded callbacks, the log files and the commands the server
// received. The recordings add up over several check() calls in one test, so a test that loops has
// to clear or offset them.
class VersionCheck : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.ok()) << "the FTP server did not start (python3-pyftpdlib)";
        executable = folder.path() + u"prehledy"_s;
        QFile exe(executable);
        ASSERT_TRUE(exe.open(QIODevice::WriteOnly));
        // The time can be set only while the file is open. Nothing is written to it, so closing it
        // leaves this time in place.
        ASSERT_TRUE(exe.setFileTime(QDateTime(QDate(2024, 5, 2), QTime(9, 59, 59)),
                                    QFileDevice::FileModificationTime));
        exe.close();
        record = folder.parent() + u"installer-ran.txt"_s;
        // The update server is the test's; the shipped default host is never asked.
        folder.setSetting(u"Defaults"_s, u"FTP"_s, u"127.0.0.1"_s);
        folder.setSetting(u"Defaults"_s, u"FTPpassword"_s, password);
        folder.setSetting(u"Update"_s, u"PublicKey"_s, vendor.publicKey());
        hostSettings();
    }

    // Section LogOn of "..\kalvor05.ini": the server's port and the given further lines.
    void hostSettings(const QString& more = QString()) {
        folder.write(u"../kalvor05.ini"_s,
                     u"[LogOn]\r\nFTPport="_s + QString::number(server.port()) + u"\r\n"_s + more);
    }

    // Puts the version file with the stamp and an installer script (signed as asked) on the
    // server; the script writes its arguments into `record`.
    void publish(const QString& stamp, Signing signing = Signing::Good,
                 const QByteArray& script = QByteArray()) {
        // The stamp is the third tab-separated field of the second line.
        server.put(remoteFolder + u"setupps.ver"_s,
                   "Prehledy\r\n18\t1.0.0.0\t" + stamp.toLatin1() + "\r\n");
        // The script writes to a ".part" file and renames it at the end. installerArguments()
        // waits only for the record to exist, so a record written in place could be read half
        // finished.
        const QByteArray installer =
            script.isEmpty() ? "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" +
                                   record.toUtf8() + ".part'\nmv '" + record.toUtf8() + ".part' '" +
                                   record.toUtf8() + "'\n"
                             : script;
        // The padding is one long shell comment, so the script still runs while the download grows
        // by 70000 bytes. A script passed in must end with a newline, or the padding would join
        // its last line.
        server.put(remoteFolder + u"setupps.exe"_s, installer + QByteArray(70000, '#') + "\n");
        const QString path = server.root() + remoteFolder + u"setupps.exe"_s;
        // Signing reads the file just written and puts the signature beside it as setupps.exe.sig,
        // so it has to follow the put().
        if (signing == Signing::Good)
            vendor.sign(path);
        // The temporary key vanishes with its folder after this statement; only the signature it
        // made stays on the server.
        if (signing == Signing::Wrong)
            updatetest::SigningKey().sign(path);
    }

    // Runs one check with callbacks that write into the fixture. The settings files are left as
    // the test last wrote them, so a test can change a setting between two calls.
    UpdateOutcome check(bool english = false) {
        VersionCheckRequest request{.programFolder = folder.path(),
                                    .english = english,
                                    .interaction = person,
                                    .progress =
                                        [this](int v, int m) {
                                            progress.push_back({v, m});
                                        },
                                    .splashLine = [this](const QString& t) { splash << t; },
                                    .hideProgress = [this] { ++hidden; },
                                    .statusText = [this](const QString& t) { status << t; },
                                    .pause = {},
                                    .executable = executable};
        return runVersionCheck(request);
    }

    QStringList transferLog() const {
        return common::splitLines(folder.read(u"../ftplog/wvariant.log"_s));
    }
    // Looks at the server's side, over everything it received since the fixture was made. A SIZE
    // request counts too, so asking for the installer's length is already noticed.
    bool installerAsked() const {
        return containsLine(server.commands(), u"^(RETR|SIZE) setupps\\.exe$"_s);
    }
    // Waits up to ten seconds for the installer's record.
    QStringList installerArguments() const {
        QElapsedTimer clock;
        clock.start();
        // The installer is a separate process that may still be running when check() returns,
        // hence the polling. After ten seconds without a record the result is an empty list, which
        // makes the caller's comparison fail.
        while (!QFileInfo::exists(record) && clock.elapsed() < 10000)
            QThread::msleep(50);
        return QString::fromUtf8(readAll(record)).split(u'\n', Qt::SkipEmptyParts);
    }
    // No file below the program folder and its parent holds the FTP password.
    void expectPasswordNowhere() const {
        // Starts at the parent because the transfer and update logs lie in folders beside the
        // program folder, not in it.
        QDirIterator it(folder.parent(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        int files = 0;
        while (it.hasNext()) {
            const QString path = it.next();
            ++files;
            // prehledy.INI is the one exception, since SetUp stores the password there as a
            // setting.
            EXPECT_FALSE(readAll(path).contains(password.toUtf8()) &&
                         !path.endsWith(u"prehledy.INI"_s))
                << "password in " << path.toStdString();
        }
        // Without this, a walk that found no files would pass as if the password were absent.
        EXPECT_GT(files, 0);
    }

    // One key pair for the whole fixture, so the public key in the settings matches each signature
    // that publish() makes with Signing::Good.
    updatetest::SigningKey vendor;
    updatetest::FtpServer server{u"tanvik"_s, password};
    testsupport::ProgramFolder folder;
    ScriptedInteraction person;
    QString executable;
    QString record;
    // Pairs of value and maximum, in the order in which they were reported.
    std::vector<std::pair<int, int>> progress;
    QStringList splash;
    QStringList status;
    int hidden = 0;
};

// The published stamp is one second later than the local one, 10:00:00 against 09:59:59, so the
// smallest step counts as newer. The test then follows the full path: messages, download, logs,
// signature and start of the installer.
TEST_F(VersionCheck, ANewerSignedBuildIsInstalledOnTheProgramFolderAndTheProgramEnds) {
    publish(u"2024-05-02 10:00:00"_s);
    const UpdateOutcome outcome = check();

    EXPECT_EQ(resultLetter(outcome.result), u'A');
    EXPECT_EQ(outcome.action, UpdateAction::InstallerStarted);
    EXPECT_TRUE(outcome.endProgram);
    // The script prints one argument per line, so a single line proves that the folder arrives as
    // one argument. The quotation marks are part of its text.
    EXPECT_EQ(installerArguments(), QStringList{u"/DIR=\""_s + folder.path() + u'"'});

    ASSERT_EQ(person.messages.size(), 1u);
    EXPECT_EQ(person.messages[0].text, u"Nyní bude aktualizována aplikace Prehledy!\rAplikace "
                                       u"bude ukončena a spuštěna instalace."_s);
    EXPECT_EQ(person.messages[0].caption, u"Prehledy"_s);
    EXPECT_EQ(person.messages[0].icon, MessageIcon::Information);
    EXPECT_EQ(splash, QStringList{u"kontrola nové verze..."_s});
    EXPECT_EQ(status, (QStringList{u"Kontrola nové verze"_s, QString(), u"Natažena nová verze"_s,
                                   u"Restart programu"_s}));

    // The installer arrived whole, with the progress bar from 0 to its size.
    const QByteArray installer = readAll(folder.path() + u"setupps.exe"_s);
    EXPECT_EQ(installer, readAll(server.root() + remoteFolder + u"setupps.exe"_s));
    ASSERT_GE(progress.size(), 2u);
    EXPECT_EQ(progress.front(), std::make_pair(0, int(installer.size())));
    EXPECT_EQ(progress.back(), std::make_pair(int(installer.size()), int(installer.size())));
    EXPECT_EQ(hidden, 1);
    EXPECT_TRUE(QFileInfo(folder.path() + u"setupps.exe"_s).isExecutable());

    // Exactly two lines are expected: the local stamp first, the server's second. Other tests read
    // the server's stamp by index 1.
    EXPECT_EQ(common::splitLines(folder.read(u"verze.log"_s)),
              (QStringList{u"Verze programu: "_s + localStamp,
                           u"Verze internet: 2024-05-02 10:00:00"_s}));
    const QStringList updates = common::splitLines(folder.read(u"../updlog/prehledy.log"_s));
    ASSERT_EQ(updates.size(), 1);
    EXPECT_TRUE(QRegularExpression(u"^\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d:\\d\\d - NOVÁ VERZE "
                                   u"programu$"_s)
                    .match(updates[0])
                    .hasMatch())
        << updates[0].toStdString();

    const QStringList log = transferLog();
    ASSERT_GE(log.size(), 8);
    // The first eight lines are a fixed head that starts with an empty line. What follows depends
    // on the server's replies and is therefore searched by pattern.
    EXPECT_EQ(log.mid(0, 8),
              (QStringList{QString(), u"127.0.0.1"_s, QString::number(server.port()), u"tanvik"_s,
                           u"tanvik/kalvor05"_s, u"setupps.ver"_s, u"setupps.exe"_s, u"true"_s}));
    EXPECT_TRUE(containsLine(log, u"^230 "_s)); // logged in
    EXPECT_TRUE(containsLine(log, u"^250 "_s)); // changed to the folder
    EXPECT_TRUE(containsLine(log, u"^221 "_s)); // quit
    EXPECT_TRUE(containsLine(log, u"^setupps.exe.sig: podpis souhlasí$"_s));
    EXPECT_TRUE(server.commands().contains(u"CWD tanvik/kalvor05"_s));
    EXPECT_TRUE(server.commands().contains(u"TYPE I"_s));
    // Gives expectPasswordNowhere() its meaning: the password really was in use, yet no file kept
    // it. The server's command log, which does hold it, lies in a temporary folder of its own
    // outside that search.
    EXPECT_TRUE(server.commands().contains(u"PASS "_s + password)); // the password was sent
    expectPasswordNowhere();
}

TEST_F(VersionCheck, AnEqualOrOlderStampDownloadsNoInstaller) {
    // Covers an equal stamp, one that is a second older and one from the year before.
    for (const QString& stamp : {localStamp, u"2024-05-02 09:59:58"_s, u"2023-12-31 23:59:59"_s}) {
        publish(stamp);
        const UpdateOutcome outcome = check();
        EXPECT_EQ(resultLetter(outcome.result), u'N') << stamp.toStdString();
        EXPECT_EQ(outcome.action, UpdateAction::None);
        EXPECT_FALSE(outcome.endProgram);
        // Reading index 1 after each round also shows that verze.log is begun anew by each check;
        // an appended log would still show the first stamp here.
        EXPECT_EQ(common::splitLines(folder.read(u"verze.log"_s)).value(1),
                  u"Verze internet: "_s + stamp);
    }
    // Shows that the version file was fetched, so the missing installer request comes from the
    // comparison and not from a failed connection.
    EXPECT_TRUE(server.commands().contains(u"RETR setupps.ver"_s));
    EXPECT_FALSE(installerAsked());
    EXPECT_FALSE(QFileInfo::exists(folder.path() + u"setupps.exe"_s));
    EXPECT_TRUE(person.messages.empty());
    EXPECT_TRUE(progress.empty());
    EXPECT_TRUE(containsLine(transferLog(), u"^221 "_s));
}

// The files hold a year alone, a date in the second field with no third, no second line, and
// nothing at all. As plain text "2099" sorts after "2024-05-02 09:59:59", so a comparison without
// a look at the stamp's form would take it as newer. The result is N, not the error letter E.
TEST_F(VersionCheck, AShortOrMissingStampLineNeverCountsAsNewer) {
    const QByteArray files[] = {"Prehledy\r\n18\t1.0.0.0\t2099\r\n",
                                "Prehledy\r\n18\t2099-12-31\r\n", "Prehledy\r\n", ""};
    for (const QByteArray& file : files) {
        server.put(remoteFolder + u"setupps.ver"_s, file);
        EXPECT_EQ(resultLetter(check().result), u'N') << file.data();
    }
    EXPECT_FALSE(installerAsked());
    EXPECT_TRUE(person.messages.empty());
}

TEST_F(VersionCheck, AnOversizedVersionFileIsNotTakenAndJunkReachesTheLogsPrintable) {
    // 300 kB of stamp line: the check ends with an error before the file is read.
    server.put(remoteFolder + u"setupps.ver"_s,
               "Prehledy\r\n18\t1.0.0.0\t2000-01-01 00:00:00" + QByteArray(300000, 'x') + "\r\n");
    EXPECT_EQ(resultLetter(check().result), u'E');
    EXPECT_FALSE(QFileInfo::exists(folder.path() + u"setupps.ver"_s));
    EXPECT_FALSE(installerAsked());
    EXPECT_TRUE(containsLine(transferLog(), u"setupps\\.ver is larger than 16384 bytes"_s))
        << transferLog().join(u'\n').toStdString();
    // A site may allow more.
    folder.setSetting(u"Update"_s, u"SmallFileLimitKB"_s, u"400"_s);
    // 400 times 1024 is 409600 bytes, enough for the file of about 300 kB. It is now read, and its
    // stamp from the year 2000 is older than the program, hence N instead of E.
    EXPECT_EQ(resultLetter(check().result), u'N');

    // Control characters of the server's file never reach verze.log as they are.
    server.put(remoteFolder + u"setupps.ver"_s,
               QByteArray("Prehledy\r\n18\t1.0.0.0\t\x1b[2J\x07\x01\x7f"
                          "20",
                          24) +
                   "\r\n");
    EXPECT_EQ(resultLetter(check().result), u'N');
    const QString line = common::splitLines(folder.read(u"verze.log"_s)).value(1);
    EXPECT_TRUE(line.startsWith(u"Verze internet: "_s)) << line.toStdString();
    for (QChar c : line)
        EXPECT_TRUE(c.isPrint()) << int(c.unicode());
    for (const QString& l : transferLog()) {
        EXPECT_LE(l.size(), 303);
        for (QChar c : l)
            EXPECT_TRUE(c.isPrint()) << int(c.unicode()) << " in " << l.toStdString();
    }
}

struct UnsignedCase {
    const char* name;
    Signing signing;
    bool withKey;
    // Plain text, not a pattern: it is escaped before the search because it contains dots,
    // brackets and parentheses.
    const char* logLine;
};

TEST_F(VersionCheck, AnInstallerWithoutTheVendorsSignatureIsNeverRun) {
    const UnsignedCase cases[] = {
        {"wrong signature", Signing::Wrong, true, "setupps.exe.sig: podpis nesouhlasí"},
        {"no signature", Signing::None, true, "setupps.exe.sig: podpis chybí"},
        {"no key configured", Signing::Good, false,
         "setupps.exe.sig: není nastaven veřejný klíč ([Update] PublicKey)"},
    };
    for (const UnsignedCase& c : cases) {
        SCOPED_TRACE(c.name);
        person.messages.clear();
        // Signing::None does not delete anything. Without this line the second case would find the
        // first case's signature and log a mismatch instead of a missing one.
        QFile::remove(server.root() + remoteFolder + u"setupps.exe.sig"_s);
        publish(u"2024-05-02 10:00:00"_s, c.signing);
        // Set in each round, so no case depends on the one before. In the last case the installer
        // is properly signed, and only the empty key leads to the refusal.
        folder.setSetting(u"Update"_s, u"PublicKey"_s, c.withKey ? vendor.publicKey() : QString());

        const UpdateOutcome outcome = check();
        // The letter is A even though nothing is installed: it reports that a newer build was
        // found, while the action tells what became of it.
        EXPECT_EQ(resultLetter(outcome.result), u'A');
        EXPECT_EQ(outcome.action, UpdateAction::UnsignedRefused);
        EXPECT_FALSE(outcome.endProgram);
        ASSERT_EQ(person.messages.size(), 1u);
        EXPECT_TRUE(person.messages[0].text.startsWith(notSignedStart));
        EXPECT_EQ(person.messages[0].caption, u"Prehledy"_s);
        EXPECT_TRUE(containsLine(transferLog(),
                                 u"^"_s + QRegularExpression::escape(QString::fromUtf8(c.logLine)) +
                                     u"$"_s));
        EXPECT_FALSE(QFileInfo(folder.path() + u"setupps.exe"_s).isExecutable());
        EXPECT_FALSE(QFileInfo::exists(folder.path() + u"../updlog/prehledy.log"_s));
    }
    // A script started by mistake would run on its own, so it gets a moment to write its record
    // before the absence is checked.
    QThread::msleep(300);
    EXPECT_FALSE(QFileInfo::exists(record));
}

// The first, accepted update leaves an executable setupps.exe in the program folder. The second
// download has the same name, and it must not inherit that permission or gain trust from the old
// signature.
TEST_F(VersionCheck, AnEarlierSignedDownloadDoesNotMakeANewUnsignedOneRunnable) {
    publish(u"2024-05-02 10:00:00"_s);
    ASSERT_TRUE(check().endProgram);
    // Also waits until the first installer has finished. Otherwise its late rename could bring the
    // record back after the removal below and spoil the last check.
    ASSERT_FALSE(installerArguments().isEmpty());
    QFile::remove(record);
    person.messages.clear();

    // The same names on the server, now with another installer and the old signature.
    const QByteArray oldSignature = readAll(server.root() + remoteFolder + u"setupps.exe.sig"_s);
    publish(u"2024-05-03 10:00:00"_s, Signing::None,
            "#!/bin/sh\ntouch '" + record.toUtf8() + "'\n");
    // This signature is genuine and from the right key, but it was made for the earlier
    // installer's bytes.
    server.put(remoteFolder + u"setupps.exe.sig"_s, oldSignature);
    const UpdateOutcome outcome = check(true);
    EXPECT_EQ(outcome.action, UpdateAction::UnsignedRefused);
    ASSERT_EQ(person.messages.size(), 1u);
    EXPECT_TRUE(person.messages[0].text.startsWith(u"The downloaded update is not signed"_s));
    EXPECT_FALSE(QFileInfo(folder.path() + u"setupps.exe"_s).isExecutable());
    QThread::msleep(300);
    EXPECT_FALSE(QFileInfo::exists(record));
}

TEST_F(VersionCheck, ASignedInstallerThatCannotStartIsReportedAndTheStartGoesOn) {
    // The signature is good, but the script names an interpreter that does not exist, so the
    // system cannot execute it.
    publish(u"2024-05-02 10:00:00"_s, Signing::Good, "#!/nonexistent/interpreter\n");
    const UpdateOutcome outcome = check();
    EXPECT_EQ(outcome.action, UpdateAction::InstallerNotStarted);
    EXPECT_FALSE(outcome.endProgram);
    // The first message announces the installation before the start is tried; the second reports
    // that it failed.
    ASSERT_EQ(person.messages.size(), 2u);
    EXPECT_EQ(person.messages[1].icon, MessageIcon::Stop);
}

TEST_F(VersionCheck, ARefusedLoginOrAMissingServerGivesEAndShowsNothing) {
    publish(u"2024-05-02 10:00:00"_s);
    // A port that nobody listens on: the server's, once it is gone.
    const int closedPort = [] {
        // The server lives only until the lambda returns. Its destructor kills the process and
        // waits for it, so the port is closed by the time it is used.
        updatetest::FtpServer gone{u"x"_s, u"y"_s};
        return gone.port();
    }();
    const std::pair<QString, QString> cases[] = {
        {u"FTPpassword=wrong\r\n"_s, u"^530 "_s},
        {u"FTPport="_s + QString::number(closedPort) + u"\r\n"_s, u"onnect"_s},
    };
    for (const auto& [settings, expectedLine] : cases) {
        SCOPED_TRACE(settings.toStdString());
        // The server's log grows over both cases, so only the difference tells how often this case
        // connected. With the closed port it does not reach this server at all.
        const qsizetype connectionsBefore = server.commands().count(u"CONNECT"_s);
        QString lines = settings;
        // The file is written afresh below, so the case that sets only a password needs the test
        // server's port again; without it the default 21 would apply.
        if (!settings.startsWith(u"FTPport"_s))
            lines += u"FTPport="_s + QString::number(server.port()) + u"\r\n"_s;
        folder.write(u"../kalvor05.ini"_s, u"[LogOn]\r\n"_s + lines);

        const UpdateOutcome outcome = check();
        EXPECT_EQ(resultLetter(outcome.result), u'E');
        EXPECT_EQ(outcome.action, UpdateAction::None);
        EXPECT_FALSE(outcome.endProgram);
        EXPECT_TRUE(person.messages.empty());
        const QStringList log = transferLog();
        EXPECT_EQ(log.value(1), u"127.0.0.1"_s);
        EXPECT_TRUE(containsLine(log, expectedLine)) << log.join(u'|').toStdString();
        // No version file was received, so there is no comparison to log.
        EXPECT_FALSE(QFileInfo::exists(folder.path() + u"verze.log"_s));
        // One attempt: quitting does not log in again.
        EXPECT_LE(server.commands().count(u"CONNECT"_s) - connectionsBefore, 1);
    }
    EXPECT_FALSE(installerAsked());
    expectPasswordNowhere();
}

TEST_F(VersionCheck, Uni1PasSwitchesTheCheckOffWithoutAnyConnection) {
    publish(u"2024-05-02 10:00:00"_s);
    // The server offers a newer, signed build, so only the presence of this file can explain the
    // result N. publish() writes straight to the server's folder and adds nothing to its command
    // log, which must stay empty.
    folder.write(u"uni1.pas"_s);
    const UpdateOutcome outcome = check();
    EXPECT_EQ(resultLetter(outcome.result), u'N');
    EXPECT_FALSE(outcome.endProgram);
    EXPECT_TRUE(server.commands().isEmpty()) << server.commands().join(u'|').toStdString();
    EXPECT_FALSE(QFileInfo::exists(folder.path() + u"../ftplog/wvariant.log"_s));
    EXPECT_TRUE(person.messages.empty());
    EXPECT_EQ(splash, QStringList{u"kontrola nové verze..."_s});
}

struct ConnectionCase {
    const char* name;
    QString settings;   // the LogOn lines; %1 is the server's port
    QString serverUser; // the user name the server expects
    QString command;    // a command the server must have received
};

TEST_F(VersionCheck, ActiveTransfersAndAProxyReachTheServer) {
    const ConnectionCase cases[] = {
        {"active", u"FTPport=%1\r\nFTPpassive=0\r\n"_s, u"tanvik"_s, u"^(EPRT|PORT) "_s},
        // The server's port is 21 (the default), the proxy's the test server's.
        {"proxy", u"FTP=update.example.invalid\r\nFTPprox=127.0.0.1\r\nFTPproxport=%1\r\n"_s,
         u"tanvik@update.example.invalid"_s, u"^USER tanvik@update\\.example\\.invalid$"_s},
    };
    for (const ConnectionCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs its own server because the expected user name differs: through the proxy
        // it is the user, an '@' and the real host. The fixture's server takes no part here.
        updatetest::FtpServer own{c.serverUser, password};
        ASSERT_TRUE(own.ok());
        // The stamp equals the local one, so a successful check ends with N and no installer is
        // needed.
        own.put(remoteFolder + u"setupps.ver"_s, "Prehledy\r\n18\t1\t2024-05-02 09:59:59\r\n");
        QString lines = c.settings;
        lines.replace(u"%1"_s, QString::number(own.port()));
        folder.write(u"../kalvor05.ini"_s, u"[LogOn]\r\n"_s + lines);
        // A failed connection would give E, so N already shows that the version file came through.
        // In the proxy case the host name ends in the reserved .invalid and cannot be resolved,
        // which leaves the proxy as the only way.
        EXPECT_EQ(resultLetter(check().result), u'N');
        EXPECT_TRUE(containsLine(own.commands(), c.command))
            << own.commands().join(u'|').toStdString();
        EXPECT_TRUE(own.commands().contains(u"RETR setupps.ver"_s));
    }
}

} // namespace
