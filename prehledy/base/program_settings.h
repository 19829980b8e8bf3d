#pragma once
// The program's own settings file "prehledy.INI" in the program folder and the settings we
// keep there: the defaults of the connections (section Defaults) and the directory server
// of web mode (section Directory). No password is compiled into the program.

#include "db/connection.h"

#include <QString>

namespace prehledy {

// Path of the program's own settings file: "prehledy.INI", or "prehledy.ini" when only
// that one exists.
QString ownSettingsPath();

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
