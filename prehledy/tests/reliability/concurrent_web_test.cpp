// Twenty web runs of the installed program started at once: each delivers its own output and
// exit code, and runs that share a report folder (the same output name) never read each
// other's working files.

#include "prehledy/run/report_folder_lock.h"
#include "prehledy/tests/reliability/web_fixture.h"

#include "common/error.h"
#include "common/inifile.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <QRegularExpression>

using namespace Qt::StringLiterals;
using namespace reliabilitytest;

namespace {

const QString companyDb = u"rel_conc_company"_s;
const QString directoryDb = u"rel_conc_directory"_s;

// The statements a run sent, from the statement trace in its working folder.
QString traceOf(const WebRun& run) {
    return common::readCp1250File(run.workFolder + u"/monitor.log"_s);
}

TEST(ConcurrentWebRuns, EveryRunDeliversItsOwnOutputAndExitCode) {
    createCompany(companyDb, directoryDb);
    QTemporaryDir dir;
    const QString program = dir.path() + u"/program/"_s;
    const QString error = e2etest::installProgram(program, directoryDb);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();

    enum class Expect { Items, Cheap, Empty, ParameterError, Failure };
    struct Case {
        int report;
        QString name;
        QString pc;
        Expect expect;
    };
    std::vector<Case> cases;
    const QString pcs[] = {u"01"_s, u"02"_s, u"03"_s};
    // The same report for different PCs, each under an output name of its own.
    for (int i = 0; i < 8; ++i)
        cases.push_back({1, u"own"_s + QString::number(i), pcs[i % 3], Expect::Items});
    // Six runs of two reports under one output name: one report folder for all of them.
    for (int i = 0; i < 3; ++i)
        cases.push_back({1, u"shared"_s, pcs[i], Expect::Items});
    for (int i = 0; i < 3; ++i)
        cases.push_back({3, u"shared"_s, QString(), Expect::Cheap});
    // Designed outputs and failures.
    cases.push_back({1, u"empty1"_s, u"09"_s, Expect::Empty});
    cases.push_back({1, u"empty2"_s, u"09"_s, Expect::Empty});
    cases.push_back({2, u"fails1"_s, QString(), Expect::ParameterError});
    cases.push_back({2, u"fails2"_s, QString(), Expect::ParameterError});
    cases.push_back({7777, u"missing1"_s, QString(), Expect::Failure});
    cases.push_back({7777, u"missing2"_s, QString(), Expect::Failure});
    ASSERT_EQ(cases.size(), 20u);

    std::vector<WebRun> runs;
    for (size_t i = 0; i < cases.size(); ++i)
        runs.push_back({webArguments(cases[i].report, cases[i].name, cases[i].pc),
                        dir.path() + u"/work"_s + QString::number(i), -1, QString()});
    runAtOnce(program, runs);

    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        const WebRun& r = runs[i];
        SCOPED_TRACE((r.arguments.join(u' ') + u"\n"_s + r.errors).toStdString());
        const QString trace = traceOf(r);
        const bool shared = c.name == u"shared"_s;
        // Outputs under a shared name replace each other; their runs are judged by what they
        // sent to the server.
        const QString output = shared ? QString() : pdfText(program + c.name + u".pdf"_s);
        switch (c.expect) {
        case Expect::Items: {
            EXPECT_EQ(r.exitCode, 0);
            const int from = fromPrice(c.pc);
            // The condition of this run's own remembered value, and no other.
            EXPECT_TRUE(trace.contains(u"where cena >= %1"_s.arg(from))) << trace.toStdString();
            static const QRegularExpression condition(u"where cena >= (\\d+)"_s);
            for (auto m = condition.globalMatch(trace); m.hasNext();)
                EXPECT_EQ(m.next().captured(1).toInt(), from);
            EXPECT_FALSE(trace.contains(u"cena < 100"_s)) << "read the other report's query";
            if (!shared) {
                for (int price = 50; price <= 450; price += 100)
                    EXPECT_EQ(output.contains(u"Polozka%1"_s.arg(price, 3, 10, QChar(u'0'))),
                              price >= from)
                        << price << "\n"
                        << output.toStdString();
            }
            break;
        }
        case Expect::Cheap:
            EXPECT_EQ(r.exitCode, 0);
            EXPECT_TRUE(trace.contains(u"select nazev, cena from zbozi where cena < 100"_s));
            EXPECT_FALSE(trace.contains(u"_v"_s)) << "ran the other report's scripts";
            break;
        case Expect::Empty:
            EXPECT_EQ(r.exitCode, 0);
            EXPECT_TRUE(output.contains(u"Prázdný výběr"_s)) << output.toStdString();
            break;
        case Expect::ParameterError:
            EXPECT_EQ(r.exitCode, 0);
            EXPECT_TRUE(output.contains(u"Chyba zadaných parametrů"_s)) << output.toStdString();
            break;
        case Expect::Failure:
            EXPECT_NE(r.exitCode, 0);
            EXPECT_TRUE(output.contains(u"Chyba zadaných parametrů"_s)) << output.toStdString();
            break;
        }
    }
    // The shared output is whole: one of the two reports, readable.
    const QString sharedOutput = pdfText(program + u"shared.pdf"_s);
    EXPECT_TRUE(sharedOutput.contains(u"Polozka"_s)) << sharedOutput.toStdString();
    // No temporary or lock file is left in the program folder.
    const QStringList left = QDir(program).entryList({u"*.part"_s, u"*.tmp"_s}, QDir::Files);
    EXPECT_TRUE(left.isEmpty()) << left.join(u' ').toStdString();
}

