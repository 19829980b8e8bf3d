#include "prehledy/base/program_settings.h"
#include "prehledy/startup/host_profile.h"
#include "testsupport/program_folder.h"

#include "db/query.h"

#include <functional>

#include <gtest/gtest.h>

using namespace prehledy;

namespace {

struct HostCase {
    const char* name;
    std::function<void(const testsupport::ProgramFolder&)> files;
    bool reportId;
    std::function<void(const HostProfile&, const db::ConnectionSettings&)> check;
};

} // namespace

// One row per host installation; the table is long because each row is a whole set-up.
TEST(HostProfile, TableOfHosts) {
    const std::vector<HostCase> cases = {
        {"Kalvor05 alone",
         [](const testsupport::ProgramFolder& f) {
             f.write(u"../kalvor05.ini"_qs,
                     u"[LogOn]\r\nIP=db.firma\r\nSQLport=3307\r\nDatabase=kalvor_a\r\n"
                     u"User=u1\r\nPassword=p1\r\nCisloPC=05\r\nStredisko=12\r\n"_qs);
             f.write(u"dranel.exe"_qs); // not looked at beside kalvor05.ini
         },
         false,
         [](const HostProfile& p, const db::ConnectionSettings& s) {
             EXPECT_TRUE(p.kalvor05);
             EXPECT_TRUE(p.siblings.isEmpty());
             EXPECT_EQ(p.raw_pc_number, u"05"_qs);
             EXPECT_EQ(p.pc_number, u"05"_qs);
             EXPECT_EQ(p.centre, u"12"_qs);
             EXPECT_EQ(p.module_caption, u"Kalvor05 - přehledy"_qs);
             EXPECT_EQ(p.skin, u"EmeraldColor2"_qs);
             EXPECT_EQ(p.splashes, QList<Host>{Host::Kalvor05});
             EXPECT_TRUE(needsDealerLookup(p));
             EXPECT_TRUE(p.pc_placeholder.isEmpty()); // set by the dealer lookup
             EXPECT_EQ(s.host, u"db.firma"_qs);
             EXPECT_EQ(s.port, 3307u);
             EXPECT_EQ(s.database, u"kalvor_a"_qs);
             EXPECT_EQ(s.user, u"u1"_qs);
             EXPECT_EQ(s.password, u"p1"_qs);
         }},
        {"Kalvor05 without a PC number, one-report start: no splash, no dealer lookup",
         [](const testsupport::ProgramFolder& f) {
             f.write(u"../kalvor05.ini"_qs, u"[LogOn]\r\nDatabase=k\r\n"_qs);
         },
         true,
         [](const HostProfile& p, const db::ConnectionSettings& s) {
             EXPECT_TRUE(p.splashes.isEmpty());
             EXPECT_FALSE(needsDealerLookup(p));
             EXPECT_EQ(p.pc_number, u"xx"_qs);
             EXPECT_EQ(p.centre, u"00"_qs);
             EXPECT_EQ(s.password, u"trovek"_qs); // the shipped default
         }},
        {"DRANEL alone without dranel.ini",
         [](const testsupport::ProgramFolder& f) { f.write(u"dranel.exe"_qs); }, true,
         [](const HostProfile& p, const db::ConnectionSettings& s) {
             EXPECT_EQ(s.host, u"localhost"_qs);
             EXPECT_EQ(s.port, 3306u);
             EXPECT_EQ(s.database, u"kalvor"_qs);
             EXPECT_EQ(s.user, u"root"_qs);
             EXPECT_EQ(s.password, u"638094"_qs);
             EXPECT_EQ(p.pc_number, u"xx"_qs);
             EXPECT_EQ(p.module_caption, u"DRANEL - vystupy"_qs);
             EXPECT_EQ(p.skin, u"SilverColor1"_qs);
             EXPECT_EQ(p.pc_placeholder, u"00"_qs);
             EXPECT_EQ(p.splashes, QList<Host>{Host::Dranel}); // shown whatever report_id is
             EXPECT_EQ(p.caption_host, Host::Dranel);
         }},
        {"Brovex and Ternio: Ternio's settings and caption, silver skin",
         [](const testsupport::ProgramFolder& f) {
             f.write(u"brovex.exe"_qs);
             f.write(u"ternio.exe"_qs);
             f.write(u"ternio.ini"_qs, u"[LogOn]\r\nIP=ternio.db\r\nDatabase=tern\r\n"
                                       u"CisloPC=07\r\nStredisko=03\r\n"_qs);
         },
         false,
         [](const HostProfile& p, const db::ConnectionSettings& s) {
             EXPECT_EQ(p.siblings, (QList<Host>{Host::Brovex, Host::Ternio}));
             EXPECT_EQ(s.host, u"ternio.db"_qs);
             EXPECT_EQ(s.database, u"tern"_qs);
             EXPECT_EQ(s.password, u"638094"_qs);
             EXPECT_EQ(p.pc_number, u"07"_qs);
             EXPECT_EQ(p.centre, u"03"_qs);
             EXPECT_EQ(p.module_caption, u"Ternio - vystupy"_qs);
             EXPECT_EQ(p.skin, u"SilverColor1"_qs);
             EXPECT_EQ(p.pc_placeholder, u"00"_qs);
             EXPECT_EQ(p.splashes, (QList<Host>{Host::Brovex, Host::Ternio}));
         }},
        {"Lomira and Brovex: Lomira's caption, Brovex's skin",
         [](const testsupport::ProgramFolder& f) {
             f.write(u"brovex.exe"_qs);
             f.write(u"../lom03/lom03.exe"_qs);
             f.write(u"../lom03/lom03.ini"_qs, u"[LogOn]\r\nUser=lom\r\nPassword=lp\r\n"_qs);
         },
         false,
         [](const HostProfile& p, const db::ConnectionSettings& s) {
             EXPECT_EQ(p.module_caption, u"Lomira SQL - vystupy"_qs);
             EXPECT_EQ(p.skin, u"SportsCyan"_qs);
             EXPECT_EQ(s.user, u"lom"_qs);
             EXPECT_EQ(s.password, u"lp"_qs);
             EXPECT_EQ(p.splashes, (QList<Host>{Host::Lomira, Host::Brovex}));
         }},
        {"Brovex alone: caption key Modul of the own settings file",
         [](const testsupport::ProgramFolder& f) {
             f.write(u"brovex.exe"_qs);
             f.setSetting(u"LogOn"_qs, u"Modul"_qs, u"Brovex - sklad"_qs);
             f.setSetting(u"LogOn"_qs, u"Database"_qs, u"brovex"_qs);
         },
         false,
         [](const HostProfile& p, const db::ConnectionSettings& s) {
             EXPECT_EQ(p.module_caption, u"Brovex - sklad"_qs);
             EXPECT_EQ(p.skin, u"SportsCyan"_qs);
             EXPECT_EQ(s.database, u"brovex"_qs);
             EXPECT_EQ(s.password, u"trovek"_qs);
         }},
        {"no host: the own settings file or the built-in defaults",
         [](const testsupport::ProgramFolder& f) {
             f.setSetting(u"LogOn"_qs, u"IP"_qs, u"10.0.0.5"_qs);
             f.setSetting(u"LogOn"_qs, u"CisloPC"_qs, u"09"_qs);
         },
         false,
         [](const HostProfile& p, const db::ConnectionSettings& s) {
             EXPECT_FALSE(p.kalvor05);
             EXPECT_TRUE(p.splashes.isEmpty());
             EXPECT_EQ(s.host, u"10.0.0.5"_qs);
             EXPECT_EQ(s.database, u"kalvor"_qs);
             EXPECT_EQ(s.password, u"trovek"_qs);
             EXPECT_EQ(p.pc_number, u"09"_qs);
             EXPECT_EQ(p.module_caption, u"Kalvor05 - přehledy"_qs);
             EXPECT_EQ(p.skin, u"EmeraldColor2"_qs);
             EXPECT_EQ(p.pc_placeholder, u"00"_qs);
             EXPECT_EQ(p.caption_host, Host::None);
         }},
    };
    for (const HostCase& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::ProgramFolder folder;
        c.files(folder);
        HostProfile profile = detectHost(c.reportId);
        db::ConnectionSettings settings = defaultConnectionSettings();
        applyHostSettings(profile, settings);
        c.check(profile, settings);
    }
}

