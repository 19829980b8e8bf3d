/*
 * Makes small PDFs and reads files and PDFs back for the rendering tests. Drawing is done by Qt's
 * PDF writer, while text, page count and validity come from the separate programs pdftotext,
 * pdfinfo and qpdf, started through one helper that waits for the end and returns standard output.
 */
#include "test_support.h"

#include "testsupport/application_environment.h"

#include <QApplication>
#include <QFile>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// When the program cannot be started or takes over 60 seconds, the result is a null string and
// exitCode stays untouched, so callers preset it to -1.
QString run(const QString& program, const QStringList& arguments, int* exitCode = nullptr) {
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForFinished(60000))
        return {};
    // After a crash exitCode() has no meaning, so -1 is reported instead.
    if (exitCode)
        *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

namespace rendertest {

QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFileOrFail(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size());
}

void makePdf(const QString& path, const QStringList& pageTexts) {
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    QPainter painter(&writer);
    QFont font(u"DejaVu Sans"_s);
    font.setPointSize(24);
    painter.setFont(font);
    for (qsizetype i = 0; i < pageTexts.size(); ++i) {
        // The writer already begins on a first page: three texts need only two new pages.
        if (i > 0)
            writer.newPage();
        painter.drawText(QPointF(500, 1000), pageTexts[i]);
    }
}

QString pdfText(const QString& path) {
    // The "-" makes pdftotext write to standard output instead of a file.
    return run(u"pdftotext"_s, {path, u"-"_s});
}

int pdfPages(const QString& path) {
    int code = -1;
    const QString info = run(u"pdfinfo"_s, {path}, &code);
    if (code != 0)
        return -1;
    for (const QString& line : info.split(u'\n'))
        if (line.startsWith(u"Pages:"_s))
            return line.mid(6).trimmed().toInt();
    return -1;
}

bool qpdfCheck(const QString& path) {
    int code = -1;
    run(u"qpdf"_s, {u"--check"_s, path}, &code);
    return code == 0;
}

bool inOrder(const QString& text, const QStringList& parts) {
    // The search resumes where the last match ended, so a part listed twice must occur twice. An
    // empty list counts as in order.
    qsizetype from = 0;
    for (const QString& part : parts) {
        // Whole word: "A1" must not be found inside "A10".
        const QRegularExpression word(u"(?<!\\w)"_s + QRegularExpression::escape(part) +
                                          u"(?!\\w)"_s,
                                      QRegularExpression::UseUnicodePropertiesOption);
        const QRegularExpressionMatch m = word.match(text, from);
        if (!m.hasMatch())
            return false;
        from = m.capturedEnd();
    }
    return true;
}

} // namespace rendertest
