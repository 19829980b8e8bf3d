#pragma once
// What every check of one catalogue check shares: the main connection (only reading statements
// and statements prepared but never executed reach it), the database's tables and columns, the
// host profile a run would have (script placeholders), the settings' [Drives], the language.

#include "prehledy/base/host.h"
#include "prehledy/check/schema.h"

#include "common/paths.h"
#include "db/connection.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>

namespace check {

using namespace Qt::StringLiterals;

struct CheckContext {
    db::Connection& connection;
    Schema& schema;
    prehledy::HostProfile host;
    common::DriveMap drives; // [Drives] of prehledy.INI
    bool english = false;
    QDate today = QDate::currentDate();
    QString definitionsTable = u"def_prehledy"_s;
    // Of the definition being checked: the tables its scripts make whose columns the SQL check
    // learned (by lower-cased name), so that the option lists, the editing list and the XML
    // templates that read them are checked against those columns too. The SQL check fills it;
    // the driver empties it before each definition.
    QHash<QString, QStringList> madeColumns = {};

    // The text in the program's language.
    QString tr(const QString& czech, const QString& english_) const {
        return english ? english_ : czech;
    }
};

} // namespace check
