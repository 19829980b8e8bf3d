// The installed program (cmake --install into a temporary program folder) run as a web
// server runs it: no display, a document switch, the exit code and standard error read
// afterwards, the rows of doklady and the copies checked against the demo database.

#include "Tdranel/tests/test_server.h"

#include "common/codec.h"
#include "common/inifile.h"
#include "db/query.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

#include <memory>
#include <sys/resource.h>

using namespace Qt::StringLiterals;
using tdraneltest::inOrder;
using tdraneltest::pdfText;

namespace {

const QString database = u"tdranel_e2e"_s;

// The value -1 is no exit code of the program, which keeps "ended abnormally" apart from its own
// 0, 1 and 2.
struct Ended {
    int exitCode = -1;
    QString errors; // standard error
};

// The id tells a row left alone from one that was deleted and stored again, even where the
// contents look the same.
struct Row {
    qlonglong id = 0;
    QString popis;
    QByteArray pdf;
};

// An unreadable file gives an empty array, so a missing copy shows up as a difference from the
// stored PDF.
QByteArray readBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A number as the templates print money: "57 122,00".
QString money(double value) {
    // QString::number ignores the locale, so the separator to split at is a point: 57122 becomes
    // "57122.00", with "57122" before it and "00" after it.
    QString digits = QString::number(value, 'f', 2);
    QString whole = digits.section(u'.', 0, 0);
    // Works from the right, so a space already inserted does not shift the places still to come.
    // "57122" has 5 digits: i = 2 gives "57 122", then i = -1 ends the loop. With three digits i
    // starts at 0 and nothing is inserted.
    for (qsizetype i = whole.size() - 3; i > 0; i -= 3)
        whole.insert(i, u' ');
    return whole + u',' + digits.section(u'.', 1);
}

// The database is loaded once and keeps its rows from test to test, while each test gets a freshly
// installed program with an empty copy folder. Tests reuse numbers on that basis: storing again
// replaces the row, but a test that counts on a missing row depends on the order of the tests.
class Installed : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const QString error = tdraneltest::loadDemo(database);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    }

    // install() returns an empty string on failure; the fatal check then keeps the test body from
    // running without a program.
    void SetUp() override {
        program = install(u"program"_s);
        ASSERT_FALSE(program.isEmpty());
    }

    // cmake --install of the program into folder.
    static bool installInto(const QString& folder) {
        QProcess cmake;
        cmake.start(u"cmake"_s,
                    {u"--install"_s, qEnvironmentVariable("PREHLEDY_BINARY_DIR") + u"/Tdranel"_s,
                     u"--prefix"_s, folder});
        // waitForFinished is also false when cmake could not be started at all, so the exit code
        // is looked at only after a real run.
        if (!cmake.waitForFinished(120000) || cmake.exitCode() != 0) {
            // ASSERT macros return without a value and cannot be used in a function returning
            // bool; the failure is recorded here and the result tells the caller to stop.
            ADD_FAILURE() << "cmake --install: " << cmake.readAllStandardError().toStdString();
            return false;
        }
        return true;
    }

    // The program installed into dir/name/, its dranel.ini pointed at the demo database.
    QString install(const QString& name) {
        // Ends in '/', as the callers append names such as "kopie/dl2204002.pdf" directly.
        const QString folder = dir.path() + u'/' + name + u'/';
        if (!installInto(folder))
            return {};
        const db::ConnectionSettings s = tdraneltest::serverSettings(database);
        // Written after the installation, which delivers the dranel.ini that is changed here.
        setIni(folder, u"LogON"_s,
               {{u"IP"_s, s.host},
                {u"SQLport"_s, QString::number(s.port)},
                {u"User"_s, s.user},
                {u"Password"_s, s.password},
                {u"Database"_s, database}});
        return folder;
    }

    static void setIni(const QString& folder, const QString& section,
                       const QList<std::pair<QString, QString>>& values) {
        // Opens the existing file and changes the given keys. The rest has to survive the save,
        // since tests alter [Fmozno] or [Drives] after install() has filled [LogON] and still
        // expect the program to reach the database.
        common::IniFile ini(folder + u"dranel.ini"_s);
        for (const auto& [key, value] : values)
            ini.setValue(section, key, value);
        ASSERT_TRUE(ini.save());
    }

    // Starts the program as a web server does: no display, the working folder elsewhere.
    static QProcess* start(const QString& folder, const QStringList& arguments,
                           QObject* parent = nullptr, std::function<void()> childSetUp = {}) {
        // Returns at once with the process running. The caller owns it: either through parent, or,
        // with none, by putting it into a unique_ptr.
        auto* p = new QProcess(parent);
        // The modifier runs in the child between fork and exec, so what it changes applies to the
        // program and not to the test process.
        if (childSetUp)
            p->setChildProcessModifier(childSetUp);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // QT_QPA_PLATFORM goes too, because a test run under "offscreen" would otherwise pass a
        // working platform on to the program.
        for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
            env.remove(QString::fromLatin1(name));
        p->setProcessEnvironment(env);
        // Templates, settings and copies must be found from the program's own folder; a path taken
        // relative to the working folder would miss them here.
        p->setWorkingDirectory(QDir::tempPath());
        p->start(folder + u"Tdranel"_s, arguments);
        return p;
    }

    static Ended finish(QProcess& p) {
        Ended r;
        if (!p.waitForFinished(120000))
            p.kill();
        r.errors = QString::fromLocal8Bit(p.readAllStandardError());
        // A program ended by a signal has no exit code of its own. It gives -1, so a crash cannot
        // pass for the orderly failure 1.
        r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        return r;
    }

    Ended run(const QStringList& arguments) { return run(program, arguments); }
    Ended run(const QString& folder, const QStringList& arguments) {
        std::unique_ptr<QProcess> p(start(folder, arguments));
        return finish(*p);
    }

    // The rows of doklady of one document.
    std::vector<Row> stored(int type, const QString& number) {
        // Reads over a new connection on each call, so the result shows what the finished program
        // left behind for other sessions.
        db::Connection c(tdraneltest::serverSettings(database));
        c.connect();
        // In these tests type 1 is the delivery note and type 2 the invoice. Ordering by id puts
        // the oldest row first, which makes rows[0] definite if there are several.
        db::Query q(c, u"select id, popis, obsah from doklady where typ = "_s +
                           QString::number(type) + u" and cislodokladu = "_s + c.quoted(number) +
                           u" order by id"_s);
        q.open();
        std::vector<Row> rows;
        for (q.first(); !q.eof(); q.next())
            rows.push_back({q.value(0).toLongLong(), q.text(1), q.bytes(2)});
        return rows;
    }

    // Lines of the demo database as SQL sees them.
    QString scalar(const QString& sql) {
        db::Connection c(tdraneltest::serverSettings(database));
        return c.queryValue(sql);
    }

    // Holds the program folders and the copy targets of a test; all of it is removed when the
    // fixture is destroyed.
    QTemporaryDir dir;
    QString program;
};

} // namespace

