/*
 * Builds a small folder tree and compares the list of names that comes back, order included. Names
 * and nesting are chosen so that skipped folders have children of their own.
 */
#include "prehledy/run/folder_list.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(FolderList, ListsFoldersAtAnyDepthSkippingUnderscoreAndPdf) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    QDir dir(root.path());
    for (const QString& path :
         {u"Prodej"_s, u"Sklady/Zásoby"_s, u"Sklady/Obrat/Měsíc"_s, u".skryta"_s,
          u"_archiv/Stará"_s, u"pdf"_s, u"Faktury pdf"_s, u"apdfb/Uvnitř"_s, u"Prodej/_tmp"_s})
        ASSERT_TRUE(dir.mkpath(path)) << path.toStdString();
    // Files are not folders; a link to a folder is not followed (it would loop).
    QFile(dir.filePath(u"param.dat"_s)).open(QIODevice::WriteOnly);
    ASSERT_TRUE(QFile::link(root.path(), dir.filePath(u"Sklady/smycka"_s)));

    // A folder's own names come first, then the contents of its subfolders, so Měsíc follows
    // Zásoby. A skipped folder is still searched: _archiv and apdfb are absent, but Stará and
    // Uvnitř inside them are listed.
    const QStringList expected = {u".skryta"_s, u"Prodej"_s, u"Sklady"_s, u"Obrat"_s,
                                  u"Zásoby"_s,  u"Měsíc"_s,  u"Stará"_s,  u"Uvnitř"_s};
    EXPECT_EQ(prehledy::reportFolderList(root.path()), expected);
}

TEST(FolderList, EmptyOrMissingFolderGivesEmptyList) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    EXPECT_TRUE(prehledy::reportFolderList(root.path()).isEmpty());
    EXPECT_TRUE(prehledy::reportFolderList(root.path() + u"/nic"_s).isEmpty());
}

} // namespace
