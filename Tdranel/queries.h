#pragma once
// The SQL of the documents: the delivery note's preparation script and the document query of
// each kind. Document numbers and order numbers go in as literals made by the connection's
// escaping; the statement code becomes part of a table name and must be a plain name; the
// WHERE clauses of the two lists are SQL that the caller composes and go in as given.

#include "Tdranel/documents.h"

#include "db/connection.h"

#include <QString>

namespace tdranel {

// What the window's fields or the command line give a document.
struct DocumentInput {
    QString value;          // number, WHERE clause or statement code
    QString title;          // title of the order list
    bool noPreview = false; // a delivery note without the preview
};

// Letters, digits, '_' and '-' only: a text that may become part of a table name.
bool isPlainName(const QString& text);

// The delivery note's script: sums of the received quantities of the note's orders (tmp_dl),
// the note's lines with place, order, that sum and the order's incoming record (tmp_dl2), and
// each line's id replaced by its position in the price list of its place (999 when absent).
QString deliveryNoteScript(const db::Connection& connection, const QString& number);

// The document query of a kind, lines joined with CR LF. Throws tdranel::Error for a
// statement code that is not a plain name.
QString documentQuery(const db::Connection& connection, DocumentKind kind,
                      const DocumentInput& input);

} // namespace tdranel
