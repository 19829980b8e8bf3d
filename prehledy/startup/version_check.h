#pragma once
// The version check with its update step. At an interactive or unattended start (never in web
// mode) the program asks the update server whether a newer build exists, downloads the
// installer with its signature, and, when the signature checks out against the configured
// public key, tells the person, starts the installer on the program folder and ends.
//
// Files: "setupps.ver", "setupps.exe" and "setupps.exe.sig" are downloaded into the program
// folder; "verze.log" (program folder) gets the local and the remote stamp; the transfer log
// "..\ftplog\wvariant.log" is rewritten by every check; "..\updlog\prehledy.log" gets one line
// per installed update. A file "uni1.pas" in the program folder switches the check off.

#include "prehledy/startup/update_settings.h"
#include "prehledy/startup/update_signature.h"

#include <QString>

#include <functional>

namespace prehledy {

class Interaction;

// The result letter of a check: "A" a newer installer was downloaded, "N" no newer build
// (or the check is switched off), "E" no connection, a refused login or a failed download.
enum class CheckResult : char { Newer = 'A', Current = 'N', Error = 'E' };

inline QChar resultLetter(CheckResult result) {
    return QChar::fromLatin1(static_cast<char>(result));
}

// The names on the server and in the program folder.
inline constexpr char16_t versionFileName[] = u"setupps.ver";
inline constexpr char16_t installerFileName[] = u"setupps.exe";
inline constexpr char16_t signatureFileName[] = u"setupps.exe.sig";

// The check itself, without the person: settings and key as read, the files written as above.
struct VersionCheckInput {
    FtpSettings settings;
    QString publicKey;     // [Update] PublicKey, base64
    QString programFolder; // with a trailing '/'
    QString executable;    // whose modification time is the local stamp
    // The progress bar while the installer downloads: (0, size) first, then the bytes received
    // of the size (size 0 when the server does not tell); hideProgress afterwards.
    std::function<void(int value, int maximum)> progress;
    std::function<void()> hideProgress;
    qint64 smallFileLimit = 16384; // bytes of "setupps.ver" and of the signature at most
};

struct VersionCheckResult {
    CheckResult result = CheckResult::Current;
    // With Newer: whether the installer's signature checks out.
    SignatureCheck signature = SignatureCheck::MissingSignature;
};

VersionCheckResult checkVersion(const VersionCheckInput& input);

// What the update step did.
enum class UpdateAction {
    None,                // no newer build, an error, or the check switched off
    InstallerStarted,    // the program must end now
    UnsignedRefused,     // a newer installer whose signature did not check out: not run
    InstallerNotStarted, // signed, but it could not be started: the start goes on
};

struct UpdateOutcome {
    CheckResult result = CheckResult::Current;
    UpdateAction action = UpdateAction::None;
    bool endProgram = false; // true only when the installer was started
};

// The request of the show sequence. Callbacks left empty are skipped.
struct VersionCheckRequest {
    QString programFolder; // with a trailing '/'
    bool english = false;  // the person's messages in English
    Interaction& interaction;
    // The progress bar of the status bars (see VersionCheckInput).
    std::function<void(int value, int maximum)> progress;
    // The splash's message line: receives "kontrola nové verze..." before the check. Leave it
    // empty when a report identifier was given (the splash is not written then).
    std::function<void(const QString&)> splashLine;
    // Optional: hides the progress bar after the installer's download.
    std::function<void()> hideProgress;
    // Optional: the first status text ("Kontrola nové verze", cleared after the check,
    // "Natažena nová verze" and "Restart programu" before the installer starts).
    std::function<void(const QString&)> statusText;
    // Optional: waits with messages; called with 2000 ms before the check. Set it when the
    // hot key is enabled.
    std::function<void(int milliseconds)> pause;
    // The file whose modification time is the local stamp; empty: the running program.
    QString executable;
};

// The update step of the show sequence (not for web mode): reads the FTP settings
// (readFtpSettings) and the public key, writes the splash line, runs the check unless
// "uni1.pas" exists, and on "A":
// - signature valid: appends the line of "..\updlog\prehledy.log", shows "Nyní bude
//   aktualizována aplikace Prehledy!..." (information, "Prehledy"), makes the installer
//   executable and starts it without a shell and without waiting, with the one argument
//   /DIR="<program folder>" (the folder with its trailing '/', between double quotes) and the
//   program folder as its working folder; endProgram is then true. When it cannot be started,
//   the person is told and the start goes on.
// - otherwise: the installer is left not executable, the person is told once "Stažená
//   aktualizace není podepsána..." (warning, "Prehledy") and the start goes on.
// "N" and "E" show nothing. Closing the splash is left to the caller.
UpdateOutcome runVersionCheck(const VersionCheckRequest& request);

} // namespace prehledy
