#pragma once
// The program folder, and names written as on Windows ("..\kalvor05.ini", "C:\Export\x.xls").
//
// Windows keeps names case-blind and separates with '\'; installations copied from there hold
// such names in settings files, definitions and templates. Every file whose name comes from a
// settings file, a definition, a template or the program's own delivered files is opened
// through resolveName() (or programPath(), which is resolveName() below the program folder),
// and every full path a definition or a settings file gives (an output target, a copy folder,
// a log folder) goes through DriveMap::map() first:
//
//   name       --DriveMap::map-->  a Linux path  --resolveName-->  the entry on disk
//   "C:\Export\kniha.xls"  [Drives] C=/srv/c      "/srv/c/export/kniha.xls" when "export" exists
//
// Rules of resolveName():
//  - '\' and '/' both separate; empty and "." components are dropped, ".." goes one folder up.
//  - A relative name starts at the base folder (the program folder unless another is given);
//    an absolute Linux name ("/tmp/x.pdf") starts at the root.
//  - Each component matches an existing entry whatever its letter case. An entry spelled
//    exactly as written wins. Without one, the one entry that differs in case only is taken;
//    when several do, the first of them in code-point order is taken and a warning names them
//    all ("KNIHA.xls", "Kniha.xls").
//  - From the first component that matches nothing on, the rest is kept as written, so a file or
//    folder created under the result is created with the name the caller gave.
// Nothing is created and no error is thrown by resolveName(): a missing file stays missing.
//
// Rules of DriveMap::map(), for full paths from outside:
//  - "X:\..." or "X:/..." (a drive letter) is replaced by the folder of key "X" of the section
//    [Drives] (case-blind: "c" and "C" are one drive); a relative folder there starts at the
//    base (the program folder).
//  - "\\server\share\..." (a UNC root) is replaced by the folder of the key "\\server\share";
//    server and share are compared case-blind.
//  - Anything else holding a backslash or no root is relative and starts at the program folder
//    (or the base given); "/..." is a Linux path and stays.
//  - A drive or UNC root without a key throws UnmappedPathError naming the path and the key to add
//    to [Drives]: nothing is ever created under a name holding a backslash or a drive letter. A
//    component "X:" further inside the path is refused the same way.

#include "common/error.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>

namespace common {

class IniFile;

// The program folder with a trailing '/': the site folder (common/site.h), which is the
// executable's folder in the portable layout. Tests may point it elsewhere with
// setProgramFolder (an empty text goes back to the site folder). Every use of the program
// folder goes through this one function.
QString programFolder();
void setProgramFolder(const QString& folder);

// The entry on disk for a name written with '\' or '/' (rules above). base: the folder a
// relative name starts at; empty: programFolder(). warnings: receives the warnings about names
// matching several entries; when null they go to qWarning() (category "common.paths").
QString resolveName(const QString& name, const QString& base = QString(),
                    QStringList* warnings = nullptr);

// Where the warnings of resolveName() go when the caller gives no list: the program's log.
// An empty sink (the default) sends them to qWarning(). The sink must outlive its use; set it
// back to empty before what it refers to goes away.
void setNameWarningSink(std::function<void(const QString&)> sink);

// resolveName() below the program folder ("..\lom03\lom03.ini", "sql\struktura.sql"); an
// absolute name is resolved from the root.
QString programPath(const QString& relativeName);

// A Windows path with no folder for its drive or UNC root in [Drives].
class UnmappedPathError : public Error {
public:
    // path: the path as written; root: the key to add ("C", "\\server\share");
    // settingsFile: the settings file whose [Drives] was read (may be empty). inside: the drive
    // letter stands inside the path ("vystupy\C:\x"), which no key of [Drives] mends.
    UnmappedPathError(QString path, QString root, QString settingsFile, bool inside = false);
    const QString& path() const { return path_; }
    const QString& root() const { return root_; }
    // text() is the Czech message, wording(true) the English one.

private:
    QString compose(bool english) const;
    QString path_, root_, settingsFile_;
    bool inside_ = false;
};

// The section [Drives] of a program's settings file: drive letters and UNC roots with their
// folders ("C=/srv/c", "\\server\share=/mnt/share").
class DriveMap {
public:
    DriveMap() = default;
    // Reads [Drives] of the settings file (a missing section maps nothing).
    explicit DriveMap(const IniFile& settings);

    // Adds or replaces one root: "C", "c:", "\\server\share".
    void add(const QString& root, const QString& folder);

    // The Linux path of a full or relative path from outside (rules above), already passed
    // through resolveName(). base: the folder of a relative path; empty: programFolder().
    // Throws UnmappedPathError.
    QString map(const QString& path, const QString& base = QString(),
                QStringList* warnings = nullptr) const;

private:
    QList<QPair<QString, QString>> roots_; // normalised key ("C", "\\server\share"), folder
    QString settingsFile_;
};

// A name from data or the command line made safe as one file or folder name inside a
// folder: path separators, ':' and control characters become '_', and a name made only
// of dots becomes '_'. Other characters (diacritics, blanks) stay.
QString safeFileName(const QString& name);

} // namespace common