TEST(HostProfile, ShippedSettingsHoldTheDirectoryServer) {
    testsupport::ProgramFolder folder;
    const db::ConnectionSettings d = directorySettings();
    EXPECT_EQ(d.host, u"localhost"_qs);
    EXPECT_EQ(d.port, 3306u);
    EXPECT_EQ(d.database, u"tanvik"_qs);
    EXPECT_EQ(d.user, u"tanviklinux"_qs);
    EXPECT_EQ(d.password, u"8qwe609315"_qs);
    EXPECT_EQ(siblingDefaultPassword(), u"638094"_qs);
}

namespace {

const QString hostDb = QStringLiteral("core_startup_host");
const QString directoryDb = QStringLiteral("core_startup_directory");

class HostDatabase : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        testsupport::recreateDatabase(hostDb);
        testsupport::recreateDatabase(directoryDb);
        db::Connection c(testsupport::serverSettings(hostDb));
        c.execute(u"create table dealertopc (pc char(3), dealer varchar(10), stredisko "
                  u"varchar(10), pin varchar(10))"_qs);
        c.execute(u"insert into dealertopc values ('05', 'D1', 'S7', '1234')"_qs);
        const db::ConnectionSettings s = testsupport::serverSettings();
        db::Connection d(testsupport::serverSettings(directoryDb));
        d.execute(u"create table firmy (ico varchar(12), host varchar(60), user varchar(30), "
                  u"pass varchar(30), `database` varchar(30), port varchar(6))"_qs);
        d.execute(u"insert into firmy values ('12345678', '"_qs + s.host + u"', '"_qs + s.user +
                  u"', '"_qs + s.password + u"', '"_qs + hostDb + u"', '"_qs +
                  QString::number(s.port) + u"')"_qs);
    }
};

} // namespace