TEST_F(Installed, DeliveryNoteIsStoredAndCopiedWithoutPreviewAndStoringTwiceKeepsOneRow) {
    // The second start finds the row and the copy of the first, and must leave one of each.
    for (int start = 0; start < 2; ++start) {
        const Ended r = run({u"/DL"_s, u"2204002"_s, u"pdf"_s});
        ASSERT_EQ(r.exitCode, 0) << r.errors.toStdString();
        // Exit code 0 alone would not do: template warnings are printed with this prefix and still
        // end with 0.
        EXPECT_FALSE(r.errors.contains(u"Tdranel:"_s)) << r.errors.toStdString();
    }
    const std::vector<Row> rows = stored(1, u"2204002"_s);
    ASSERT_EQ(rows.size(), size_t(1));
    EXPECT_EQ(rows[0].popis, u"DL"_s);
    EXPECT_TRUE(tdraneltest::qpdfCheck(rows[0].pdf));
    const QString text = pdfText(rows[0].pdf);
    // The amounts follow from the quantities: 40 x 119,00 = 4 760,00 and 24 x 489,00 = 11 736,00.
    // Searching in order also shows that each item stands below its own pallet.
    EXPECT_TRUE(inOrder(
        text, {u"DODACÍ LIST"_s, u"č. 2204002"_s, u"Stavebniny Kolář s.r.o."_s,
               u"Kojetínská 3120/12"_s, u"Paleta č. 1"_s,
               u"Cement CEM II/B-S 32,5 R, 25 kg 1501 OBJ-21-0300 305 40 pyt "
               u"119,00 4 760,00"_s,
               u"Paleta č. 2"_s, u"Paleta EUR vratná 1501 OBJ-21-0300 10 6 ks"_s, u"Paleta č. 3"_s,
               u"Minerální izolace 100 mm, balík 6 m2 1503 OBJ-21-0314 28 24 bal "
               u"489,00 11 736,00"_s,
               u"Počet položek: 9"_s, u"Celkem bez DPH: 57 122,00 Kč"_s, u"Strana 1 z 1"_s}))
        << text.toStdString();
    // The copy is the stored PDF, in the delivered copy folder.
    EXPECT_EQ(readBytes(program + u"kopie/dl2204002.pdf"_s), rows[0].pdf);
    // Hidden files are listed as well, so a temporary file left beside the copy would be noticed.
    EXPECT_EQ(QDir(program + u"kopie"_s).entryList(QDir::Files | QDir::Hidden),
              QStringList{u"dl2204002.pdf"_s});
}

