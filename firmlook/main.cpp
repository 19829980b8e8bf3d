// firmlook IČO: looks the company number up in the ARES register and leaves "kares.txt"
// and "karesor.txt" in the site folder (beside the program in a program folder). Shows nothing; the
// files carry every outcome of the register. Exit codes: lookup.h.

#include "common/paths.h"
#include "common/program_options.h"
#include "common/site.h"
#include "firmlook/lookup.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTextStream>

#include <csignal>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

const QString kUsage =
    u"použití: firmlook [--site=SLOŽKA] IČO [druhý argument]  |  firmlook --help  |  firmlook --version"_s;

const QString kHelp =
    u"firmlook IČO: vyhledá subjekt v registru ARES a zapíše výsledek do souborů\n"
    u"kares.txt a karesor.txt ve složce místa (cp1250, konce řádků CR LF).\n"
    u"Nastavení: firmlook.ini ve složce místa, oddíl [ARES] (Api=xml|rest,\n"
    u"Server, RestUrl, ConnectTimeout, Timeout, MaxAnswerMB).\n"
    u"Složka místa: --site=SLOŽKA, jinak PREHLEDY_SITE, jinak složka programu\n"
    u"s prehledy.INI nebo firmlook.ini, jinak ~/.local/share/prehledy.\n"
    u"\n"
    u"  --site=SLOŽKA  složka místa\n"
    u"  --help         tento text\n"
    u"  --version      verze programu\n"
    u"\n"
    u"Návratové kódy: 0 výsledek je v souborech (i chyba komunikace nebo neznámé IČO),\n"
    u"1 výsledný soubor nelze zapsat, 2 neznámý přepínač.\n"_s;

} // namespace

int main(int argc, char* argv[]) {
    // A file-size limit fails the write (and is reported) instead of ending the process.
    std::signal(SIGXFSZ, SIG_IGN);
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    QStringList arguments = QCoreApplication::arguments().mid(1);
    // The site folder of the suite (common/site.h): kares.txt, karesor.txt, firmlook.ini.
    bool siteMissing = false;
    common::setSiteFolder(common::takeSiteOption(arguments, &siteMissing));
    if (siteMissing) {
        err << u"firmlook: přepínač --site potřebuje složku\n"_s << kUsage << Qt::endl;
        return firmlook::exitUsage;
    }
    for (const QString& a : arguments) {
        if (a == u"--help") {
            out << u"firmlook "_s << QString::fromUtf8(PREHLEDY_VERSION) << u"\n"_s << kUsage
                << u"\n\n"_s << kHelp;
            return firmlook::exitDone;
        }
        if (a == u"--version") {
            out << u"firmlook "_s << QString::fromUtf8(PREHLEDY_VERSION) << Qt::endl;
            return firmlook::exitDone;
        }
    }
    // A company number never starts with '-': such an argument is an option nobody knows.
    for (const QString& a : arguments) {
        if (a.size() > 1 && a.startsWith(u'-')) {
            err << u"firmlook: neznámý přepínač "_s << a << u"\n"_s << kUsage << Qt::endl;
            return firmlook::exitUsage;
        }
    }
    return firmlook::runLookup(arguments.value(0), common::programFolder(), err);
}
