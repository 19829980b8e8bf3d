// The installed program runs the demo's export reports as a person starts them ("prehledy
// /id=N" on a desktop): report 5 leaves its workbook beside the program, report 6 its XML file.
// The desktop is a private Xvfb server; every window the run opens (the question about linked
// values, the preview) is closed from outside as a person would close it. The files are read
// back with independent readers (openpyxl, xml.etree) and compared with the database.

#include "prehledy/catalogue/catalogue_tables.h"
#include "prehledy/tests_e2e/installed_program.h"
#include "testsupport/program_folder.h"
#include "testsupport/test_server.h"

#include "common/codec.h"
#include "common/inifile.h"
#include "db/connection.h"
#include "db/query.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString companyDb = u"e2e_export_firma"_s;
const QString directoryDb = u"e2e_export_tanvik"_s;
// Where the demo's report 6 writes its file.
const QString xmlTarget = u"/tmp/prehledy-demo/faktury.xml"_s;

QString systemPython() {
    const QString system = u"/usr/bin/python3"_s;
    return QFile::exists(system) ? system : u"python3"_s;
}

// Runs a Python script; its standard output (the error output follows, so that a failing
// reader shows why).
QString python(const QString& script, const QStringList& arguments) {
    QProcess process;
    process.start(systemPython(), QStringList{u"-c"_s, script} + arguments);
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
}

// Closes every window that shows on the display (WM_DELETE_WINDOW, as a window manager's close
// button sends it) and prints its title, until it is stopped.
const QString windowCloser = uR"(import sys, time
from Xlib import display, X, protocol
d = display.Display(sys.argv[1])
root = d.screen().root
name, utf8 = d.intern_atom('_NET_WM_NAME'), d.intern_atom('UTF8_STRING')
kind = d.intern_atom('_NET_WM_WINDOW_TYPE')
protocols, delete = d.intern_atom('WM_PROTOCOLS'), d.intern_atom('WM_DELETE_WINDOW')
closed = {}
print('ready', flush=True)
while True:
    for w in root.query_tree().children:
        try:
            if w.get_attributes().map_state != X.IsViewable:
                continue
            title = w.get_full_property(name, utf8)
            if not title or time.time() - closed.get(w.id, 0) < 2:
                continue
            time.sleep(1)  # shown for a moment, as to a person
            closed[w.id] = time.time()
            print(title.value.decode(), flush=True)
            types = w.get_full_property(kind, X.AnyPropertyType)
            names = [d.get_atom_name(a) for a in types.value] if types else []
            print('type ' + ','.join(names) + ' ' + title.value.decode(), flush=True)
            w.send_event(protocol.event.ClientMessage(
                window=w, client_type=protocols, data=(32, [delete, X.CurrentTime, 0, 0, 0])))
            d.flush()
        except Exception:
            pass
    time.sleep(0.3)
)"_s;

