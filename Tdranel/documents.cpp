/*
 * Holds the fixed table of documents that the command line, the window and the generator all read,
 * so a document's switch, caption, template and storing data are kept in one row.
 */
#include "Tdranel/documents.h"

#include <array>

using namespace Qt::StringLiterals;

namespace tdranel {
namespace {

// storeType splits the rows: 1 and 2 are stored and have a description and a copy prefix, the rows
// with 0 leave both empty.
const std::array<Document, 6>& table() {
    // Built on the first call and kept from then on, so references and spans handed out stay
    // valid.
    static const std::array<Document, 6> all{{
        {DocumentKind::DeliveryNote, u"/DL"_s, u"DL (pdf)"_s, u"2204002"_s, u"fr3/dl1.fr3"_s, 1,
         u"DL"_s, u"dl"_s},
        {DocumentKind::Invoice, u"/PDFFA"_s, u"FA pdf"_s, u"23170001"_s, u"fr3/fa1.fr3"_s, 2,
         u"faV"_s, u"fa"_s},
        {DocumentKind::OrderList,
         u"/SEST1"_s,
         u"sestava"_s,
         u"where datum=\"2021-04-16\""_s,
         u"fr3/sest1.fr3"_s,
         0,
         {},
         {}},
        {DocumentKind::Receipt, u"/PRIJ"_s, u"prij"_s, u"1503"_s, u"fr3/prij1.fr3"_s, 0, {}, {}},
        {DocumentKind::InvoiceList,
         u"/SEST2"_s,
         u"sestava2"_s,
         u"where datum=\"2021-04-16\""_s,
         u"fr3/sest2.fr3"_s,
         0,
         {},
         {}},
        {DocumentKind::Statement, u"/VYPIS"_s, u"vypis"_s, u"DU"_s, u"fr3/vypis1.fr3"_s, 0, {}, {}},
    }};
    return all;
}

} // namespace

std::span<const Document> documents() {
    return table();
}

const Document& document(DocumentKind kind) {
    for (const Document& d : table())
        if (d.kind == kind)
            return d;
    return table().front(); // every kind is in the table
}

} // namespace tdranel
