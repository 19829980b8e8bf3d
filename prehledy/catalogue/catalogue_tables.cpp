/*
 * Prepares the catalogue tables at start-up. It stops at once if the definitions table is missing;
 * otherwise it creates the companion tables that are needed, walks the upgrade steps in order and
 * trims the titles. Progress is kept only in the table itself: a step is judged by its test
 * column, so after an interrupted run the next one skips the steps already done. One query object
 * serves all the checks, and each helper closes it before the next use.
 */
#include "prehledy/catalogue/catalogue_tables.h"

#include "db/connection.h"
#include "db/query.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace prehledy {
namespace {

// The lines of a statement are sent joined by line breaks, as one text.
const QString lineBreak = u"\r\n"_s;

// The lines are clauses of one alter statement, each but the last ending with a comma. testColumn
// must be a column that the lines add, or the step would be tried again at each start and fail on
// columns that already exist.
struct UpgradeStep {
    const char16_t* testColumn;
    std::initializer_list<const char16_t*> alterLines;
};

// Each step adds a group of columns that came with one version of the catalogue; a step
// is done only when its first column is missing.
const UpgradeStep upgradeSteps[] = {
    {u"xml_generace",
     {u"add `xml_generace` char(1) NOT NULL DEFAULT \"N\",", u"add `xml_sql` text,",
      u"add `xml_hlava` text,", u"add `xml_telo` text,", u"add `xml_pata` text,",
      u"add `xml_table` varchar(30) NOT NULL DEFAULT \"\",",
      u"add `xml_cesta` varchar(100) NOT NULL DEFAULT \"\""}},
    {u"uvod", {u"add `uvod` text"}},
    {u"sesta_graf", {u"add `sesta_graf` mediumblob,", u"add `pripr_graf` text"}},
    {u"dotaz_graf", {u"add `dotaz_graf` text"}},
    {u"xls_cesta", {u"add `xls_cesta` varchar(100) NOT NULL DEFAULT \"\""}},
    {u"dotaz_xls", {u"add `dotaz_xls` text"}},
    {u"popis",
     {u"add `popis` varchar(200) not null default \"\",",
      u"add `ne_pro_pc` text not null default \"\""}},
    {u"povol_operator", {u"add `povol_operator` varchar(200) not null default \"\""}},
    {u"zamceny_param", {u"add `zamceny_param` varchar(200) not null default \"\""}},
    {u"pro_mobil", {u"add `pro_mobil` char(1) not null default \"A\""}},
    {u"pdf_cesta", {u"add `pdf_cesta` varchar(100) NOT NULL DEFAULT \"\""}},
    {u"nepovin_param", {u"add `nepovin_param` varchar(200) NOT NULL DEFAULT \"\""}},
    {u"nesledovat_pc", {u"add `nesledovat_pc` varchar(100) NOT NULL DEFAULT \"\""}},
    {u"index_skupiny", {u"add `index_skupiny` int(3) NOT NULL DEFAULT 0"}},
    {u"editace", {u"add `editace` varchar(200) NOT NULL DEFAULT \"\""}},
    {u"pin_pro_pristup", {u"add `pin_pro_pristup` char(1) NOT NULL DEFAULT \"N\""}},
    {u"kopie_ini_hodnot", {u"add `kopie_ini_hodnot` varchar(500) NOT NULL DEFAULT \"\""}},
    {u"connect_sql",
     {u"add `connect_sql` varchar(500) NOT NULL DEFAULT \"\",",
      u"add `connect_query` varchar(2000) NOT NULL DEFAULT \"\",",
      u"add `connect_table` varchar(100) NOT NULL DEFAULT \"\""}},
};

bool tableExists(db::Query& query, const QString& table) {
    query.setSql(u"show tables like \""_s + table + u'"');
    query.open();
    // The server returns a row for each matching table, so an empty result means there is none.
    const bool exists = !query.isEmpty();
    query.close();
    return exists;
}

// The primary key follows the given lines, so each of them must end with a comma and one must
// define `id`.
void createCompanionTable(db::Query& query, const QString& table, const QStringList& columnLines) {
    QStringList lines;
    lines << u"CREATE TABLE  "_s + table + u" ("_s << columnLines << u"PRIMARY KEY (`id`)"_s
          << u") ENGINE=MyISAM AUTO_INCREMENT=1 DEFAULT CHARSET=cp1250"_s;
    query.connection().execute(lines.join(lineBreak));
}

// Asks the server anew on each call, so columns added by an earlier step are seen.
bool hasColumn(db::Query& query, const QString& table, const QString& column) {
    query.setSql(u"show columns from "_s + table);
    query.open();
    bool found = false;
    const int field = query.requireField(u"Field"_s);
    for (query.first(); !query.eof() && !found; query.next())
        found = query.text(field) == column; // exact, letter case included
    query.close();
    return found;
}

} // namespace

bool checkAndUpgradeCatalogue(db::Connection& connection, const CatalogueTableNames& names) {
    db::Query query(connection);
    // Must come before the companion tables are checked, so that a database without a catalogue
    // gets no new tables.
    if (!tableExists(query, names.definitions))
        return true;

    if (!tableExists(query, names.runLog))
        createCompanionTable(query, names.runLog,
                             {u"`id` int(6) NOT NULL AUTO_INCREMENT,"_s, u"`id_def` int(6),"_s,
                              u"`id_pc` char(3),"_s, u"`run_datetime` datetime,"_s});
    if (!tableExists(query, names.iniValues))
        createCompanionTable(query, names.iniValues,
                             {u"`id` int(6) NOT NULL AUTO_INCREMENT,"_s, u"`iniho` text,"_s,
                              u"`idp` int(4),"_s, u"`pcp` char(2),"_s});

    for (const UpgradeStep& step : upgradeSteps) {
        const QString testColumn = QString::fromUtf16(step.testColumn);
        if (hasColumn(query, names.definitions, testColumn))
            continue;
        // The head line takes no comma. The sesta_graf step, for example, becomes three lines:
        // this one and two add clauses.
        QStringList lines{u"alter table "_s + names.definitions};
        for (const char16_t* line : step.alterLines)
            lines << QString::fromUtf16(line);
        // One statement for the whole group, so the test column can stand for the columns added
        // with it.
        connection.execute(lines.join(lineBreak));
        // Rows that existed before the column came are exempt from the run log on these PCs.
        if (testColumn == u"nesledovat_pc"_s)
            connection.execute(u"update "_s + names.definitions + lineBreak +
                               u"set nesledovat_pc = \"Ag,DU,JA,ag,af\""_s);
    }

    // Runs whenever the definitions table exists, not just after an upgrade. The report lists are
    // ordered by titul, where a leading blank would change a report's place.
    connection.execute(u"update "_s + names.definitions + u" set titul = trim(titul)"_s);
    return false;
}

} // namespace prehledy
