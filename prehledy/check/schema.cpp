/*
 * Keeps an in-memory picture of table and column names and answers lookups against it; a separate
 * function scans SQL text for the tables it would make. Loading fills one hash from exact key to
 * table and another from lower-cased key to exact key, and both must be filled together. Lookups
 * are const yet may query the server, because a name qualified with another database triggers a
 * load on first use. The connection is kept by pointer and must outlive the object.
 */
#include "prehledy/check/schema.h"

#include "db/query.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace check {

QString unquotedName(const QString& name) {
    QString n = name.trimmed();
    n.remove(u'`');
    return n;
}

Schema Schema::load(db::Connection& connection) {
    Schema s;
    s.connection_ = &connection;
    s.database_ = connection.queryValue(u"select database()"_s);
    // Values 1 and 2 both count as folding; only 0 compares names exactly.
    s.foldsNames_ = connection.queryValue(u"select @@lower_case_table_names"_s).toInt() != 0;
    s.loadDatabase(s.database_);
    return s;
}

void Schema::loadDatabase(const QString& database) const {
    const QString loadedKey = database.toLower();
    // A second read would append each column again to the entries already there. Without a
    // connection only tables given to addTable() are known.
    if (loaded_.contains(loadedKey) || !connection_)
        return;
    loaded_.insert(loadedKey, true);
    // Views have their columns here as well; ordinal_position keeps the columns' order.
    db::Query q(*connection_,
                u"select table_name, column_name from information_schema.columns where "
                u"table_schema = "_s +
                    connection_->quoted(database) + u" order by table_name, ordinal_position"_s);
    q.open();
    for (q.first(); !q.eof(); q.next()) {
        const QString table = q.text(0);
        const QString k = key(database + u'.' + table);
        // The first row of a table creates its entry; its later rows append to the same one.
        Table& t = tables_[k];
        t.name = table;
        t.columns.append(q.text(1));
        // Tables differing only in case share this entry, and the last one inserted wins.
        folded_.insert(k.toLower(), k);
    }
}

// With current database "shop", "`Orders`" becomes "shop.Orders", or "shop.orders" when names
// fold.
QString Schema::key(const QString& name) const {
    QString n = unquotedName(name);
    if (!n.contains(u'.'))
        n = database_ + u'.' + n;
    const qsizetype dot = n.indexOf(u'.');
    // Database names fold like table names; the part after the dot is the table.
    QString k = n.left(dot) + u'.' + n.mid(dot + 1);
    return foldsNames_ ? k.toLower() : k;
}

// The pointer goes into tables_, so use it before another lookup or addTable() can insert and move
// the entries.
const Schema::Table* Schema::find(const QString& name) const {
    const QString n = unquotedName(name);
    if (n.contains(u'.'))
        loadDatabase(n.left(n.indexOf(u'.')));
    const auto it = tables_.constFind(key(n));
    return it == tables_.constEnd() ? nullptr : &*it;
}

bool Schema::hasTable(const QString& name) const {
    return find(name) != nullptr;
}

QStringList Schema::columns(const QString& table) const {
    const Table* t = find(table);
    return t ? t->columns : QStringList();
}

bool Schema::hasColumn(const QString& table, const QString& column) const {
    const Table* t = find(table);
    return t && t->columns.contains(unquotedName(column), Qt::CaseInsensitive);
}

// The hasTable() call also loads a qualified name's database, which the folded lookup below
// depends on. The result has no database prefix.
QString Schema::caseVariant(const QString& name) const {
    if (hasTable(name))
        return {};
    const auto it = folded_.constFind(key(name).toLower());
    return it == folded_.constEnd() ? QString() : tables_.value(*it).name;
}

void Schema::addTable(const QString& name, const QStringList& columns) {
    const QString k = key(name);
    QString n = unquotedName(name);
    // Without a dot indexOf() gives -1, so mid(0) keeps the whole name. An existing entry is
    // replaced.
    tables_.insert(k, Table{n.mid(n.indexOf(u'.') + 1), columns});
    folded_.insert(k.toLower(), k);
}

QStringList tablesCreatedBy(const QStringList& statements) {
    static const QRegularExpression create(
        uR"(^\s*create\s+(?:or\s+replace\s+)?(?:temporary\s+)?(?:table|view)\s+(?:if\s+not\s+exists\s+)?([`\w.$]+))"_s,
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression rename(uR"(^\s*rename\s+tables?\s+(.*)$)"_s,
                                           QRegularExpression::CaseInsensitiveOption |
                                               QRegularExpression::DotMatchesEverythingOption);
    // "a to b, c to d" yields b and d.
    static const QRegularExpression renamePair(uR"([`\w.$]+\s+to\s+([`\w.$]+))"_s,
                                               QRegularExpression::CaseInsensitiveOption);
    // The name must end the statement, so "rename column x to y" does not match.
    static const QRegularExpression alterRename(
        uR"(^\s*alter\s+table\s+[`\w.$]+\s+.*\brename\s+(?:to\s+|as\s+)?([`\w.$]+)\s*$)"_s,
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    QStringList made;
    for (const QString& statement : statements) {
        if (const auto m = create.match(statement); m.hasMatch()) {
            made << unquotedName(m.captured(1));
        } else if (const auto r = rename.match(statement); r.hasMatch()) {
            for (auto it = renamePair.globalMatch(r.captured(1)); it.hasNext();)
                made << unquotedName(it.next().captured(1));
        } else if (const auto a = alterRename.match(statement); a.hasMatch()) {
            made << unquotedName(a.captured(1));
        }
    }
    return made;
}

} // namespace check
