#pragma once
// The program installed for end-to-end tests: a program folder made by `cmake --install` of
// this build, with its web-mode directory pointed at a database of the test server.

#include "testsupport/test_server.h"

#include "common/inifile.h"

#include <QProcess>
#include <QString>

namespace e2etest {

using namespace Qt::StringLiterals;

// Installs into `folder` (created); an error text, empty on success.
inline QString installProgram(const QString& folder, const QString& directoryDb) {
    QProcess install;
    install.start(u"cmake"_s,
                  {u"--install"_s, qEnvironmentVariable("PREHLEDY_BINARY_DIR") + u"/prehledy"_s,
                   u"--prefix"_s, folder});
    if (!install.waitForFinished(120000) || install.exitCode() != 0)
        return u"cmake --install failed: "_s +
               QString::fromLocal8Bit(install.readAllStandardError());
    const db::ConnectionSettings s = testsupport::serverSettings(directoryDb);
    common::IniFile ini(folder + u"/prehledy.INI"_s);
    ini.setValue(u"Directory"_s, u"Host"_s, s.host);
    ini.setValue(u"Directory"_s, u"Port"_s, QString::number(s.port));
    ini.setValue(u"Directory"_s, u"Database"_s, directoryDb);
    ini.setValue(u"Directory"_s, u"User"_s, s.user);
    ini.setValue(u"Directory"_s, u"Password"_s, s.password);
    return ini.save() ? QString() : u"prehledy.INI cannot be written"_s;
}

} // namespace e2etest
