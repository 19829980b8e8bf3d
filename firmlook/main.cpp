// firmlook IČO: looks the company number up in the ARES register and leaves "kares.txt"
// and "karesor.txt" beside the program. Shows nothing; the files carry every outcome.

#include "common/paths.h"
#include "firmlook/lookup.h"

#include <QCoreApplication>
#include <QStringList>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    firmlook::runLookup(arguments.value(1), common::programFolder());
    return 0;
}