TEST_F(Installed, InvoiceIsStoredAndCopied) {
    // No "pdf" argument is needed, since an invoice has no preview and runs without a display.
    const Ended r = run({u"/PDFFA"_s, u"23170001"_s});
    ASSERT_EQ(r.exitCode, 0) << r.errors.toStdString();
    const std::vector<Row> rows = stored(2, u"23170001"_s);
    ASSERT_EQ(rows.size(), size_t(1));
    EXPECT_EQ(rows[0].popis, u"faV"_s);
    EXPECT_TRUE(tdraneltest::qpdfCheck(rows[0].pdf));
    const QString text = pdfText(rows[0].pdf);
    // The tax base is the total of delivery note 2204002 plus transport: 57 122,00 + 3 850,00 = 60
    // 972,00. At 21 % the tax is 12 804,12 and the sum to pay 73 776,12.
    EXPECT_TRUE(inOrder(text, {u"FAKTURA – daňový doklad č. 23170001"_s, u"DODAVATEL"_s,
                               u"ODBĚRATEL"_s, u"Stavebniny Kolář s.r.o."_s,
                               u"Datum splatnosti: 30.04.2021"_s, u"Dodací list č. 2204002"_s,
                               u"Cement CEM II/B-S 32,5 R, 25 kg 1501 40 119,00 4 760,00"_s,
                               u"Doprava Brno - Přerov, nákladní vůz 12 t 1 3 850,00 3 850,00"_s,
                               u"21 % 60 972,00 12 804,12 73 776,12"_s,
                               u"Celkem k úhradě: 73 776,12 Kč"_s}))
        << text.toStdString();
    EXPECT_EQ(readBytes(program + u"kopie/fa23170001.pdf"_s), rows[0].pdf);
}

TEST_F(Installed, NumbersWithQuotesBackslashesOrSeparatorsStayInTheirLiteralAndFolder) {
    const QStringList numbers = {u"22'04"_s,          u"2204\\"_s,    u"../22\"04"_s,
                                 u"22 -- x # /* y"_s, u"/dev/zero"_s, u"CON"_s};
    db::Connection c(tdraneltest::serverSettings(database));
    c.connect();
    // Copies the lines of note 2204001 under each odd number, so all the PDFs share one customer
    // and the total 43 455,00 and differ in the number alone.
    for (const QString& n : numbers)
        c.execute(u"insert into dl (CISLODL, DATUM, zakazka, MISTO_id, material_id, CISLOK, "
                  u"MATERIAL, POCET, MJ, CENA) select "_s +
                  c.quoted(n) +
                  u", DATUM, zakazka, MISTO_id, material_id, CISLOK, MATERIAL, POCET, MJ, CENA "
                  u"from dl where CISLODL = '2204001'"_s);
    // Pairs with numbers by index. Slash and backslash become '_', so "../22\"04" gives
    // "dl.._22\"04.pdf"; quotes, dots, '#' and '*' stay as they are.
    const QStringList copies = {u"dl22'04.pdf"_s,     u"dl2204_.pdf"_s,
                                u"dl.._22\"04.pdf"_s, u"dl22 -- x # _* y.pdf"_s,
                                u"dl_dev_zero.pdf"_s, u"dlCON.pdf"_s};
    for (qsizetype i = 0; i < numbers.size(); ++i) {
        SCOPED_TRACE(numbers[i].toStdString());
        const Ended r = run({u"/DL"_s, numbers[i], u"pdf"_s});
        ASSERT_EQ(r.exitCode, 0) << r.errors.toStdString();
        const std::vector<Row> rows = stored(1, numbers[i]);
        ASSERT_EQ(rows.size(), size_t(1));
        const QString text = pdfText(rows[0].pdf);
        EXPECT_TRUE(inOrder(
            text, {u"č. "_s + numbers[i], u"TZB Hrubý a syn"_s, u"Celkem bez DPH: 43 455,00 Kč"_s}))
            << text.toStdString();
        EXPECT_EQ(readBytes(program + u"kopie/"_s + copies[i]), rows[0].pdf);
    }
    // QDir::count() includes the two dot entries: 2 + 6 copies = 8, so no further file was made.
    EXPECT_EQ(QDir(program + u"kopie"_s).count(), uint(2 + copies.size())); // with . and ..
    // The place "../" would lead to from the copy folder.
    EXPECT_FALSE(QFileInfo::exists(program + u"22\"04.pdf"_s));
    // The note whose lines were copied must not have been stored in place of an odd number. This
    // holds as long as no earlier test stores 2204001; the test with ten starts, which does,
    // stands further down.
    EXPECT_EQ(stored(1, u"2204001"_s).size(), size_t(0));
}

