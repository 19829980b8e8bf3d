#pragma once
// The six documents of the generator: their command-line switches, the buttons and initial
// field texts of the window, their templates and what becomes of the rendered report.

#include <QString>

#include <span>

namespace tdranel {

using namespace Qt::StringLiterals;

enum class DocumentKind {
    DeliveryNote, // "/DL": PDF stored and copied, preview unless "pdf" follows the number
    Invoice,      // "/PDFFA": PDF stored and copied, never a preview
    OrderList,    // "/SEST1": rows of obj chosen by a WHERE clause, with a title
    Receipt,      // "/PRIJ": stock receipts of one order
    InvoiceList,  // "/SEST2": rows of fakt chosen by a WHERE clause
    Statement,    // "/VYPIS": the statement table of a code
};

struct Document {
    DocumentKind kind;
    QString commandSwitch; // compared exactly, letter case included
    QString caption;       // of the window's button
    QString initialValue;  // of the window's field
    QString templateName;  // below the program folder
    // Stored documents (storeType > 0): doklady.typ, doklady.popis, start of the copy's name.
    int storeType = 0;
    QString description;
    QString copyPrefix;

    bool stored() const { return storeType > 0; }
};

// In the order of the window and of the command-line test.
std::span<const Document> documents();
const Document& document(DocumentKind kind);

// The second field of the order list: its title, printed by the template as "titul".
inline const QString initialOrderListTitle = u"datum: 23.03.2021"_s;

} // namespace tdranel
