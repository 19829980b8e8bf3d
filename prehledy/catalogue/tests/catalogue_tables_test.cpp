/*
 * Runs the catalogue check against a real database and compares both the statements it sends and
 * the tables it leaves behind. Each test prepares a layout of def_prehledy, or none, calls
 * checkAndUpgradeCatalogue and then reads the trace or the server's own description of the tables.
 * In these tests the function returns true when def_prehledy is missing and false when it exists,
 * and a database error passes through to the caller. The trace sees the helpers' queries as well,
 * so a test that compares statements clears it just before the call and reads it before asking the
 * server anything else.
 */
#include "prehledy/catalogue/catalogue_tables.h"

#include "db/connection.h"
#include "db/query.h"
#include "testsupport/test_server.h"

#include <QStringList>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A fresh database of the private test server for one test, on a connection that traces.
class CatalogueTables : public ::testing::Test {
protected:
    // A failed ASSERT here keeps the test body from running, so no test meets a null conn. The
    // pointer is borrowed from database and lives as long as the fixture.
    void SetUp() override {
        ASSERT_TRUE(database.ok()) << "no test server (PREHLEDY_TESTDB_DIR)";
        conn = &database.connection();
    }

    // Statements sent since the trace was last cleared, line breaks shown as blanks.
    QStringList statements() const {
        // Splits a trace line at single blanks: the third word is the kind, and everything from
        // the fourth word on is the statement. Double blanks within a statement survive, which is
        // why the expected "CREATE TABLE  def_run" has two. Lines of other kinds are left out.
        QStringList out;
        for (const QString& line : trace.lines()) {
            const QString kind = line.section(u' ', 2, 2);
            if (kind == u"execute"_s || kind == u"query"_s)
                out << line.section(u' ', 3);
        }
        return out;
    }
    // Uses the traced connection, so its own "show tables" would turn up in a later call of
    // statements(). The result is sorted to make comparisons independent of the server's order.
    QStringList tables() {
        QStringList out;
        db::Query q(*conn, u"show tables"_s);
        q.open();
        for (q.first(); !q.eof(); q.next())
            out << q.text(0);
        out.sort();
        return out;
    }
    // The server answers with one row: the table's name in column 0 and the full create statement
    // in column 1. Comparing two such texts reveals a change of any column, default, engine or
    // character set.
    QString createStatement(const QString& table) {
        db::Query q(*conn, u"show create table "_s + table);
        q.open();
        return q.text(1);
    }
    // The layout ends at pro_pc, and neither def_run nor def_ini exists. The two rows have blanks
    // around their titles, so trimming can be seen, and they show which values old rows get in the
    // added columns.
    void createOldestCatalogue() {
        conn->execute(
            u"create table def_prehledy (id int not null auto_increment primary key, titul text, "
            u"skupina text, param text, iniho text, pripr text, dotaz text, graf char(1), sesta "
            u"blob, "
            u"generovat_xls char(1), vyber char(1), pro_pc text) default charset=cp1250"_s);
        conn->execute(
            u"insert into def_prehledy (titul, skupina, dotaz, graf, generovat_xls, pro_pc) values "
            u"(\"  Tržby dle středisek  \", \"Prodej\", \"select 1\", \"N\", \"A\", \"00\"), "
            u"(\"Sklad \", \"Sklady\", \"select 2\", \"N\", \"N\", \"01\")"_s);
    }

    // Declared before database, which receives its address: members are destroyed in reverse
    // order, so the trace outlives the connection that writes to it.
    db::StatementTrace trace{QString()};
    testsupport::TestDatabase database{u"cat_catalogue_test"_s, &trace};
    db::Connection* conn = nullptr;
};

TEST_F(CatalogueTables, MissingDefinitionsTableMeansFolderModeAndNothingIsCreated) {
    trace.clearMemory();
    EXPECT_TRUE(prehledy::checkAndUpgradeCatalogue(*conn));
    // A single statement proves that the check returns right after the missing table, without
    // looking for or creating def_run and def_ini. It has to be read before tables() adds a query
    // of its own.
    EXPECT_EQ(statements(), QStringList{u"show tables like \"def_prehledy\""_s});
    EXPECT_TRUE(tables().isEmpty());
}

