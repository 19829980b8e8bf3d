/*
 * Asks the update server for its build stamp, downloads a newer installer with its signature, and
 * starts it once the signature is found valid. runVersionCheck is the outer step: it reads the
 * settings, shows texts and messages and decides about the start. It calls checkVersion, which
 * does the transfers over one FtpClient and returns the result with the signature verdict. The two
 * share the installer file in the program folder: checkVersion leaves it not executable, and
 * runVersionCheck gives the right back just before starting it. Paths are joined by plain
 * concatenation, so the program folder must end with '/'.
 */
#include "prehledy/startup/version_check.h"

#include "prehledy/startup/ftp_client.h"
#include "prehledy/startup/version_stamp.h"
#include "prehledy/ui/interaction.h"
#include "prehledy/ui/texts.h"

#include "common/codec.h"
#include "common/files.h"
#include "common/paths.h"
#include "common/text.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <algorithm>
#include <climits>

using namespace Qt::StringLiterals;

namespace prehledy {
namespace {

// Each Wording holds the Czech text first and the English one second; pick(request.english)
// chooses between them.
const Wording updateReady{
    u"Nyní bude aktualizována aplikace Prehledy!\rAplikace bude ukončena a spuštěna instalace."_s,
    u"New version available!\rApplications will stop and start setup."_s};
const Wording updateNotSigned{
    u"Stažená aktualizace není podepsána platným podpisem, a proto nebude nainstalována.\r"
    u"Aplikace pokračuje v dosavadní verzi."_s,
    u"The downloaded update is not signed with a valid signature, so it will not be "
    u"installed.\rThe application goes on with its current version."_s};
const Wording installerNotStarted{u"Instalaci nové verze se nepodařilo spustit."_s,
                                  u"The setup of the new version could not be started."_s};

const QString splashText = u"kontrola nové verze..."_s;

// Reads up to the terminating zero, so it suits the zero-terminated name constants of the header.
QString name(const char16_t* fileName) {
    return QString::fromUtf16(fileName);
}

// A file named relative to the program folder ("..\\updlog\\prehledy.log") through the
// resolver: an existing folder in another letter case is used, a missing one is made as
// written.
QString below(const QString& programFolder, const QString& relative) {
    return common::resolveName(relative, programFolder);
}

// Writes lines as cp1250 with CR LF into path, creating its folder. The lines hold what the
// server answered: each is made printable and cut to a sane length.
void writeLines(const QString& path, const QStringList& lines) {
    QStringList printable;
    for (const QString& line : lines)
        printable << common::printableLine(line);
    common::createFolder(QFileInfo(path).path());
    // The file is replaced as a whole, so a caller that wants to append must pass the old lines as
    // well.
    common::writeFileAtomically(path, common::toCp1250Lines(printable));
}

// A byte count as a value of an int progress bar: kilobytes when the bytes do not fit.
int barValue(qint64 bytes, qint64 total) {
    // The total decides the unit for both numbers, so value and maximum stay on one scale. With a
    // total of 3000000000, above INT_MAX, the maximum becomes 2929687 and 1024000 received bytes
    // become 1000.
    if (total > INT_MAX)
        bytes /= 1024;
    return static_cast<int>(std::clamp<qint64>(bytes, 0, INT_MAX));
}

// Changes just the four execute bits and keeps the read and write bits as they are: rwxr-xr-x
// turns into rw-r--r-- when executable is false.
void setExecutable(const QString& path, bool executable) {
    const QFileDevice::Permissions exec = QFileDevice::ExeOwner | QFileDevice::ExeUser |
                                          QFileDevice::ExeGroup | QFileDevice::ExeOther;
    QFile file(path);
    const QFileDevice::Permissions now = file.permissions();
    file.setPermissions(executable ? now | exec : now & ~exec);
}

} // namespace

VersionCheckResult checkVersion(const VersionCheckInput& input) {
    const FtpSettings& s = input.settings;
    const QString folder = input.programFolder;
    QStringList log{QString(),
                    s.host,
                    s.port,
                    s.user,
                    s.directory,
                    name(versionFileName),
                    name(installerFileName),
                    s.passive ? u"true"_s : u"false"_s};
    VersionCheckResult result;
    {
        // The client writes into log by reference and lives in this inner block, so it is gone
        // before the log is saved and its last lines are included.
        FtpClient client(s, [&log](const QString& line) { log << line; });
        try {
            // Connects, logs in, changes to the folder and sets the image type on the way.
            client.download(name(versionFileName), folder + name(versionFileName), {},
                            input.smallFileLimit);
        } catch (const FtpError& e) {
            // A failure here skips the comparison and the installer, but the code still reaches
            // quit and the writing of the transfer log.
            log << e.message();
            result.result = CheckResult::Error;
        }

        if (result.result != CheckResult::Error) {
            const QString remote =
                remoteStamp(common::readCp1250File(folder + name(versionFileName)));
            const QString local = fileStamp(input.executable);
            writeLines(below(folder, u"verze.log"_s), versionLogLines(local, remote));
            // Otherwise the result keeps its default, Current, so equal stamps download nothing.
            if (isNewerStamp(remote, local))
                result.result = CheckResult::Newer;
        }

        if (result.result == CheckResult::Newer) {
            const QString installer = folder + name(installerFileName);
            const QString signature = folder + name(signatureFileName);
            try {
                const qint64 size = client.size(name(installerFileName));
                // A negative size counts as unknown and becomes 0, which gives the bar the maximum
                // 0.
                const qint64 total = std::max<qint64>(size, 0);
                if (input.progress)
                    input.progress(0, barValue(total, total));
                client.download(
                    name(installerFileName), installer, [&input, total](qint64 received, qint64) {
                        // The maximum comes from the size asked for beforehand, not from the
                        // callback's second number, so it stays the same during the whole
                        // transfer.
                        if (input.progress)
                            input.progress(barValue(received, total), barValue(total, total));
                    });
            } catch (const FtpError& e) {
                log << e.message();
                result.result = CheckResult::Error;
            }
            // Stands after the catch so that the bar also disappears when the download failed.
            if (input.hideProgress)
                input.hideProgress();

            // Asked again because the installer's download may just have turned the result into
            // Error.
            if (result.result == CheckResult::Newer) {
                // A signature of an earlier download never stands for this one.
                QFile::remove(signature);
                try {
                    client.download(name(signatureFileName), signature, {}, input.smallFileLimit);
                } catch (const FtpError& e) {
                    // A failed signature download is only logged. The result stays Newer, and
                    // checkSignedFile below gives the verdict that stops the installation.
                    log << e.message();
                }
                result.signature = checkSignedFile(installer, signature, input.publicKey);
                log << name(signatureFileName) + u": "_s + signatureCheckText(result.signature);
                // Done whatever the verdict is; runVersionCheck sets the right again only after
                // Valid.
                setExecutable(installer, false);
            }
        }
        client.quit();
    }
    writeLines(below(folder, u"..\\ftplog\\wvariant.log"_s), log);
    return result;
}

UpdateOutcome runVersionCheck(const VersionCheckRequest& request) {
    auto status = [&request](const QString& text) {
        if (request.statusText)
            request.statusText(text);
    };
    const QString folder = request.programFolder;
    status(texts::stageVersionCheck.pick(request.english));
    const FtpSettings settings = readFtpSettings(folder);
    if (request.splashLine)
        request.splashLine(splashText);
    if (request.pause)
        request.pause(2000);

    UpdateOutcome outcome;
    VersionCheckResult check;
    // With the switch-off file present, check keeps its defaults, so the function clears the
    // status text and returns Current with no action. The splash line and the pause have already
    // happened by then.
    if (!QFileInfo::exists(below(folder, u"uni1.pas"_s))) {
        // The braces fill the fields in their declared order, so a change of that order in
        // VersionCheckInput must be followed here. The small file limit is set afterwards and
        // replaces its default of 16384.
        VersionCheckInput input{settings,
                                readUpdatePublicKey(folder),
                                folder,
                                request.executable.isEmpty()
                                    ? QCoreApplication::applicationFilePath()
                                    : request.executable,
                                request.progress,
                                request.hideProgress};
        input.smallFileLimit = readSmallFileLimit(folder);
        check = checkVersion(input);
    }
    outcome.result = check.result;
    status(QString());
    if (check.result != CheckResult::Newer)
        return outcome;

    Interaction& person = request.interaction;
    // Every verdict other than Valid ends here, a missing key included, so an installation without
    // a configured public key never updates itself.
    if (check.signature != SignatureCheck::Valid) {
        outcome.action = UpdateAction::UnsignedRefused;
        person.message(updateNotSigned.pick(request.english), texts::captionPrehledy,
                       MessageIcon::Warning);
        return outcome;
    }

    const QString installer = folder + name(installerFileName);
    status(u"Natažena nová verze"_s);
    const QString updateLog = below(folder, u"..\\updlog\\prehledy.log"_s);
    // The old lines are read back and written again with the new one at the end, because
    // writeLines replaces the file.
    QStringList lines = common::splitLines(common::readCp1250File(updateLog));
    lines << updateLogLine(QDateTime::currentDateTime());
    writeLines(updateLog, lines);
    status(u"Restart programu"_s);
    person.message(updateReady.pick(request.english), texts::captionPrehledy,
                   MessageIcon::Information);

    setExecutable(installer, true);
    // The installer gets its argument directly, without a shell, and runs detached, so it outlives
    // this program. For the folder C:/Prehledy/ the argument is /DIR="C:/Prehledy/".
    if (!QProcess::startDetached(installer, {u"/DIR=\""_s + folder + u'"'}, folder)) {
        // Takes the execute right back, so a failed start leaves the file as checkVersion left it;
        // endProgram stays false and the current version goes on.
        setExecutable(installer, false);
        outcome.action = UpdateAction::InstallerNotStarted;
        person.message(installerNotStarted.pick(request.english), texts::captionPrehledy,
                       MessageIcon::Stop);
        return outcome;
    }
    outcome.action = UpdateAction::InstallerStarted;
    outcome.endProgram = true;
    return outcome;
}

} // namespace prehledy
