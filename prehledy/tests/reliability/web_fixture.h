#pragma once
// The installed program in web mode against databases of the test server, for the tests that
// start many runs at once or break them midway: a company with a small price list and its
// reports, remembered values per PC, and helpers that start runs and read what they leave.

#include "prehledy/catalogue/catalogue_tables.h"
#include "prehledy/tests_e2e/installed_program.h"
#include "testsupport/program_folder.h"

#include "common/codec.h"
#include "db/connection.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>

namespace reliabilitytest {

using namespace Qt::StringLiterals;

// One web-mode start: its arguments, its working folder (where its statement trace goes) and,
// once it ended, its exit code and error output.
struct WebRun {
    QStringList arguments;
    QString workFolder;
    int exitCode = -1;
    QString errors;
};

// Text of a PDF (pdftotext), empty when it cannot be read.
inline QString pdfText(const QString& path) {
    QProcess text;
    text.start(u"pdftotext"_s, {path, u"-"_s});
    text.waitForFinished(30000);
    return QString::fromUtf8(text.readAllStandardOutput());
}

// Called in the child before the program starts (limits, user), or nothing.
using ChildSetUp = std::function<void()>;

// Runs the program in `program` for every entry at the same time and waits for all of them.
// `during`, when given, is called every 20 ms while the first run has not ended.
inline void runAtOnce(const QString& program, std::vector<WebRun>& runs, int timeoutMs = 120000,
                      const ChildSetUp& setUp = {}, const std::function<void()>& during = {}) {
    std::vector<std::unique_ptr<QProcess>> processes;
    for (WebRun& r : runs) {
        QDir().mkpath(r.workFolder);
        auto p = std::make_unique<QProcess>();
        p->setWorkingDirectory(r.workFolder);
        if (setUp)
            p->setChildProcessModifier(setUp);
        p->start(program + u"prehledy"_s, r.arguments);
        processes.push_back(std::move(p));
    }
    if (during && !processes.empty())
        while (!processes.front()->waitForFinished(20))
            during();
    for (size_t i = 0; i < runs.size(); ++i) {
        QProcess& p = *processes[i];
        if (!p.waitForFinished(timeoutMs)) {
            p.kill();
            p.waitForFinished();
        }
        runs[i].errors = QString::fromLocal8Bit(p.readAllStandardError());
        runs[i].exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }
}

// The company of the web runs. Items "Polozka050" ... "Polozka450" cost 50 ... 450. Reports:
// 1 the items from a price (remembered per PC: 01 from 100, 02 from 300, 03 from 400, 09 from
// 1000, which leaves nothing), 2 a preparation script that fails, 3 the items under 100,
// 4 fifteen hundred numbered lines (a PDF of about 40 pages), 5 the items, read slowly (0.4 s
// a row).
// Report 1 keeps its selection in a temporary table, so that runs at the same time do not
// share it.
inline void createCompany(const QString& companyDb, const QString& directoryDb) {
    testsupport::recreateDatabase(companyDb);
    testsupport::recreateDatabase(directoryDb);
    const db::ConnectionSettings s = testsupport::serverSettings();
    db::Connection d(testsupport::serverSettings(directoryDb));
    d.execute(u"create table firmy (ico varchar(12), host varchar(60), user varchar(30), "
              u"pass varchar(30), `database` varchar(30), port varchar(6))"_s);
    d.execute(u"insert into firmy values ('11111111', '"_s + s.host + u"', '"_s + s.user +
              u"', '"_s + s.password + u"', '"_s + companyDb + u"', '"_s + QString::number(s.port) +
              u"')"_s);
    db::Connection c(testsupport::serverSettings(companyDb));
    c.execute(testsupport::baseCatalogue);
    prehledy::checkAndUpgradeCatalogue(c);
    c.execute(u"create table dealertopc (pc varchar(10), dealer varchar(10), "
              u"stredisko varchar(10), pin varchar(10))"_s);
    c.execute(u"insert into dealertopc values ('01', 'D1', 'S1', ''), ('02', 'D2', 'S1', ''), "
              u"('03', 'D3', 'S2', ''), ('09', 'D9', 'S2', '')"_s);
    c.execute(u"create table zbozi (nazev varchar(20), cena int)"_s);
    for (int price = 50; price <= 450; price += 100)
        c.execute(u"insert into zbozi values ('Polozka%1', %2)"_s.arg(price, 3, 10, QChar(u'0'))
                      .arg(price));
    c.execute(u"insert into def_prehledy (id, titul, param, pripr, dotaz, graf) values "
              u"(1, 'Ceník', 'Cena od;cena;N', 'create temporary table _v select * from zbozi "
              u"where cena %cena%;', 'select nazev, cena from _v order by cena', 'N'),"
              u"(2, 'Chybná', '', 'select 1;\r\nselect * from neni_tabulka;', 'select 1', 'N'),"
              u"(3, 'Levné', '', '', 'select nazev, cena from zbozi where cena < 100', 'N'),"
              u"(4, 'Dlouhý', '', '', 'select seq as cislo, concat(''Řádek číslo '', seq) as "
              u"text from seq_1_to_1500', 'N'),"
              u"(5, 'Pomalý', '', '', 'select nazev, cena, sleep(0.4) as s from zbozi', 'N')"_s);
    c.execute(u"insert into def_ini (iniho, idp, pcp) values ('cena;1;100\r\n', 1, '01'), "
              u"('cena;1;300\r\n', 1, '02'), ('cena;1;400\r\n', 1, '03'), "
              u"('cena;1;1000\r\n', 1, '09')"_s);
}

// The lowest price that report 1 lists for a PC.
inline int fromPrice(const QString& pc) {
    return pc == u"01"_s ? 100 : pc == u"02"_s ? 300 : pc == u"03"_s ? 400 : 1000;
}

// Arguments of a web run of report `id` with output name `name`.
inline QStringList webArguments(int id, const QString& name, const QString& pc = QString(),
                                const QString& format = u"pdf"_s) {
    QStringList a{u"/php="_s + format, u"/ico=11111111"_s, u"/id="_s + QString::number(id),
                  u"/idfile="_s + name};
    if (!pc.isEmpty())
        a << u"/pc="_s + pc;
    return a;
}

} // namespace reliabilitytest
