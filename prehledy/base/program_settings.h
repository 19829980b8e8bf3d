#pragma once
// The program's own settings file "prehledy.INI" in the program folder and the settings we
// keep there: the defaults of the connections (section Defaults) and the directory server
// of web mode (section Directory). No password is compiled into the program.

#include "db/connection.h"

#include <QString>
#include <QStringList>

namespace prehledy {

// Path of the program's own settings file: "prehledy.INI", or "prehledy.ini" when only
// that one exists.
QString ownSettingsPath();

// A path that a definition or the program's own work names (pdf_cesta, xls_cesta, xml_cesta,
// the update's log files) as the Linux path to write: a drive letter or UNC root through the
// section [Drives] of the program's own settings file, a relative path from the program
// folder, then the name resolver (common::DriveMap, common/paths.h). A Windows path without
// a mapping throws common::Error naming the path and the key to add to [Drives], in English
// when english is set. Warnings about names matching several entries go to warnings when
// given (else to the log).
QString outsidePath(const QString& path, bool english, QStringList* warnings = nullptr);

// Built-in defaults of the main connection: localhost, 3306, database "kalvor", user
// "root", the password of section Defaults key Password.
db::ConnectionSettings defaultConnectionSettings();

// The default password of the sibling hosts (section Defaults key SiblingPassword).
QString siblingDefaultPassword();

// The directory server of web mode (section Directory: Host, Port, Database, User, Password;
// defaults localhost, 3306, tanvik, tanviklinux and an empty password). Throws common::Error
// naming the file when the settings file (or its system-wide defaults) cannot be read.
db::ConnectionSettings directorySettings();

// How long a run waits for its report folder while another process runs a report there
// (section Run key FolderWaitSeconds; default 300 s).
int folderWaitSeconds();

} // namespace prehledy
