/*
 * Checks reading and writing of settings against exact bytes. The input is written by hand and the
 * output read back raw, so a mistake shared by the reader and the writer cannot hide. The second
 * test also covers a missing file and one that cannot be read.
 */
#include "common/inifile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

using namespace common;

TEST(IniFile, ReadsCp1250CaseInsensitiveRawValues) {
    QTemporaryDir dir;
    QString path = dir.filePath(u"kalvor05.ini"_s);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("; comment\r\n[LogOn]\r\nDatabase = kalvor\r\ncislo_pc=05\r\nPassword=a%b\\c,d\r\n"
            "Nazev=\x8Akoda\r\n\r\n[Other]\r\ncislo_pc=99\r\n");
    f.close();
    IniFile ini(path);
    EXPECT_TRUE(ini.existed());
    EXPECT_EQ(ini.value(u"logon"_s, u"DATABASE"_s), u"kalvor"_s);
    // The leading zero stays because values are text. [Other] has the same key with 99, so this
    // also shows that the search ends at the section's border.
    EXPECT_EQ(ini.value(u"LOGON"_s, u"Cislo_PC"_s), u"05"_s);
    EXPECT_EQ(ini.value(u"LogOn"_s, u"Password"_s), u"a%b\\c,d"_s);
    EXPECT_EQ(ini.value(u"LogOn"_s, u"Nazev"_s), u"Škoda"_s);
    EXPECT_EQ(ini.value(u"LogOn"_s, u"missing"_s, u"def"_s), u"def"_s);
    EXPECT_EQ(ini.value(u"Missing"_s, u"cislo_pc"_s, u"00"_s), u"00"_s);
    // Database, cislo_pc, Password and Nazev; the blank line before [Other] is not a key.
    EXPECT_EQ(ini.keys(u"logon"_s).size(), 4);
    EXPECT_EQ(ini.intValue(u"Other"_s, u"cislo_pc"_s, 0), 99);
}

TEST(IniFile, WritingKeepsTheRestOfTheFile) {
    QTemporaryDir dir;
    QString path = dir.filePath(u"prehledy.INI"_s);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("; keep me\r\n[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n");
    f.close();
    IniFile ini(path);
    ini.setValue(u"a"_s, u"X"_s, u"3"_s); // existing key, other case
    // z has to land below x but above the blank line, which goes on separating [A] from [B].
    ini.setValue(u"A"_s, u"z"_s, u"ž"_s); // new key in existing section
    ini.setValue(u"C"_s, u"w"_s, u"4"_s); // new section
    ASSERT_TRUE(ini.save());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The first line still stands and ž is the single byte 9E. The blank line before [C] is new,
    // added because the file ended with "y=2".
    EXPECT_EQ(
        f.readAll(),
        QByteArray("; keep me\r\n[A]\r\nX=3\r\nz=\x9E\r\n\r\n[B]\r\ny=2\r\n\r\n[C]\r\nw=4\r\n"));
    IniFile missing(dir.filePath(u"none.ini"_s));
    EXPECT_FALSE(missing.existed());
    EXPECT_EQ(missing.value(u"A"_s, u"x"_s, u"d"_s), u"d"_s);

    // A file that is there but cannot be read is not replaced by the keys set meanwhile (a
    // folder stands for it: it exists and reads as nothing).
    const QString blocked = dir.filePath(u"blocked.ini"_s);
    ASSERT_TRUE(QDir().mkpath(blocked));
    IniFile unreadable(blocked);
    // Setting a value works in memory even here; only save refuses.
    unreadable.setValue(u"position"_s, u"top"_s, u"5"_s);
    EXPECT_FALSE(unreadable.save());
    EXPECT_TRUE(QFileInfo(blocked).isDir());
}
