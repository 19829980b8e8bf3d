/*
 * Checks how the program finds the installation it runs beside and turns that into a caption,
 * skin, splash list and database connection. The first test lays out files in a temporary program
 * folder, runs detectHost, then defaultConnectionSettings, then applyHostSettings, and compares
 * the resulting profile and settings. The second test reads the shipped settings for the directory
 * server. The remaining tests need a database server: a shared fixture fills two databases once,
 * and the tests follow a PC number to its dealer row and a company number through the directory to
 * that company's own database.
 */
#include "prehledy/base/program_settings.h"
#include "prehledy/startup/host_profile.h"
#include "testsupport/program_folder.h"

#include "db/query.h"

#include <functional>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

using namespace prehledy;

namespace {

// A row pairs a folder layout with its expected outcome. The functions are stored as std::function
// so that rows with different lambdas fit in one vector; name turns up in failure messages through
// SCOPED_TRACE.
struct HostCase {
    const char* name;
    // Runs before detection, because detectHost looks at the files that exist when it is called.
    std::function<void(const testsupport::ProgramFolder&)> files;
    // Handed to detectHost unchanged. It stands for a start that goes straight to one report,
    // which affects the splash list and the dealer lookup.
    bool reportId;
    std::function<void(const HostProfile&, const db::ConnectionSettings&)> check;
};

} // namespace

