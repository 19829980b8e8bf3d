#pragma once
// The report definitions the catalogue check reads: every row of the catalogue table as it is
// stored (texts decoded from cp1250, templates as bytes), without writing any working file.

#include "prehledy/params/support_files.h"

#include "db/connection.h"

#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace check {

struct Definition {
    qint64 id = 0;
    QString title; // titul, trimmed as start-up trims it

    struct Column {
        bool null = true;
        QString text;     // decoded from cp1250 as the program reads the column's text
        QByteArray bytes; // as stored (the templates' blobs)
    };
    QHash<QString, Column> columns; // by lower-case column name

    // Whether the row has the column at all (old layouts lack some).
    bool has(const QString& column) const { return columns.contains(column.toLower()); }
    // NULL, or a column the row lacks.
    bool isNull(const QString& column) const;
    // The column's text; empty for NULL or a column the row lacks.
    QString text(const QString& column) const;
    QByteArray bytes(const QString& column) const;
    // The column's text split into lines (CR LF, LF or CR), as the run's working file holds it.
    QStringList lines(const QString& column) const;
};

// Whether a run renders the definition's chart part too: as the run reads graf, every value
// but "N" (an empty one included).
bool isGraphReport(const Definition& definition);

// Which definitions to check: all, one identifier (/id=, --id=), or one selection list (/idsk=).
struct Selection {
    std::optional<qint64> id;
    int group = 0; // index_skupiny; 0: every group
};

// Reads the definitions of table (ordered by id) with one "select * from" statement. Throws
// db::Error.
QList<Definition> readDefinitions(db::Connection& connection, const QString& table,
                                  const Selection& selection);

// The identifiers of the selected definitions, in order. Throws db::Error.
QList<qint64> definitionIds(db::Connection& connection, const QString& table,
                            const Selection& selection);

// The parameter support texts of a definition as a run reads them from its working files:
// `param` with its generated lists expanded for today, `iniho`, `nepovin_param`,
// `zamceny_param`, `povol_operator`, `kopie_ini_hodnot`. Throws params::ParameterError when a
// generated list's count is not a whole number.
params::ParameterSupport parameterSupport(const Definition& definition, const QDate& today);

} // namespace check
