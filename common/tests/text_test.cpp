/*
 * Tables of inputs and expected results for the text helpers: splitting into fields, replacing,
 * removing diacritics, escaping for XML and cleaning lines for a log. The functions keep no state
 * that a caller sees, so the rows can stand in any order. Much of the weight lies on the edges,
 * such as empty texts, separators at the end, lone surrogates and a length exactly at the limit.
 */
#include "common/text.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

using namespace common;

TEST(Field, TableOfCases) {
    struct Case {
        const char* line;
        int k;
        const char* expected;
    } cases[] = {
        {"a;b;c", 0, "a"}, {"a;b;c", 2, "c"}, {"a;b;c", 3, ""}, {"a;;c", 1, ""},
        {"a;b;c;", 3, ""}, {"", 0, ""},       {";x", 0, ""},    {";x", 1, "x"},
        {"abc", 0, "abc"}, {"abc", 1, ""},    {"a;b", -1, ""},
    };
    // A negative index and one past the last field both give an empty text, just like a field that
    // is there but empty.
    for (const auto& c : cases)
        EXPECT_EQ(field(QString::fromUtf8(c.line), c.k, u';'), QString::fromUtf8(c.expected))
            << c.line << " k=" << c.k;
}

TEST(Field, CountIgnoresOneTrailingSeparator) {
    struct Case {
        const char* line;
        // Only one separator at the end is forgiven: "a;;" splits into three pieces, the last is
        // dropped and two remain.
        int expected;
    } cases[] = {{"a;b;c;", 3}, {"a;;c", 3}, {"", 0}, {"a", 1}, {";", 1}, {"a;;", 2}};
    for (const auto& c : cases)
        EXPECT_EQ(fieldCount(QString::fromUtf8(c.line), u';'), c.expected) << c.line;
}

TEST(ReplaceAll, EveryOccurrenceIgnoringCase) {
    EXPECT_EQ(replaceAll(u"x %PC% and %pc% %Pc%"_s, u"%pc%"_s, u"05"_s), u"x 05 and 05 05"_s);
    // The replacement is not scanned again.
    EXPECT_EQ(replaceAll(u"%a%"_s, u"%a%"_s, u"%A%%a%"_s), u"%A%%a%"_s);
    // An empty key is found nowhere and the text comes back whole.
    EXPECT_EQ(replaceAll(u"abc"_s, QString(), u"x"_s), u"abc"_s);
    // Ignoring case has to work beyond ASCII too, here for Š and š.
    EXPECT_EQ(replaceAll(u"ŠKODA škoda"_s, u"škoda"_s, u"x"_s), u"x x"_s);
}

TEST(Diacritics, Cp1250LettersLoseTheirMarks) {
    EXPECT_EQ(withoutDiacritics(u"Příliš žluťoučký kůň úpěl ďábelské ódy"_s),
              u"Prilis zlutoucky kun upel dabelske ody"_s);
    EXPECT_EQ(withoutDiacritics(u"ŠŽŁłĐđŐűĽľ"_s), u"SZLlDdOuLl"_s);
    // Not letters with a diacritic: they stay.
    EXPECT_EQ(withoutDiacritics(u"ß×÷µ€"_s), u"ß×÷µ€"_s);
}

TEST(EscapeXmlText, EscapesMarkupAndReplacesWhatXmlForbids) {
    const struct {
        // An apostrophe stays as it is, because the result is meant for attributes in double
        // quotes.
        QString text, escaped;
    } cases[] = {
        {u"a & <b> \"c\" 'd'"_s, u"a &amp; &lt;b&gt; &quot;c&quot; 'd'"_s},
        {u"tab\tlf\ncr\r"_s, u"tab\tlf\ncr\r"_s},
        {QString(QChar(0)) + u"\x01\x08\x0B\x0C\x0E\x1F"_s, QString(7, QChar(0xFFFD))},
        {QString(QChar(0xFFFE)) + QChar(0xFFFF) + QChar(0xFFFD), QString(3, QChar(0xFFFD))},
        {QString(QChar(0xDC00)) + u"x"_s + QChar(0xD800), u"\uFFFDx\uFFFD"_s}, // lone surrogates
        {u"Žluťoučký \U0001F600 \uE000"_s, u"Žluťoučký \U0001F600 \uE000"_s},
        {QString(), QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(common::escapeXmlText(c.text), c.escaped) << c.text.toStdString();
}

TEST(PrintableLine, ControlCharactersBecomeQuestionMarksAndLongLinesAreCut) {
    EXPECT_EQ(common::printableLine(u"220 Vítejte"_s), u"220 Vítejte"_s);
    // One mark for each character: the line break gives two, and the bell, the delete character
    // and the zero at the end give three.
    EXPECT_EQ(common::printableLine(u"a\x1b[2J\r\nb\x07\x7f"_s + QChar(0)), u"a?[2J??b???"_s);
    // The dots come on top of the limit, so the result has 13 characters. A text of exactly ten is
    // not cut.
    EXPECT_EQ(common::printableLine(QString(1000, u'x'), 10), QString(10, u'x') + u"..."_s);
    EXPECT_EQ(common::printableLine(QString(10, u'x'), 10), QString(10, u'x'));
}