TEST_F(CatalogueTables, OldestLayoutGetsEveryColumnWithTheStatementsOfEachStep) {
    createOldestCatalogue();
    trace.clearMemory();
    EXPECT_FALSE(prehledy::checkAndUpgradeCatalogue(*conn));

    const QString alter = u"alter table def_prehledy "_s;
    const QString showColumns = u"show columns from def_prehledy"_s;
    // The companion tables come before the first column step, each one tested for and then
    // created. A failure in a later step therefore leaves them in place.
    QStringList expected = {
        u"show tables like \"def_prehledy\""_s,
        u"show tables like \"def_run\""_s,
        u"CREATE TABLE  def_run ( `id` int(6) NOT NULL AUTO_INCREMENT, `id_def` int(6), `id_pc` "
        u"char(3), "
        u"`run_datetime` datetime, PRIMARY KEY (`id`) ) ENGINE=MyISAM AUTO_INCREMENT=1 DEFAULT CHARSET=cp1250"_s,
        u"show tables like \"def_ini\""_s,
        u"CREATE TABLE  def_ini ( `id` int(6) NOT NULL AUTO_INCREMENT, `iniho` text, `idp` int(4), "
        u"`pcp` char(2), "
        u"PRIMARY KEY (`id`) ) ENGINE=MyISAM AUTO_INCREMENT=1 DEFAULT CHARSET=cp1250"_s,
    };
    // The steps in the order they must run. New columns are appended at the end of the table, so
    // this order also fixes the final column order checked below. A step may add several columns
    // with one statement.
    const QStringList alters = {
        u"add `xml_generace` char(1) NOT NULL DEFAULT \"N\", add `xml_sql` text, add `xml_hlava` "
        u"text, "
        u"add `xml_telo` text, add `xml_pata` text, add `xml_table` varchar(30) NOT NULL DEFAULT "
        u"\"\", "
        u"add `xml_cesta` varchar(100) NOT NULL DEFAULT \"\""_s,
        u"add `uvod` text"_s,
        u"add `sesta_graf` mediumblob, add `pripr_graf` text"_s,
        u"add `dotaz_graf` text"_s,
        u"add `xls_cesta` varchar(100) NOT NULL DEFAULT \"\""_s,
        u"add `dotaz_xls` text"_s,
        u"add `popis` varchar(200) not null default \"\", add `ne_pro_pc` text not null default \"\""_s,
        u"add `povol_operator` varchar(200) not null default \"\""_s,
        u"add `zamceny_param` varchar(200) not null default \"\""_s,
        u"add `pro_mobil` char(1) not null default \"A\""_s,
        u"add `pdf_cesta` varchar(100) NOT NULL DEFAULT \"\""_s,
        u"add `nepovin_param` varchar(200) NOT NULL DEFAULT \"\""_s,
        u"add `nesledovat_pc` varchar(100) NOT NULL DEFAULT \"\""_s,
        u"add `index_skupiny` int(3) NOT NULL DEFAULT 0"_s,
        u"add `editace` varchar(200) NOT NULL DEFAULT \"\""_s,
        u"add `pin_pro_pristup` char(1) NOT NULL DEFAULT \"N\""_s,
        u"add `kopie_ini_hodnot` varchar(500) NOT NULL DEFAULT \"\""_s,
        u"add `connect_sql` varchar(500) NOT NULL DEFAULT \"\", add `connect_query` varchar(2000) "
        u"NOT NULL "
        u"DEFAULT \"\", add `connect_table` varchar(100) NOT NULL DEFAULT \"\""_s,
    };
    // The columns are read afresh before each step, giving two statements per step. The update of
    // nesledovat_pc belongs to the step that adds the column; sent on its own at every start, it
    // would overwrite values entered since.
    for (const QString& a : alters) {
        expected << showColumns << alter + a;
        if (a.contains(u"nesledovat_pc"_s))
            expected << u"update def_prehledy set nesledovat_pc = \"Ag,DU,JA,ag,af\""_s;
    }
    // Trimming comes last and does not depend on a step. In all the trace holds 5 statements for
    // the tables, 2 for each of the 18 steps, the one update and this one, together 43.
    expected << u"update def_prehledy set titul = trim(titul)"_s;
    EXPECT_EQ(statements(), expected);

    // "select *" returns the columns in table order, so the comparison covers their positions as
    // well as their names: 12 old ones followed by 28 added ones.
    db::Query row(*conn, u"select * from def_prehledy order by id"_s);
    row.open();
    EXPECT_EQ(row.fieldNames(), (QStringList{u"id"_s,
                                             u"titul"_s,
                                             u"skupina"_s,
                                             u"param"_s,
                                             u"iniho"_s,
                                             u"pripr"_s,
                                             u"dotaz"_s,
                                             u"graf"_s,
                                             u"sesta"_s,
                                             u"generovat_xls"_s,
                                             u"vyber"_s,
                                             u"pro_pc"_s,
                                             u"xml_generace"_s,
                                             u"xml_sql"_s,
                                             u"xml_hlava"_s,
                                             u"xml_telo"_s,
                                             u"xml_pata"_s,
                                             u"xml_table"_s,
                                             u"xml_cesta"_s,
                                             u"uvod"_s,
                                             u"sesta_graf"_s,
                                             u"pripr_graf"_s,
                                             u"dotaz_graf"_s,
                                             u"xls_cesta"_s,
                                             u"dotaz_xls"_s,
                                             u"popis"_s,
                                             u"ne_pro_pc"_s,
                                             u"povol_operator"_s,
                                             u"zamceny_param"_s,
                                             u"pro_mobil"_s,
                                             u"pdf_cesta"_s,
                                             u"nepovin_param"_s,
                                             u"nesledovat_pc"_s,
                                             u"index_skupiny"_s,
                                             u"editace"_s,
                                             u"pin_pro_pristup"_s,
                                             u"kopie_ini_hodnot"_s,
                                             u"connect_sql"_s,
                                             u"connect_query"_s,
                                             u"connect_table"_s}));
    const QStringList titles = {u"Tržby dle středisek"_s, u"Sklad"_s};
    // Stops the test on a wrong row count, because the loop below would otherwise read past the
    // last row.
    ASSERT_EQ(row.rowCount(), 2);
    for (int i = 0; i < 2; ++i, row.next()) {
        EXPECT_EQ(row.text(u"titul"_s), titles[i]);
        EXPECT_EQ(row.text(u"nesledovat_pc"_s), u"Ag,DU,JA,ag,af"_s);
        EXPECT_EQ(row.text(u"xml_generace"_s), u"N"_s);
        EXPECT_EQ(row.text(u"pro_mobil"_s), u"A"_s);
        EXPECT_EQ(row.text(u"pin_pro_pristup"_s), u"N"_s);
        EXPECT_EQ(row.value(u"index_skupiny"_s).toLongLong(), 0);
        // The column is not null, so old rows hold an empty text. A QString comparison cannot tell
        // empty from null, which is why sesta_graf, a column without a default, is tested with
        // isNull.
        EXPECT_EQ(row.text(u"ne_pro_pc"_s), QString());
        EXPECT_TRUE(row.isNull(u"sesta_graf"_s));
    }

    // The companion tables are MyISAM in cp1250; a too long PC number is cut, not refused.
    for (const QString& t : {u"def_run"_s, u"def_ini"_s}) {
        EXPECT_TRUE(createStatement(t).contains(u"ENGINE=MyISAM"_s))
            << createStatement(t).toStdString();
        EXPECT_TRUE(createStatement(t).contains(u"CHARSET=cp1250"_s));
    }
    // A strict SQL mode would refuse the long values. With the mode cleared, "0123" becomes "012"
    // in the char(3) column and "012" becomes "01" in the char(2) column; with id 1 in front they
    // read "1012" and "101".
    conn->execute(u"set sql_mode=\"\""_s);
    conn->execute(
        u"insert into def_run set id_def = 1, id_pc = \"0123\", run_datetime = CURRENT_TIMESTAMP"_s);
    conn->execute(u"insert into def_ini set idp = 1, pcp = \"012\", iniho = \"rok;0;1\""_s);
    EXPECT_EQ(conn->queryValue(u"select concat(id, id_pc) from def_run"_s), u"1012"_s);
    EXPECT_EQ(conn->queryValue(u"select concat(id, pcp) from def_ini"_s), u"101"_s);
}

