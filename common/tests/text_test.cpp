#include "common/text.h"

#include <gtest/gtest.h>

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
    for (const auto& c : cases)
        EXPECT_EQ(field(QString::fromUtf8(c.line), c.k, u';'), QString::fromUtf8(c.expected))
            << c.line << " k=" << c.k;
}

TEST(Field, CountIgnoresOneTrailingSeparator) {
    struct Case {
        const char* line;
        int expected;
    } cases[] = {{"a;b;c;", 3}, {"a;;c", 3}, {"", 0}, {"a", 1}, {";", 1}, {"a;;", 2}};
    for (const auto& c : cases)
        EXPECT_EQ(fieldCount(QString::fromUtf8(c.line), u';'), c.expected) << c.line;
}

TEST(ReplaceAll, EveryOccurrenceIgnoringCase) {
    EXPECT_EQ(replaceAll(u"x %PC% and %pc% %Pc%"_qs, u"%pc%"_qs, u"05"_qs), u"x 05 and 05 05"_qs);
    // The replacement is not scanned again.
    EXPECT_EQ(replaceAll(u"%a%"_qs, u"%a%"_qs, u"%A%%a%"_qs), u"%A%%a%"_qs);
    EXPECT_EQ(replaceAll(u"abc"_qs, QString(), u"x"_qs), u"abc"_qs);
    EXPECT_EQ(replaceAll(u"ŠKODA škoda"_qs, u"škoda"_qs, u"x"_qs), u"x x"_qs);
}

TEST(Diacritics, Cp1250LettersLoseTheirMarks) {
    EXPECT_EQ(withoutDiacritics(u"Příliš žluťoučký kůň úpěl ďábelské ódy"_qs),
              u"Prilis zlutoucky kun upel dabelske ody"_qs);
    EXPECT_EQ(withoutDiacritics(u"ŠŽŁłĐđŐűĽľ"_qs), u"SZLlDdOuLl"_qs);
    // Not letters with a diacritic: they stay.
    EXPECT_EQ(withoutDiacritics(u"ß×÷µ€"_qs), u"ß×÷µ€"_qs);
}
