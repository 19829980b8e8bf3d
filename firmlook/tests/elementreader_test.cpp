/*
 * Checks the text search and the decoding of references through readElement alone. A table pairs
 * answers with the expected text, and a second list holds contents that must throw instead of
 * giving a value.
 */
#include "firmlook/elementreader.h"
#include "firmlook/lookuperror.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

using firmlook::LookupError;
using firmlook::readElement;

namespace {

// An expected u"" stands for a missing, an unclosed and an empty element alike, since readElement
// returns an empty string for each.
struct ElementCase {
    const char* what;
    const char16_t* name;
    bool attributes;
    const char16_t* answer;
    const char16_t* expected;
};

// The search takes the first opening and the first closing tag independently, which explains some
// rows. With the flag off, the attributed D:N before a plain one has its closing tag at 16, while
// "<D:N>" is first found at 22; the close lies before the opening, so the result is empty and not
// "B". "&amp;lt;" gives "&lt;" because decoding goes on behind the reference it has just replaced.
const ElementCase kElementCases[] = {
    {"plain element", u"D:N", false, u"<D:NS>Česko</D:NS>\r\n<D:N>Praha</D:N>", u"Praha"},
    {"flag on, element without attributes", u"D:OF", true, u"<D:OF>Alza.cz a.s.</D:OF>",
     u"Alza.cz a.s."},
    {"flag on, element with attributes", u"D:DIC", true,
     u"<D:ICO zdroj=\"OR\">27082440</D:ICO>\r\n<D:DIC zdroj=\"DPH\">CZ27082440</D:DIC>",
     u"CZ27082440"},
    {"flag off, element with attributes", u"D:N", false, u"<D:N zdroj=\"X\">Praha</D:N>", u""},
    {"flag off, attributed element before a plain one", u"D:N", false,
     u"<D:N zdroj=\"X\">A</D:N><D:N>B</D:N>", u""},
    {"first of repeated elements", u"D:K", false, u"<D:VH><D:K>1</D:K></D:VH><D:K>2</D:K>", u"1"},
    {"missing element", u"D:CO", false, u"<D:CD>89</D:CD>", u""},
    {"empty element", u"D:CO", false, u"<D:CO></D:CO>", u""},
    {"missing closing tag", u"D:OF", true, u"<D:OF zdroj=\"OR\">Alza.cz a.s.", u""},
    {"closing tag before opening tag", u"D:CO", false, u"</D:CO><D:CO>53", u""},
    {"closing tag without opening tag", u"D:CO", false, u"x53</D:CO>", u""},
    {"D:AT inside D:Adr_puv", u"D:AT", false,
     u"<D:AT>outside</D:AT><D:Adr_puv>\r\n<D:AT>Praha 7, Jankovcova 1522</D:AT>\r\n"
     u"</D:Adr_puv>",
     u"Praha 7, Jankovcova 1522"},
    {"D:AT inside D:Adr_puv with attributes", u"D:AT", false,
     u"<D:Adr_puv zdroj=\"ARES\"><D:AT>Cítov 35</D:AT></D:Adr_puv>", u"Cítov 35"},
    {"D:AT without D:Adr_puv", u"D:AT", false, u"<D:AT>outside</D:AT>", u""},
    {"D:AT after D:Adr_puv", u"D:AT", false,
     u"<D:Adr_puv><D:N>x</D:N></D:Adr_puv><D:AT>later</D:AT>", u""},
    {"D:Adr_puv not closed", u"D:AT", false, u"<D:Adr_puv><D:AT>inside</D:AT>", u""},
    {"D:Adr_puv closed only before it opens", u"D:AT", false,
     u"</D:Adr_puv><D:Adr_puv><D:AT>inside</D:AT>", u""},
    {"&amp;", u"D:OF", true, u"<D:OF zdroj=\"OR\">Novák &amp; syn, s.r.o.</D:OF>",
     u"Novák & syn, s.r.o."},
    {"&lt; &gt; &quot;", u"D:OF", true, u"<D:OF>&lt;&quot;A&quot;&gt;</D:OF>", u"<\"A\">"},
    {"numeric references", u"D:N", false, u"<D:N>&#268;esk&#253; Krumlov&#38;</D:N>",
     u"Český Krumlov&"},
    {"references decoded once", u"D:N", false, u"<D:N>&amp;lt;</D:N>", u"&lt;"},
    {"carriage returns removed", u"D:ET", false,
     u"<D:E><D:ET>\r\nChyba 61 - subjekt zanikl\r\n</D:ET></D:E>",
     u"\nChyba 61 - subjekt zanikl\n"},
    {"bad reference elsewhere does not matter", u"D:N", false,
     u"<D:OF>&nbsp;</D:OF><D:N>Praha</D:N>", u"Praha"},
};

} // namespace

TEST(ElementReader, ReadsTheTableOfCases) {
    for (const ElementCase& c : kElementCases) {
        // Names the failing row, as all rows share one assertion.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(
            readElement(QString::fromUtf16(c.name), QString::fromUtf16(c.answer), c.attributes),
            QString::fromUtf16(c.expected));
    }
}

TEST(ElementReader, UndecodableReferenceIsAnError) {
    // Each entry breaks one rule: names are case-sensitive and limited to four, numbers are
    // decimal and need a digit and a semicolon. 0 is refused, 55296 is the surrogate 0xD800, and
    // 99999999 passes 0x10FFFF at its seventh digit.
    const char16_t* contents[] = {u"A&nbsp;B", u"A & B",       u"&apos;", u"&amp",
                                  u"&#;",      u"&#x41;",      u"&#65",   u"&#0;",
                                  u"&#55296;", u"&#99999999;", u"A&",     u"&AMP;"};
    for (const char16_t* content : contents) {
        // The element must be found for its content to be decoded, so the attribute here goes with
        // the flag true below; with false the result would be empty and nothing thrown.
        const QString answer =
            u"<D:OF zdroj=\"OR\">"_s + QString::fromUtf16(content) + u"</D:OF>"_s;
        SCOPED_TRACE(answer.toStdString());
        EXPECT_THROW(readElement(u"D:OF"_s, answer, true), LookupError);
    }
}
