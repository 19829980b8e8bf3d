#pragma once
// Helpers of the rendering tests: the application object, PDFs made and read back, and a
// fresh database of the private test server.

#include "db/connection.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace rendertest {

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

// A fresh database `name` on the private test server; dropped when the object goes.
class TestDatabase {
public:
    explicit TestDatabase(const QString& name);
    ~TestDatabase();
    db::Connection& connection() { return *conn_; }
    bool ok() const { return conn_ != nullptr; }

private:
    QString name_;
    std::unique_ptr<db::Connection> admin_;
    std::unique_ptr<db::Connection> conn_;
};

} // namespace rendertest
