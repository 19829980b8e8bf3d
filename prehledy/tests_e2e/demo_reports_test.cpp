// The installed program in web mode over the demo database: the delivered PDF and HTML hold
// the title with the report's number, the subtitle and every row of the main query; a graph
// report adds its chart pages; a report with PDF attachments leaves them merged in its folder.

#include "prehledy/render/tests/test_support.h"
#include "prehledy/tests_e2e/installed_program.h"
#include "testsupport/test_server.h"

#include "common/files.h"
#include "db/connection.h"
#include "db/query.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextDocumentFragment>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using rendertest::inOrder;
using rendertest::pdfPages;
using rendertest::pdfText;
using rendertest::qpdfCheck;

namespace {

const QString companyDb = u"e2e_demo_firma"_s;
const QString directoryDb = u"e2e_demo_tanvik"_s;

class DemoReports : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The demo loader, as scripts/demo.sh uses it, into databases of this binary's own.
        const QString loaded =
            testsupport::loadDemoDatabases(companyDb, directoryDb, u"e2e_demo_dranel"_s);
        ASSERT_TRUE(loaded.isEmpty()) << loaded.toStdString();

        dir = new QTemporaryDir;
        program = dir->path() + u"/program/"_s;
        const QString error = e2etest::installProgram(program, directoryDb);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    }

    static void TearDownTestSuite() {
        delete dir;
        dir = nullptr;
    }

    // Runs report `id` as a web front end does; the output is program + name + extension.
    static int run(int id, const QString& format, const QString& name,
                   const QStringList& more = {}) {
        QProcess p;
        p.setWorkingDirectory(dir->path());
        p.start(program + u"prehledy"_s,
                QStringList{u"/php="_s + format, u"/ico=12345678"_s,
                            u"/id="_s + QString::number(id), u"/idfile="_s + name} +
                    more);
        EXPECT_TRUE(p.waitForFinished(60000));
        errors = QString::fromLocal8Bit(p.readAllStandardError());
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }

    // A column of the main query as the last run of report `id` left its tables.
    static QStringList column(int id, const QString& name) {
        db::Connection c(testsupport::serverSettings(companyDb));
        db::Query q(
            c, c.queryValue(u"select dotaz from def_prehledy where id = "_s + QString::number(id)));
        q.open();
        QStringList values;
        const int field = q.fieldIndex(name);
        for (q.first(); !q.eof(); q.next())
            values << q.value(field).toString();
        return values;
    }

    // Text with every run of white space as one space (lines of a PDF, tags of HTML gone).
    static QString plain(QString text) {
        return text.replace(QRegularExpression(u"\\s+"_s), u" "_s);
    }

    static QString htmlText(const QString& path) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        // The body's text, each element apart.
        QString html = QString::fromUtf8(f.readAll()).section(u"<body>"_s, 1);
        html.replace(QRegularExpression(u"<[^>]*>"_s), u" "_s);
        return QTextDocumentFragment::fromHtml(html).toPlainText();
    }

    static bool hasImages(const QString& pdf) {
        const QString qdf = pdf + u".qdf"_s;
        QProcess p;
        p.start(u"qpdf"_s, {u"--qdf"_s, u"--object-streams=disable"_s, pdf, qdf});
        p.waitForFinished();
        QFile f(qdf);
        return f.open(QIODevice::ReadOnly) && f.readAll().contains("/Subtype /Image");
    }

    static inline QTemporaryDir* dir = nullptr;
    static inline QString program;
    static inline QString errors;
};

} // namespace

TEST_F(DemoReports, PdfAndHtmlHoldTitleSubtitleAndEveryRow) {
    const struct {
        int id;
        const char16_t* title;
        const char16_t* subtitle; // its beginning
        const char16_t* column;   // of the main query, shown in every row
    } cases[] = {
        {1, u"Adresář zákazníků (1)", u"", u"nazev"},
        {2, u"Faktury podle parametrů (2)", u"Datum od >= \"2000-01-01\", Datum do <=", u"cislo"},
    };
    for (const auto& c : cases) {
        for (const QString& format : {u"pdf"_s, u"html"_s}) {
            SCOPED_TRACE(u"report %1 %2"_s.arg(c.id).arg(format).toStdString());
            const QString name = u"report%1"_s.arg(c.id);
            ASSERT_EQ(run(c.id, format, name), 0) << errors.toStdString();
            const QString out = program + name + u"."_s + format;
            QString text;
            if (format == u"pdf") {
                EXPECT_TRUE(qpdfCheck(out));
                text = plain(pdfText(out));
            } else {
                EXPECT_FALSE(QFileInfo::exists(program + name + u".pdf"_s));
                text = plain(htmlText(out));
            }
            const QString title = QString::fromUtf16(c.title);
            EXPECT_TRUE(text.startsWith(title + u" "_s + QString::fromUtf16(c.subtitle)))
                << text.left(300).toStdString();
            const QStringList rows = column(c.id, QString::fromUtf16(c.column));
            EXPECT_GE(rows.size(), 10);
            for (const QString& row : rows)
                EXPECT_TRUE(text.contains(plain(row))) << row.toStdString();
            EXPECT_TRUE(inOrder(text, rows));
        }
    }
}

