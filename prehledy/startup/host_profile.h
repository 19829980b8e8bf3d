#pragma once
// Which host application is beside the program and what it gives: the connection settings,
// the PC number and centre, the captions, the skin and the script placeholders.

#include "prehledy/base/host.h"

#include "common/error.h"
#include "db/connection.h"

#include <QString>

namespace prehledy {

// Early host detection (not in web mode): which host files exist, the raw PC number and the
// splashes to show (the host's one only when no report identifier was given).
HostProfile detectHost(bool reportIdGiven);

// Host profile and connection settings (not in web mode), steps without the database:
// reads the settings files into profile and settings (settings hold the built-in defaults
// on entry), sets caption, skin and, without "..\kalvor05.ini", the PC placeholder.
void applyHostSettings(HostProfile& profile, db::ConnectionSettings& settings);

// True when the dealer lookup is to be made (a Kalvor05 host with a PC number).
bool needsDealerLookup(const HostProfile& profile);

// Looks the PC up in table dealertopc (the value escaped) and sets dealer_pin and the three
// placeholders, each wrapped as ` = "value"`. A missing row wraps empty values. Throws db::Error.
void lookupDealer(db::Connection& connection, const QString& pc, HostProfile& profile);

// The placeholder form of a value: blank, "=", blank and the value in double quotes.
QString wrapPlaceholder(const QString& value);

// Company profile of web mode: connects to the directory server, reads the company's
// connection from table firmy (company_id escaped), points connection at it and, with a
// web_pc, looks the dealer up over it. An unknown company throws UnknownCompany ("Neznámá
// firma: " and the identifier; "Unknown company: " under /aj); database errors throw db::Error.
class UnknownCompany : public common::Error {
public:
    explicit UnknownCompany(const QString& companyId);
};
void applyCompanyProfile(db::Connection& connection, const db::ConnectionSettings& directory,
                         const QString& companyId, const QString& webPc, HostProfile& profile);

} // namespace prehledy
