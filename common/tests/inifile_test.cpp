#include "common/inifile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace common;

TEST(IniFile, ReadsCp1250CaseInsensitiveRawValues) {
    QTemporaryDir dir;
    QString path = dir.filePath(u"kalvor05.ini"_qs);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("; comment\r\n[LogOn]\r\nDatabase = kalvor\r\ncislo_pc=05\r\nPassword=a%b\\c,d\r\n"
            "Nazev=\x8Akoda\r\n\r\n[Other]\r\ncislo_pc=99\r\n");
    f.close();
    IniFile ini(path);
    EXPECT_TRUE(ini.existed());
    EXPECT_EQ(ini.value(u"logon"_qs, u"DATABASE"_qs), u"kalvor"_qs);
    EXPECT_EQ(ini.value(u"LOGON"_qs, u"Cislo_PC"_qs), u"05"_qs);
    EXPECT_EQ(ini.value(u"LogOn"_qs, u"Password"_qs), u"a%b\\c,d"_qs);
    EXPECT_EQ(ini.value(u"LogOn"_qs, u"Nazev"_qs), u"Škoda"_qs);
    EXPECT_EQ(ini.value(u"LogOn"_qs, u"missing"_qs, u"def"_qs), u"def"_qs);
    EXPECT_EQ(ini.value(u"Missing"_qs, u"cislo_pc"_qs, u"00"_qs), u"00"_qs);
    EXPECT_EQ(ini.keys(u"logon"_qs).size(), 4);
    EXPECT_EQ(ini.intValue(u"Other"_qs, u"cislo_pc"_qs, 0), 99);
}

TEST(IniFile, WritingKeepsTheRestOfTheFile) {
    QTemporaryDir dir;
    QString path = dir.filePath(u"prehledy.INI"_qs);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("; keep me\r\n[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n");
    f.close();
    IniFile ini(path);
    ini.setValue(u"a"_qs, u"X"_qs, u"3"_qs); // existing key, other case
    ini.setValue(u"A"_qs, u"z"_qs, u"ž"_qs); // new key in existing section
    ini.setValue(u"C"_qs, u"w"_qs, u"4"_qs); // new section
    ASSERT_TRUE(ini.save());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(
        f.readAll(),
        QByteArray("; keep me\r\n[A]\r\nX=3\r\nz=\x9E\r\n\r\n[B]\r\ny=2\r\n\r\n[C]\r\nw=4\r\n"));
    IniFile missing(dir.filePath(u"none.ini"_qs));
    EXPECT_FALSE(missing.existed());
    EXPECT_EQ(missing.value(u"A"_qs, u"x"_qs, u"d"_qs), u"d"_qs);

    // A file that is there but cannot be read is not replaced by the keys set meanwhile (a
    // folder stands for it: it exists and reads as nothing).
    const QString blocked = dir.filePath(u"blocked.ini"_qs);
    ASSERT_TRUE(QDir().mkpath(blocked));
    IniFile unreadable(blocked);
    unreadable.setValue(u"position"_qs, u"top"_qs, u"5"_qs);
    EXPECT_FALSE(unreadable.save());
    EXPECT_TRUE(QFileInfo(blocked).isDir());
}