TEST_F(CatalogueTables, CurrentCatalogueIsLeftAsItIs) {
    createOldestCatalogue();
    ASSERT_FALSE(prehledy::checkAndUpgradeCatalogue(*conn));
    // One row gets a value that differs from the one the upgrade writes, so a repeated update
    // would show.
    conn->execute(u"update def_prehledy set nesledovat_pc = \"05\" where id = 1"_s);
    const QStringList names = {u"def_prehledy"_s, u"def_run"_s, u"def_ini"_s};
    QStringList before;
    for (const QString& t : names)
        before << createStatement(t);

    // Building the catalogue and reading the layouts also went through this connection, so their
    // statements are dropped before the second run.
    trace.clearMemory();
    EXPECT_FALSE(prehledy::checkAndUpgradeCatalogue(*conn));
    // A second run may look and may trim titles, nothing else: a create, an alter or the update of
    // nesledovat_pc fails here.
    for (const QString& s : statements())
        EXPECT_TRUE(s.startsWith(u"show "_s) ||
                    s == u"update def_prehledy set titul = trim(titul)"_s)
            << s.toStdString();
    QStringList after;
    for (const QString& t : names)
        after << createStatement(t);
    EXPECT_EQ(after, before);
    // Joins both rows in id order: the first keeps the edited "05", the second the value from the
    // first run.
    EXPECT_EQ(
        conn->queryValue(
            u"select group_concat(nesledovat_pc order by id separator \"|\") from def_prehledy"_s),
        u"05|Ag,DU,JA,ag,af"_s);
}