// One row per host installation; the table is long because each row is a whole set-up.
TEST(HostProfile, TableOfHosts) {
    const std::vector<HostCase> cases = {
        {"Kalvor05 alone",
         [](const testsupport::ProgramFolder& f) {
             // The ini file lies one level above the program folder. It gives a value for every
             // connection field, so nothing in this row's connection comes from the defaults.
             f.write(u"../kalvor05.ini"_s,
                     u"[LogOn]\r\nIP=db.firma\r\nSQLport=3307\r\nDatabase=kalvor_a\r\n"
                     u"User=u1\r\nPassword=p1\r\nCisloPC=05\r\nStredisko=12\r\n"_s);
             f.write(u"dranel.exe"_s); // not looked at beside kalvor05.ini
         },
         false,
         [](const HostProfile& p, const db::ConnectionSettings& s) {
             EXPECT_TRUE(p.kalvor05);
             EXPECT_TRUE(p.siblings.isEmpty());
             EXPECT_EQ(p.raw_pc_number, u"05"_s);
             EXPECT_EQ(p.pc_number, u"05"_s);
             EXPECT_EQ(p.centre, u"12"_s);
             EXPECT_EQ(p.module_caption, u"Kalvor05 - přehledy"_s);
             EXPECT_EQ(p.skin, u"EmeraldColor2"_s);
             EXPECT_EQ(p.splashes, QList<Host>{Host::Kalvor05});
             // A PC number is known and this is not a one-report start, so the dealer still has to
             // be fetched. The next row has neither and expects no lookup.
             EXPECT_TRUE(needsDealerLookup(p));
             EXPECT_TRUE(p.pc_placeholder.isEmpty()); // set by the dealer lookup
             EXPECT_EQ(s.host, u"db.firma"_s);
             EXPECT_EQ(s.port, 3307u);
             EXPECT_EQ(s.database, u"kalvor_a"_s);
             EXPECT_EQ(s.user, u"u1"_s);
             EXPECT_EQ(s.password, u"p1"_s);
         }},
        {"Kalvor05 without a PC number, one-report start: no splash, no dealer lookup",
         [](const testsupport::ProgramFolder& f) {
             // Just the database is named, so the other fields show what stands in for a missing
             // key: "xx" for the PC number and "00" for the centre.
             f.write(u"../kalvor05.ini"_s, u"[LogOn]\r\nDatabase=k\r\n"_s);
         },
         true,
         [](const HostProfile& p, const db::ConnectionSettings& s) {
             EXPECT_TRUE(p.splashes.isEmpty());
             EXPECT_FALSE(needsDealerLookup(p));
             EXPECT_EQ(p.pc_number, u"xx"_s);
             EXPECT_EQ(p.centre, u"00"_s);
             EXPECT_EQ(s.password, u"trovek"_s); // the shipped default
         }},
        {"DRANEL alone without dranel.ini",
         [](const testsupport::ProgramFolder& f) { f.write(u"dranel.exe"_s); }, true,
         [](const HostProfile& p, const db::ConnectionSettings& s) {
             // With no ini file to read, the connection and the PC number come entirely from
             // fallback values, while caption, skin and splash still follow from the executable's
             // presence.
             EXPECT_EQ(s.host, u"localhost"_s);
             EXPECT_EQ(s.port, 3306u);
             EXPECT_EQ(s.database, u"kalvor"_s);
             EXPECT_EQ(s.user, u"root"_s);
             EXPECT_EQ(s.password, u"638094"_s);
             EXPECT_EQ(p.pc_number, u"xx"_s);
             EXPECT_EQ(p.module_caption, u"DRANEL - vystupy"_s);
             EXPECT_EQ(p.skin, u"SilverColor1"_s);
             EXPECT_EQ(p.pc_placeholder, u"00"_s);
             EXPECT_EQ(p.splashes, QList<Host>{Host::Dranel}); // shown whatever report_id is
             EXPECT_EQ(p.caption_host, Host::Dranel);
         }},
        {"Brovex and Ternio: Ternio's settings and caption, silver skin",
         [](const testsupport::ProgramFolder& f) {
             // The executables are found by name alone, so no content is written into them.
             f.write(u"brovex.exe"_s);
             f.write(u"ternio.exe"_s);
             // No User or Password key here: the password expected below is the one
             // siblingDefaultPassword() returns, not the shipped default that the Brovex-only row
             // expects.
             f.write(u"ternio.ini"_s, u"[LogOn]\r\nIP=ternio.db\r\nDatabase=tern\r\n"
                                      u"CisloPC=07\r\nStredisko=03\r\n"_s);
         },
         false,
         [](const HostProfile& p, const db::ConnectionSettings& s) {
             // The extra parentheses keep the comma inside the braces from splitting the macro's
             // arguments.
             EXPECT_EQ(p.siblings, (QList<Host>{Host::Brovex, Host::Ternio}));
             EXPECT_EQ(s.host, u"ternio.db"_s);
             EXPECT_EQ(s.database, u"tern"_s);
             EXPECT_EQ(s.password, u"638094"_s);
             EXPECT_EQ(p.pc_number, u"07"_s);
             EXPECT_EQ(p.centre, u"03"_s);
             EXPECT_EQ(p.module_caption, u"Ternio - vystupy"_s);
             // Brovex alone gets SportsCyan, so this value shows that Ternio decides the skin when
             // both are there.
             EXPECT_EQ(p.skin, u"SilverColor1"_s);
             EXPECT_EQ(p.pc_placeholder, u"00"_s);
             EXPECT_EQ(p.splashes, (QList<Host>{Host::Brovex, Host::Ternio}));
         }},
        {"Lomira and Brovex: Lomira's caption, Brovex's skin",
         [](const testsupport::ProgramFolder& f) {
             f.write(u"brovex.exe"_s);
             // Lomira sits in a folder beside the program's, and its ini file is read from that
             // folder too.
             f.write(u"../lom03/lom03.exe"_s);
             f.write(u"../lom03/lom03.ini"_s, u"[LogOn]\r\nUser=lom\r\nPassword=lp\r\n"_s);
         },
         false,
         [](const HostProfile& p, const db::ConnectionSettings& s) {
             EXPECT_EQ(p.module_caption, u"Lomira SQL - vystupy"_s);
             EXPECT_EQ(p.skin, u"SportsCyan"_s);
             EXPECT_EQ(s.user, u"lom"_s);
             EXPECT_EQ(s.password, u"lp"_s);
             // Lomira comes first although its files were written second: the order belongs to the
             // detection, not to the folder contents.
             EXPECT_EQ(p.splashes, (QList<Host>{Host::Lomira, Host::Brovex}));
         }},
        {"Brovex alone: caption key Modul of the own settings file",
         [](const testsupport::ProgramFolder& f) {
             f.write(u"brovex.exe"_s);
             // These go into the program's own settings file. Brovex has no ini file in this row,
             // so that file supplies both the caption and the database name.
             f.setSetting(u"LogOn"_s, u"Modul"_s, u"Brovex - sklad"_s);
             f.setSetting(u"LogOn"_s, u"Database"_s, u"brovex"_s);
         },
         false,
         [](const HostProfile& p, const db::ConnectionSettings& s) {
             EXPECT_EQ(p.module_caption, u"Brovex - sklad"_s);
             EXPECT_EQ(p.skin, u"SportsCyan"_s);
             EXPECT_EQ(s.database, u"brovex"_s);
             EXPECT_EQ(s.password, u"trovek"_s);
         }},
        {"no host: the own settings file or the built-in defaults",
         [](const testsupport::ProgramFolder& f) {
             f.setSetting(u"LogOn"_s, u"IP"_s, u"10.0.0.5"_s);
             f.setSetting(u"LogOn"_s, u"CisloPC"_s, u"09"_s);
         },
         false,
         [](const HostProfile& p, const db::ConnectionSettings& s) {
             EXPECT_FALSE(p.kalvor05);
             EXPECT_TRUE(p.splashes.isEmpty());
             EXPECT_EQ(s.host, u"10.0.0.5"_s);
             EXPECT_EQ(s.database, u"kalvor"_s);
             EXPECT_EQ(s.password, u"trovek"_s);
             EXPECT_EQ(p.pc_number, u"09"_s);
             EXPECT_EQ(p.module_caption, u"Kalvor05 - přehledy"_s);
             EXPECT_EQ(p.skin, u"EmeraldColor2"_s);
             EXPECT_EQ(p.pc_placeholder, u"00"_s);
             // The caption and skin equal those of Kalvor05, but caption_host still tells that no
             // host was found.
             EXPECT_EQ(p.caption_host, Host::None);
         }},
    };
    for (const HostCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh folder for each row keeps one row's files from being detected in the next.
        // detectHost takes no path, so the folder object has to exist before the call and stay
        // alive until the checks are done.
        testsupport::ProgramFolder folder;
        c.files(folder);
        HostProfile profile = detectHost(c.reportId);
        // The defaults come first and the host's values are laid over them; a key the host does
        // not give keeps what was there before.
        db::ConnectionSettings settings = defaultConnectionSettings();
        applyHostSettings(profile, settings);
        c.check(profile, settings);
    }
}