// A web front end may pass /param: nobody answers the dialog there, the remembered values
// stand and the report is delivered.
TEST_F(DemoReports, WebRunWithParamUsesTheRememberedValues) {
    ASSERT_EQ(run(2, u"pdf"_s, u"sparam"_s, {u"/param"_s}), 0) << errors.toStdString();
    EXPECT_TRUE(plain(pdfText(program + u"sparam.pdf"_s))
                    .startsWith(u"Faktury podle parametrů (2) Datum od >="_s));
}

TEST_F(DemoReports, GraphReportPrintsItsChartPagesAfterTheMainPages) {
    ASSERT_EQ(run(4, u"pdf"_s, u"graf"_s), 0) << errors.toStdString();
    const QString out = program + u"graf.pdf"_s;
    EXPECT_TRUE(qpdfCheck(out));
    const int pages = pdfPages(out);
    ASSERT_GE(pages, 2);
    const QString main = plain(rendertest::pdfText(out).section(u'\f', 0, pages - 2));
    const QString chart = plain(rendertest::pdfText(out).section(u'\f', pages - 1, pages - 1));
    EXPECT_TRUE(main.startsWith(u"Tržby středisek za sezónu (graf) (4) Sezóna = \""_s))
        << main.toStdString();
    for (const QString& centre : column(4, u"stredisko"_s))
        EXPECT_TRUE(main.contains(centre)) << centre.toStdString();
    // The chart page: the bars of the graph query labelled by centre, drawn as vectors.
    EXPECT_TRUE(chart.contains(u"Tržby včetně DPH v tisících Kč podle středisek"_s));
    EXPECT_TRUE(inOrder(
        chart, {u"Praha - centrála"_s, u"Brno"_s, u"Ostrava"_s, u"České Budějovice"_s, u"Plzeň"_s}))
        << chart.toStdString();
    EXPECT_FALSE(main.contains(u"Tržby včetně DPH v tisících Kč"_s));
    EXPECT_FALSE(hasImages(out));

    // In HTML the chart is a picture beside the page.
    ASSERT_EQ(run(4, u"html"_s, u"graf"_s), 0) << errors.toStdString();
    QFile html(program + u"graf.html"_s);
    ASSERT_TRUE(html.open(QIODevice::ReadOnly));
    const QRegularExpressionMatch img = QRegularExpression(u"<img [^>]*src=\"([^\"]+\\.png)\""_s)
                                            .match(QString::fromUtf8(html.readAll()));
    ASSERT_TRUE(img.hasMatch());
    EXPECT_GT(QFileInfo(program + img.captured(1)).size(), 1000);
}

TEST_F(DemoReports, AttachmentsAreMergedInTheReportFolderInRecordAndColumnOrder) {
    // A stray PDF of the folder (an earlier e-mail copy) is not taken in.
    ASSERT_TRUE(QDir().mkpath(program + u"prilohy"_s));
    rendertest::makePdf(program + u"prilohy/kopie_emailu.pdf"_s, {u"stará kopie"_s});
    ASSERT_EQ(run(9, u"pdf"_s, u"prilohy"_s), 0) << errors.toStdString();

    // The delivered output is the rendered report alone.
    const QString out = program + u"prilohy.pdf"_s;
    EXPECT_TRUE(qpdfCheck(out));
    const QString report = pdfText(out);
    EXPECT_TRUE(report.startsWith(u"Faktury s přílohami PDF (9)"_s));
    EXPECT_FALSE(report.contains(u"Priloha"_s));

    // The folder's prehled.pdf: the attachments of the records in order, "pdf" before "pdf2"
    // (web mode renders no prehled.pdf of its own to put first).
    const QString merged = program + u"prilohy/prehled.pdf"_s;
    EXPECT_TRUE(qpdfCheck(merged));
    EXPECT_EQ(pdfPages(merged), 5);
    const QString text = plain(pdfText(merged));
    EXPECT_TRUE(inOrder(text, {u"Faktura - sken originalu Priloha k dokladu c. 3"_s,
                               u"Faktura - sken originalu Priloha k dokladu c. 10"_s,
                               u"Dodaci list Priloha k dokladu c. 10"_s,
                               u"Faktura - sken originalu Priloha k dokladu c. 25"_s,
                               u"Dodaci list Priloha k dokladu c. 40"_s}))
        << text.toStdString();
    EXPECT_FALSE(text.contains(u"stará kopie"_s));
    EXPECT_TRUE(
        QDir(program + u"prilohy"_s).entryList({u"prehled_*.pdf"_s}, QDir::Files).isEmpty());
}
