/*
 * Works out which host application surrounds the program and fills one HostProfile and the
 * connection settings from it. Outside web mode detectHost comes first, because applyHostSettings
 * relies on the host flag, the sibling list and the raw PC number it leaves in the profile;
 * needsDealerLookup then tells whether lookupDealer has to fetch the placeholders from the
 * database. In web mode applyCompanyProfile takes the connection from the directory server instead
 * and calls lookupDealer itself when a workstation number was given.
 */
#include "prehledy/startup/host_profile.h"

#include "prehledy/base/host_skins.h"
#include "prehledy/base/program_settings.h"

#include "common/inifile.h"
#include "common/paths.h"
#include "db/query.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace prehledy {
namespace {

const QString logOn = u"LogOn"_s;

bool exists(const char16_t* relativeName) {
    return QFileInfo::exists(common::programPath(QString::fromUtf16(relativeName)));
}

// The sibling executables that exist, in the order Brovex, Lomira, Ternio, DRANEL.
QList<Host> findSiblings() {
    // The order matters beyond this list: applyHostSettings walks it and lets a later host's
    // settings file override an earlier one's.
    QList<Host> found;
    if (exists(u"brovex.exe"))
        found << Host::Brovex;
    if (exists(u"..\\lom03\\lom03.exe"))
        found << Host::Lomira;
    if (exists(u"ternio.exe"))
        found << Host::Ternio;
    if (exists(u"dranel.exe"))
        found << Host::Dranel;
    return found;
}

// Reads IP, User, SQLport and Database of section LogOn, each with the current value as its
// default; Password with the given default.
void readConnection(const common::IniFile& ini, db::ConnectionSettings& settings,
                    const QString& passwordDefault) {
    // With the current value as default, a key missing from this file keeps what an earlier file
    // or the built-in defaults gave.
    settings.host = ini.value(logOn, u"IP"_s, settings.host);
    // The password alone takes its default from the caller, so a sibling's file without one does
    // not inherit the password read before it.
    settings.password = ini.value(logOn, u"Password"_s, passwordDefault);
    settings.user = ini.value(logOn, u"User"_s, settings.user);
    settings.port = static_cast<unsigned int>(
        ini.intValue(logOn, u"SQLport"_s, static_cast<int>(settings.port)));
    settings.database = ini.value(logOn, u"Database"_s, settings.database);
}

} // namespace

UnknownCompany::UnknownCompany(const QString& companyId)
    : common::Error(u"Neznámá firma: "_s + companyId) {
    setEnglish(u"Unknown company: "_s + companyId);
}

HostProfile detectHost(bool reportIdGiven) {
    HostProfile profile;
    const QString kalvorIni = common::programPath(u"..\\kalvor05.ini"_s);
    profile.kalvor05 = QFileInfo::exists(kalvorIni);
    // This host excludes the siblings: the early return leaves their list empty, and none of their
    // splashes is added.
    if (profile.kalvor05) {
        profile.raw_pc_number = common::IniFile(kalvorIni).value(logOn, u"CisloPC"_s);
        if (!reportIdGiven)
            profile.splashes << Host::Kalvor05;
        return profile;
    }
    profile.siblings = findSiblings();
    // Splashes have their own order, Lomira before Brovex, although findSiblings lists Brovex
    // first.
    for (Host host : {Host::Lomira, Host::Brovex, Host::Ternio, Host::Dranel})
        if (profile.siblings.contains(host))
            profile.splashes << host;
    // Without the host's file there is no number to read; applyHostSettings later uses this value
    // as the PC placeholder.
    profile.raw_pc_number = u"00"_s;
    return profile;
}

