#pragma once
// File routines shared by the programs.

#include <QString>

namespace common {

// Copies source to target (created or overwritten) and gives the copy the source's
// modification time. False when the source cannot be opened or a write came up short
// (the cut target is then removed).
bool copyFile(const QString& source, const QString& target);

// Creates the folder and every missing parent. False for an empty name or when a folder
// cannot be created; true when it already exists.
bool createFolder(const QString& folder);

// Why createFolder(folder) failed, in Czech or English: a file in the way, a parent folder
// without the right to write, or the system's reason.
QString folderProblem(const QString& folder, bool english);

// "In use": the file exists and is not writable, or another process holds a lock on it,
// or an office lock file ".~lock.NAME#" lies beside it. A missing file is not in use.
bool fileInUse(const QString& path);

// Writes data to a temporary name beside path and renames it over path, so that a
// reader never sees half a file. On failure nothing of the new file stays behind and
// reason (when given) says why.
bool writeFileAtomically(const QString& path, const QByteArray& data, QString* reason = nullptr);

// Renames a finished temporary file over target (replacing it).
bool replaceFile(const QString& temporary, const QString& target);

// For a start without a desktop session (a web server's): when XDG_RUNTIME_DIR is not set,
// points it at the private folder that Qt would take in its place (the temporary folder's
// "runtime-<user>", made with mode 0700), so that the caller's error output does not get Qt's
// warning about it on every start. A folder there that is not the user's own is left alone
// (and Qt warns as before). Call before the application object is made.
void provideRuntimeFolder();

} // namespace common
