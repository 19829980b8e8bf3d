#include "common/codec.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

using namespace common;

TEST(Codec, CzechLettersHaveTheirCp1250Bytes) {
    QByteArray bytes = toCp1250(u"Šťáva ž€"_s);
    EXPECT_EQ(bytes, QByteArray("\x8A\x9D\xE1va \x9E\x80"));
    EXPECT_EQ(fromCp1250(bytes), u"Šťáva ž€"_s);
    EXPECT_EQ(toCp1250(u"中"_s), QByteArray("?"));
    EXPECT_FALSE(fitsCp1250(u"中"_s));
    EXPECT_TRUE(fitsCp1250(u"Řeřicha"_s));
}

// Every byte comes back as it was, the five undefined ones included (a file read and written
// again keeps its other lines), and Czech letters are the letters.
TEST(Codec, EveryByteRoundTrips) {
    for (int b = 0; b < 256; ++b) {
        QByteArray one(1, static_cast<char>(b));
        EXPECT_EQ(toCp1250(fromCp1250(one)), one) << b;
    }
    EXPECT_EQ(fromCp1250(QByteArray("\x8A\xE8\x81")), u"Šč\u0081"_s);
}

TEST(Codec, FilesAreCrLfAndLinesSplitOnAnyEnd) {
    QTemporaryDir dir;
    QString path = dir.filePath(u"a.txt"_s);
    ASSERT_TRUE(writeCp1250File(path, u"čára\nb\r\nc\n"_s));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("\xE8\xE1ra\r\nb\r\nc\r\n"));
    EXPECT_EQ(splitLines(u"a\r\nb\rc\nd"_s), (QStringList{u"a"_s, u"b"_s, u"c"_s, u"d"_s}));
    EXPECT_EQ(splitLines(u"a\r\n\r\n"_s), (QStringList{u"a"_s, QString()}));
    bool ok = true;
    EXPECT_TRUE(readCp1250File(dir.filePath(u"missing"_s), &ok).isEmpty());
    EXPECT_FALSE(ok);
}

// The other Windows code pages go through the system's converters; a font's character set
// names its code page.
TEST(Codec, WindowsCodePagesAndCharsets) {
    EXPECT_EQ(fromCodePage(QByteArray("\xC8\xF2\xEE\xE3\xEE"), 1251), u"Итого"_s);
    EXPECT_EQ(toCodePage(u"Итого"_s, 1251), QByteArray("\xC8\xF2\xEE\xE3\xEE"));
    EXPECT_EQ(fromCodePage(toCodePage(u"合计 A"_s, 936), 936), u"合计 A"_s);
    EXPECT_EQ(fromCodePage(QByteArray("\x8A\xE8"), 1250), u"Šč"_s); // the cp1250 table
    EXPECT_EQ(toCodePage(u"a中b"_s, 1251), QByteArray("a?b"));      // no form: '?'
    EXPECT_EQ(fromCodePage(QByteArray("\x98"), 1251), u"\uFFFD"_s); // undefined in cp1251
    EXPECT_EQ(fromCodePage(QByteArray("\xE8"), 4242), u"č"_s);      // unknown: cp1250
    EXPECT_FALSE(isKnownCodePage(4242));
    EXPECT_EQ(codePageOfCharset(238), 1250);
    EXPECT_EQ(codePageOfCharset(204), 1251);
    EXPECT_EQ(codePageOfCharset(0), 1252);
    EXPECT_EQ(codePageOfCharset(134), 936);
    EXPECT_EQ(codePageOfCharset(1), 0); // DEFAULT_CHARSET names none
    EXPECT_EQ(codePageOfCharset(2), 0); // nor does SYMBOL_CHARSET
}
