// firmlook IČO: looks the company number up in the ARES register and leaves "kares.txt"
// and "karesor.txt" beside the program. Shows nothing; the files carry every outcome of the
// register. Exit codes: lookup.h.

#include "common/paths.h"
#include "firmlook/lookup.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTextStream>

#include <csignal>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

const QString kUsage =
    u"použití: firmlook IČO [druhý argument]  |  firmlook --help  |  firmlook --version"_s;

const QString kHelp =
    u"firmlook IČO: vyhledá subjekt v registru ARES a zapíše výsledek do souborů\n"
    u"kares.txt a karesor.txt ve složce programu (cp1250, konce řádků CR LF).\n"
    u"Nastavení: firmlook.ini ve složce programu, oddíl [ARES] (Api=xml|rest,\n"
    u"Server, RestUrl, ConnectTimeout, Timeout, MaxAnswerMB).\n"
    u"\n"
    u"  --help     tento text\n"
    u"  --version  verze programu\n"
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
    const QStringList arguments = QCoreApplication::arguments().mid(1);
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
