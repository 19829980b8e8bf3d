#pragma once
// The program installed for end-to-end tests: a program folder made by `cmake --install` of
// this build, with its web-mode directory pointed at a database of the test server.

#include "testsupport/test_server.h"

#include "common/inifile.h"

#include <QProcess>
#include <QString>

namespace e2etest {

// Installs into `folder` (created); an error text, empty on success.
inline QString installProgram(const QString& folder, const QString& directoryDb) {
    QProcess install;
    install.start(u"cmake"_qs,
                  {u"--install"_qs, qEnvironmentVariable("PREHLEDY_BINARY_DIR") + u"/prehledy"_qs,
                   u"--prefix"_qs, folder});
    if (!install.waitForFinished(120000) || install.exitCode() != 0)
        return u"cmake --install failed: "_qs +
               QString::fromLocal8Bit(install.readAllStandardError());
    const db::ConnectionSettings s = testsupport::serverSettings(directoryDb);
    common::IniFile ini(folder + u"/prehledy.INI"_qs);
    ini.setValue(u"Directory"_qs, u"Host"_qs, s.host);
    ini.setValue(u"Directory"_qs, u"Port"_qs, QString::number(s.port));
    ini.setValue(u"Directory"_qs, u"Database"_qs, directoryDb);
    ini.setValue(u"Directory"_qs, u"User"_qs, s.user);
    ini.setValue(u"Directory"_qs, u"Password"_qs, s.password);
    return ini.save() ? QString() : u"prehledy.INI cannot be written"_qs;
}

} // namespace e2etest
