/*
 * Checks how report templates travel between the blob columns of a definition row and files on
 * disk. The fixture gives each test a table of three rows with NULL, empty and filled columns, and
 * a temporary directory that is also the program folder, so the default templates exist only where
 * a test writes them. A row is opened as a query and handed to the functions that write a file
 * from a column or store a file into it. Results are then read from disk or through a newly opened
 * row.
 */
#include "prehledy/render/template_storage.h"

#include "test_support.h"
#include "testsupport/test_server.h"

#include "common/paths.h"
#include "db/query.h"
#include "db/row_editor.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace rendertest;
namespace render = prehledy::render;

namespace {

// Unlike bytesOf, a missing file reads as "<missing>", never as an empty file.
QByteArray bytesOrMissing(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// A failed open marks the test as failed but returns only from this helper, so the calling test
// runs on. WriteOnly empties an existing file, so a longer old content leaves no tail.
void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

class TemplateStorage : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(database.ok());
        ASSERT_TRUE(tmp.isValid());
        common::setProgramFolder(tmp.path() + u'/');
        database.connection().execute(
            u"create table def_prehledy (id int primary key, titul varchar(60), sesta blob, "
            u"sesta_graf mediumblob)"_s);
        // NULL and the empty string are separate cases here: NULL calls for the default template,
        // while an empty value is a template of zero bytes.
        database.connection().execute(
            u"insert into def_prehledy values (1, 'null', null, null), (2, 'empty', '', ''), "
            u"(3, 'full', 'main template', 'graph template')"_s);
    }
    // The program folder is set through a free function and would outlast the fixture, so it is
    // cleared here, before tmp removes the directory it names.
    void TearDown() override { common::setProgramFolder(QString()); }

    // The definition row of id, open as the run opens it.
    std::unique_ptr<db::Query> row(int id) {
        // The caller owns the query. In a call such as zblobu(*row(3), ...) the temporary lives
        // until the end of the full expression, which covers the whole call.
        auto q = std::make_unique<db::Query>(database.connection(),
                                             u"select * from def_prehledy where id = "_s +
                                                 QString::number(id));
        q->open();
        return q;
    }
    QString file(const QString& name) const { return tmp.filePath(name); }

    testsupport::TestDatabase database{u"render_template_storage"_s};
    QTemporaryDir tmp;
};

TEST_F(TemplateStorage, NullColumnsCopyTheDefaultTemplatesWithTheirTime) {
    writeBytes(file(u"vzor.fr3"_s), "<TfrxReport/>");
    writeBytes(file(u"vzor_graf.fr3"_s), "<TfrxReport Name=\"graf\"/>");
    // Thirty days back, so that a copy stamped with the time of copying cannot pass the comparison
    // below.
    const QDateTime old = QDateTime::currentDateTime().addDays(-30);
    {
        QFile f(file(u"vzor.fr3"_s));
        // ReadWrite keeps the content while the time is set; WriteOnly would empty the template
        // just written.
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(old, QFileDevice::FileModificationTime));
    }
    auto q = row(1);
    render::zblobu(*q, file(u"sesta.fr3"_s));
    render::zblobu2(*q, file(u"sesta_graf.fr3"_s));
    EXPECT_EQ(bytesOrMissing(file(u"sesta.fr3"_s)), QByteArray("<TfrxReport/>"));
    EXPECT_EQ(bytesOrMissing(file(u"sesta_graf.fr3"_s)), QByteArray("<TfrxReport Name=\"graf\"/>"));
    EXPECT_EQ(QFileInfo(file(u"sesta.fr3"_s)).lastModified().toSecsSinceEpoch(),
              old.toSecsSinceEpoch());
}

TEST_F(TemplateStorage, NullColumnWithoutDefaultKeepsTheFileOfAnEarlierRun) {
    writeBytes(file(u"sesta.fr3"_s), "earlier run");
    // No vzor.fr3 was written in this test, so there is nothing to copy and the older file has to
    // survive.
    render::zblobu(*row(1), file(u"sesta.fr3"_s));
    EXPECT_EQ(bytesOrMissing(file(u"sesta.fr3"_s)), QByteArray("earlier run"));
}

