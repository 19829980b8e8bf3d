// PDF attachments that are not what they claim: empty, cut off, no PDF at all, encrypted with
// a password. The merge leaves each of them out by name, keeps the readable ones in order and
// writes a file that passes qpdf --check; nothing of theirs gets into the output.

#include "prehledy/render/pdf_merge.h"
#include "prehledy/render/tests/test_support.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace rendertest;

namespace {

TEST(HostileAttachments, UnreadableOnesAreLeftOutByNameAndTheMergeStaysWhole) {
    QTemporaryDir tmp;
    const auto path = [&tmp](const char* name) { return tmp.filePath(QString::fromLatin1(name)); };
    makePdf(path("first.pdf"), {u"Report page"_s});
    makePdf(path("good.pdf"), {u"Good attachment"_s});
    const QByteArray good = bytesOf(path("good.pdf"));
    writeFileOrFail(path("empty.pdf"), QByteArray());
    writeFileOrFail(path("cut.pdf"), good.left(good.size() / 3));
    writeFileOrFail(path("text.pdf"), "%PDF-1.4\nnothing follows\n");
    writeFileOrFail(path("zeros.pdf"), QByteArray(4096, '\0'));
    QProcess encrypt;
    encrypt.start(u"qpdf"_s, {u"--encrypt"_s, u"secret"_s, u"owner"_s, u"256"_s, u"--"_s,
                              path("good.pdf"), path("locked.pdf")});
    ASSERT_TRUE(encrypt.waitForFinished(30000) && encrypt.exitCode() == 0);

    const QStringList inputs = {path("first.pdf"), path("empty.pdf"),  path("cut.pdf"),
                                path("text.pdf"),  path("locked.pdf"), path("zeros.pdf"),
                                path("good.pdf")};
    const QString out = path("merged.pdf");
    const prehledy::render::MergeResult r = prehledy::render::mergePdfFiles(inputs, out);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    // A cut-off file may still give its first objects back to a repairing reader; what the
    // merge takes in must come out whole.
    for (const char* bad : {"empty.pdf", "text.pdf", "locked.pdf", "zeros.pdf"})
        EXPECT_TRUE(r.skipped.contains(path(bad))) << bad;
    EXPECT_FALSE(r.skipped.contains(path("first.pdf")));
    EXPECT_FALSE(r.skipped.contains(path("good.pdf")));
    EXPECT_TRUE(qpdfCheck(out));
    EXPECT_TRUE(inOrder(pdfText(out), {u"Report page"_s, u"Good attachment"_s}));
    EXPECT_EQ(r.pages, pdfPages(out));
}

} // namespace