class ExportReports : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The demo loader, as scripts/demo.sh uses it, into databases of this binary's own.
        const QString loaded =
            testsupport::loadDemoDatabases(companyDb, directoryDb, u"e2e_export_dranel"_s);
        ASSERT_TRUE(loaded.isEmpty()) << loaded.toStdString();

        dir = new QTemporaryDir;
        program = dir->path() + u"/program/"_s;
        const QString error = e2etest::installProgram(program, directoryDb);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        // A desktop start connects with the program's own settings (no host beside it).
        common::IniFile ini(program + u"prehledy.INI"_s);
        const db::ConnectionSettings company = testsupport::serverSettings(companyDb);
        ini.setValue(u"LogOn"_s, u"IP"_s, company.host);
        ini.setValue(u"LogOn"_s, u"SQLport"_s, QString::number(company.port));
        ini.setValue(u"LogOn"_s, u"User"_s, company.user);
        ini.setValue(u"LogOn"_s, u"Password"_s, company.password);
        ini.setValue(u"LogOn"_s, u"Database"_s, companyDb);
        ASSERT_TRUE(ini.save());

        // A display of its own: Xvfb picks a free number and writes it to its output.
        xvfb = new QProcess;
        xvfb->start(u"Xvfb"_s, {u"-displayfd"_s, u"1"_s, u"-screen"_s, u"0"_s, u"1280x1024x24"_s,
                                u"-nolisten"_s, u"tcp"_s});
        ASSERT_TRUE(xvfb->waitForStarted(10000)) << "Xvfb is missing (scripts/setup.sh)";
        ASSERT_TRUE(xvfb->waitForReadyRead(20000));
        displayName = u":"_s + QString::fromLatin1(xvfb->readLine().trimmed());
    }

    static void TearDownTestSuite() {
        if (xvfb) {
            xvfb->terminate();
            xvfb->waitForFinished(10000);
        }
        delete xvfb;
        xvfb = nullptr;
        delete dir;
        dir = nullptr;
    }

    // Starts report `id` on the desktop and closes what it shows; the exit code. `closed`
    // lists the titles of the windows closed.
    static int runOnDesktop(int id, const QStringList& more = {}) {
        return runOnDesktop(id, program, dir->path(), more);
    }
    static int runOnDesktop(int id, const QString& programFolder, const QString& workFolder,
                            const QStringList& more = {}) {
        QProcess closer;
        closer.start(systemPython(), {u"-c"_s, windowCloser, displayName});
        EXPECT_TRUE(closer.waitForReadyRead(20000))
            << closer.readAllStandardError().toStdString() << " (python3-xlib is needed)";
        closer.readLine(); // "ready"

        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"DISPLAY"_s, displayName);
        env.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(workFolder);
        p.start(programFolder + u"prehledy"_s, QStringList{u"/id="_s + QString::number(id)} + more);
        const bool finished = p.waitForFinished(90000);
        EXPECT_TRUE(finished) << "the run did not end";
        if (!finished)
            p.kill();
        closer.kill();
        closer.waitForFinished();
        closed.clear();
        types.clear();
        for (const QString& line :
             QString::fromUtf8(closer.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts))
            (line.startsWith(u"type "_s) ? types : closed)
                << line.mid(line.startsWith(u"type "_s) ? 5 : 0);
        errors = QString::fromLocal8Bit(p.readAllStandardError());
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }

    static inline QTemporaryDir* dir = nullptr;
    static inline QProcess* xvfb = nullptr;
    static inline QString program;
    static inline QString displayName;
    static inline QStringList closed;
    static inline QStringList types; // "_NET_WM_WINDOW_TYPE_... title" of each window closed
    static inline QString errors;
};

