/*
 * Checks the list that says which template objects can be edited in the preview and where their
 * values are written. Each non-blank line is parsed and compared with four things: the template's
 * object names, the database table that takes the value, the columns of the main query, and the
 * known value types. The tests are independent, so one line can yield several findings. Names and
 * columns come from the checks run earlier; where they aren't known, the test that needs them is
 * skipped or reported as not checked.
 */
#include "prehledy/check/object_lookup.h"
#include "prehledy/check/param_check.h"

#include "prehledy/render/editing_list.h"

#include "common/text.h"

using namespace Qt::StringLiterals;

namespace check {

void checkEditingList(const Definition& definition, const QStringList& memoNames,
                      const QueryColumns& columns, CheckContext& context, Findings& findings) {
    namespace render = prehledy::render;
    const QStringList lines = definition.lines(u"editace"_s);
    // Leaves before the lookup is built, so a definition without an editing list costs nothing
    // further.
    if (render::editingListEmpty(lines))
        return;
    // The preview is shown after the scripts: a table they make is there when a value is written.
    const ObjectLookup lookup(context, definition, {u"uvod"_s, u"pripr"_s});
    for (int i = 0; i < lines.size(); ++i) {
        const QString& line = lines.at(i);
        if (line.trimmed().isEmpty())
            continue;
        // Counted from 1 with blank lines included, so the number matches the stored text: if the
        // second of three lines is blank, the findings point to editace:1 and editace:3.
        const QString at = u"editace:"_s + QString::number(i + 1);
        const render::EditingLine e = render::parseEditingLine(line);
        const QString lead =
            context.tr(u"Editace „Memo%1“: "_s, u"Editing \"Memo%1\": "_s).arg(e.memo);

        // No names means there is nothing to compare with. Without this condition every line of
        // the list would be reported as lacking its object.
        if (!memoNames.isEmpty()) {
            bool found = false;
            // Each object name is reduced by memoKey to the form the parsed line holds, and the
            // two must then be equal.
            for (const QString& name : memoNames)
                found = found || render::memoKey(name) == e.memo;
            if (!found)
                findings.warning(kind::editingLine, at,
                                 lead + context.tr(u"šablona nemá takový objekt (velikost písmen "
                                                   u"rozhoduje); nic se needituje."_s,
                                                   u"the template has no such object (letter "
                                                   u"case counts); nothing is edited."_s));
        }

        // An empty table changes the preview only; otherwise an update is written.
        if (!e.table.isEmpty()) {
            // Doesn't end the work on this line: the table and both columns are looked up below in
            // any case, so an unknown table is reported together with a missing column name.
            if (e.column.isEmpty() || e.keyColumn.isEmpty())
                findings.error(kind::editingLine, at,
                               lead + context.tr(u"chybí sloupec hodnoty (4. pole) nebo klíče "
                                                 u"(5. pole); zápis skončí chybou SQL."_s,
                                                 u"the value column (field 4) or the key "
                                                 u"column (field 5) is empty; the write fails "
                                                 u"with an SQL error."_s));
            lookup.check(findings, kind::editingLine, Severity::Error, at, lead, e.table,
                         {e.column, e.keyColumn},
                         context.tr(u"; zápis hodnoty skončí chybou SQL"_s,
                                    u"; writing the value fails with an SQL error"_s));
        }

        // An empty key field is passed over. Otherwise there are three outcomes: the main query's
        // columns are unknown and the field is reported as not checked, the field is missing from
        // them and is an error, or it is found and nothing is added. Letter case is ignored, so
        // "ID" matches a column "id".
        if (!e.keyField.isEmpty()) {
            if (!columns.main)
                findings.notChecked(kind::editingLine, at,
                                    lead + context
                                               .tr(u"sloupce hlavního dotazu nejsou známy; "
                                                   u"klíčové pole „%1“ neověřeno."_s,
                                                   u"the main query's columns are not "
                                                   u"known; the key field \"%1\" is not "
                                                   u"checked."_s)
                                               .arg(e.keyField));
            else if (!columns.main->contains(e.keyField, Qt::CaseInsensitive))
                findings.error(kind::editingLine, at,
                               lead + context
                                          .tr(u"hlavní dotaz nemá sloupec „%1“ (klíčové "
                                              u"pole, 3. pole)."_s,
                                              u"the main query has no column \"%1\" (the "
                                              u"key field, field 3)."_s)
                                          .arg(e.keyField));
        }

        // The type is a single character and its case counts, so "t" is reported although "T" is
        // known. This is just a warning because the value can still be edited, as text.
        if (!QStringView(u"TNDV").contains(e.type))
            findings.warning(kind::editingLine, at,
                             lead + context
                                        .tr(u"neznámý typ hodnoty „%1“; edituje se jako "
                                            u"text."_s,
                                            u"unknown value type \"%1\"; it is edited as "
                                            u"text."_s)
                                        .arg(e.type));
        // This type alone offers a list of values, so the option source is examined for no other
        // type.
        if (e.type == u'V') {
            // A source made only of spaces counts as missing. Otherwise it is split at commas into
            // a table and two columns: "staty,kod,nazev" looks up the table staty with the columns
            // kod and nazev. Findings carry the same position as those for the written table, and
            // the added words in the lead tell the two apart.
            if (e.optionSource.trimmed().isEmpty())
                findings.error(kind::editingLine, at,
                               lead + context.tr(u"typ V nemá zdroj nabídky (7. pole); „?“ "
                                                 u"ukáže „Chyba definice pro nabídku!“."_s,
                                                 u"the type V has no option source (field "
                                                 u"7); \"?\" shows \"Chyba definice pro "
                                                 u"nabídku!\"."_s));
            else
                lookup.check(
                    findings, kind::editingLine, Severity::Error, at,
                    lead + context.tr(u"nabídka: "_s, u"option list: "_s),
                    common::field(e.optionSource, 0, u','),
                    {common::field(e.optionSource, 1, u','),
                     common::field(e.optionSource, 2, u',')},
                    context.tr(u"; „?“ skončí chybou SQL"_s, u"; \"?\" fails with an SQL error"_s));
        }
    }
}

} // namespace check
