#include "prehledy/base/web_output.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace prehledy;

TEST(WebOutput, NamesThatWouldTouchTheProgramsOwnFilesAreRefused) {
    const struct {
        const char16_t* name;
        bool refused;
    } cases[] = {
        {u"", true},                   // the program folder itself would be the report folder
        {u"   ", true},                // so would a blank name
        {u"zadnyvystup", true},        // its .pdf and .html are the delivered pages
        {u"ChybaHodnot", true},        // case-blind, as Windows names are
        {u"CHYBAHODNOT. ", true},      // Windows drops trailing dots and blanks
        {u"prazdny_vystup", false},    // its .pdf is no file of the program
        {u"prazdny_vystup.fr3", true}, // the report folder would be the template
        {u"vzor_graf.FR3", true},
        {u"vzor", false},
        {u"vzorek", false},
        {u"prehledy.INI", true},
        {u"prehledy", true},       // the program itself
        {u"SQL", true},            // its report folder would be the structure scripts' folder
        {u"sql/struktura", false}, // kept to one name: "sql_struktura"
        {u"skins", true},
        {u"cenik", false},
        {u"zadnyvystup_1", false},
        // What the installation puts beside the program for Tdranel and firmlook: the report
        // folder would be Tdranel's templates or its copies, the output its settings' name.
        {u"FR3", true},
        {u"kopie", true},
        {u"Tdranel", true},
        {u"dranel.ini", true},
        {u"firmlook", true},
        {u"pdf", true},
        {u"Kontrola.fr3", true},
        {u"kopie_faktur", false},
    };
    for (const auto& c : cases) {
        const QString name = QString::fromUtf16(c.name);
        SCOPED_TRACE(name.toStdString());
        const QString why = refusedOutputName(name);
        EXPECT_EQ(!why.isEmpty(), c.refused) << why.toStdString();
        if (c.refused && !name.trimmed().isEmpty()) {
            EXPECT_TRUE(why.contains(name)) << why.toStdString();
        }
    }
}

TEST(WebOutput, TheRefusalIsInEnglishUnderAj) {
    EXPECT_EQ(refusedOutputName(u"ChybaHodnot"_s, true),
              u"The output name \"ChybaHodnot\" belongs to the program (chybahodnot.*): its files "
              u"are never replaced."_s);
    EXPECT_TRUE(
        refusedOutputName(QString(), true).startsWith(u"The output name (/idfile=) is empty"_s));
    EXPECT_TRUE(refusedOutputName(QString()).startsWith(u"Název výstupu (/idfile=) je prázdný"_s));
}