TEST_F(ExportReports, Report5LeavesTheInvoiceBookAsAWorkbookOfTypedCells) {
    const QString workbook = program + u"Kniha faktur do XLS.xlsx"_s;
    QFile::remove(workbook);
    ASSERT_EQ(runOnDesktop(5), 0) << errors.toStdString();
    // The person was asked whether to take over the values of report 2, and said no.
    EXPECT_TRUE(closed.contains(u"Prehledy"_s)) << closed.join(u", "_s).toStdString();
    ASSERT_TRUE(QFile::exists(workbook)) << errors.toStdString();

    const QString read =
        python(u"import sys, json, openpyxl\n"
               u"wb = openpyxl.load_workbook(sys.argv[1])\n"
               u"ws = wb.active\n"
               u"def cell(v):\n"
               u"  if v is None: return ['none', '']\n"
               u"  if isinstance(v, (int, float)): return ['number', float(v)]\n"
               u"  if hasattr(v, 'isoformat'): return ['date', v.isoformat()]\n"
               u"  return ['text', v]\n"
               u"print(json.dumps({'sheets': wb.sheetnames, 'frozen': ws.freeze_panes,\n"
               u"  'rows': [[cell(v) for v in r] for r in ws.iter_rows(values_only=True)]}))\n"_s,
               {workbook});
    const QJsonObject book = QJsonDocument::fromJson(read.toUtf8()).object();
    ASSERT_FALSE(book.isEmpty()) << read.toStdString();
    EXPECT_EQ(book[u"sheets"_s].toArray(), QJsonArray({u"Sheet1"_s}));
    EXPECT_EQ(book[u"frozen"_s].toString(), u"A2"_s);
    const QJsonArray rows = book[u"rows"_s].toArray();
    ASSERT_FALSE(rows.isEmpty());

    // Row 1: the titles of the XLS query, its first field (id) left out.
    const QStringList titles = {u"Číslo"_s,   u"Druh"_s, u"Datum"_s,  u"IČO"_s,      u"Odběratel"_s,
                                u"Bez DPH"_s, u"DPH"_s,  u"Celkem"_s, u"Zaplaceno"_s};
    QStringList header;
    for (const QJsonValue& c : rows[0].toArray())
        header << c.toArray()[1].toString();
    EXPECT_EQ(header, titles);

    // Every invoice of the demo (the default dates take them all), in the query's order, cell
    // by cell: texts as texts (IČO too), the date as a date, amounts as numbers.
    db::Connection c(testsupport::serverSettings(companyDb));
    db::Query q(c, u"select f.cislo, f.druh, f.datum, z.ico, z.nazev, f.castka, f.dph, "
                   u"f.castka + f.dph, f.zaplaceno from faktury f "
                   u"join zakaznici z on z.id = f.zakaznik order by f.datum, f.cislo"_s);
    q.open();
    ASSERT_EQ(rows.size(), q.rowCount() + 1);
    int r = 1;
    for (q.first(); !q.eof(); q.next(), ++r) {
        const QJsonArray row = rows[r].toArray();
        ASSERT_EQ(row.size(), 9) << "row " << r;
        for (int f : {0, 1, 3, 4, 8})
            EXPECT_EQ(row[f].toArray(), QJsonArray({u"text"_s, q.text(f)})) << "row " << r;
        EXPECT_EQ(row[2].toArray(), QJsonArray({u"date"_s, q.text(2) + u"T00:00:00"_s}))
            << "row " << r;
        for (int f : {5, 6, 7}) {
            EXPECT_EQ(row[f].toArray()[0].toString(), u"number"_s) << "row " << r;
            EXPECT_NEAR(row[f].toArray()[1].toDouble(), q.value(f).toDouble(), 1e-6);
        }
    }
}

// Started for its parameter dialog alone (/param), the program shows no taskbar entry: the
// dialog is a utility window, which task bars leave out. Closing it ends the program.
TEST_F(ExportReports, TheParameterModeDialogIsAUtilityWindow) {
    EXPECT_EQ(runOnDesktop(5, {u"/param"_s}), 0) << errors.toStdString();
    const QStringList dialogs = types.filter(u"Sestava parametry"_s);
    ASSERT_FALSE(dialogs.isEmpty()) << types.join(u" | "_s).toStdString();
    EXPECT_TRUE(dialogs.front().startsWith(u"_NET_WM_WINDOW_TYPE_UTILITY"_s))
        << dialogs.front().toStdString();
}

