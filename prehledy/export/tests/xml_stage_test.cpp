/*
 * Runs definitions that write an XML file from a head, a body and a foot template and compares the
 * result byte by byte. The script of a definition can first create the tables that the templates
 * read; other tests create theirs through the connection. Placeholders between percent signs take
 * parameter values or field values. With a table name the whole body is repeated for each row of
 * that table; without one, each body line finds its table through the prefix of its placeholders.
 * Failures are checked by the run result, the message and the absence of a file.
 */
#include "prehledy/export/tests/export_run.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;
using namespace exporttest;
using prehledy::RunResult;

namespace {

// Two invoice tables of the definition's script: fa (cislo, odberatel), pol (doklad, nazev,
// mnozstvi).
const QString invoiceScript = u"drop table if exists fa;\r\ndrop table if exists pol;\r\n"
                              u"create table fa (cislo int, odberatel varchar(20));\r\n"
                              u"insert into fa values (101, 'Alfa'), (102, 'Beta');\r\n"
                              u"create table pol (doklad int, nazev varchar(20), mnozstvi int);\r\n"
                              u"insert into pol values (101, 'Šroub', 10), (102, 'Matice', 4);"_s;

// Supplies definitions for the XML output. Leaving out the table argument selects prefix mode, and
// the default script rebuilds the invoice tables on each run, so runs do not depend on rows left
// by an earlier one.
class XmlStage : public ExportRun {
protected:
    // A definition that writes target with the given templates; by default the year parameter
    // rok is 2011 and the script makes the invoice tables.
    db::ColumnValues definition(const QString& title, const QString& target, const QString& head,
                                const QString& body, const QString& foot,
                                const QString& table = QString(),
                                const QString& param = u"Rok;rok;N"_s,
                                const QString& initial = u"rok;0;2011"_s,
                                const QString& script = invoiceScript) {
        // The main query returns one constant, which none of the expected files contains: their
        // data comes from the tables and the parameters.
        return {{u"titul"_s, title},         {u"param"_s, param},
                {u"iniho"_s, initial},       {u"dotaz"_s, u"select 1 as x"_s},
                {u"xml_generace"_s, u"A"_s}, {u"xml_sql"_s, script},
                {u"xml_hlava"_s, head},      {u"xml_telo"_s, body},
                {u"xml_pata"_s, foot},       {u"xml_table"_s, table},
                {u"xml_cesta"_s, target}};
    }
};

// Each body line is repeated on its own: first the fa line for both invoices, then the pol line
// for both items. In the head, which is written once, %fa_cislo% takes the value of the first row,
// 101.
TEST_F(XmlStage, PrefixModeWritesTheTablesBetweenHeadAndFoot) {
    const QString target = folder.path() + u"vystup/doklady.xml"_s;
    EXPECT_EQ(run(definition(u"Doklady"_s, target,
                             u"<?xml version='1.0' encoding='UTF-8'?>\r\n"
                             u"<doklady rok='%rok%' prvni='%fa_cislo%'>"_s,
                             u"<faktura cislo='%fa_cislo%' odberatel='%fa_odberatel%'/>\r\n"
                             u"<polozka doklad='%pol_doklad%' nazev='%pol_nazev%' "
                             u"mnozstvi='%pol_mnozstvi%'/>"_s,
                             u"</doklady>"_s)),
              RunResult::Finished)
        << lastMessage().toStdString();
    // The blank line after the head and the one after the foot belong to the expected format. In
    // table mode the file ends straight after the foot's line break.
    EXPECT_EQ(bytesOf(target), QString(u"<?xml version='1.0' encoding='UTF-8'?>\r\n"
                                       u"<doklady rok='2011' prvni='101'>\r\n"
                                       u"\r\n"
                                       u"<faktura cislo='101' odberatel='Alfa'/>\r\n"
                                       u"<faktura cislo='102' odberatel='Beta'/>\r\n"
                                       u"<polozka doklad='101' nazev='Šroub' mnozstvi='10'/>\r\n"
                                       u"<polozka doklad='102' nazev='Matice' mnozstvi='4'/>\r\n"
                                       u"</doklady>\r\n"
                                       u"\r\n"_s)
                                   .toUtf8());
    // A successful XML output is silent, unlike a saved workbook, which is announced.
    EXPECT_TRUE(person.messages.empty());
}

TEST_F(XmlStage, TableModeRepeatsTheBodyAndKeepsHeadAndFoot) {
    const QString target = folder.path() + u"tabulka.xml"_s;
    // In table mode placeholders carry no prefix, and %CISLO% finds the column cislo in spite of
    // the different case. The body has three lines that must stay together for each row.
    EXPECT_EQ(run(definition(u"Tabulka"_s, target, u"<doklady rok='%rok%'>"_s,
                             u"<faktura>\r\n<cislo>%CISLO%</cislo>\r\n</faktura>"_s,
                             u"</doklady>"_s, u"fa"_s)),
              RunResult::Finished)
        << lastMessage().toStdString();
    EXPECT_EQ(bytesOf(target), QByteArray("<doklady rok='2011'>\r\n\r\n"
                                          "<faktura>\r\n<cislo>101</cislo>\r\n</faktura>\r\n"
                                          "<faktura>\r\n<cislo>102</cislo>\r\n</faktura>\r\n"
                                          "</doklady>\r\n"));

    // No prefix line and no table: the file holds the definition error line only.
    const QString wrong = folder.path() + u"chyba.xml"_s;
    // This mistake does not fail the run: the result is Finished and the error text lands in the
    // file, without head or foot.
    EXPECT_EQ(run(definition(u"Bez tabulky"_s, wrong, u"<a>"_s, u"<b>%cislo%</b>"_s, u"</a>"_s)),
              RunResult::Finished);
    EXPECT_EQ(bytesOf(wrong), QByteArray("Chyba definice pro vystup XML!! (prefix?)\r\n"));
}

TEST_F(XmlStage, HostileValuesAreEscapedAndTheFileParses) {
    connection.execute(u"drop table if exists zl"_s);
    connection.execute(u"create table zl (id int, nazev varchar(40), pozn varchar(40))"_s);
    // Row 1 holds the characters that XML reserves, row 2 a NULL and a text that looks like a
    // placeholder, row 3 control characters, of which XML 1.0 allows the tab alone.
    connection.execute(u"insert into zl values (1, 'A & B <c> \"q\" ''x''', 'Žluťoučký kůň'), "
                       u"(2, NULL, 'rok %rok%'), (3, concat('x', char(0), char(1), 'y'), "
                       u"concat('t', char(9), char(27)))"_s);
    const QString target = folder.path() + u"zl.xml"_s;
    // A text parameter brings its own double quotes; a number parameter none.
    EXPECT_EQ(run(definition(u"Nepřátelské"_s, target,
                             u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<zl kod=%kod%>"_s,
                             u"<r id=\"%zl_id%\" n=\"%zl_nazev%\" p=\"%zl_pozn%\"/>"_s, u"</zl>"_s,
                             QString(), u"Kód;kod;S\r\nRok;rok;N"_s,
                             u"kod;0;a\"&<b\r\nrok;0;2011"_s, QString())),
              RunResult::Finished)
        << lastMessage().toStdString();

    const QString bytes = QString::fromUtf8(bytesOf(target));
    // The file is UTF-8 without a byte order mark.
    EXPECT_FALSE(bytes.startsWith(QChar(0xFEFF)));
    // An independent parser reads it back: the root's attribute, then each row's.
    const QString parsed = python(u"import sys, xml.etree.ElementTree as E\n"
                                  u"r = E.parse(sys.argv[1]).getroot()\n"
                                  u"print(r.get('kod'))\n"
                                  u"for e in r: print(e.get('id'), e.get('n'), e.get('p'), "
                                  u"sep='|')\n"_s,
                                  {target});
    // NULL gives an empty attribute, so nothing stands between the first two bars of row 2. In row
    // 3 the characters 0 and 1 each become one replacement character, as does 27 after the tab.
    EXPECT_EQ(parsed, u"a\"&<b\n"
                      u"1|A & B <c> \"q\" 'x'|Žluťoučký kůň\n"
                      // A value that holds a parameter placeholder gets the parameter's value.
                      u"2||rok 2011\n"
                      // Characters that XML forbids are replaced; a tab stays (as a blank:
                      // attribute values are normalised).
                      u"3|x\uFFFD\uFFFDy|t \uFFFD\n"_s);
}

TEST_F(XmlStage, ABodyLineWithoutATableEndsTheRunWithoutAFile) {
    const QString target = folder.path() + u"nic.xml"_s;
    // The first line is valid and its table exists, the second names a table that does not. The
    // whole output is given up, so no half-written file remains.
    EXPECT_EQ(run(definition(u"Chybna"_s, target, u"<a>"_s,
                             u"<f c='%fa_cislo%'/>\r\n<g c='%neni_x%'/>"_s, u"</a>"_s)),
              RunResult::Failed);
    EXPECT_FALSE(lastMessage().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(target));
}

TEST_F(XmlStage, FieldValuesInTheCzechFormsAndAWindowsPathThroughDrives) {
    connection.execute(u"drop table if exists hodnoty"_s);
    connection.execute(u"create table hodnoty (datum date, cas datetime, castka decimal(10,2), "
                       u"mira double, pocet int, pozn varchar(10))"_s);
    // The first row has a value in every column but pozn; the second has NULL in the others that
    // allow a gap, to show the empty form of each type.
    connection.execute(u"insert into hodnoty values ('2026-01-15', '2026-01-15 08:30:05', "
                       u"1250.50, 0.25, -3, NULL), ('2024-03-05', NULL, 12.00, NULL, NULL, 'x')"_s);
    // The customer's "C:\Export" is a folder "export" here, in lower case.
    QDir(folder.parent()).mkpath(u"export/XML"_s);
    // Drive C stands for the parent folder itself, so c:\export\XML\export.xml becomes
    // export/XML/export.xml below it.
    folder.setSetting(u"Drives"_s, u"C"_s, folder.parent());
    for (const QStringList& arguments : {QStringList{}, QStringList{u"/aj"_s}}) {
        SCOPED_TRACE(arguments.join(u' ').toStdString());
        // Without this the second pass could compare the file of the first one and succeed
        // although nothing was written.
        QFile::remove(folder.parent() + u"export/XML/export.xml"_s);
        EXPECT_EQ(run(definition(u"Hodnoty"_s, u"c:\\export\\XML\\export.xml"_s, u"<h>"_s,
                                 u"<r d='%DATUM%' c='%CAS%' k='%CASTKA%' m='%MIRA%' p='%POCET%' "
                                 u"n='%POZN%'/>"_s,
                                 u"</h>"_s, u"hodnoty"_s),
                      arguments),
                  RunResult::Finished)
            << lastMessage().toStdString();
        // The regional forms do not follow /aj: the readers of these files want these.
        EXPECT_EQ(bytesOf(folder.parent() + u"export/XML/export.xml"_s),
                  QByteArray("<h>\r\n\r\n"
                             "<r d='15.01.2026' c='15.01.2026 08:30:05' k='1250,5' m='0,25' p='-3' "
                             "n=''/>\r\n"
                             "<r d='05.03.2024' c='' k='12' m='' p='' n='x'/>\r\n</h>\r\n"));
    }
    // No entry may carry a colon or a backslash, which would mean that the Windows path had been
    // used as a plain file name.
    EXPECT_TRUE(QDir(folder.parent()).entryList({u"*:*"_s, u"*\\*"_s}).isEmpty());
}

TEST_F(XmlStage, ErrorsInCzechOrEnglishWithTheirCause) {
    struct Case {
        QString target, body;
        bool english;
        QString message; // the start of the message shown
    };
    const QList<Case> cases = {
        {QString(), u"<b/>"_s, false, u"Výstup XML nemá název souboru (xml_cesta je prázdná)"_s},
        {QString(), u"<b/>"_s, true, u"The XML output has no file name (xml_cesta is empty)"_s},
        {u"x.xml"_s, QString(), false, u"Šablona těla výstupu XML (xml_telo.txt) je prázdná"_s},
        {u"E:\\Data\\x.xml"_s, u"<b/>"_s, false,
         u"Cestu \"E:\\Data\\x.xml\" nelze použít: kořen E nemá složku. Doplňte klíč "
         u"\"E=<složka>\" "
         u"do oddílu [Drives] souboru prehledy.INI."_s},
        {u"E:\\Data\\x.xml"_s, u"<b/>"_s, true,
         u"The path \"E:\\Data\\x.xml\" cannot be used: its root E has no folder. Add the key "
         u"\"E=<folder>\" to the section [Drives] of prehledy.INI."_s},
        // A file stands where the folder of the target should be.
        {u"plny\\sub\\x.xml"_s, u"<b/>"_s, false,
         u"Složku "_s + folder.path() + u"plny/sub pro výstup XML nelze vytvořit: "_s +
             folder.path() + u"plny je soubor, ne složka"_s},
    };
    // Blocks the last case: plny/sub cannot be created while plny is a file. That case also shows
    // that a relative target with backslashes is resolved inside the report folder.
    folder.write(u"plny"_s, u"a file where a folder should be"_s);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        // Unlike the workbook stage, which reports an unmapped drive and finishes, the XML output
        // ends the run as Failed.
        EXPECT_EQ(run(definition(u"Chyby"_s, c.target, u"<a>"_s, c.body, u"</a>"_s, u"fa"_s),
                      c.english ? QStringList{u"/aj"_s} : QStringList{}),
                  RunResult::Failed);
        EXPECT_EQ(lastMessage(), c.message);
    }
    EXPECT_FALSE(QFileInfo::exists(folder.path() + u"E:"_s));
}

} // namespace
