#pragma once
// Helpers of the rendering tests: the application object, PDFs made and read back.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace rendertest {

// The bytes of a file; empty when it cannot be read.
QByteArray bytesOf(const QString& path);
// Writes bytes into a file (replacing it); a failure fails the test.
void writeFileOrFail(const QString& path, const QByteArray& bytes);

// Writes a PDF with one page per text (the text printed on the page).
void makePdf(const QString& path, const QStringList& pageTexts);
// The text of a PDF as pdftotext reads it; empty when it cannot be read.
QString pdfText(const QString& path);
// Number of pages (pdfinfo); -1 when unreadable.
int pdfPages(const QString& path);
// True when `qpdf --check` accepts the file.
bool qpdfCheck(const QString& path);
// True when every part occurs in `text` as a whole word, each after the one before.
bool inOrder(const QString& text, const QStringList& parts);

} // namespace rendertest