TEST(HostProfile, ShippedSettingsHoldTheDirectoryServer) {
    testsupport::ProgramFolder folder;
    const db::ConnectionSettings d = directorySettings();
    EXPECT_EQ(d.host, u"localhost"_s);
    EXPECT_EQ(d.port, 3306u);
    EXPECT_EQ(d.database, u"tanvik"_s);
    EXPECT_EQ(d.user, u"tanviklinux"_s);
    EXPECT_EQ(d.password, u"8qwe609315"_s);
    EXPECT_EQ(siblingDefaultPassword(), u"638094"_s);
}

namespace {

// Two databases, as in web mode: one holds the dealers of a company, the other the directory that
// says where each company's database is.
const QString hostDb = u"core_startup_host"_s;
const QString directoryDb = u"core_startup_directory"_s;

class HostDatabase : public ::testing::Test {
protected:
    // Runs once for the suite, so both tests share these rows. They only read them; a test that
    // changed them would affect the other.
    static void SetUpTestSuite() {
        testsupport::recreateDatabase(hostDb);
        testsupport::recreateDatabase(directoryDb);
        db::Connection c(testsupport::serverSettings(hostDb));
        c.execute(u"create table dealertopc (pc char(3), dealer varchar(10), stredisko "
                  u"varchar(10), pin varchar(10))"_s);
        c.execute(u"insert into dealertopc values ('05', 'D1', 'S7', '1234')"_s);
        // The directory row must lead back to the same test server, so its connection data is
        // taken from the settings the tests themselves use. The column name database is quoted
        // because it is a reserved word in MySQL.
        const db::ConnectionSettings s = testsupport::serverSettings();
        db::Connection d(testsupport::serverSettings(directoryDb));
        d.execute(u"create table firmy (ico varchar(12), host varchar(60), user varchar(30), "
                  u"pass varchar(30), `database` varchar(30), port varchar(6))"_s);
        d.execute(u"insert into firmy values ('12345678', '"_s + s.host + u"', '"_s + s.user +
                  u"', '"_s + s.password + u"', '"_s + hostDb + u"', '"_s +
                  QString::number(s.port) + u"')"_s);
    }
};

} // namespace

