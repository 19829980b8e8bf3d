#pragma once
// Stores a document's PDF in the table doklady through the transfer table "tmp" + workstation
// number + "pdf" (made anew with the structure of doklady, left in place afterwards).
//
// Two starts at the same moment (a web server starts one per request) must not mix their
// transfer rows, and a failed insert must not leave the document without its PDF: the whole
// storing runs under a named database lock of the database, and the earlier rows of the
// document are replaced in one transaction (on a table that takes none, such as MyISAM, the
// lock still keeps the starts apart).

#include "db/connection.h"

#include <QByteArray>
#include <QString>

namespace tdranel {

struct StoredPdf {
    int type = 0;        // doklady.typ
    QString description; // doklady.popis
    QString number;      // doklady.cislodokladu
    QByteArray pdf;      // doklady.obsah
};

// How long a storing waits for another one to finish.
inline constexpr int storeLockSeconds = 60;

// The transfer table's name. Throws tdranel::Error when the workstation number is not a plain
// name (it becomes part of a table name).
QString transferTable(const QString& pcNumber);

// Throws db::Error, or tdranel::Error when the lock is not granted in time. The rows of the
// document in doklady are those of before unless the whole replacement succeeded.
void storePdf(db::Connection& connection, const QString& pcNumber, const StoredPdf& document);

} // namespace tdranel
