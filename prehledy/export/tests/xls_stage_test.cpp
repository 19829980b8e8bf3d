/*
 * Runs export definitions with the workbook part switched on and checks the files and messages
 * they leave behind. The fixture rebuilds one small table before each test, definition() turns a
 * title, a path and a query into a report definition, and run() executes it while person.messages
 * collects what is shown. Workbooks are read back with openpyxl, so the writer is not checked
 * against itself. Where messages are counted after an earlier run, person.messages has to be
 * cleared first. The last test calls the workbook writer directly with a tiny sheet size, to reach
 * the step to further sheets.
 */
#include "prehledy/export/tests/export_run.h"
#include "prehledy/export/workbook.h"
#include "prehledy/export/xls_stage.h"
#include "prehledy/ui/texts.h"

#include <QDir>
#include <QProcess>

#include <optional>

using namespace Qt::StringLiterals;
using namespace exporttest;
using prehledy::RunResult;

namespace {

// Reads a workbook with openpyxl: per sheet its name and frozen cell, then per row the cells
// as type:value (None for an empty cell), and the widths of columns A and B.
QString readWorkbook(const QString& path) {
    // The type prefix is what separates a real number or date from text that looks like one: 3
    // prints as int:3, a text 3 would print as str:3. A frozen title row shows as A2, the first
    // cell that still scrolls.
    return python(u"import sys, openpyxl\n"
                  u"wb = openpyxl.load_workbook(sys.argv[1])\n"
                  u"for ws in wb.worksheets:\n"
                  u"  print('sheet', ws.title, ws.freeze_panes)\n"
                  u"  for row in ws.iter_rows(values_only=True):\n"
                  u"    print(' | '.join('None' if v is None else type(v).__name__ + ':' + str(v) "
                  u"for v in row))\n"_s,
                  {path});
}

// Prints the three widths on one line with blanks between them, which the caller splits again.
QString widths(const QString& path) {
    return python(u"import sys, openpyxl\n"
                  u"ws = openpyxl.load_workbook(sys.argv[1]).active\n"
                  u"d = ws.column_dimensions\n"
                  u"print(d['A'].width, d['B'].width, d['C'].width)\n"_s,
                  {path});
}

TEST(XlsTargetName, TheWriterVersionAppendsAnX) {
    const struct {
        const char16_t* path;
        // The expected result for the path above it, with /prog/ as the program folder and Tržby
        // as the report title.
        const char16_t* name;
    } cases[] = {
        {u"/export/prodej.xls", u"/export/prodej.xlsx"},
        {u"/export/prodej.xlsx", u"/export/prodej.xlsx"},
        {u"/export/PRODEJ.XLSX", u"/export/PRODEJ.XLSXx"}, // the test is case-sensitive
        {u"/export/data.txt", u"/export/data.txtx"},
        {u"/export/data", u"/export/datax"},
        {u"", u"/prog/Tržby.xlsx"}, // no name: the report folder's
    };
    for (const auto& c : cases)
        EXPECT_EQ(
            prehledy::exports::xlsTargetName(QString::fromUtf16(c.path), u"/prog/"_s, u"Tržby"_s),
            QString::fromUtf16(c.name));
    // A title that names other folders stays one name inside the program folder.
    EXPECT_EQ(prehledy::exports::xlsTargetName({}, u"/prog/"_s, u"../../etc/x"_s),
              u"/prog/.._.._etc_x.xlsx"_s);
}

class XlsStage : public ExportRun {
protected:
    // The second row is NULL except for id and mnozstvi, so it shows how gaps are written. The
    // name in the first row mixes accents with &, <, > and quotes, which must survive the XML
    // inside the workbook.
    void SetUp() override {
        connection.execute(u"drop table if exists prodej"_s);
        connection.execute(u"create table prodej (id int, nazev varchar(60), cena decimal(10,2), "
                           u"mnozstvi int, den date, cas datetime)"_s);
        connection.execute(u"insert into prodej values "
                           u"(1, 'Žluťoučký kůň & <spol.> \"A\"', 12.50, 3, '2011-03-05', "
                           u"'2011-03-05 14:30:00'), "
                           u"(2, NULL, NULL, -7, NULL, NULL)"_s);
    }

