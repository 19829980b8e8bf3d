#pragma once
// The tables and columns that a definition's texts name outside its SQL (option sources, the
// editing list, the XML templates), looked up among the database's tables and the tables that
// the definition's own scripts make, with the wording of what is missing.

#include "prehledy/check/check_context.h"
#include "prehledy/check/definition.h"
#include "prehledy/check/finding.h"

#include <QString>
#include <QStringList>

namespace check {

enum class TableStatus {
    Exists,
    Missing,
    MadeByScript, // not in the database, but a script of the definition makes it first, with
                  // columns the check could not learn
};

class ObjectLookup {
public:
    // scripts: the definition's columns whose scripts have run when the object is used
    // ("uvod", "pripr", "xml_sql").
    ObjectLookup(const CheckContext& context, const Definition& definition,
                 const QStringList& scripts);

    // Exists also for a table a script makes when the SQL check learned its columns
    // (CheckContext::madeColumns); hasColumn() then answers from those.
    TableStatus table(const QString& name) const;
    bool hasColumn(const QString& table, const QString& column) const;
    // "the table "x" does not exist in the database d", with the table that differs from it
    // only in letter case when there is one.
    QString missingTable(const QString& name) const;
    QString missingColumn(const QString& table, const QString& column) const;
    // "the table "x" is made by the script uvod first: ..."
    QString madeByScript(const QString& name) const;

    // Checks that table exists and has every column of columns (empty ones are skipped). A
    // missing table or column is a finding of the given kind and severity: lead, what is
    // missing, consequence ("; the run ends ..."). A table a script makes is not checked.
    // Returns whether all was found.
    bool check(Findings& findings, const QString& kind, Severity severity, const QString& where,
               const QString& lead, const QString& table, const QStringList& columns,
               const QString& consequence = QString()) const;

private:
    // The learned columns of a table one of the scripts makes; nullptr when not known.
    const QStringList* madeColumns(const QString& name) const;

    const CheckContext& context_;
    QStringList made_;   // tables the scripts make, back quotes removed
    QStringList madeBy_; // the column of the script that makes each
};

// Whether a name from a definition is a plain identifier ("nazev", "`název`", "db.tabulka"),
// not an expression the check cannot follow.
bool isPlainName(const QString& name);

} // namespace check
