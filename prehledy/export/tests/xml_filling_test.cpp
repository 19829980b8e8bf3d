/*
 * Checks the text functions behind the XML export one by one, without a database or a run: finding
 * the table prefix of a template, filling in row fields and parameters, and turning a typed
 * parameter into text. Many expectations sit in tables of input and result, so a new case is a new
 * line there.
 */
#include "prehledy/export/export_error.h"
#include "prehledy/export/xml_filling.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace prehledy::exports;

// The prefix is what stands before the "_" in a placeholder. %fa_cislo% and %fa_odberatel% agree
// on fa; an empty result means that the text names no single table.
TEST(XmlFilling, TablePrefixOfATemplateText) {
    const struct {
        const char16_t* text;
        const char16_t* prefix;
    } cases[] = {
        {u"<faktura cislo='%fa_cislo%' odberatel='%fa_odberatel%'/>", u"fa"},
        {u"<doklady rok='%rok%' prvni='%fa_cislo%'>", u"fa"}, // %rok% has no "_"
        {u"<a x='%t_a%' y='%u_b%'/>", u""},                   // two prefixes name no table
        {u"<a x='%t_a% %u_b%'/>", u"t"},                      // one placeholder per piece
        {u"<a x='%Fa_a%' y='%fa_b%'/>", u""},                 // compared with letter case
        {u"<fa_radek x='%fa_a'/>", u"fa"},                    // no closing "%": to the end
        {u"<a/>", u""},
        {u"", u""},
        {u"  \t<p v='%pol_x%'/>\r", u"pol"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tablePrefixOf(QString::fromUtf16(c.text)), QString::fromUtf16(c.prefix))
            << QString::fromUtf16(c.text).toStdString();
}

TEST(XmlFilling, FieldsAreMatchedWithoutCaseAndEscaped) {
    // The null string of pozn fills in as an empty text, while %jine%, which the row does not
    // have, stays as written.
    const RowValues row{{u"cislo"_s, u"název"_s, u"pozn"_s},
                        {u"101"_s, u"Šroub & <matice> \"M8\" 'x'"_s, QString()}};
    EXPECT_EQ(fillFields(u"<a c='%CISLO%' n='%NÁZEV%' p='%pozn%' q='%jine%'/>"_s, row),
              u"<a c='101' n='Šroub &amp; &lt;matice&gt; &quot;M8&quot; &apos;x&apos;' p='' "
              u"q='%jine%'/>"_s);
    // The prefix is removed without regard to letter case, and from the tag name as well as from
    // the placeholder.
    EXPECT_EQ(removePrefix(u"<FA_radek c='%fa_cislo%'/>"_s, u"fa"_s), u"<radek c='%cislo%'/>"_s);
}

TEST(XmlFilling, ParameterValuesByType) {
    const struct {
        const char16_t* type;
        const char16_t* text;
        // L cuts at the first separator and does not round, so 12.7,3 gives 12. S and D bring
        // their own double quotes, N and L none.
        const char16_t* value; // nullptr: no value, the placeholder stays
    } cases[] = {
        {u"N", u"12,5", u"12.5"},
        {u"L", u"12,5", u"12"},
        {u"L", u"12.7,3", u"12"},
        {u"S", u"a\"&<b", u"\"a&quot;&amp;&lt;b\""},
        {u"S", u"", u"\"\""},
        {u"D", u"05.03.2011", u"\"2011-03-05\""},
        {u"D", u"5.3.2011", u"\"2011-03-05\""},
        {u"V", u"x", nullptr},
        {u"T", u"x", nullptr},
    };
    for (const auto& c : cases) {
        const XmlParameter p{u"p"_s, QString::fromUtf16(c.type), QString::fromUtf16(c.text)};
        const std::optional<QString> value = parameterValue(p);
        if (c.value == nullptr)
            EXPECT_FALSE(value.has_value()) << p.type.toStdString();
        else
            EXPECT_EQ(value.value_or(u"(none)"_s), QString::fromUtf16(c.value))
                << p.type.toStdString() << " " << p.text.toStdString();
    }
    // A date that is empty or not in the calendar throws, unlike the types V and T, which merely
    // give no value.
    EXPECT_THROW(parameterValue({u"d"_s, u"D"_s, u""_s}), ExportError);
    EXPECT_THROW(parameterValue({u"d"_s, u"D"_s, u"31.02.2011"_s}), ExportError);

    EXPECT_EQ(fillParameters(u"%ROK% %kod% %typ%"_s, {{u"rok"_s, u"N"_s, u"2011"_s},
                                                      {u"kod"_s, u"S"_s, u"A"_s},
                                                      {u"typ"_s, u"V"_s, u"x"_s}}),
              u"2011 \"A\" %typ%"_s);
}
