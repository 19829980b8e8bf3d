#pragma once
// The tables and columns of the catalogue's database as information_schema tells them, read
// once per check (a table of another database, "db.table", is read when first asked for).
// Table names compare as the server compares them: exactly, unless the server folds them
// (lower_case_table_names); a name that differs from an existing table only in letter case is
// found by caseVariant() (a Windows installation's scripts often spell them so). Column names
// always compare case-blind.

#include "db/connection.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

namespace check {

class Schema {
public:
    Schema() = default;
    // Reads every table and view and its columns of the connection's current database.
    // Throws db::Error.
    static Schema load(db::Connection& connection);

    const QString& database() const { return database_; }
    bool foldsNames() const { return foldsNames_; }

    // Whether the table (or view) exists; "db.table" and back-quoted names are understood.
    bool hasTable(const QString& name) const;
    // The columns of an existing table in their order; empty when the table does not exist.
    QStringList columns(const QString& table) const;
    // Whether the table exists and has the column (case-blind).
    bool hasColumn(const QString& table, const QString& column) const;
    // An existing table whose name differs from name only in letter case; empty when none.
    QString caseVariant(const QString& name) const;

    // For tests and for tables a check learns of otherwise: adds a table with its columns.
    void addTable(const QString& name, const QStringList& columns);

private:
    struct Table {
        QString name;
        QStringList columns;
    };
    // The key a name is stored under: "db.table" (db the current one when none is given),
    // lower-cased when the server folds names.
    QString key(const QString& name) const;
    void loadDatabase(const QString& database) const;
    const Table* find(const QString& name) const;

    db::Connection* connection_ = nullptr;
    QString database_;
    bool foldsNames_ = false;
    mutable QHash<QString, Table> tables_;   // by key()
    mutable QHash<QString, QString> folded_; // lower-cased key -> key
    mutable QHash<QString, bool> loaded_;    // databases read, lower-cased
};

// An identifier without its back quotes ("`a`.`b`" -> "a.b").
QString unquotedName(const QString& name);

// The tables the statements make, in order: CREATE [OR REPLACE] [TEMPORARY] TABLE [IF NOT EXISTS]
// name, CREATE [OR REPLACE] VIEW name, RENAME TABLE a TO b (b), ALTER TABLE a RENAME [TO] b (b).
// Names as written, back quotes removed.
QStringList tablesCreatedBy(const QStringList& statements);

} // namespace check
