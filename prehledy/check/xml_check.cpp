/*
 * Checks the text templates of a definition's XML output before a run: whether the lines name a
 * table the run can read, and whether their placeholders will be filled. The first body line and
 * xml_table decide the mode, by the same function the export offers for it. In the prefix mode a
 * line's table comes from its placeholders and the prefix is removed before the names are
 * compared; in the table mode one table serves the whole body. Both modes end in the same check of
 * a single line, which tries the table's columns first and then the definition's parameters.
 */
#include "prehledy/check/object_lookup.h"
#include "prehledy/check/param_check.h"

#include "prehledy/export/xml_filling.h"

#include "common/text.h"

using namespace Qt::StringLiterals;

namespace check {

namespace {

namespace xml = prehledy::exports;

// The names of the "%name%" placeholders of a text in order; a name is made of letters, digits
// and "_" (a lone "%" as in "50 %" starts none).
QStringList placeholderNames(const QString& text) {
    QStringList names;
    // In "50 % z %castka%" the first sign is followed by a space and yields nothing; the second
    // opens a name that ends at the closing sign, giving "castka".
    qsizetype at = text.indexOf(u'%');
    while (at >= 0) {
        qsizetype end = at + 1;
        while (end < text.size() && (text.at(end).isLetterOrNumber() || text.at(end) == u'_'))
            ++end;
        if (end > at + 1 && end < text.size() && text.at(end) == u'%') {
            names << text.mid(at + 1, end - at - 1);
            // Continues behind the closing sign, so it cannot open another name: "%a%b%" gives
            // just "a".
            at = text.indexOf(u'%', end + 1);
        } else {
            // After a failed start only this one sign is skipped, because the next may open a real
            // name: "%a %b%" gives "b".
            at = text.indexOf(u'%', at + 1);
        }
    }
    return names;
}

// Made for one definition and one run(). It keeps references to the definition, context and
// findings, so these must outlive it.
class XmlCheck {
public:
    XmlCheck(const Definition& definition, CheckContext& context, Findings& findings)
        : definition_(definition), context_(context), findings_(findings),
          // The stage runs after the run's scripts and its own xml_sql.
          lookup_(context, definition, {u"uvod"_s, u"pripr"_s, u"xml_sql"_s}) {
        // Both lists grow by one entry per parameter line, even when a field is empty, so an index
        // found in keys_ is valid for types_ too.
        for (const QString& line : definition.lines(u"param"_s)) {
            keys_ << common::field(line, 1, u';');
            types_ << common::field(line, 2, u';');
        }
    }

    void run() {
        const QStringList body = definition_.lines(u"xml_telo"_s);
        if (body.isEmpty()) {
            findings_.error(kind::xmlPlaceholder, u"xml_telo"_s,
                            tr(u"Šablona těla XML je prázdná; běh skončí chybou."_s,
                               u"The XML body template is empty; the run ends with an error."_s));
            return;
        }
        const QString xmlTable = definition_.text(u"xml_table"_s).trimmed();
        // A table that a script will create counts as existing, since only Missing is refused. The
        // plain-name test comes first, so other text is not looked up at all.
        const auto exists = [this](const QString& t) {
            return isPlainName(t) && lookup_.table(t) != TableStatus::Missing;
        };
        // The mode is chosen from the first body line alone; in the prefix mode the later lines
        // still have to name a table of their own.
        switch (xml::xmlMode(body.first(), xmlTable, exists)) {
        case xml::XmlMode::DefinitionError:
            findings_.error(
                kind::xmlPlaceholder, u"xml_telo:1"_s,
                tr(u"První řádek těla nepojmenuje existující tabulku (<… %tabulka_pole% …/>) a "
                   u"xml_table je prázdná: soubor bude mít jen řádek „%1“."_s,
                   u"The body's first line names no existing table (<… %table_field% …/>) and "
                   u"xml_table is empty: the file will hold only the line \"%1\"."_s)
                        .arg(xml::definitionErrorLine) +
                    prefixHint(body.first()));
            // Head and foot are not checked here, because the file would hold nothing but the
            // error line.
            return;
        case xml::XmlMode::Prefix:
            for (int i = 0; i < body.size(); ++i) {
                // Lines are counted from 1 in the findings, so index 0 is reported as
                // "xml_telo:1".
                const QString at = u"xml_telo:"_s + QString::number(i + 1);
                const QString table = xml::namedTable(body.at(i), exists);
                if (table.isEmpty())
                    findings_.error(kind::xmlPlaceholder, at,
                                    tr(u"Řádek těla nepojmenuje žádnou existující tabulku "
                                       u"(zástupci jedné tabulky s předponou); běh skončí "
                                       u"chybou SQL „select * from “."_s,
                                       u"The body line names no existing table (the "
                                       u"placeholders of one table with its prefix); the run "
                                       u"ends with the SQL error of \"select * from \"."_s) +
                                        prefixHint(body.at(i)));
                else
                    checkLine(xml::removePrefix(body.at(i), table), table, at);
            }
            checkBlock(u"xml_hlava"_s, true);
            checkBlock(u"xml_pata"_s, true);
            return;
        case xml::XmlMode::Table:
            if (lookup_.table(xmlTable) == TableStatus::Missing) {
                findings_.error(kind::xmlPlaceholder, u"xml_table"_s,
                                tr(u"Tabulka pro XML: %1; běh skončí chybou databáze."_s,
                                   u"The table of the XML output: %1; the run ends with a "
                                   u"database error."_s)
                                    .arg(lookup_.missingTable(xmlTable)));
                // Without the table each column placeholder would be reported as well, which would
                // bury the one real cause.
                return;
            }
            for (int i = 0; i < body.size(); ++i)
                checkLine(body.at(i), xmlTable, u"xml_telo:"_s + QString::number(i + 1));
            checkBlock(u"xml_hlava"_s, false);
            checkBlock(u"xml_pata"_s, false);
            return;
        }
    }

private:
    QString tr(const QString& czech, const QString& english) const {
        return context_.tr(czech, english);
    }

