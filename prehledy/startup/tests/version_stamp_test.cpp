/*
 * These tests pin down how the version check reads, compares and prints build stamps. Two of them
 * walk a table of cases and use EXPECT, so one failing row does not hide the others. The file test
 * works on a real file in a temporary folder, and the last one fixes the exact log texts, accents
 * included.
 */
#include "prehledy/startup/version_stamp.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace prehledy;

namespace {

struct RemoteCase {
    const char* name;
    QString fileText;
    QString stamp;
};

// The cut shows in the longer field: "2024-05-02 10:00:00.123 CET" loses everything after its 19th
// character, while "2024-05" stays whole. Both CR LF and LF must end a line, and a missing line or
// field must give an empty stamp, not a failure.
TEST(VersionStamp, RemoteStampIsTheThirdTabFieldOfTheSecondLineCutTo19Characters) {
    const RemoteCase cases[] = {
        {"usual", u"Prehledy\r\n18\t1.0\t2024-05-02 10:00:00\tx\r\n"_s, u"2024-05-02 10:00:00"_s},
        {"longer field", u"h\n1\t2\t2024-05-02 10:00:00.123 CET\n"_s, u"2024-05-02 10:00:00"_s},
        {"LF and no end", u"h\n1\t2\t2024-05-02 10:00:00"_s, u"2024-05-02 10:00:00"_s},
        {"short field", u"h\r\n1\t2\t2024-05\r\n"_s, u"2024-05"_s},
        {"two fields only", u"h\r\n1\t2024-05-02 10:00:00\r\n"_s, QString()},
        {"one line", u"2024-05-02 10:00:00\r\n"_s, QString()},
        {"empty file", QString(), QString()},
    };
    for (const RemoteCase& c : cases)
        EXPECT_EQ(remoteStamp(c.fileText), c.stamp) << c.name;
}

struct CompareCase {
    QString remote;
    QString local;
    bool newer;
};

// In the first row the stamps become 20240502100000 and 20240502095959, which differ first at the
// ninth character, '1' against '0'. Equal stamps must not count as newer, or the same build would
// be offered again.
TEST(VersionStamp, RemoteIsNewerOnlyWhenGreaterCharacterByCharacter) {
    const CompareCase cases[] = {
        {u"2024-05-02 10:00:00"_s, u"2024-05-02 09:59:59"_s, true},
        {u"2024-05-02 10:00:00"_s, u"2024-05-02 10:00:00"_s, false},
        {u"2024-05-02 09:59:58"_s, u"2024-05-02 09:59:59"_s, false},
        {u"2025-01-01 00:00:00"_s, u"2024-12-31 23:59:59"_s, true},
        // Blanks, '-' and ':' do not count.
        {u"20240502100000"_s, u"2024-05-02 09:59:59"_s, true},
        // A short or missing remote stamp never wins, even with a later year.
        {u"2099"_s, u"2024-05-02 09:59:59"_s, false},
        {u"2099-12-31 23:59"_s, u"2024-05-02 09:59:59"_s, false},
        {QString(), u"2024-05-02 09:59:59"_s, false},
        // Without a local stamp (no executable) any remote stamp is newer.
        {u"2024-05-02 10:00:00"_s, QString(), true},
    };
    // These rows have no name, so the two stamps identify a failing one.
    for (const CompareCase& c : cases)
        EXPECT_EQ(isNewerStamp(c.remote, c.local), c.newer)
            << c.remote.toStdString() << " vs " << c.local.toStdString();
}

TEST(VersionStamp, LocalStampIsTheExecutablesModificationTime) {
    QTemporaryDir dir;
    const QString path = dir.filePath(u"prehledy"_s);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // One-digit hour, minute and second show that the stamp pads with zeros.
    const QDateTime modified(QDate(2024, 5, 2), QTime(9, 5, 9));
    // Qt sets a file time only on an open file, so this comes before close(). Nothing is written
    // afterwards that would change the time again.
    ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
    file.close();
    EXPECT_EQ(fileStamp(path), u"2024-05-02 09:05:09"_s);
    EXPECT_EQ(fileStamp(dir.filePath(u"missing"_s)), QString());
}

TEST(VersionStamp, LogTexts) {
    EXPECT_EQ(versionLogLines(u"2024-05-02 09:59:59"_s, u"2024-05-02 10:00:00"_s),
              (QStringList{u"Verze programu: 2024-05-02 09:59:59"_s,
                           u"Verze internet: 2024-05-02 10:00:00"_s}));
    EXPECT_EQ(updateLogLine(QDateTime(QDate(2024, 5, 2), QTime(7, 3, 4))),
              u"02.05.2024 07:03:04 - NOVÁ VERZE programu"_s);
}

} // namespace
