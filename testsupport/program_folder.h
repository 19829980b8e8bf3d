#pragma once
// A temporary program folder holding the delivered files of prehledy/dist (beside a parent
// folder for the host files such as "..\kalvor05.ini"), with its settings pointed at databases
// of the private test server; and the oldest catalogue table that start-up upgrades. Used by the
// start-up, run, collate and end-to-end tests.

#include "common/codec.h"
#include "common/files.h"
#include "common/inifile.h"
#include "common/paths.h"
#include "db/connection.h"
#include "testsupport/test_server.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryDir>

namespace testsupport {

using namespace Qt::StringLiterals;

// The oldest layout of the catalogue table (its base columns); start-up upgrades it.
inline const QString baseCatalogue =
    u"create table def_prehledy (id int auto_increment primary key, titul text, skupina text, "
    "param text, iniho text, pripr text, dotaz text, graf char(1), sesta blob, "
    "generovat_xls char(1), vyber char(1), pro_pc text)"_s;

// The host's history table in its loosest form: start-up writes its record there.
inline const QString historyTable =
    u"create table historiem (a int, modul text, pc text, stredisko text, x text, "
    "datumcas text, ipadr text, computeruser text, computername text)"_s;

// A program folder "prog/" inside a temporary folder, with the delivered files; the program
// folder of the process points at it while the object lives.
class ProgramFolder {
public:
    ProgramFolder() {
        root_ = dir_.path() + u'/';
        path_ = root_ + u"prog/"_s;
        QDir().mkpath(path_);
        const QString dist = qEnvironmentVariable("PREHLEDY_SOURCE_DIR") + u"/prehledy/dist"_s;
        QDirIterator it(dist, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            const QString target = path_ + QDir(dist).relativeFilePath(file);
            QDir().mkpath(QFileInfo(target).path());
            common::copyFile(file, target);
        }
        common::setProgramFolder(path_);
    }
    ~ProgramFolder() { common::setProgramFolder(QString()); }

    // The program folder with a trailing '/', and the folder above it.
    const QString& path() const { return path_; }
    const QString& parent() const { return root_; }

    // Writes a file below the program folder ("../kalvor05.ini" reaches the parent).
    void write(const QString& relative, const QString& text = QString()) const {
        const QString target = QDir::cleanPath(path_ + relative);
        QDir().mkpath(QFileInfo(target).path());
        common::writeCp1250File(target, text);
    }

    // Sets keys of the program's own settings file.
    void setSetting(const QString& section, const QString& key, const QString& value) const {
        common::IniFile ini(path_ + u"prehledy.INI"_s);
        ini.setValue(section, key, value);
        ini.save();
    }

    // Points section LogOn of the own settings file at a database of the test server.
    void logOnTo(const QString& database) const {
        const db::ConnectionSettings s = serverSettings(database);
        setSetting(u"LogOn"_s, u"IP"_s, s.host);
        setSetting(u"LogOn"_s, u"SQLport"_s, QString::number(s.port));
        setSetting(u"LogOn"_s, u"User"_s, s.user);
        setSetting(u"LogOn"_s, u"Password"_s, s.password);
        setSetting(u"LogOn"_s, u"Database"_s, database);
    }

    // A Kalvor05 host beside the program: "..\kalvor05.ini" with the server's connection to
    // `database` and the workstation number `pc`.
    void kalvorHostOn(const QString& database, const QString& pc) const {
        const db::ConnectionSettings s = serverSettings(database);
        write(u"../kalvor05.ini"_s, u"[LogOn]\r\nIP=%1\r\nSQLport=%2\r\nUser=%3\r\nPassword=%4\r\n"
                                    u"Database=%5\r\nCisloPC=%6\r\n"_s.arg(s.host)
                                        .arg(s.port)
                                        .arg(s.user, s.password, database, pc));
    }

    // Points section Directory at a database of the test server.
    void directoryAt(const QString& database) const {
        const db::ConnectionSettings s = serverSettings(database);
        setSetting(u"Directory"_s, u"Host"_s, s.host);
        setSetting(u"Directory"_s, u"Port"_s, QString::number(s.port));
        setSetting(u"Directory"_s, u"User"_s, s.user);
        setSetting(u"Directory"_s, u"Password"_s, s.password);
        setSetting(u"Directory"_s, u"Database"_s, database);
    }

    QString read(const QString& relative) const { return common::readCp1250File(path_ + relative); }

private:
    QTemporaryDir dir_;
    QString root_;
    QString path_;
};

} // namespace testsupport