TEST_F(TemplateStorage, StoredBytesAreWrittenWholeAndEmptyStaysEmpty) {
    // The old content is longer than the 13 bytes of "main template", so a write without
    // truncation would show its tail.
    writeBytes(file(u"sesta.fr3"_s), "a longer earlier template that must be truncated");
    render::zblobu(*row(3), file(u"sesta.fr3"_s));
    render::zblobu2(*row(3), file(u"sesta_graf.fr3"_s));
    EXPECT_EQ(bytesOrMissing(file(u"sesta.fr3"_s)), QByteArray("main template"));
    EXPECT_EQ(bytesOrMissing(file(u"sesta_graf.fr3"_s)), QByteArray("graph template"));

    // With a default present, an empty column mistaken for NULL would yield "default" instead of a
    // file of zero bytes.
    writeBytes(file(u"vzor.fr3"_s), "default");
    render::zblobu(*row(2), file(u"sesta.fr3"_s));
    // QFileInfo::size() is 0 for a missing file too, so existence is checked on its own.
    EXPECT_TRUE(QFileInfo::exists(file(u"sesta.fr3"_s)));
    EXPECT_EQ(QFileInfo(file(u"sesta.fr3"_s)).size(), 0);
}

TEST_F(TemplateStorage, AttachmentColumnNullWritesNothing) {
    writeBytes(file(u"prehled_1.pdf"_s), "kept");
    auto q = row(1);
    render::zblobupdf(*q, u"sesta"_s, file(u"prehled_1.pdf"_s));
    EXPECT_EQ(bytesOrMissing(file(u"prehled_1.pdf"_s)), QByteArray("kept"));
    // The column is named in upper case here and must still find sesta.
    render::zblobupdf(*row(3), u"SESTA"_s, file(u"prehled_1.pdf"_s));
    EXPECT_EQ(bytesOrMissing(file(u"prehled_1.pdf"_s)), QByteArray("main template"));
}

TEST_F(TemplateStorage, FilesGoBackIntoTheirColumnsByteForByte) {
    QByteArray binary("<TfrxReport Text=\"P\xc5\x99\xc3\xadjem\"/>\r\n");
    // The zero byte is appended separately because a QByteArray made from a literal ends at the
    // first one; the explicit length 2 does the same job for the last bytes. 0xFF is not valid
    // UTF-8, so a detour through text would alter it.
    binary.append('\0').append("\xff\x01", 2);
    writeBytes(file(u"sesta.fr3"_s), binary);
    writeBytes(file(u"sesta_graf.fr3"_s), "graph changed");
    auto q = row(1);
    render::doblobu(database.connection(), u"def_prehledy"_s, *q, file(u"sesta.fr3"_s));
    render::doblobu2(database.connection(), u"def_prehledy"_s, *q, file(u"sesta_graf.fr3"_s));
    // The row is read by a new query, since q was opened before the columns were changed.
    auto back = row(1);
    EXPECT_EQ(back->bytes(u"sesta"_s), binary);
    EXPECT_EQ(back->bytes(u"sesta_graf"_s), QByteArray("graph changed"));
    EXPECT_EQ(row(3)->bytes(u"sesta"_s), QByteArray("main template")); // other rows untouched

    // An empty file is stored as an empty template, not as NULL.
    writeBytes(file(u"empty.fr3"_s), "");
    render::doblobu(database.connection(), u"def_prehledy"_s, *row(3), file(u"empty.fr3"_s));
    auto emptied = row(3);
    EXPECT_FALSE(emptied->isNull(u"sesta"_s));
    EXPECT_TRUE(emptied->bytes(u"sesta"_s).isEmpty());
}

TEST_F(TemplateStorage, ErrorsLeaveTheCallAndChangeNothing) {
    EXPECT_THROW(
        render::doblobu(database.connection(), u"def_prehledy"_s, *row(3), file(u"missing.fr3"_s)),
        render::TemplateFileError);
    EXPECT_EQ(row(3)->bytes(u"sesta"_s), QByteArray("main template"));
    // The folder does not exist, so the target file cannot be created.
    EXPECT_THROW(render::zblobu(*row(3), file(u"no/such/folder/sesta.fr3"_s)),
                 render::TemplateFileError);
}

} // namespace