TEST(ConcurrentWebRuns, ARunGivesUpWithAClearMessageWhenItsFolderStaysBusy) {
    createCompany(companyDb, directoryDb);
    QTemporaryDir dir;
    const QString program = dir.path() + u"/program/"_s;
    const QString error = e2etest::installProgram(program, directoryDb);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    common::IniFile ini(program + u"prehledy.INI"_s);
    ini.setValue(u"Run"_s, u"FolderWaitSeconds"_s, u"1"_s);
    ASSERT_TRUE(ini.save());

    // Another process holds the folder of output name "busy" for longer than a run waits.
    prehledy::ReportFolderLock held(program + u"busy"_s, std::chrono::seconds(1));
    std::vector<WebRun> runs{
        {webArguments(1, u"busy"_s, u"01"_s), dir.path() + u"/w"_s, -1, QString()}};
    runAtOnce(program, runs);
    EXPECT_EQ(runs[0].exitCode, 2);
    EXPECT_TRUE(runs[0].errors.contains(
        u"stále používá jiný běh (proces %1)"_s.arg(QCoreApplication::applicationPid())))
        << runs[0].errors.toStdString();
    EXPECT_TRUE(pdfText(program + u"busy.pdf"_s).contains(u"Chyba zadaných parametrů"_s));
    // Nothing of the report was written into the busy folder.
    EXPECT_FALSE(QFileInfo::exists(program + u"busy/param.dat"_s));
}

TEST(ReportFolderLock, TakesTurnsAndIsNeverLeftBehind) {
    QTemporaryDir dir;
    const QString folder = dir.path() + u"/report"_s;
    QStringList notices;
    const auto notice = [&notices](const QString& text) { notices << text; };
    {
        prehledy::ReportFolderLock first(folder, std::chrono::seconds(1));
        // A second holder waits, says so once, and gives up after its limit.
        try {
            prehledy::ReportFolderLock second(folder, std::chrono::milliseconds(300), notice,
                                              std::chrono::milliseconds(50));
            ADD_FAILURE() << "the folder was entered twice";
        } catch (const common::Error& e) {
            EXPECT_TRUE(e.text().contains(folder)) << e.text().toStdString();
        }
        ASSERT_EQ(notices.size(), 1);
        EXPECT_TRUE(notices[0].contains(QString::number(QCoreApplication::applicationPid())));
    }
    // Released with its holder; a lock file that a dead process left is no obstacle.
    ASSERT_TRUE(QFileInfo::exists(folder + u"/"_s + prehledy::ReportFolderLock::fileName()));
    prehledy::ReportFolderLock again(folder, std::chrono::milliseconds(0));
    // A folder that cannot be made is an error, not a wait.
    EXPECT_THROW(prehledy::ReportFolderLock(u"/proc/no/such/folder"_s, std::chrono::seconds(1)),
                 common::Error);
}

} // namespace
