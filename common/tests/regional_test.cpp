/*
 * Checks that dates and numbers from the server turn into their Czech forms, and which typed texts
 * pass as a number in that form; numbers are text on both sides.
 */
#include "common/regional.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace common;

TEST(Regional, DatesAndNumbersInTheCzechForms) {
    EXPECT_EQ(regionalDate(QDate(2026, 1, 15)), u"15.01.2026"_s);
    EXPECT_EQ(regionalDateTime(QDateTime(QDate(2024, 3, 5), QTime(8, 5, 9))),
              u"05.03.2024 08:05:09"_s);
    const struct {
        const char16_t *server, *regional;
    } numbers[] = {{u"1250.50", u"1250,5"}, {u"12.00", u"12"},
                   {u"-0.50", u"-0,5"},     {u"1234567.125", u"1234567,125"},
                   {u"42", u"42"},          {u"1.5e-07", u"1,5e-07"},
                   {u"0.0", u"0"}};
    // The point becomes a comma and zeros at the end of the fraction go, with the comma too if
    // nothing follows it: "12.00" gives "12". An exponent is kept.
    for (const auto& n : numbers)
        EXPECT_EQ(regionalDecimal(QString::fromUtf16(n.server)), QString::fromUtf16(n.regional))
            << QString::fromUtf16(n.server).toStdString();
}

TEST(Regional, ANumberReadsInTheCzechFormOnly) {
    // Blanks around the number are accepted but not between its digits, and a decimal point is
    // refused.
    const struct {
        const char16_t* text;
        bool number;
    } cases[] = {{u"12", true},   {u" -0,5 ", true}, {u"1250,50", true},   {u"1,5E3", true},
                 {u",5", true},   {u"12.5", false},  {u"1 234,50", false}, {u"1,5,0", false},
                 {u"abc", false}, {u"1x", false},    {u"", false},         {u"+", false}};
    for (const auto& c : cases)
        EXPECT_EQ(isRegionalNumber(QString::fromUtf16(c.text)), c.number)
            << QString::fromUtf16(c.text).toStdString();
}