TEST_F(ExportReports, Report6WritesTheInvoicesAsWellFormedXml) {
    QFile::remove(xmlTarget);
    ASSERT_EQ(runOnDesktop(6), 0) << errors.toStdString();
    EXPECT_TRUE(closed.contains(u"Export faktur do XML (6)"_s))
        << closed.join(u", "_s).toStdString(); // the preview was shown
    QFile file(xmlTarget);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << errors.toStdString();
    const QByteArray bytes = file.readAll();

    // UTF-8 without a byte-order mark, CR LF, an empty line after the head and at the end.
    EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<faktury "));
    const QList<QByteArray> lines = bytes.split('\n');
    ASSERT_GT(lines.size(), 4);
    EXPECT_EQ(lines[2], QByteArray("\r"));
    EXPECT_TRUE(bytes.endsWith("</faktury>\r\n\r\n"));
    EXPECT_EQ(bytes.count('\n'), bytes.count("\r\n"));

    const QString read = python(u"import sys, json, xml.etree.ElementTree as et\n"
                                u"root = et.parse(sys.argv[1]).getroot()\n"
                                u"print(json.dumps({'tag': root.tag, 'head': root.attrib,\n"
                                u"  'body': [[e.tag, e.attrib] for e in root]}))\n"_s,
                                {xmlTarget});
    const QJsonObject xml = QJsonDocument::fromJson(read.toUtf8()).object();
    ASSERT_FALSE(xml.isEmpty()) << read.toStdString();
    EXPECT_EQ(xml[u"tag"_s].toString(), u"faktury"_s);

    // The invoices of kind FA (the parameter's default), every value as the database has it in
    // the Czech forms (05.03.2024, 1250,5); "Kovo Novák & syn" among them.
    const auto czechForm = [](const db::Query& query, int f) {
        const db::FieldKind kind = query.field(f).kind;
        if (kind == db::FieldKind::Date)
            return query.value(f).toDate().toString(u"dd.MM.yyyy"_s);
        if (kind != db::FieldKind::Decimal)
            return query.text(f);
        QString text = query.text(f);
        while (text.contains(u'.') && (text.endsWith(u'0') || text.endsWith(u'.')))
            text.chop(1);
        return text.replace(u'.', u',');
    };
    db::Connection c(testsupport::serverSettings(companyDb));
    db::Query q(c, u"select f.cislo, f.druh, f.datum, z.ico, z.nazev, f.castka, f.dph, "
                   u"f.castka + f.dph from faktury f join zakaznici z on z.id = f.zakaznik "
                   u"where f.druh = 'FA' order by f.datum, f.cislo"_s);
    q.open();
    const QJsonObject head = xml[u"head"_s].toObject();
    EXPECT_EQ(head[u"firma"_s].toString(), u"Demo Obchod s.r.o."_s);
    EXPECT_EQ(head[u"od"_s].toString(), u"2000-01-01"_s);
    EXPECT_EQ(head[u"do"_s].toString(), u"2099-12-31"_s);
    EXPECT_EQ(head[u"pocet"_s].toString(), QString::number(q.rowCount()));
    EXPECT_EQ(head[u"celkem"_s].toString(),
              c.queryValue(u"select trim(trailing ',' from trim(trailing '0' from replace("
                           u"sum(castka + dph), '.', ','))) from faktury where druh = 'FA'"_s));

    const QJsonArray body = xml[u"body"_s].toArray();
    ASSERT_EQ(body.size(), q.rowCount());
    const QStringList attributes = {u"cislo"_s,     u"druh"_s,   u"datum"_s, u"ico"_s,
                                    u"odberatel"_s, u"zaklad"_s, u"dph"_s,   u"celkem"_s};
    bool ampersand = false;
    int i = 0;
    for (q.first(); !q.eof(); q.next(), ++i) {
        const QJsonArray element = body[i].toArray();
        EXPECT_EQ(element[0].toString(), u"faktura"_s);
        const QJsonObject values = element[1].toObject();
        for (int f = 0; f < attributes.size(); ++f)
            EXPECT_EQ(values[attributes[f]].toString(), czechForm(q, f))
                << "invoice " << q.text(0).toStdString() << " " << attributes[f].toStdString();
        ampersand = ampersand || q.text(4).contains(u'&');
    }
    EXPECT_TRUE(ampersand);
}

} // namespace