TEST_F(HostDatabase, DealerLookupWrapsTheValues) {
    db::Connection c(testsupport::serverSettings(hostDb));
    HostProfile found;
    lookupDealer(c, u"05"_s, found);
    // The placeholder is a piece of a condition, operator included, ready to stand after a column
    // name: dealer followed by = "D1".
    EXPECT_EQ(found.pc_placeholder, u" = \"05\""_s);
    EXPECT_EQ(found.dealer_placeholder, u" = \"D1\""_s);
    EXPECT_EQ(found.centre_placeholder, u" = \"S7\""_s);
    EXPECT_EQ(found.dealer_pin, u"1234"_s);

    HostProfile missing;
    lookupDealer(c, u"06"_s, missing);
    // PC 06 has no row. The placeholders then compare with an empty text, so the condition around
    // them remains valid SQL, and the pin stays empty.
    EXPECT_EQ(missing.dealer_placeholder, u" = \"\""_s);
    EXPECT_EQ(missing.centre_placeholder, u" = \"\""_s);
    EXPECT_TRUE(missing.dealer_pin.isEmpty());

    // A PC number from a settings file stays a value.
    HostProfile odd;
    // Were the quotes in the number taken as SQL, the part "1"="1" would match the row of PC 05
    // and fill in its pin.
    EXPECT_NO_THROW(lookupDealer(c, u"05\" or \"1\"=\"1"_s, odd));
    EXPECT_TRUE(odd.dealer_pin.isEmpty());
    // ... also where the preparation script puts it: the literal holds the whole value.
    EXPECT_EQ(odd.pc_placeholder, u" = \"05\\\" or \\\"1\\\"=\\\"1\""_s);
    // The server compares "x" with the whole literal and answers 0. With the quotes left unescaped
    // it would read "x" = "05" or "1"="1" and answer 1.
    EXPECT_EQ(c.queryValue(u"select \"x\" "_s + odd.pc_placeholder), u"0"_s);
}

TEST_F(HostDatabase, CompanyProfileOfWebMode) {
    // The connection starts without settings; applyCompanyProfile looks the company up in the
    // directory and leaves the connection open on that company's database.
    db::Connection c;
    HostProfile profile;
    applyCompanyProfile(c, testsupport::serverSettings(directoryDb), u"12345678"_s, u"05"_s,
                        profile);
    EXPECT_EQ(c.settings().database, hostDb);
    // Asks the server itself, since the settings alone would not prove that the connection has
    // moved.
    EXPECT_EQ(c.queryValue(u"select database()"_s), hostDb);
    EXPECT_TRUE(profile.pc_number.isEmpty());
    EXPECT_TRUE(profile.centre.isEmpty());
    EXPECT_EQ(profile.pc_placeholder, u" = \"05\""_s);
    EXPECT_EQ(profile.dealer_placeholder, u" = \"D1\""_s);
    EXPECT_EQ(profile.dealer_pin, u"1234"_s);

    HostProfile none;
    db::Connection other;
    // Without a PC number the placeholder stays empty, unlike an unknown number, which gives a
    // comparison with the empty text.
    applyCompanyProfile(other, testsupport::serverSettings(directoryDb), u"12345678"_s, QString(),
                        none);
    EXPECT_TRUE(none.pc_placeholder.isEmpty());

    // The second value would match the single directory row if its quotes ended the SQL text; as a
    // plain value it is as unknown as the first, and both must throw.
    for (const QString& company : {u"99999999"_s, u"x\" or \"1\"=\"1"_s}) {
        db::Connection unknown;
        HostProfile p;
        EXPECT_THROW(applyCompanyProfile(unknown, testsupport::serverSettings(directoryDb), company,
                                         QString(), p),
                     UnknownCompany);
    }
}