    // Why a text's prefix names no table, when it has one.
    QString prefixHint(const QString& text) const {
        // An empty prefix gives no hint, so the message then ends without empty brackets.
        const QString prefix = xml::tablePrefixOf(text);
        return prefix.isEmpty() ? QString() : u" ("_s + lookup_.missingTable(prefix) + u')';
    }

    // Head or foot: in the prefix mode filled from the first row of the table the whole text
    // names, in the table mode from no table (parameters only).
    void checkBlock(const QString& column, bool prefixMode) {
        const QStringList lines = definition_.lines(column);
        QString table;
        // The lines are joined before the table is sought, so one table holds for the whole block
        // even if a single line names none. When no table is found, the lines stay as they are and
        // only parameters can match.
        if (prefixMode)
            table = xml::namedTable(xml::joinedWithLineEnds(lines), [this](const QString& t) {
                return isPlainName(t) && lookup_.table(t) != TableStatus::Missing;
            });
        for (int i = 0; i < lines.size(); ++i)
            checkLine(table.isEmpty() ? lines.at(i) : xml::removePrefix(lines.at(i), table), table,
                      column + u':' + QString::number(i + 1));
    }

    // Every placeholder of a line (its prefix removed) names a column of table or a parameter
    // that gets a value.
    void checkLine(const QString& line, const QString& table, const QString& at) {
        const QStringList names = placeholderNames(line);
        // Comes before the test for a script-made table, so plain lines cause no NotChecked
        // finding.
        if (names.isEmpty())
            return;
        // The columns of a table made by a script are not known yet. One NotChecked finding for
        // the line replaces a warning for each name that could not be judged.
        if (!table.isEmpty() && lookup_.table(table) == TableStatus::MadeByScript) {
            findings_.notChecked(kind::xmlPlaceholder, at,
                                 tr(u"Zástupci řádku: "_s, u"The line's placeholders: "_s) +
                                     lookup_.madeByScript(table) + u'.');
            return;
        }
        for (const QString& name : names) {
            // A column goes before a parameter of the same name, so such a parameter's type is not
            // examined.
            if (!table.isEmpty() && lookup_.hasColumn(table, name))
                continue;
            // Finds the first parameter with this name, ignoring case; -1 afterwards means there
            // is none. The index then picks the type, which decides whether the parameter gets a
            // value.
            qsizetype p = 0;
            while (p < keys_.size() && keys_.at(p).compare(name, Qt::CaseInsensitive) != 0)
                ++p;
            if (p == keys_.size())
                p = -1;
            if (p >= 0 && xml::parameterHasValue(types_.at(p)))
                continue;
            // Three causes get three texts: a parameter without a value, no table to look in, or a
            // table lacking the column. In them "%%1%" becomes the placeholder as written, for
            // instance "%datum%".
            QString text;
            if (p >= 0)
                text = tr(u"Zástupce „%%1%“: parametr typu %2 nedostane ve výstupu XML hodnotu; "
                          u"zůstane v souboru beze změny."_s,
                          u"The placeholder \"%%1%\": a parameter of type %2 gets no value in "
                          u"the XML output; it stays in the file unchanged."_s)
                           .arg(name, types_.at(p));
            else if (table.isEmpty())
                text = tr(u"Zástupce „%%1%“ není parametr ani sloupec tabulky; zůstane v "
                          u"souboru beze změny."_s,
                          u"The placeholder \"%%1%\" is neither a parameter nor a column of a "
                          u"table; it stays in the file unchanged."_s)
                           .arg(name);
            else
                text = tr(u"Zástupce „%%1%“ není sloupec tabulky „%2“ ani parametr; zůstane v "
                          u"souboru beze změny."_s,
                          u"The placeholder \"%%1%\" is neither a column of the table \"%2\" nor "
                          u"a parameter; it stays in the file unchanged."_s)
                           .arg(name, table);
            // A warning and not an error, because the run goes on and leaves the placeholder in
            // the file.
            findings_.warning(kind::xmlPlaceholder, at, text);
        }
    }

    const Definition& definition_;
    CheckContext& context_;
    Findings& findings_;
    ObjectLookup lookup_;
    QStringList keys_;
    QStringList types_;
};

} // namespace

void checkXmlTemplates(const Definition& definition, CheckContext& context, Findings& findings) {
    // Any value other than exactly "A" means no XML output, so templates left in such a definition
    // give no findings.
    if (definition.text(u"xml_generace"_s) != u"A")
        return;
    XmlCheck(definition, context, findings).run();
}

} // namespace check