// A program folder copied as a customer copies it off Windows: the host's settings file in
// capitals beside it, Windows paths in the catalogue, a folder "export" in lower case behind the
// drive C of prehledy.INI [Drives], a server in strict mode and a history table whose PC column
// is shorter than the PC number. Every report runs unattended and leaves its file where the
// customer's Windows left it.
TEST_F(ExportReports, ACustomersInstallationCopiedOffWindowsRunsItsReports) {
    const QString customerDb = u"e2e_customer"_s;
    testsupport::recreateDatabase(customerDb);
    db::Connection c(testsupport::serverSettings(customerDb));
    ASSERT_TRUE(c.queryValue(u"select @@global.sql_mode"_s).contains(u"STRICT_TRANS_TABLES"_s));
    c.execute(u"create table historiem (id int auto_increment primary key, modul varchar(30), "
              u"pc char(2), stredisko char(2), datumcas datetime, ipadr varchar(20), "
              u"computeruser varchar(50), computername varchar(50), mdatumcas datetime, "
              u"mverze varchar(20)) engine=InnoDB"_s);
    c.execute(u"create table dealertopc (pc varchar(10), dealer varchar(10), stredisko "
              u"varchar(10), pin varchar(10))"_s);
    c.execute(u"create table polozky (datum date, nazev varchar(20), castka decimal(10,2))"_s);
    c.execute(u"insert into polozky values ('2026-01-15', 'Šroub', 1250.50)"_s);
    c.execute(testsupport::baseCatalogue);
    prehledy::checkAndUpgradeCatalogue(c);
    c.execute(u"insert into def_prehledy (id, titul, dotaz, graf, pdf_cesta, generovat_xls, "
              u"xls_cesta, xml_generace, xml_table, xml_telo, xml_cesta) values "
              u"(1, 'Tisk', 'select * from polozky', 'N', 'C:\\\\EXPORT\\\\tisk\\\\po.pdf', "
              u"'N', '', 'N', '', '', ''), "
              u"(2, 'Kniha', 'select * from polozky', 'N', '', 'A', "
              u"'C:\\\\Export\\\\kniha.xls', 'N', '', '', ''), "
              u"(3, 'Export', 'select * from polozky', 'N', '', 'N', '', 'A', 'polozky', "
              u"'<r d=\"%DATUM%\" n=\"%NAZEV%\" c=\"%CASTKA%\"/>', "
              u"'c:\\\\export\\\\XML\\\\export.xml'), "
              u"(4, 'Relativni', 'select * from polozky', 'N', '', 'A', "
              u"'vystupy\\\\rel.xls', 'N', '', '', '')"_s);

    QTemporaryDir customer;
    const QString root = customer.path() + u'/';
    const QString prog = root + u"prehledy/"_s;
    const QString driveC = root + u"c/"_s;
    ASSERT_TRUE(QDir().mkpath(driveC + u"export"_s));
    const QString error = e2etest::installProgram(prog, directoryDb);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    const db::ConnectionSettings s = testsupport::serverSettings(customerDb);
    // The host's file as Windows kept it: "..\kalvor05.ini" finds it.
    ASSERT_TRUE(common::writeCp1250File(
        root + u"KALVOR05.INI"_s,
        u"[LogOn]\r\nIP=%1\r\nSQLport=%2\r\nUser=%3\r\nPassword=%4\r\nDatabase=%5\r\n"
        u"CisloPC=0512\r\nFTP=127.0.0.1\r\n"_s.arg(s.host)
            .arg(s.port)
            .arg(s.user, s.password, customerDb)));
    common::IniFile ini(prog + u"prehledy.INI"_s);
    ini.setValue(u"LogOn"_s, u"Database"_s, u"neni_to_databaze"_s); // not the host's
    ini.setValue(u"Drives"_s, u"C"_s, driveC);
    ASSERT_TRUE(ini.save());

    const struct {
        int id;
        QString file;
    } runs[] = {{1, driveC + u"export/tisk/po.pdf"_s},
                {2, driveC + u"export/kniha.xlsx"_s},
                {3, driveC + u"export/XML/export.xml"_s},
                {4, prog + u"vystupy/rel.xlsx"_s}};
    for (const auto& r : runs) {
        SCOPED_TRACE(r.id);
        EXPECT_EQ(runOnDesktop(r.id, prog, root), 0) << errors.toStdString();
        EXPECT_TRUE(QFile::exists(r.file)) << errors.toStdString();
    }
    QFile xml(driveC + u"export/XML/export.xml"_s);
    ASSERT_TRUE(xml.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(xml.readAll()).trimmed(),
              u"<r d=\"15.01.2026\" n=\"Šroub\" c=\"1250,5\"/>"_s);

    // Nothing anywhere is named with a backslash or a drive letter.
    QDirIterator all(root, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                     QDirIterator::Subdirectories);
    while (all.hasNext()) {
        const QString name = QFileInfo(all.next()).fileName();
        EXPECT_FALSE(name.contains(u'\\') || name.contains(u':')) << name.toStdString();
    }
    QDirIterator work(dir->path(), QDir::AllEntries | QDir::NoDotAndDotDot);
    while (work.hasNext())
        EXPECT_FALSE(work.next().contains(u':'));
    // The history record of each start, its PC number cut to the column.
    EXPECT_EQ(c.queryValue(u"select count(*) from historiem where pc = '05'"_s), u"4"_s);
}
