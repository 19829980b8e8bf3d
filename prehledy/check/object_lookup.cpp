/*
 * Answers whether a table or column named in a definition can be found, in the database first and
 * then among the tables the definition's scripts make. The constructor collects the script tables
 * once; table() and hasColumn() combine them with the schema and the columns learned in the
 * context. check() runs a whole table-and-columns question through these and turns the answer into
 * findings, with the missing...() methods and madeByScript() supplying the wording.
 */
#include "prehledy/check/object_lookup.h"

#include "db/script_processor.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace check {

// Keeps only a reference to the context, which must outlive the lookup. The definition is read
// here and not needed afterwards.
ObjectLookup::ObjectLookup(const CheckContext& context, const Definition& definition,
                           const QStringList& scripts)
    : context_(context) {
    for (const QString& column : scripts) {
        const QString script = definition.text(column);
        if (script.trimmed().isEmpty())
            continue;
        // made_ and madeBy_ grow together, so the same index means the same table in both. A table
        // made by two scripts is entered twice.
        for (const QString& table : tablesCreatedBy(db::ScriptProcessor::split(script))) {
            made_ << unquotedName(table);
            madeBy_ << column;
        }
    }
}

TableStatus ObjectLookup::table(const QString& name) const {
    if (context_.schema.hasTable(name))
        return TableStatus::Exists;
    // A script's table compares case-blind: whether it is the same one is not for the check
    // to decide without running the script.
    if (!made_.contains(unquotedName(name), Qt::CaseInsensitive))
        return TableStatus::Missing;
    // Once its columns are known, a script's table can be checked like a real one, so only a table
    // without them is reported as MadeByScript.
    return madeColumns(name) ? TableStatus::Exists : TableStatus::MadeByScript;
}

const QStringList* ObjectLookup::madeColumns(const QString& name) const {
    if (!made_.contains(unquotedName(name), Qt::CaseInsensitive))
        return nullptr;
    // The map is searched with the unquoted name in lower case, so "`Tmp`" and "tmp" find the same
    // entry. The pointer returned leads into the context's map and holds only while that entry is
    // unchanged.
    const auto it = context_.madeColumns.constFind(unquotedName(name).toLower());
    return it == context_.madeColumns.constEnd() ? nullptr : &*it;
}

bool ObjectLookup::hasColumn(const QString& table, const QString& column) const {
    // A table in the database is judged by its real columns even when a script makes one of the
    // same name, the same preference as in table().
    if (context_.schema.hasTable(table))
        return context_.schema.hasColumn(table, column);
    const QStringList* columns = madeColumns(table);
    return columns && columns->contains(unquotedName(column), Qt::CaseInsensitive);
}

QString ObjectLookup::missingTable(const QString& name) const {
    QString text = context_
                       .tr(u"tabulka „%1“ v databázi %2 neexistuje"_s,
                           u"the table \"%1\" does not exist in the database %2"_s)
                       .arg(name, context_.schema.database());
    const QString variant = context_.schema.caseVariant(name);
    if (!variant.isEmpty())
        text += context_
                    .tr(u" (existuje „%1“: tento server rozlišuje velikost písmen v názvech "
                        u"tabulek)"_s,
                        u" (there is \"%1\": this server tells letter case apart in table "
                        u"names)"_s)
                    .arg(variant);
    return text;
}

QString ObjectLookup::missingColumn(const QString& table, const QString& column) const {
    return context_
        .tr(u"tabulka „%1“ nemá sloupec „%2“"_s, u"the table \"%1\" has no column \"%2\""_s)
        .arg(table, column);
}

QString ObjectLookup::madeByScript(const QString& name) const {
    QString script;
    // Stops at the first match, so of two scripts that make the table the one listed earlier to
    // the constructor is named.
    for (qsizetype i = 0; i < made_.size() && script.isEmpty(); ++i)
        if (made_.at(i).compare(unquotedName(name), Qt::CaseInsensitive) == 0)
            script = madeBy_.at(i);
    return context_
        .tr(u"tabulku „%1“ vytváří až skript %2 definice; bez spuštění ji nelze "
            u"ověřit"_s,
            u"the table \"%1\" is made by the definition's script %2; it cannot be "
            u"checked without running it"_s)
        .arg(name, script);
}

// Columns are looked at only once the table counts as existing, and then each one is reported, not
// just the first missing. False also covers what could not be checked, so it does not prove that
// something is missing.
bool ObjectLookup::check(Findings& findings, const QString& kind, Severity severity,
                         const QString& where, const QString& lead, const QString& table,
                         const QStringList& columns, const QString& consequence) const {
    // Only a real miss takes the caller's severity and consequence; the notChecked() findings
    // below leave the consequence out, as nothing is known to fail.
    const auto missing = [&](const QString& text) {
        findings.add(kind, severity, where, lead + text + consequence + u'.');
    };
    if (table.trimmed().isEmpty()) {
        missing(context_.tr(u"chybí název tabulky"_s, u"no table is named"_s));
        return false;
    }
    if (!isPlainName(table)) {
        findings.notChecked(kind, where,
                            lead +
                                context_
                                    .tr(u"„%1“ není název tabulky; neověřeno"_s,
                                        u"\"%1\" is not a table name; not checked"_s)
                                    .arg(table) +
                                u'.');
        return false;
    }
    switch (this->table(table)) {
    case TableStatus::MadeByScript:
        findings.notChecked(kind, where, lead + madeByScript(table) + u'.');
        return false;
    case TableStatus::Missing:
        missing(missingTable(table));
        return false;
    case TableStatus::Exists:
        break;
    }
    bool all = true;
    for (const QString& column : columns) {
        if (column.isEmpty())
            continue;
        // A qualified column passes this test too; of "a.nazev" only the part after the last dot,
        // "nazev", is looked up in the table.
        if (!isPlainName(column)) {
            findings.notChecked(kind, where,
                                lead +
                                    context_
                                        .tr(u"„%1“ není název sloupce; neověřeno"_s,
                                            u"\"%1\" is not a column name; not checked"_s)
                                        .arg(column) +
                                    u'.');
            all = false;
        } else if (!hasColumn(table, unquotedName(column.trimmed()).section(u'.', -1))) {
            missing(missingColumn(table, column));
            all = false;
        }
    }
    return all;
}

bool isPlainName(const QString& name) {
    // One name or two joined by a dot, each bare or in back quotes: "db.tabulka" and "`moje
    // tabulka`" match, "a.b.c" and "max(cena)" do not. The Unicode option makes \w accept letters
    // with diacritics.
    static const QRegularExpression plain(u"^\\s*(`[^`]+`|[\\w$]+)(\\.(`[^`]+`|[\\w$]+))?\\s*$"_s,
                                          QRegularExpression::UseUnicodePropertiesOption);
    return plain.match(name).hasMatch();
}

} // namespace check
