/*
 * Covers joining PDF files, first as plain file lists and then as attachments taken from the blob
 * columns of a query. The attachment tests fill a real table, open a query over it and merge into
 * `prehled.pdf` in a report folder. Each blob cell takes a number, row by row and column by
 * column, whether or not it holds anything, and that number fixes the place in the result. Text
 * extracted from the merged file shows which pages arrived and in what order.
 */
#include "prehledy/render/pdf_attachments.h"
#include "prehledy/render/pdf_merge.h"

#include "test_support.h"
#include "testsupport/test_server.h"

#include "db/query.h"
#include "db/row_editor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace rendertest;

namespace {

TEST(PdfMerge, KeepsTheGivenOrderAndWritesACheckedFile) {
    QTemporaryDir tmp;
    QStringList inputs, names;
    // Eleven files are enough to expose sorting by name, which would put Page10 before Page2.
    for (int i = 1; i <= 11; ++i) {
        const QString name = u"Page"_s + QString::number(i);
        inputs << tmp.filePath(name + u".pdf"_s);
        names << name;
        makePdf(inputs.last(), {name});
    }
    makePdf(tmp.filePath(u"two.pdf"_s), {u"TwoA"_s, u"TwoB"_s});
    // The two-page file goes second, so the expected texts run Page1, TwoA, TwoB, Page2 up to
    // Page11: 12 files and 13 pages.
    inputs.insert(1, tmp.filePath(u"two.pdf"_s));
    names.insert(1, u"TwoA"_s);
    names.insert(2, u"TwoB"_s);

    const QString out = tmp.filePath(u"out.pdf"_s);
    const prehledy::render::MergeResult r = prehledy::render::mergePdfFiles(inputs, out);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.pages, 13);
    EXPECT_TRUE(r.skipped.isEmpty());
    EXPECT_EQ(pdfPages(out), 13);
    EXPECT_TRUE(inOrder(pdfText(out), names)) << pdfText(out).toStdString();
    EXPECT_TRUE(qpdfCheck(out));
    // The partial file beside the output must be gone once the merge has succeeded.
    EXPECT_FALSE(QFileInfo::exists(out + u".part"_s));
}

TEST(PdfMerge, LeavesOutUnreadableInputsAndKeepsTheOutputWhenNothingIsReadable) {
    QTemporaryDir tmp;
    const QString good = tmp.filePath(u"good.pdf"_s), bad = tmp.filePath(u"bad.pdf"_s);
    makePdf(good, {u"Good"_s});
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("this is no PDF at all");
    f.close();

    // The input may also be the output (the report merged with its attachments).
    const prehledy::render::MergeResult r =
        prehledy::render::mergePdfFiles({good, bad, tmp.filePath(u"missing.pdf"_s)}, good);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    // Both the broken and the missing file are reported, in the order they were given, while the
    // merge itself still counts as a success.
    EXPECT_EQ(r.skipped, QStringList({bad, tmp.filePath(u"missing.pdf"_s)}));
    EXPECT_EQ(pdfPages(good), 1);
    EXPECT_TRUE(qpdfCheck(good));

    const QString out = tmp.filePath(u"out.pdf"_s);
    QFile o(out);
    ASSERT_TRUE(o.open(QIODevice::WriteOnly));
    // Known content shows below that a merge without a readable input does not touch the existing
    // output.
    o.write("earlier");
    o.close();
    const prehledy::render::MergeResult none = prehledy::render::mergePdfFiles({bad}, out);
    EXPECT_FALSE(none.ok);
    EXPECT_EQ(bytesOf(out), QByteArray("earlier"));
    EXPECT_FALSE(QFileInfo::exists(out + u".part"_s));
}

// The main data query of a report with attachment columns, over a real table.
class PdfAttachments : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(database.ok());
        ASSERT_TRUE(tmp.isValid());
        folder = tmp.path() + u"/Faktury/"_s;
        QDir().mkpath(folder);
        database.connection().execute(
            u"create table doklady (id int primary key, cislo varchar(20), pdf mediumblob, "
            u"Pdf2 mediumblob)"_s);
    }
    // Each call overwrites the same file, so the caller has to read the bytes before asking for
    // the next one, as `addRow` does.
    QString pdfOf(const QString& text) {
        const QString path = tmp.filePath(u"src.pdf"_s);
        makePdf(path, {text});
        return path;
    }
    // An empty text leaves the column NULL, the word "empty" stores a value of zero length, and
    // other text becomes a one-page PDF showing it.
    void addRow(int id, const QString& pdf, const QString& pdf2) {
        db::TableEditor editor(database.connection(), u"doklady"_s);
        editor.insert({{u"id"_s, id}, {u"cislo"_s, QString::number(id)}});
        if (!pdf.isEmpty())
            editor.writeBlob({{u"id"_s, id}}, u"pdf"_s, bytesOf(pdfOf(pdf)));
        if (!pdf2.isEmpty())
            editor.writeBlob({{u"id"_s, id}}, u"Pdf2"_s,
                             pdf2 == u"empty"_s ? QByteArray("") : bytesOf(pdfOf(pdf2)));
    }

    testsupport::TestDatabase database{u"render_pdf_attachments"_s};
    QTemporaryDir tmp;
    QString folder;
};