TEST_F(Installed, FailuresEndWithAMessageAndTheEarlierRowStays) {
    ASSERT_EQ(run({u"/DL"_s, u"2204003"_s, u"pdf"_s}).exitCode, 0);
    const std::vector<Row> earlier = stored(1, u"2204003"_s);
    ASSERT_EQ(earlier.size(), size_t(1));
    QFile::remove(program + u"kopie/dl2204003.pdf"_s);
    // A database that can be connected to but has no tables, for the case where the script fails
    // after a successful connection.
    tdraneltest::recreateDatabase(database + u"_empty"_s);

    // Every case damages one thing in an installation of its own, and the message must name that
    // thing: the template's path, the missing table, the address or the bad number.
    const struct {
        const char* what;
        std::function<void(const QString& folder)> prepare;
        const char16_t* message; // a part of the message on standard error
    } cases[] = {
        {"missing template", [](const QString& f) { QFile::remove(f + u"fr3/dl1.fr3"_s); },
         u"fr3/dl1.fr3 neexistuje."},
        {"template that is not one",
         [](const QString& f) { common::writeCp1250File(f + u"fr3/dl1.fr3"_s, u"dodací list"_s); },
         u"fr3/dl1.fr3 nelze přečíst"},
        {"failing script",
         [](const QString& f) {
             setIni(f, u"LogON"_s, {{u"Database"_s, database + u"_empty"_s}});
         },
         u"nasklade"},
        {"unreachable server",
         [](const QString& f) {
             setIni(f, u"LogON"_s, {{u"SQLport"_s, QString::number(tdraneltest::closedPort())}});
         },
         u"Nelze se připojit k databázi tdranel_e2e na 127.0.0.1:"},
        {"invalid workstation number",
         [](const QString& f) {
             setIni(f, u"LogON"_s, {{u"CisloPC"_s, u"0;1"_s}});
         },
         u"Číslo PC \"0;1\" v dranel.ini není platné"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder for each case, failing1 to failing5, so the damage of one case does not
        // reach the next.
        const QString folder = install(u"failing"_s + QString::number(++n));
        ASSERT_FALSE(folder.isEmpty());
        c.prepare(folder);
        // A PDF of an earlier start under the names such a start used.
        common::writeCp1250File(folder + u"dl.pdf"_s, u"%PDF-1.4 stará"_s);
        const Ended r = run(folder, {u"/DL"_s, u"2204003"_s, u"pdf"_s});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_TRUE(r.errors.contains(u"Tdranel: "_s) &&
                    r.errors.contains(QString::fromUtf16(c.message)))
            << r.errors.toStdString();
        // Reads the demo database even in the case whose dranel.ini names the empty one, because
        // the row to protect is there.
        const std::vector<Row> now = stored(1, u"2204003"_s);
        ASSERT_EQ(now.size(), size_t(1));
        // The same id shows that the row was not deleted and stored again before the failure.
        EXPECT_EQ(now[0].id, earlier[0].id);
        EXPECT_EQ(now[0].pdf, earlier[0].pdf);
        // A document that was not stored must not leave a copy either.
        EXPECT_TRUE(QDir(folder + u"kopie"_s).isEmpty());
    }

    // A copy folder that does not exist: stored, not copied, exit code 2.
    setIni(program, u"Fmozno"_s, {{u"DirectoryEdit3_Text"_s, dir.path() + u"/chybi"_s}});
    const Ended r = run({u"/DL"_s, u"2204003"_s, u"pdf"_s});
    // 2 stands between the other codes: the document is stored, but its copy is missing. A caller
    // that repeats the run on 1 need not do so here.
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.errors.contains(u"Tdranel: PDF je uložen v tabulce doklady, ale kopie "
                                  u"nevznikla: složka "_s +
                                  dir.path() + u"/chybi/ neexistuje."_s))
        << r.errors.toStdString();
    const std::vector<Row> replaced = stored(1, u"2204003"_s);
    ASSERT_EQ(replaced.size(), size_t(1));
    // This run did store, so the earlier row is gone and the new one has another id.
    EXPECT_NE(replaced[0].id, earlier[0].id);
    EXPECT_TRUE(pdfText(replaced[0].pdf).contains(u"č. 2204003"_s));
    // The program reports the missing folder and does not create it.
    EXPECT_FALSE(QFileInfo::exists(dir.path() + u"/chybi"_s));
}