void applyHostSettings(HostProfile& profile, db::ConnectionSettings& settings) {
    const QString firstFile =
        profile.kalvor05 ? common::programPath(u"..\\kalvor05.ini"_s) : ownSettingsPath();
    const common::IniFile first(firstFile);
    // Passing the current password as its own default keeps the built-in one when the first file
    // has none.
    readConnection(first, settings, settings.password);
    profile.settings_file = firstFile;
    profile.pc_number = first.value(logOn, u"CisloPC"_s, u"xx"_s);
    profile.centre = first.value(logOn, u"Stredisko"_s, u"00"_s);

    // Returns before the sibling loop and without setting pc_placeholder, which lookupDealer sets
    // for this host.
    if (profile.kalvor05) {
        profile.caption_host = Host::Kalvor05;
        profile.skin = siblingSkin(Host::Kalvor05);
        return;
    }

    for (Host host : profile.siblings) {
        // Brovex has no settings file of its own here: the connection, number and centre from the
        // first file stay, and only the caption is read.
        if (host == Host::Brovex) {
            profile.module_caption = first.value(logOn, u"Modul"_s, u"Brovex - vystupy"_s);
        } else {
            // The last branch can only mean DRANEL, since Brovex was handled above.
            const char16_t* file = host == Host::Lomira   ? u"..\\lom03\\lom03.ini"
                                   : host == Host::Ternio ? u"ternio.ini"
                                                          : u"dranel.ini";
            const char16_t* caption = host == Host::Lomira   ? u"Lomira SQL - vystupy"
                                      : host == Host::Ternio ? u"Ternio - vystupy"
                                                             : u"DRANEL - vystupy";
            const common::IniFile ini(common::programPath(QString::fromUtf16(file)));
            // Read over the values gathered so far. With Lomira and Ternio both present, a User in
            // ternio.ini replaces the one from lom03.ini, and a missing User keeps it; a missing
            // Password gives the sibling default, not Lomira's password.
            readConnection(ini, settings, siblingDefaultPassword());
            profile.settings_file = ini.path();
            // Unlike the connection values, a missing number or centre falls back to the fixed
            // text and not to the previous file's value.
            profile.pc_number = ini.value(logOn, u"CisloPC"_s, u"xx"_s);
            profile.centre = ini.value(logOn, u"Stredisko"_s, u"00"_s);
            profile.module_caption = ini.value(logOn, u"Modul"_s, QString::fromUtf16(caption));
        }
        // The last host of the list wins here, but the skin below has another order: with Brovex
        // and Lomira present the caption host is Lomira and the skin is Brovex's.
        profile.caption_host = host;
    }
    // The skin follows the order Lomira, Brovex, Ternio, DRANEL, a later find winning.
    for (Host host : {Host::Lomira, Host::Brovex, Host::Ternio, Host::Dranel})
        if (profile.siblings.contains(host))
            profile.skin = siblingSkin(host);
    // Stored bare, as "00" without the equals sign and quotes that lookupDealer puts around its
    // values.
    profile.pc_placeholder = profile.raw_pc_number;
}

bool needsDealerLookup(const HostProfile& profile) {
    return profile.kalvor05 && !profile.raw_pc_number.isEmpty();
}

// Does no escaping, so the caller passes a value already quoted by the connection; 07 becomes =
// "07" with a blank in front.
QString wrapPlaceholder(const QString& value) {
    return u" = \""_s + value + u"\""_s;
}

void lookupDealer(db::Connection& connection, const QString& pc, HostProfile& profile) {
    connection.connect(); // the escaping is the connection's own
    db::Query query(connection,
                    u"select * from dealertopc where pc = \""_s + connection.quote(pc) + u"\""_s);
    query.open();
    // Without a row the dealer fields keep what they held, and the placeholders below are built
    // from that.
    if (!query.isEmpty()) {
        profile.dealer = query.text(u"dealer"_s);
        profile.dealer_centre = query.text(u"stredisko"_s);
        profile.dealer_pin = query.text(u"pin"_s);
    }
    // The values go into the preparation script inside the double quotes: escaped, so that a
    // quote in a PC number or a dealer cannot end the literal.
    profile.pc_placeholder = wrapPlaceholder(connection.quote(pc));
    profile.dealer_placeholder = wrapPlaceholder(connection.quote(profile.dealer));
    profile.centre_placeholder = wrapPlaceholder(connection.quote(profile.dealer_centre));
}

void applyCompanyProfile(db::Connection& connection, const db::ConnectionSettings& directory,
                         const QString& companyId, const QString& webPc, HostProfile& profile) {
    // The connection may still be open to another server; it is closed before its settings are
    // exchanged.
    connection.disconnect();
    connection.setSettings(directory);
    // Starts as a copy of the directory's settings, so whatever the row does not supply carries
    // over.
    db::ConnectionSettings company = directory;
    connection.connect();
    {
        // The inner block ends the query's life before the connection it reads from is closed.
        db::Query query(connection, u"select * from firmy where ico = \""_s +
                                        connection.quote(companyId) + u"\""_s);
        query.open();
        if (query.isEmpty())
            throw UnknownCompany(companyId);
        bool portOk = false;
        const uint port = query.text(u"port"_s).trimmed().toUInt(&portOk);
        // A row whose port is not a number is reported just like a missing company.
        if (!portOk)
            throw UnknownCompany(companyId);
        company.host = query.text(u"host"_s);
        company.port = port;
        company.database = query.text(u"database"_s);
        company.user = query.text(u"user"_s);
        company.password = query.text(u"pass"_s);
        // A socket set for the directory server must not carry over to the company's host.
        company.socket.clear();
    }
    connection.disconnect();
    // Only the settings change here. Without a workstation number the function returns with the
    // connection closed, and the caller has to open it; otherwise lookupDealer does.
    connection.setSettings(company);

    // The number and centre of a workstation's settings files do not apply to a company's web run.
    profile.pc_number.clear();
    profile.centre.clear();
    if (!webPc.isEmpty())
        lookupDealer(connection, webPc, profile);
}

} // namespace prehledy
