#include "prehledy/editor/definition_record.h"

#include "db/connection.h"

#include <QVariant>

using namespace Qt::StringLiterals;

namespace prehledy::editor {
namespace {

const QString definitionTable = u"def_prehledy"_s;
const QString cloneTable = u"_def_prehledy"_s;

} // namespace

DefinitionRecord::DefinitionRecord(db::Connection& connection)
    : connection_(connection), query_(connection) {}

void DefinitionRecord::openDefinition(qint64 id) {
    query_.close();
    query_.setSql(u"select * from "_s + definitionTable + u" where id = "_s + QString::number(id));
    query_.open();
}

void DefinitionRecord::close() {
    query_.close();
}

bool DefinitionRecord::hasRow() const {
    return query_.isOpen() && !query_.isEmpty();
}

void DefinitionRecord::requireRow() const {
    if (!hasRow())
        throw EditorError(u"Není zobrazena žádná definice sestavy."_s);
}

qint64 DefinitionRecord::id() const {
    requireRow();
    return query_.value(u"id"_s).toLongLong();
}

QString DefinitionRecord::text(const QString& column) const {
    if (!hasRow() || query_.fieldIndex(column) < 0)
        return QString();
    return query_.text(column);
}

EditorResult DefinitionRecord::store(const db::ColumnValues& changed) {
    const qint64 shown = id();
    const db::ColumnValues key{{u"id"_s, shown}};
    // The editor may have been open for long: a connection the server dropped meanwhile is
    // opened again first.
    connection_.ensureOpen();

    if (shown != 0) {
        if (!changed.isEmpty()) {
            db::TableEditor(connection_, definitionTable).update(key, changed);
            query_.reopen();
        }
        return DefinitionStored;
    }

    if (connection_.generation() != cloneGeneration_) {
        // The clone table was temporary on a connection that has gone since: the shown copy
        // with the changes is inserted as it is (id 0 gives it the next id).
        const QStringList names = query_.fieldNames();
        const QVariantList values = query_.rowValues();
        db::ColumnValues row;
        for (qsizetype k = 0; k < names.size(); ++k)
            row.append({names[k], values[k]});
        for (const auto& [column, value] : changed)
            for (auto& [name, shownValue] : row)
                if (name.compare(column, Qt::CaseInsensitive) == 0)
                    shownValue = value;
        db::TableEditor(connection_, definitionTable).insert(row);
        query_.close();
        return CloneStored;
    }
    if (!changed.isEmpty()) {
        db::TableEditor(connection_, cloneTable).update(key, changed);
        query_.reopen();
    }
    // id 0 makes the database give the new row the next id. The row stays shown until the
    // insert succeeded, so that a failed one loses nothing.
    connection_.execute(u"insert into "_s + definitionTable + u" select * from "_s + cloneTable);
    query_.close();
    return CloneStored;
}

bool DefinitionRecord::clone() {
    const qint64 shown = id();
    if (shown == 0)
        return false;
    connection_.ensureOpen();
    connection_.execute(u"drop temporary table if exists "_s + cloneTable);
    connection_.execute(u"create temporary table "_s + cloneTable + u" select * from "_s +
                        definitionTable + u" where id = "_s + QString::number(shown));
    connection_.execute(u"update "_s + cloneTable + u" set id = 0, titul = \"\""_s);
    query_.close();
    query_.setSql(u"select * from "_s + cloneTable);
    query_.open();
    cloneGeneration_ = connection_.generation();
    return true;
}

} // namespace prehledy::editor