TEST_F(Installed, InstallingOverAFolderCopiedOffWindowsKeepsItsOwnFilesWhateverTheirCase) {
    // The site's settings and templates as Windows spelt them: a delivered dranel.ini or
    // fr3/dl1.fr3 beside them would be found first and take their place.
    QDir folder(program);
    ASSERT_TRUE(folder.rename(u"dranel.ini"_s, u"DRANEL.INI"_s));
    // Comes before the next rename, which already uses the new folder name.
    ASSERT_TRUE(folder.rename(u"fr3"_s, u"FR3"_s));
    ASSERT_TRUE(folder.rename(u"FR3/dl1.fr3"_s, u"FR3/DL1.FR3"_s));
    ASSERT_TRUE(folder.remove(u"FR3/fa1.fr3"_s)); // one the site lacks
    ASSERT_TRUE(folder.rename(u"kopie"_s, u"Kopie"_s));
    // Second installation over the renamed files, as when a site is updated.
    ASSERT_TRUE(installInto(program));
    const QStringList entries = folder.entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    EXPECT_TRUE(entries.contains(u"DRANEL.INI"_s) && !entries.contains(u"dranel.ini"_s))
        << entries.join(u' ').toStdString();
    EXPECT_FALSE(entries.contains(u"fr3"_s) || entries.contains(u"kopie"_s))
        << entries.join(u' ').toStdString();
    // Upper case sorts before lower case, hence DL1.FR3 first. The missing fa1.fr3 was delivered
    // into the existing FR3, while DL1.FR3 got no lower-case twin.
    EXPECT_EQ(QDir(program + u"FR3"_s).entryList({u"*"_s}, QDir::Files, QDir::Name),
              QStringList({u"DL1.FR3"_s, u"fa1.fr3"_s, u"prij1.fr3"_s, u"sest1.fr3"_s,
                           u"sest2.fr3"_s, u"vypis1.fr3"_s}));
    // The site's settings are still the ones used: the note is stored and copied.
    const Ended r = run({u"/DL"_s, u"2204002"_s, u"pdf"_s});
    EXPECT_EQ(r.exitCode, 0) << r.errors.toStdString();
    EXPECT_TRUE(QFileInfo::exists(program + u"Kopie/dl2204002.pdf"_s));
}

