#pragma once
// Test helpers of the document generator: the private test server, the demo forwarding
// database loaded into it, and PDFs read back.

#include "testsupport/test_server.h"

#include "db/connection.h"

#include <QByteArray>
#include <QString>

namespace tdraneltest {

// The private server of the test harness and a fresh database on it.
using testsupport::recreateDatabase;
using testsupport::serverSettings;

// Loads the demo with demo/load.sh; the forwarding database is named `database` and the two
// catalogue databases of the loader database + "_firma" and database + "_tanvik". An error
// text, empty when it worked.
QString loadDemo(const QString& database);

// A TCP port on 127.0.0.1 that nobody listens on.
unsigned closedPort();

// Drops and creates an empty database (cp1250).

// The source folder of the generator (its delivered files: dranel.ini, fr3/), ending in '/'.
QString sourceFolder();

// The text of a PDF as pdftotext reads it, every run of white space one blank.
QString pdfText(const QByteArray& pdf);
QString pdfFileText(const QString& path);
// True when `qpdf --check` accepts it.
bool qpdfCheck(const QByteArray& pdf);
// True when every part occurs in text, each after the one before.
bool inOrder(const QString& text, const QStringList& parts);

} // namespace tdraneltest
