// The command line: which document an automatic run makes, and whether it needs a display.

#include "Tdranel/command_line.h"
#include "common/program_options.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace tdranel;

// Each row goes through parseCommandLine and is compared field by field. A display is needed
// unless a document was recognised that runs without a preview: a delivery note whose third
// argument is exactly "pdf", or an invoice, which needs none even without it. The row with "/dl"
// shows the two conditions apart: noPreview() is true because of the third argument, yet with no
// document a display is still needed.
TEST(CommandLine, SwitchesValueAndThirdArgument) {
    const std::optional<DocumentKind> none;
    const struct {
        QStringList arguments;
        std::optional<DocumentKind> document;
        bool editMode;
        // Compared through QString::fromUtf16. QString treats null and empty as equal, so u""
        // covers a missing value as well as an empty one.
        const char16_t* value;
        bool noPreview;
        bool needsDisplay;
    } cases[] = {
        {{u"/DL"_s, u"2204002"_s, u"pdf"_s},
         DocumentKind::DeliveryNote,
         false,
         u"2204002",
         true,
         false},
        {{u"/DL"_s, u"2204002"_s}, DocumentKind::DeliveryNote, false, u"2204002", false, true},
        {{u"/DL"_s, u"2204002"_s, u"PDF"_s},
         DocumentKind::DeliveryNote,
         false,
         u"2204002",
         false,
         true},
        {{u"/PDFFA"_s, u"23170001"_s}, DocumentKind::Invoice, false, u"23170001", false, false},
        {{u"/SEST1"_s, u"where datum=\"2021-04-16\""_s, u"datum: 23.03.2021"_s},
         DocumentKind::OrderList,
         false,
         u"where datum=\"2021-04-16\"",
         false,
         true},
        {{u"/PRIJ"_s, u"1503"_s}, DocumentKind::Receipt, false, u"1503", false, true},
        {{u"/SEST2"_s, u"where 1"_s}, DocumentKind::InvoiceList, false, u"where 1", false, true},
        {{u"/VYPIS"_s, u"DU"_s}, DocumentKind::Statement, false, u"DU", false, true},
        // Exact comparison: another letter case is no switch, the window stays open.
        {{u"/dl"_s, u"2204002"_s, u"pdf"_s}, none, false, u"2204002", true, true},
        {{u"/ES"_s}, none, true, u"", false, true},
        {{u"/es"_s}, none, false, u"", false, true},
        {{}, none, false, u"", false, true},
        {{u"/DL"_s}, DocumentKind::DeliveryNote, false, u"", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        const CommandLine line = parseCommandLine(c.arguments);
        EXPECT_EQ(line.document, c.document);
        EXPECT_EQ(line.editMode, c.editMode);
        EXPECT_EQ(line.value, QString::fromUtf16(c.value));
        EXPECT_EQ(line.noPreview(), c.noPreview);
        EXPECT_EQ(line.needsDisplay(), c.needsDisplay);
    }
    // The table has no column for the third argument, so its text is checked here: it comes back
    // whole, not merely tested for "pdf".
    EXPECT_EQ(parseCommandLine({u"/SEST1"_s, u"w"_s, u"datum: 23.03.2021"_s}).third,
              u"datum: 23.03.2021"_s);
}

// The program's own options around the document switches: the switches are exact, and the
// arguments after one are its values (a WHERE clause may begin with anything).
TEST(CommandLine, OptionsAroundTheSwitches) {
    using Action = common::ProgramOptions::Action;
    // The first test lets "/dl" pass as no document, but here "/Dl" is an unknown option. Position
    // matters too: "--help" after "/SEST1" stays among the arguments, while before "/DL" it sets
    // Action::Help.
    const struct {
        QStringList arguments;
        Action action;
        QStringList left;
        QString site;
    } cases[] = {
        {{u"/SEST1"_s, u"-- komentář"_s, u"--help"_s},
         Action::Run,
         {u"/SEST1"_s, u"-- komentář"_s, u"--help"_s},
         {}},
        {{u"--site=/s"_s, u"/DL"_s, u"1"_s, u"pdf"_s},
         Action::Run,
         {u"/DL"_s, u"1"_s, u"pdf"_s},
         u"/s"_s},
        {{u"/PRIJ"_s, u"/x"_s}, Action::Run, {u"/PRIJ"_s, u"/x"_s}, {}},
        {{u"/ES"_s}, Action::Run, {u"/ES"_s}, {}},
        {{}, Action::Run, {}, {}},
        {{u"--help"_s, u"/DL"_s}, Action::Help, {u"/DL"_s}, {}},
        {{u"/Dl"_s, u"1"_s}, Action::Unknown, {}, {}},
        {{u"--init-site"_s, u"x"_s}, Action::Unknown, {}, {}},
    };
    for (const auto& c : cases) {
        const common::ProgramOptions o =
            common::parseProgramOptions(c.arguments, isGeneratorSwitch, isSwitchValue, false);
        const std::string name = c.arguments.join(u' ').toStdString();
        EXPECT_EQ(o.action, c.action) << name;
        // For Action::Unknown the remaining arguments are left open, so the empty list in those
        // rows claims nothing. The site is still expected to be empty.
        if (c.action != Action::Unknown) {
            EXPECT_EQ(o.arguments, c.left) << name;
        }
        EXPECT_EQ(o.site, c.site) << name;
    }
}
