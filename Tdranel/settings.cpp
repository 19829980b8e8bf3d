/*
 * Builds the Settings from two ini files: connection, workstation number and copy folders from
 * dranel.ini, a fallback password and the PdfA switch from Tdranel.INI. A copy folder that cannot
 * be mapped does not stop the reading; its problem text travels along, and documents can still be
 * stored without a copy.
 */
#include "Tdranel/settings.h"

#include "common/inifile.h"
#include "common/paths.h"

using namespace Qt::StringLiterals;

namespace tdranel {
namespace {

const QString logOn = u"LogON"_s;
const QString folders = u"Fmozno"_s;

} // namespace

CopyFolder copyFolder(const common::DriveMap& drives, const QString& value,
                      const QString& programFolder) {
    CopyFolder folder;
    try {
        folder.path = drives.map(value, programFolder);
        // The generator appends the file name directly to the path, so the slash is required.
        if (!folder.path.endsWith(u'/'))
            folder.path += u'/';
    } catch (const common::UnmappedPathError& e) {
        // The path stays empty here, so users must look at problem before path.
        folder.problem = e.wording(false);
        if (folder.problem.endsWith(u'.')) // the caller ends the sentence
            folder.problem.chop(1);
    }
    return folder;
}

Settings readSettings(const QString& programFolder) {
    const common::IniFile ini(common::resolveName(u"dranel.ini"_s, programFolder));
    const common::IniFile own(common::resolveName(u"Tdranel.INI"_s, programFolder));
    Settings s;
    db::ConnectionSettings& c = s.connection;
    c.host = ini.value(logOn, u"IP"_s, u"localhost"_s);
    c.user = ini.value(logOn, u"User"_s, u"dranel"_s);
    c.password = ini.value(logOn, u"Password"_s, own.value(u"Defaults"_s, u"Password"_s));
    const int port = ini.intValue(logOn, u"SQLport"_s, 3306);
    // Checked while still signed: -1 or 70000 becomes 3306 instead of being converted to a
    // meaningless port.
    c.port = port >= 1 && port <= 65535 ? unsigned(port) : 3306u;
    c.database = ini.value(logOn, u"Database"_s, u"dranel"_s);
    s.pcNumber = ini.value(logOn, u"CisloPC"_s, u"00"_s);
    const common::DriveMap drives(ini);
    const CopyFolder dl =
        copyFolder(drives, ini.value(folders, u"DirectoryEdit3_Text"_s, u"c:"_s), programFolder);
    const CopyFolder fa =
        copyFolder(drives, ini.value(folders, u"DirectoryEdit2_Text"_s, u"C:\\"_s), programFolder);
    s.deliveryNoteFolder = dl.path;
    s.deliveryNoteFolderProblem = dl.problem;
    s.invoiceFolder = fa.path;
    s.invoiceFolderProblem = fa.problem;
    s.pdfA = own.intValue(u"Doklady"_s, u"PdfA"_s, 0) == 1;
    return s;
}

} // namespace tdranel
