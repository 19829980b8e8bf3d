#pragma once
// The row the definition editor shows: one report definition of `def_prehledy`, or its copy in
// the temporary clone table `_def_prehledy` of the main connection. Storing writes the changed
// columns of the shown row; a stored copy becomes a new definition.

#include "common/error.h"
#include "db/query.h"
#include "db/row_editor.h"

#include <QString>

namespace db {
class Connection;
}

namespace prehledy::editor {

// The editor was asked to store or clone while it shows no row.
class EditorError : public common::Error {
public:
    using common::Error::Error;
};

// What storing did.
enum EditorResult : int {
    NothingStored = -1, // set before the editor shows; nothing was stored
    DefinitionStored = 0,
    CloneStored = 100, // the copy was stored as a new definition
};

class DefinitionRecord {
public:
    // connection: the main connection (the clone table lives on it); not owned.
    explicit DefinitionRecord(db::Connection& connection);

    // "select * from def_prehledy where id = N"; a missing definition shows no row.
    void openDefinition(qint64 id);
    void close();
    // Whether a row is shown.
    bool hasRow() const;

    // The shown row's id: 0 for a copy in the clone table. EditorError when no row is shown.
    qint64 id() const;
    // A column of the shown row; empty for NULL, an unknown column or no row.
    QString text(const QString& column) const;

    // Stores the changed values (column, text) into the shown row: an existing definition is
    // updated by its id (DefinitionStored); a copy is updated in the clone table and then
    // inserted into def_prehledy, where it gets a new id (CloneStored; no row is shown after).
    // A database error leaves as db::Error with the row still shown.
    EditorResult store(const db::ColumnValues& changed);

    // Replaces the shown definition by a copy of it in the clone table, with id 0 and an empty
    // title; values not stored are dropped. False (nothing done) when a copy is shown already.
    bool clone();

private:
    void requireRow() const;

    db::Connection& connection_;
    // The opening of the connection that holds the temporary clone table.
    quint64 cloneGeneration_ = 0;
    db::Query query_;
};

} // namespace prehledy::editor