TEST_F(Installed, CopyFoldersOfWindowsGoThroughTheDrivesSection) {
    // As the customer's dranel.ini names them: drive C, whose folder holds "Kopie\DL" in
    // another letter case; invoices on a share of a server.
    ASSERT_TRUE(QDir(dir.path()).mkpath(u"c/Kopie/DL"_s));
    ASSERT_TRUE(QDir(dir.path()).mkpath(u"nas/faktury"_s));
    // The values differ in letter case from the folders made above and from the [Drives] key
    // "\\server\doklady", so both the root and the names below it must be matched without regard
    // to case.
    setIni(program, u"Fmozno"_s,
           {{u"DirectoryEdit3_Text"_s, u"c:\\kopie\\dl"_s},
            {u"DirectoryEdit2_Text"_s, u"\\\\Server\\Doklady\\FAKTURY\\"_s}});
    // Traced: "c:\kopie\dl" becomes the folder of C plus Kopie/DL, and "\\Server\Doklady\FAKTURY\"
    // the folder nas plus faktury.
    setIni(program, u"Drives"_s,
           {{u"C"_s, dir.path() + u"/c"_s}, {u"\\\\server\\doklady"_s, dir.path() + u"/nas"_s}});
    Ended r = run({u"/DL"_s, u"2204005"_s, u"pdf"_s});
    ASSERT_EQ(r.exitCode, 0) << r.errors.toStdString();
    EXPECT_TRUE(QFileInfo::exists(dir.path() + u"/c/Kopie/DL/dl2204005.pdf"_s));
    r = run({u"/PDFFA"_s, u"23170003"_s});
    ASSERT_EQ(r.exitCode, 0) << r.errors.toStdString();
    EXPECT_TRUE(QFileInfo::exists(dir.path() + u"/nas/faktury/fa23170003.pdf"_s));

    // Drive D has no folder: stored, not copied, the message names the key to add.
    setIni(program, u"Fmozno"_s, {{u"DirectoryEdit3_Text"_s, u"D:\\Kopie"_s}});
    // Note 2204005 again, now without a usable copy folder; exit code 2 says that it was stored
    // all the same.
    r = run({u"/DL"_s, u"2204005"_s, u"pdf"_s});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.errors.contains(u"kopie nevznikla: Cestu \"D:\\Kopie\" nelze použít: kořen D "
                                  u"nemá složku. Doplňte klíč \"D=<složka>\" do oddílu [Drives] "
                                  u"souboru dranel.ini."_s))
        << r.errors.toStdString();
    // On Linux ':' and '\' are ordinary characters in file names, so a Windows path used
    // untranslated would quietly create an entry such as "D:\Kopie". The walk covers the whole
    // temporary folder to find one.
    QDirIterator all(dir.path(), QDir::AllEntries | QDir::NoDotAndDotDot,
                     QDirIterator::Subdirectories);
    while (all.hasNext()) {
        const QString name = QFileInfo(all.next()).fileName();
        EXPECT_FALSE(name.contains(u':') || name.contains(u'\\')) << name.toStdString();
    }
}

TEST_F(Installed, WhatTheTemplateUsesAndTheEngineDoesNotRenderIsPrintedAndTheNoteStored) {
    const QString path = program + u"fr3/dl1.fr3"_s;
    QString text = QString::fromUtf8(readBytes(path));
    // Puts an object the engine does not render into the title band. If the closing tag were not
    // found, the text would stay the same and the check for TfrxOLEView in the output would fail.
    text.replace(u"</TfrxReportTitle>"_s,
                 u"<TfrxOLEView Name=\"Bohaty\" Left=\"0\" "
                 u"Top=\"0\" Width=\"50\" Height=\"20\"/></TfrxReportTitle>"_s);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text.toUtf8());
    // Closing writes out the buffered bytes before the program reads the template.
    f.close();
    const Ended r = run({u"/DL"_s, u"2204004"_s, u"pdf"_s});
    // A part that cannot be rendered is a warning, not a failure, so the code stays 0.
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.errors.contains(u"Tdranel: šablona: "_s) && r.errors.contains(u"TfrxOLEView"_s))
        << r.errors.toStdString();
    EXPECT_EQ(stored(1, u"2204004"_s).size(), size_t(1));
}

TEST_F(Installed, PreviewKindsWithoutADisplayEndWithTheProgramsMessage) {
    // Includes "/DL" without "pdf", which asks for a preview, and an empty command line, which
    // opens the window.
    const QStringList starts[] = {{u"/SEST1"_s, u"where datum=\"2021-04-16\""_s, u"t"_s},
                                  {u"/PRIJ"_s, u"1503"_s},
                                  {u"/SEST2"_s, u"where 1"_s},
                                  {u"/VYPIS"_s, u"DU"_s},
                                  {u"/DL"_s, u"2204002"_s},
                                  {}};
    for (const QStringList& arguments : starts) {
        SCOPED_TRACE(arguments.join(u' ').toStdString());
        const Ended r = run(arguments);
        // Qt aborts by itself when it finds no platform to run on, which finish() would report as
        // -1; 1 shows that the program checked first and ended in order.
        EXPECT_EQ(r.exitCode, 1) << r.errors.toStdString();
        EXPECT_TRUE(r.errors.contains(u"není k dispozici žádný displej"_s))
            << r.errors.toStdString();
    }
}