TEST_F(CatalogueTables, StepsTestOnlyTheirFirstColumnAndCompanionTablesAreNeverAltered) {
    // xml_generace is there but the rest of its step is not: that step is skipped. The
    // companion tables have layouts of their own and stay so.
    conn->execute(
        u"create table def_prehledy (id int not null auto_increment primary key, titul text, "
        u"xml_generace char(1) not null default \"A\", nesledovat_pc varchar(100) not null default "
        u"\"\") default charset=cp1250"_s);
    conn->execute(u"insert into def_prehledy (titul) values (\" a \")"_s);
    conn->execute(u"create table def_run (id int, poznamka varchar(10))"_s);
    conn->execute(u"create table def_ini (id int)"_s);
    // Both companion tables are deliberately unlike the ones the check creates, so a replacement
    // or an added column would change these texts.
    const QString runBefore = createStatement(u"def_run"_s);
    const QString iniBefore = createStatement(u"def_ini"_s);

    EXPECT_FALSE(prehledy::checkAndUpgradeCatalogue(*conn));
    db::Query row(*conn, u"select * from def_prehledy"_s);
    row.open();
    EXPECT_EQ(row.fieldIndex(u"xml_sql"_s), -1);
    EXPECT_EQ(row.fieldIndex(u"xml_cesta"_s), -1);
    // The last step's column is present, so skipping the first step does not end the check.
    EXPECT_GE(row.fieldIndex(u"connect_table"_s), 0);
    EXPECT_EQ(row.text(u"nesledovat_pc"_s), QString()); // existed: not set
    EXPECT_EQ(row.text(u"titul"_s), u"a"_s);
    EXPECT_EQ(createStatement(u"def_run"_s), runBefore);
    EXPECT_EQ(createStatement(u"def_ini"_s), iniBefore);
}

TEST_F(CatalogueTables, ColumnTestIsCaseSensitive) {
    // A column named UVOD is not the column uvod: the step adds it, and the server refuses
    // the duplicate name; the error stops the check.
    conn->execute(
        u"create table def_prehledy (id int primary key, titul text, xml_generace char(1), "
        u"UVOD text)"_s);
    // FAIL leaves the test when no error is thrown. An exception of another type is not caught
    // here and fails the test through the framework.
    try {
        prehledy::checkAndUpgradeCatalogue(*conn);
        FAIL() << "expected a database error";
    } catch (const db::Error& e) {
        EXPECT_EQ(e.number(), 1060u) << e.text().toStdString(); // duplicate column name
    }
    // Steps before the failure stay done, later ones are left for the next start.
    db::Query row(*conn, u"select * from def_prehledy"_s);
    // Reads over the same connection, which has to stay usable after the refused statement.
    row.open();
    // The step for sesta_graf comes right after the one for uvod, so its absence shows that the
    // check stopped at the error. def_run was created before the first column step and therefore
    // exists.
    EXPECT_EQ(row.fieldIndex(u"sesta_graf"_s), -1);
    EXPECT_TRUE(tables().contains(u"def_run"_s));
}

} // namespace
