// Web runs of the installed program that meet a fault midway: the disk fills while the output
// or "iniho.ini" is written, the connection is killed while the main query is read, the report
// folder or the program folder is read-only. Each ends with a clear message, a non-zero exit
// code and the error page where it can be written; no half-written file lies at a delivered
// name, the remembered values stay whole and no process is left behind.

#include "prehledy/tests/reliability/web_fixture.h"

#include "common/inifile.h"

#include <QFileInfo>

#include <map>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace reliabilitytest;

namespace {

const QString companyDb = u"rel_fault_company"_s;
const QString directoryDb = u"rel_fault_directory"_s;

class WebFaults : public ::testing::Test {
protected:
    static void SetUpTestSuite() { createCompany(companyDb, directoryDb); }

    void SetUp() override {
        program = dir.path() + u"/program/"_s;
        const QString error = e2etest::installProgram(program, directoryDb);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    }

    WebRun run(const QStringList& arguments, const ChildSetUp& setUp = {},
               const std::function<void()>& during = {}) {
        std::vector<WebRun> runs{{arguments, dir.path() + u"/work"_s, -1, QString()}};
        runAtOnce(program, runs, 60000, setUp, during);
        return runs[0];
    }

    // Files a run left under a temporary name anywhere in the program folder.
    QStringList temporaries() const {
        QStringList left;
        QDirIterator it(program, {u"*.part"_s, u"*.tmp"_s, u"*.new"_s}, QDir::Files | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            left << it.next();
        return left;
    }

    // Every file below the program folder with its bytes.
    std::map<QString, QByteArray> snapshot() const {
        std::map<QString, QByteArray> files;
        QDirIterator it(program, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            files[f.fileName()] = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("?");
        }
        return files;
    }

    QTemporaryDir dir;
    QString program;
};

// The disk holds no file larger than `bytes` (SIGXFSZ ignored, so writes fail with EFBIG).
ChildSetUp diskFullAt(rlim_t bytes) {
    return [bytes] {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{bytes, bytes};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    };
}

TEST_F(WebFaults, AFullDiskWhileTheOutputIsWrittenLeavesTheErrorPageAndNoHalfFile) {
    // The error pages (16.5 kB and 0.3 kB) fit under the limits, the long report does not.
    const struct {
        const char16_t* format;
        rlim_t limit;
    } cases[] = {{u"pdf", 17000}, {u"html", 8000}};
    for (const auto& c : cases) {
        const QString format = QString::fromUtf16(c.format);
        SCOPED_TRACE(format.toStdString());
        const QString output = program + u"dlouhy."_s + format;
        const WebRun r = run(webArguments(4, u"dlouhy"_s, QString(), format), diskFullAt(c.limit));
        EXPECT_EQ(r.exitCode, 2) << r.errors.toStdString();
        EXPECT_TRUE(r.errors.contains(u"dlouhy"_s)) << r.errors.toStdString();
        QFile page(output);
        ASSERT_TRUE(page.open(QIODevice::ReadOnly));
        const QByteArray bytes = page.readAll();
        if (format == u"pdf"_s)
            EXPECT_TRUE(pdfText(output).contains(u"Chyba zadaných parametrů"_s));
        else
            EXPECT_TRUE(QString::fromUtf8(bytes).contains(u"Chyba zadaných parametrů"_s));
        EXPECT_TRUE(temporaries().isEmpty()) << temporaries().join(u' ').toStdString();
    }
    // Without the limit the same report is delivered whole.
    const WebRun whole = run(webArguments(4, u"dlouhy"_s));
    EXPECT_EQ(whole.exitCode, 0) << whole.errors.toStdString();
    EXPECT_TRUE(pdfText(program + u"dlouhy.pdf"_s).contains(u"Řádek číslo 1500"_s));
}

TEST_F(WebFaults, AFileSizeLimitEndsTheRunWithAMessageAndNoHalfFile) {
    // As "ulimit -f" sets it: the signal keeps its default, which would kill the process.
    const ChildSetUp ulimit = [] {
        const rlimit limit{17000, 17000};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    };
    const WebRun r = run(webArguments(4, u"dlouhy"_s), ulimit);
    EXPECT_EQ(r.exitCode, 2) << r.errors.toStdString();
    EXPECT_TRUE(r.errors.contains(u"dlouhy"_s)) << r.errors.toStdString();
    EXPECT_TRUE(pdfText(program + u"dlouhy.pdf"_s).contains(u"Chyba zadaných parametrů"_s));
    EXPECT_TRUE(temporaries().isEmpty()) << temporaries().join(u' ').toStdString();
}

TEST_F(WebFaults, ALimitBelowTheDefaultTemplatesAndTheErrorPageLeavesNoCutFile) {
    // 4000 bytes: less than vzor_graf.fr3 (copied into the report folder at every run) and the
    // error page. The run ends with the template's write error; nothing cut is left behind.
    const WebRun r = run(webArguments(4, u"maly"_s), diskFullAt(4000));
    EXPECT_EQ(r.exitCode, 2) << r.errors.toStdString();
    EXPECT_TRUE(r.errors.contains(u"sesta_graf.fr3"_s)) << r.errors.toStdString();
    EXPECT_FALSE(QFileInfo::exists(program + u"maly/sesta_graf.fr3"_s));
    EXPECT_FALSE(QFileInfo::exists(program + u"maly.pdf"_s));
    EXPECT_TRUE(temporaries().isEmpty()) << temporaries().join(u' ').toStdString();
}

TEST_F(WebFaults, ANameOfTheProgramsOwnFilesLeavesEveryFileOfTheProgramFolder) {
    const std::map<QString, QByteArray> before = snapshot();
    ASSERT_TRUE(before.count(program + u"zadnyvystup.pdf"_s));
    ASSERT_TRUE(before.count(program + u"sql/struktura.sql"_s));
    // Report 9 does not exist: a run that went on would deliver the error page at the name.
    for (const QString& name :
         {u"zadnyvystup"_s, u"ZadnyVystup"_s, u"chybahodnot"_s, u"prazdny_vystup.fr3"_s,
          u"vzor.fr3"_s, u"vzor_graf.fr3"_s, u"prehledy.INI"_s, u"sql"_s, u"prehledy"_s, QString(),
          u"FR3"_s, u"kopie"_s, u"Tdranel"_s, u"dranel.ini"_s, u"firmlook"_s}) {
        SCOPED_TRACE(name.toStdString());
        for (const QString& format : {u"pdf"_s, u"html"_s}) {
            const WebRun r = run(webArguments(9, name, QString(), format));
            EXPECT_EQ(r.exitCode, 2) << r.errors.toStdString();
            EXPECT_TRUE(r.errors.contains(u"/idfile="_s) ||
                        r.errors.contains(name, Qt::CaseInsensitive))
                << r.errors.toStdString();
        }
        EXPECT_TRUE(snapshot() == before);
    }
    // An ordinary name next to them is served.
    const WebRun ok = run(webArguments(3, u"zadnyvystup_jinak"_s));
    EXPECT_EQ(ok.exitCode, 0) << ok.errors.toStdString();
    EXPECT_TRUE(QFileInfo::exists(program + u"zadnyvystup_jinak.pdf"_s));
}

TEST_F(WebFaults, AScriptThatDoublesATextWithoutEndEndsWithAScriptErrorNotGigabytes) {
    const QString script =
        u"var s: String; begin s := 'x'; while True do s := s + s; end."_s.toHtmlEscaped();
    const QString report =
        u"<?xml version=\"1.0\" encoding=\"utf-8\"?><TfrxReport Version=\"6.4.1\" "
        u"ScriptLanguage=\"PascalScript\" ScriptText.Text=\""_s +
        script +
        u"\"><TfrxReportPage Name=\"Page1\" PaperWidth=\"210\" PaperHeight=\"297\">"
        u"<TfrxReportTitle Name=\"T\" Height=\"20\"><TfrxMemoView Name=\"M\" Width=\"200\" "
        u"Height=\"20\" Text=\"Zdvojený text\"/></TfrxReportTitle></TfrxReportPage></TfrxReport>"_s;
    db::Connection c(testsupport::serverSettings(companyDb));
    c.execute(u"delete from def_prehledy where id = 7"_s);
    c.execute(u"insert into def_prehledy (id, titul, param, pripr, dotaz, graf, sesta) values "
              u"(7, 'Zdvojení', '', '', 'select 1 as a', 'N', '"_s +
              QString(report).replace(u"'"_s, u"''"_s) + u"')"_s);
    common::IniFile ini(program + u"prehledy.INI"_s);
    ini.setValue(u"Engine"_s, u"ScriptMemoryMB"_s, u"32"_s);
    ASSERT_TRUE(ini.save());
    QElapsedTimer clock;
    clock.start();
    const WebRun r = run(webArguments(7, u"zdvojeni"_s));
    // The script stops at the limit; the report is delivered and the trace says why.
    EXPECT_EQ(r.exitCode, 0) << r.errors.toStdString();
    EXPECT_LT(clock.elapsed(), 30000);
    EXPECT_TRUE(pdfText(program + u"zdvojeni.pdf"_s).contains(u"Zdvojený text"_s));
    QFile trace(dir.path() + u"/work/monitor.log"_s);
    ASSERT_TRUE(trace.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(trace.readAll()).contains(u"32 MB"_s));
    // The largest child of this test process so far stayed far below the gigabytes.
    rusage children{};
    ::getrusage(RUSAGE_CHILDREN, &children);
    EXPECT_LT(children.ru_maxrss, 700 * 1024) << children.ru_maxrss << " kB";
}

TEST_F(WebFaults, AFullDiskWhileIniHoIsWrittenKeepsTheRememberedValues) {
    // A run of PC 01 leaves its remembered value in the folder of the output name.
    const WebRun first = run(webArguments(1, u"cenik"_s, u"01"_s));
    ASSERT_EQ(first.exitCode, 0) << first.errors.toStdString();
    const QString iniho = program + u"cenik/iniho.ini"_s;
    ASSERT_EQ(common::readCp1250File(iniho).toStdString(), "cena;1;100\r\n");

    // PC 05 remembers a value longer than the disk takes in one file.
    db::Connection c(testsupport::serverSettings(companyDb));
    const QString huge = u"cena;1;"_s + QString(30000, u'7') + u"\r\n"_s;
    c.execute(u"delete from def_ini where pcp = '05'"_s);
    c.execute(u"insert into def_ini (iniho, idp, pcp) values ('"_s + huge + u"', 1, '05')"_s);
    const WebRun r = run(webArguments(1, u"cenik"_s, u"05"_s), diskFullAt(20000));
    EXPECT_EQ(r.exitCode, 2) << r.errors.toStdString();
    EXPECT_TRUE(r.errors.contains(u"iniho.ini"_s)) << r.errors.toStdString();
    EXPECT_TRUE(pdfText(program + u"cenik.pdf"_s).contains(u"Chyba zadaných parametrů"_s));
    // The file of the earlier run is whole, and so is the remembered row.
    EXPECT_EQ(common::readCp1250File(iniho).toStdString(), "cena;1;100\r\n");
    EXPECT_EQ(c.queryValue(u"select iniho from def_ini where pcp = '05'"_s), huge);
    EXPECT_TRUE(temporaries().isEmpty()) << temporaries().join(u' ').toStdString();
}

TEST_F(WebFaults, AConnectionKilledWhileTheMainQueryIsReadEndsTheRun) {
    db::Connection killer(testsupport::serverSettings(companyDb));
    bool killed = false;
    const auto killQuery = [&] {
        if (killed)
            return;
        const QString id =
            killer.queryValue(u"select id from information_schema.processlist where info like "
                              u"'%sleep(0.4)%' and id <> connection_id() limit 1"_s);
        if (!id.isEmpty()) {
            killer.execute(u"kill connection "_s + id);
            killed = true;
        }
    };
    QElapsedTimer clock;
    clock.start();
    const WebRun r = run(webArguments(5, u"pomaly"_s), {}, killQuery);
    EXPECT_TRUE(killed);
    EXPECT_EQ(r.exitCode, 2) << r.errors.toStdString();
    // The run ended with the server's reason, at once (the query alone takes 2 s).
    EXPECT_TRUE(r.errors.contains(u"connection"_s, Qt::CaseInsensitive) ||
                r.errors.contains(u"gone away"_s))
        << r.errors.toStdString();
    EXPECT_LT(clock.elapsed(), 15000);
    EXPECT_TRUE(pdfText(program + u"pomaly.pdf"_s).contains(u"Chyba zadaných parametrů"_s));
    EXPECT_TRUE(temporaries().isEmpty()) << temporaries().join(u' ').toStdString();
}

TEST_F(WebFaults, ReadOnlyFoldersEndTheRunWithAClearMessage) {
    // The runs go as an ordinary user, for whom the permissions hold.
    const ChildSetUp asNobody = [] {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(99);
    };
    QFile::setPermissions(dir.path(), QFile::Permissions(0x7755));
    QFile::setPermissions(program, QFile::Permissions(0x7777));
    // The settings hold passwords and are installed for their owner and group only: a user
    // left out is told so.
    const WebRun closed = run(webArguments(3, u"zavreno"_s), asNobody);
    EXPECT_EQ(closed.exitCode, 2);
    EXPECT_TRUE(closed.errors.contains(program + u"prehledy.INI nelze přečíst"_s))
        << closed.errors.toStdString();
    // This user is given them as an administrator gives them to the suite's users.
    QFile::setPermissions(program + u"prehledy.INI"_s, QFile::Permissions(0x6644));
    // The report folder of the output name exists and is read-only.
    QDir().mkpath(program + u"ro"_s);
    QFile::setPermissions(program + u"ro"_s, QFile::Permissions(0x7555));
    QDir().mkpath(dir.path() + u"/work"_s);
    QFile::setPermissions(dir.path() + u"/work"_s, QFile::Permissions(0x7777));
    const WebRun r = run(webArguments(3, u"ro"_s), asNobody);
    EXPECT_EQ(r.exitCode, 2) << r.errors.toStdString();
    EXPECT_TRUE(r.errors.contains(program + u"ro"_s)) << r.errors.toStdString();
    EXPECT_TRUE(pdfText(program + u"ro.pdf"_s).contains(u"Chyba zadaných parametrů"_s));

    // A read-only program folder: nothing can be delivered, and the exit code says so.
    QFile::setPermissions(program, QFile::Permissions(0x7555));
    const WebRun none = run(webArguments(3, u"jinam"_s), asNobody);
    QFile::setPermissions(program, QFile::Permissions(0x7755));
    EXPECT_EQ(none.exitCode, 2) << none.errors.toStdString();
    EXPECT_FALSE(none.errors.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(program + u"jinam.pdf"_s));
    EXPECT_TRUE(temporaries().isEmpty()) << temporaries().join(u' ').toStdString();
}

} // namespace