    // The main query returns only id and nazev while the default workbook query returns all
    // columns, so the titles in the sheet tell which of the two fed it. Both are ordered by id to
    // keep the expected rows stable.
    db::ColumnValues definition(const QString& title, const QString& path,
                                const QString& xlsQuery = u"select * from prodej order by id"_s) {
        return {{u"titul"_s, title},
                {u"dotaz"_s, u"select id, nazev from prodej order by id"_s},
                {u"generovat_xls"_s, u"A"_s},
                {u"dotaz_xls"_s, xlsQuery},
                {u"xls_cesta"_s, path}};
    }
};

TEST_F(XlsStage, WorkbookHoldsTheRowsFromTheSecondFieldTypedAndFitted) {
    // The test makes neither vystup nor rok itself; the stage has to provide the folders of the
    // target.
    const QString path = folder.path() + u"vystup/rok/prodej.xls"_s;
    EXPECT_EQ(run(definition(u"Prodej"_s, path)), RunResult::Finished)
        << lastMessage().toStdString();
    const QString target = path + u'x';
    // An assertion, because the next lines index the first message.
    ASSERT_EQ(person.messages.size(), 1u);
    EXPECT_EQ(person.messages[0].text, u"XLS soubor: "_s + target + u" byl uložen!"_s);
    EXPECT_EQ(person.messages[0].caption, u"Přehledy"_s);
    EXPECT_EQ(person.messages[0].icon, prehledy::MessageIcon::Information);
    EXPECT_FALSE(QFileInfo::exists(path));
    // No file with the target's name plus an underscore may stay behind after a successful save.
    EXPECT_FALSE(QFileInfo::exists(target + u'_'));

    // The id column is missing because the first field is left out. 12.50 comes back as the number
    // 12.5, and a date without a time reads as midnight.
    EXPECT_EQ(readWorkbook(target), u"sheet Sheet1 A2\n"
                                    u"str:nazev | str:cena | str:mnozstvi | str:den | str:cas\n"
                                    u"str:Žluťoučký kůň & <spol.> \"A\" | float:12.5 | int:3 | "
                                    u"datetime:2011-03-05 00:00:00 | datetime:2011-03-05 14:30:00\n"
                                    u"None | None | int:-7 | None | None\n"_s);
    // Columns fitted to their longest text: the name column is wider than the number column.
    const QStringList w = widths(target).split(u' ');
    ASSERT_EQ(w.size(), 3) << widths(target).toStdString();
    // The name has 27 characters; the writer asks for 27 + 1 = 28 and the library adds cell
    // padding on top, hence more than 28. Column B holds just its title cena and one short number.
    EXPECT_GT(w[0].toDouble(), 28.0);
    EXPECT_LT(w[1].toDouble(), 10.0);
}

TEST_F(XlsStage, AWindowsPathGoesThroughDrivesAndAnUnmappedOneIsNamed) {
    // The folder is made in lower case while the definition says Export, so the path must be
    // matched to the existing folder regardless of case.
    QDir(folder.parent()).mkpath(u"c/export"_s);
    folder.setSetting(u"Drives"_s, u"C"_s, folder.parent() + u"c"_s);
    EXPECT_EQ(run(definition(u"Kniha"_s, u"C:\\Export\\kniha.xls"_s)), RunResult::Finished);
    const QString target = folder.parent() + u"c/export/kniha.xlsx"_s;
    EXPECT_EQ(lastMessage(), u"XLS soubor: "_s + target + u" byl uložen!"_s);
    EXPECT_TRUE(QFileInfo::exists(target));

    // Drive E has no folder: the message names the path and the key to add, also without a
    // person at the desk; nothing is created.
    for (const bool withId : {false, true}) {
        person.messages.clear();
        // An unusable path does not fail the run: the result stays Finished and the message alone
        // reports the problem.
        EXPECT_EQ(run(definition(u"Jinde"_s, u"E:\\Export\\kniha.xls"_s), {}, withId),
                  RunResult::Finished);
        ASSERT_EQ(person.messages.size(), 1u);
        EXPECT_EQ(person.messages[0].text,
                  u"Cestu \"E:\\Export\\kniha.xls\" nelze použít: kořen E nemá složku. Doplňte "
                  u"klíč \"E=<složka>\" do oddílu [Drives] souboru prehledy.INI."_s);
        EXPECT_EQ(person.messages[0].icon, prehledy::MessageIcon::Stop);
    }
    // A backslash and a colon are legal in file names here, so a path used without translation
    // would show up as an entry starting with E.
    EXPECT_TRUE(QDir(folder.path()).entryList({u"E*"_s}).isEmpty());
}

TEST_F(XlsStage, WithoutANameOrQueryTheMainRowsGoToTheFolderName) {
    // The second row holds NULL only: no cell, no row.
    EXPECT_EQ(run(definition(u"Bez jména"_s, QString(), QString()), {u"/aj"_s}),
              RunResult::Finished);
    // With no path the name is built from the folder and the title, and with no workbook query the
    // main query supplies the rows, so nazev is the sole column left after id is dropped.
    const QString target = folder.path() + u"Bez jména.xlsx"_s;
    EXPECT_EQ(lastMessage(), u"XLS file: "_s + target + u" was saved!"_s);
    EXPECT_EQ(readWorkbook(target).toStdString(),
              u"sheet Sheet1 A2\nstr:nazev\nstr:Žluťoučký kůň & <spol.> \"A\"\n"_s.toStdString());
}

// The "not saved" message keeps the reason the program knows, on its own line: a folder that
// cannot be made (a file stands where it would be).
TEST_F(XlsStage, TheNotSavedMessageSaysWhy) {
    folder.write(u"soubor"_s, u"not a folder"_s);
    person.messages.clear();
    EXPECT_EQ(run(definition(u"Bez složky"_s, folder.path() + u"soubor/sestava.xlsx"_s)),
              RunResult::Finished);
    // The carriage return parts the general line from the cause. Only the start is compared, since
    // the text after the colon is not fixed by this test.
    EXPECT_TRUE(lastMessage().startsWith(
        u"Chyba generace XLS. Excel není nainstalován, nebo je spuštěn?\rSložku "_s +
        folder.path() + u"soubor pro sešit nelze vytvořit: "_s))
        << lastMessage().toStdString();
}

// Another process holding a write lock (fcntl) on a file until it is killed.
class LockHolder {
public:
    // The child prints its word after lockf has returned, so reading it proves that the lock is
    // held. The flush is needed because output into a pipe is buffered. A separate process is used
    // because fcntl locks do not conflict within one process.
    explicit LockHolder(const QString& path) {
        process_.start(u"python3"_s, {u"-c"_s,
                                      u"import fcntl, sys, time\n"
                                      u"f = open(sys.argv[1], 'r+')\n"
                                      u"fcntl.lockf(f, fcntl.LOCK_EX)\n"
                                      u"print('locked', flush=True)\n"
                                      u"time.sleep(60)\n"_s,
                                      path});
        process_.waitForReadyRead(10000);
        locked_ = process_.readAllStandardOutput().startsWith("locked");
    }
    ~LockHolder() {
        // Ending the process releases the lock; waiting makes sure that it is gone before the next
        // step touches the file.
        process_.kill();
        process_.waitForFinished();
    }
    bool locked() const { return locked_; }

private:
    QProcess process_;
    bool locked_ = false;
};

TEST_F(XlsStage, ATargetInUseIsNotOverwrittenAndTheXmlStageStillRuns) {
    enum class Holder { ReadOnlyMode, OfficeLockFile, ProcessLock };
    const struct {
        Holder holder;
        const char* what;
    } cases[] = {{Holder::ReadOnlyMode, "no write bit"},
                 {Holder::OfficeLockFile, "office lock file"},
                 {Holder::ProcessLock, "write lock of another process"}};
    const QString target = folder.path() + u"zamceny.xlsx"_s;
    const QString xml = folder.path() + u"zamceny.xml"_s;
    // One definition with both outputs: the XML file must appear although the workbook cannot be
    // saved.
    db::ColumnValues withXml = definition(u"Zamčený"_s, target);
    withXml.append({u"xml_generace"_s, u"A"_s});
    withXml.append({u"xml_table"_s, u"prodej"_s});
    withXml.append({u"xml_hlava"_s, u"<prodej>"_s});
    withXml.append({u"xml_telo"_s, u"<r>%id%</r>"_s});
    withXml.append({u"xml_pata"_s, u"</prodej>"_s});
    withXml.append({u"xml_cesta"_s, xml});

    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(target);
        QFile::remove(xml);
        folder.write(u"zamceny.xlsx"_s, u"open elsewhere"_s);
        // Filled in one case only; leaving the loop body destroys the holder and frees the lock.
        std::optional<LockHolder> lock;
        switch (c.holder) {
        case Holder::ReadOnlyMode:
            QFile::setPermissions(target, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
            break;
        case Holder::OfficeLockFile:
            // The name follows the LibreOffice pattern: .~lock. before the file name and # after
            // it.
            folder.write(u".~lock.zamceny.xlsx#"_s, u"someone"_s);
            break;
        case Holder::ProcessLock:
            lock.emplace(target);
            ASSERT_TRUE(lock->locked());
            break;
        }
        person.messages.clear();
        EXPECT_EQ(run(withXml), RunResult::Finished) << lastMessage().toStdString();
        // The message of the stage, with its cause on the next line.
        EXPECT_EQ(lastMessage(), u"Chyba generace XLS. Excel není nainstalován, nebo je spuštěn?\r"
                                 u"Sešit "_s +
                                     target + u" je otevřen v jiném programu."_s);
        EXPECT_EQ(bytesOf(target), QByteArray("open elsewhere"));
        EXPECT_FALSE(QFileInfo::exists(target + u'_'));
        EXPECT_EQ(bytesOf(xml),
                  QByteArray("<prodej>\r\n\r\n<r>1</r>\r\n<r>2</r>\r\n</prodej>\r\n"));

        // A one-report run shows nothing and leaves the target alone as well.
        person.messages.clear();
        EXPECT_EQ(run(withXml, {}, true), RunResult::Finished);
        EXPECT_TRUE(person.messages.empty()) << lastMessage().toStdString();
        EXPECT_EQ(bytesOf(target), QByteArray("open elsewhere"));

        // Gives back the write bit and removes the lock file, so that one case does not block the
        // target for the next or for the run after the loop.
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
        QFile::remove(folder.path() + u".~lock.zamceny.xlsx#"_s);
    }

    // Released, the same target is replaced.
    person.messages.clear();
    EXPECT_EQ(run(withXml), RunResult::Finished);
    EXPECT_EQ(person.messages.front().text, u"XLS soubor: "_s + target + u" byl uložen!"_s);
    // An XLSX file is a ZIP archive, which starts with PK; the placeholder text is gone.
    EXPECT_TRUE(bytesOf(target).startsWith("PK"));
}

TEST_F(XlsStage, RowsBeyondASheetGoOnToTheNextSheet) {
    db::Query query(connection, u"select seq, seq * 10 as x from seq_1_to_5"_s);
    query.open();
    const QString path = folder.path() + u"listy.xlsx"_s;
    // Three rows per sheet are one title and two data rows, so five rows fill sheets of 2, 2 and
    // 1. The field seq is first and therefore missing from the sheets.
    const prehledy::exports::WorkbookSummary summary =
        prehledy::exports::writeWorkbook(query, path, 3);
    EXPECT_EQ(summary.sheets, 3);
    EXPECT_EQ(summary.rows, 5);
    EXPECT_EQ(readWorkbook(path), u"sheet Sheet1 A2\nstr:x\nint:10\nint:20\n"
                                  u"sheet Sheet2 A2\nstr:x\nint:30\nint:40\n"
                                  u"sheet Sheet3 A2\nstr:x\nint:50\n"_s);
    EXPECT_EQ(prehledy::texts::xlsSaved(path, 3, false),
              u"XLS soubor: "_s + path + u" byl uložen! Řádky zaplnily listy Sheet1 až Sheet3."_s);
}

} // namespace
