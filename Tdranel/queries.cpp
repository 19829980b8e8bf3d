/*
 * Composes the SQL of the documents as text and runs nothing itself. For a delivery note the
 * generator first runs deliveryNoteScript, whose tmp_dl2 documentQuery then selects from; the
 * other documents need only documentQuery. Document numbers go in as quoted values, whereas a code
 * that becomes part of a table name must pass isPlainName.
 */
#include "Tdranel/queries.h"

#include "Tdranel/error.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace tdranel {
namespace {

// The line break also separates the SQL words, so a part needs no space at its end.
QString lines(const QStringList& parts) {
    return parts.join(u"\r\n"_s);
}

} // namespace

// Empty text is refused. Letters and digits are those of Unicode, so "č" passes, and "-" is
// allowed, which is why names built from such text must still be quoted as identifiers.
bool isPlainName(const QString& text) {
    if (text.isEmpty())
        return false;
    for (QChar c : text)
        if (!c.isLetterOrNumber() && c != u'_' && c != u'-')
            return false;
    return true;
}

QString deliveryNoteScript(const db::Connection& c, const QString& number) {
    const QString n = c.quoted(number);
    // tmp_dl sums pocet per material over the orders on the note, and tmp_dl2 joins these sums to
    // the note's rows. Dropping both first lets the script run again on the same connection. In
    // tmp_dl2 the id becomes a sort key: 999 at first, then PORADI where ceny has the place and
    // material. A row with PORADI 5 thus comes before one without a price entry.
    return lines({
        u"drop TEMPORARY table if exists tmp_dl;"_s,
        u"create TEMPORARY table tmp_dl "_s,
        u"SELECT material_id, sum(pocet) as prijem from nasklade "_s,
        u"where zakazka IN (SELECT zakazka FROM dl where CISLODL="_s + n + u")"_s,
        u"group BY material_id;"_s,
        u"drop TEMPORARY table if exists tmp_dl2;"_s,
        u"create TEMPORARY table tmp_dl2 "_s,
        u"select dl.*, m.MADR1, m.MADR2, m.MADR3, m.MADRPSC, m.MADR5, m.OSOBA, m.TELEFON, "
        u"z.KDYDODAT,"_s,
        u" s.prijem, o.OBJ_id from dl"_s,
        u"LEFT JOIN mista m ON m.id=dl.MISTO_id"_s,
        u"LEFT JOIN zakazky z ON z.zakazka=dl.zakazka"_s,
        u"LEFT JOIN tmp_dl s ON s.material_id=dl.material_id"_s,
        u"LEFT JOIN nasklade_i o ON o.zakazka=dl.zakazka"_s,
        u" where dl.CISLODL="_s + n + u";"_s,
        u"UPDATE tmp_dl2 d SET d.id=999;"_s,
        u"UPDATE tmp_dl2 d, ceny c SET d.id=c.PORADI WHERE d.MISTO_id=c.misto_id AND "
        u"d.MATERIAL_id=c.MATERIAL_ID;"_s,
    });
}

QString documentQuery(const db::Connection& c, DocumentKind kind, const DocumentInput& input) {
    switch (kind) {
    case DocumentKind::DeliveryNote:
        // id is the sort key set by the script, not the key of dl.
        return lines({u"SELECT * FROM tmp_dl2"_s, u"ORDER BY CISLOK,id,MATERIAL"_s});
    case DocumentKind::Invoice:
        // The left join returns an invoice without lines as one row, so the generator does not
        // take it for a missing one.
        return lines(
            {u"select f.*,r.CISLODL,r.ZAKAZKA,r.TEXT,r.CENA,r.POCET,r.CELKEM from fakt f"_s,
             u" LEFT JOIN fakt_rad r ON r.CFAKT=f.CFAKT"_s,
             u" where f.CFAKT="_s + c.quoted(input.value), u" order by r.CISLODL, r.id"_s});
    case DocumentKind::OrderList:
        // The WHERE clause is SQL by design: the host composes it.
        return lines({u"select * from obj"_s, input.value, u" order by cisloc"_s});
    case DocumentKind::Receipt:
        return lines({u"SELECT s.*, z.MISTO_id, z.KDYDODAT, m.MADR1 FROM nasklade s "_s,
                      u"LEFT JOIN zakazky z ON z.zakazka=s.zakazka"_s,
                      u"LEFT JOIN mista m ON m.id=z.MISTO_id"_s,
                      u" where s.zakazka="_s + c.quoted(input.value), u" ORDER BY id"_s});
    case DocumentKind::InvoiceList:
        return lines({u"select * from fakt"_s, input.value, u" order by cfakt"_s});
    case DocumentKind::Statement:
        if (!isPlainName(input.value))
            throw Error(u"Kód výpisu \""_s + input.value +
                        u"\" není platný: smí obsahovat jen písmena, číslice, _ a -."_s);
        // The code "DU" selects from tmpDUvyp.
        return u"SELECT * from "_s +
               db::Connection::quoteIdentifier(u"tmp"_s + input.value + u"vyp"_s) +
               u" where typ=\"2\" order by ucet,VS"_s;
    }
    // Reached only with a value outside the enumeration, as each kind returns or throws above.
    return {};
}

} // namespace tdranel