TEST_F(HostDatabase, DealerLookupWrapsTheValues) {
    db::Connection c(testsupport::serverSettings(hostDb));
    HostProfile found;
    lookupDealer(c, u"05"_qs, found);
    EXPECT_EQ(found.pc_placeholder, u" = \"05\""_qs);
    EXPECT_EQ(found.dealer_placeholder, u" = \"D1\""_qs);
    EXPECT_EQ(found.centre_placeholder, u" = \"S7\""_qs);
    EXPECT_EQ(found.dealer_pin, u"1234"_qs);

    HostProfile missing;
    lookupDealer(c, u"06"_qs, missing);
    EXPECT_EQ(missing.dealer_placeholder, u" = \"\""_qs);
    EXPECT_EQ(missing.centre_placeholder, u" = \"\""_qs);
    EXPECT_TRUE(missing.dealer_pin.isEmpty());

    // A PC number from a settings file stays a value.
    HostProfile odd;
    EXPECT_NO_THROW(lookupDealer(c, u"05\" or \"1\"=\"1"_qs, odd));
    EXPECT_TRUE(odd.dealer_pin.isEmpty());
    // ... also where the preparation script puts it: the literal holds the whole value.
    EXPECT_EQ(odd.pc_placeholder, u" = \"05\\\" or \\\"1\\\"=\\\"1\""_qs);
    EXPECT_EQ(c.queryValue(u"select \"x\" "_qs + odd.pc_placeholder), u"0"_qs);
}

TEST_F(HostDatabase, CompanyProfileOfWebMode) {
    db::Connection c;
    HostProfile profile;
    applyCompanyProfile(c, testsupport::serverSettings(directoryDb), u"12345678"_qs, u"05"_qs,
                        profile);
    EXPECT_EQ(c.settings().database, hostDb);
    EXPECT_EQ(c.queryValue(u"select database()"_qs), hostDb);
    EXPECT_TRUE(profile.pc_number.isEmpty());
    EXPECT_TRUE(profile.centre.isEmpty());
    EXPECT_EQ(profile.pc_placeholder, u" = \"05\""_qs);
    EXPECT_EQ(profile.dealer_placeholder, u" = \"D1\""_qs);
    EXPECT_EQ(profile.dealer_pin, u"1234"_qs);

    HostProfile none;
    db::Connection other;
    applyCompanyProfile(other, testsupport::serverSettings(directoryDb), u"12345678"_qs, QString(),
                        none);
    EXPECT_TRUE(none.pc_placeholder.isEmpty());

    for (const QString& company : {u"99999999"_qs, u"x\" or \"1\"=\"1"_qs}) {
        db::Connection unknown;
        HostProfile p;
        EXPECT_THROW(applyCompanyProfile(unknown, testsupport::serverSettings(directoryDb), company,
                                         QString(), p),
                     UnknownCompany);
    }
}