TEST_F(PdfAttachments, ReportFirstThenAttachmentsInNumberOrderAndNothingElse) {
    // Numbers: row 1 -> 1 (pdf), 2 (Pdf2 NULL); row 2 -> 3, 4 (empty value); rows 3..6 ->
    // 5..12. Attachment 10 must come after attachment 3, and stray PDFs stay out.
    addRow(1, u"AttOne"_s, QString());
    addRow(2, u"AttThree"_s, u"empty"_s);
    const QStringList later = {u"AttFive"_s, u"AttSix"_s, u"AttSeven"_s,  u"AttEight"_s,
                               u"AttNine"_s, u"AttTen"_s, u"AttEleven"_s, u"AttTwelve"_s};
    for (int i = 0; i < 4; ++i)
        addRow(3 + i, later[2 * i], later[2 * i + 1]);
    makePdf(folder + u"prehled.pdf"_s, {u"ReportPage"_s});
    makePdf(folder + u"Faktury (14.12.2026 101010).pdf"_s, {u"StrayMail"_s});
    // Number 2 belongs to a NULL cell, so this run writes no file over the old one; it has to be
    // kept out by other means.
    makePdf(folder + u"prehled_2.pdf"_s, {u"StaleTwo"_s}); // left by an earlier run

    db::Query query(database.connection(), u"select * from doklady order by id"_s);
    query.open();
    // The columns come in the order of the select and keep their spelling.
    EXPECT_EQ(prehledy::render::pdfColumns(query), QStringList({u"pdf"_s, u"Pdf2"_s}));
    const prehledy::render::AttachmentMerge m =
        prehledy::render::mergePdfAttachments(query, folder, true);
    ASSERT_TRUE(m.merge.ok) << m.merge.error.toStdString();
    // Six rows with two columns take 12 numbers. The NULL cell and the empty one yield no file,
    // which leaves 10 attachments and, with the report page, 11 pages.
    EXPECT_EQ(m.numbers, 12);
    EXPECT_EQ(m.attachments.size(), 10);
    const QString merged = folder + u"prehled.pdf"_s;
    EXPECT_EQ(pdfPages(merged), 11);
    const QString text = pdfText(merged);
    EXPECT_TRUE(inOrder(text, QStringList({u"ReportPage"_s, u"AttOne"_s, u"AttThree"_s}) + later))
        << text.toStdString();
    EXPECT_FALSE(text.contains(u"StrayMail"_s));
    EXPECT_FALSE(text.contains(u"StaleTwo"_s));
    EXPECT_TRUE(qpdfCheck(merged));
    // The numbered files are intermediate and must all be gone, including the old number 2, while
    // the unrelated PDF checked next stays.
    for (int n = 1; n <= 12; ++n)
        EXPECT_FALSE(QFileInfo::exists(folder + u"prehled_%1.pdf"_s.arg(n))) << n;
    EXPECT_TRUE(QFileInfo::exists(folder + u"Faktury (14.12.2026 101010).pdf"_s));
    // Merging walks through the rows and has to bring the query back to the first one.
    EXPECT_EQ(query.recNo(), 1);
}

TEST_F(PdfAttachments, WithoutARenderedReportTheAttachmentsStandAlone) {
    addRow(1, u"AttOne"_s, u"AttTwo"_s);
    makePdf(folder + u"prehled.pdf"_s, {u"EarlierRun"_s});
    db::Query query(database.connection(), u"select id, pdf, pdf2 from doklady"_s);
    query.open();
    const prehledy::render::AttachmentMerge m =
        prehledy::render::mergePdfAttachments(query, folder, false);
    ASSERT_TRUE(m.merge.ok);
    const QString text = pdfText(folder + u"prehled.pdf"_s);
    EXPECT_TRUE(inOrder(text, {u"AttOne"_s, u"AttTwo"_s})) << text.toStdString();
    EXPECT_FALSE(text.contains(u"EarlierRun"_s));

    // Only NULL attachments: nothing to merge, and the earlier file does not pass for this run's.
    database.connection().execute(u"update doklady set pdf = null, pdf2 = null"_s);
    // The rows were changed behind the open query, so it is run again to see the NULL values.
    query.reopen();
    const prehledy::render::AttachmentMerge none =
        prehledy::render::mergePdfAttachments(query, folder, false);
    EXPECT_FALSE(none.merge.ok);
    // NULL cells still take their numbers, one for each of the two columns.
    EXPECT_EQ(none.numbers, 2);
    EXPECT_FALSE(QFileInfo::exists(folder + u"prehled.pdf"_s));
}

} // namespace

// An attachment that cannot be written (its name is taken by a folder) ends the merge with
// the error, and the numbered files written before it do not stay behind.
TEST_F(PdfAttachments, AFailedAttachmentWriteLeavesNoNumberedFiles) {
    addRow(1, u"AttOne"_s, u"AttTwo"_s);
    // The folder takes the name of the second attachment, so the first file is already written
    // when the failure comes.
    ASSERT_TRUE(QDir().mkpath(folder + u"prehled_2.pdf"_s));
    db::Query query(database.connection(), u"select id, pdf, pdf2 from doklady"_s);
    query.open();
    EXPECT_ANY_THROW(prehledy::render::mergePdfAttachments(query, folder, false));
    EXPECT_FALSE(QFileInfo::exists(folder + u"prehled_1.pdf"_s));
    // The position of the query is restored on the way out through the exception as well.
    EXPECT_EQ(query.recNo(), 1);
}