// All ten runs share one dranel.ini and with it one workstation number, which goes into the
// transfer table. Data mixed up between runs would show as a wrong customer, item count or total.
TEST_F(Installed, TenConcurrentStartsStoreTenCorrectPdfs) {
    QStringList numbers;
    for (int i = 1; i <= 10; ++i)
        numbers << u"22040%1"_s.arg(i, 2, 10, QLatin1Char('0'));
    // Owns the ten processes, so they are destroyed even if a fatal check leaves the test early;
    // the vector holds plain pointers.
    QObject parent;
    std::vector<QProcess*> processes;
    for (const QString& n : numbers)
        processes.push_back(start(program, {u"/DL"_s, n, u"pdf"_s}, &parent));
    // Waits in order of starting, while the later processes go on running.
    for (size_t i = 0; i < processes.size(); ++i) {
        const Ended r = finish(*processes[i]);
        EXPECT_EQ(r.exitCode, 0) << numbers[qsizetype(i)].toStdString() << r.errors.toStdString();
    }
    for (const QString& n : numbers) {
        SCOPED_TRACE(n.toStdString());
        const std::vector<Row> rows = stored(1, n);
        ASSERT_EQ(rows.size(), size_t(1));
        EXPECT_TRUE(tdraneltest::qpdfCheck(rows[0].pdf));
        const QString text = pdfText(rows[0].pdf);
        // Shared tail of the queries below. Plain quotes are enough, as the numbers made above are
        // digits only.
        const QString where = u" from dl where CISLODL = '"_s + n + u"'"_s;
        // The expected values are computed from the tables and not written down, so they hold for
        // whatever lines the demo data gives each note.
        const QString customer =
            scalar(u"select MADR1 from mista where id = (select min(MISTO_id)"_s + where + u")"_s);
        const double total = scalar(u"select sum(POCET * CENA)"_s + where).toDouble();
        EXPECT_TRUE(inOrder(text, {u"č. "_s + n, customer,
                                   u"Počet položek: "_s + scalar(u"select count(*)"_s + where),
                                   u"Celkem bez DPH: "_s + money(total) + u" Kč"_s}))
            << text.toStdString();
        EXPECT_EQ(readBytes(program + u"kopie/dl"_s + n + u".pdf"_s), rows[0].pdf);
    }
    // Ten copies and nothing else, hidden files included: no run left a temporary file or wrote
    // under another's name.
    EXPECT_EQ(QDir(program + u"kopie"_s).entryList(QDir::Files | QDir::Hidden).size(), 10);
}

TEST_F(Installed, AFileSizeLimitFailsTheDocumentWithAMessageInsteadOfKillingTheProgram) {
    // As a web host sets it: no file may grow beyond 4 kB. The signal stays as the program
    // finds it (the default kills), so only the program's own handling keeps it alive.
    const std::vector<Row> before = stored(1, u"2204006"_s);
    std::unique_ptr<QProcess> p(start(program, {u"/DL"_s, u"2204006"_s, u"pdf"_s}, nullptr, [] {
        // Soft and hard limit are equal, so the program cannot raise its limit again. A write
        // beyond 4096 bytes raises SIGXFSZ; if that signal is handled or ignored, the write fails
        // with an error instead.
        const rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }));
    const Ended r = finish(*p);
    // Death by the signal would come back as -1.
    EXPECT_EQ(r.exitCode, 1) << r.errors.toStdString();
    EXPECT_FALSE(r.errors.isEmpty());
    const std::vector<Row> after = stored(1, u"2204006"_s); // nothing stored in their place
    ASSERT_EQ(after.size(), before.size());
    for (size_t k = 0; k < after.size(); ++k)
        EXPECT_EQ(after[k].id, before[k].id);
    // The program folder is new for this test, so a file here could come from this run alone.
    EXPECT_FALSE(QFileInfo::exists(program + u"kopie/dl2204006.pdf"_s));
}
