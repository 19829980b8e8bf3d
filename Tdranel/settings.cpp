#include "Tdranel/settings.h"

#include "common/inifile.h"
#include "common/paths.h"

using namespace Qt::StringLiterals;

namespace tdranel {
namespace {

const QString logOn = u"LogON"_s;
const QString folders = u"Fmozno"_s;

} // namespace

QString copyFolder(const QString& value) {
    QString folder = common::programPath(value);
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}

Settings readSettings(const QString& programFolder) {
    const common::IniFile ini(programFolder + u"dranel.ini"_s);
    const common::IniFile own(programFolder + u"Tdranel.INI"_s);
    Settings s;
    db::ConnectionSettings& c = s.connection;
    c.host = ini.value(logOn, u"IP"_s, u"localhost"_s);
    c.user = ini.value(logOn, u"User"_s, u"dranel"_s);
    c.password = ini.value(logOn, u"Password"_s, own.value(u"Defaults"_s, u"Password"_s));
    const int port = ini.intValue(logOn, u"SQLport"_s, 3306);
    c.port = port >= 1 && port <= 65535 ? unsigned(port) : 3306u;
    c.database = ini.value(logOn, u"Database"_s, u"dranel"_s);
    s.pcNumber = ini.value(logOn, u"CisloPC"_s, u"00"_s);
    s.deliveryNoteFolder = copyFolder(ini.value(folders, u"DirectoryEdit3_Text"_s, u"c:"_s));
    s.invoiceFolder = copyFolder(ini.value(folders, u"DirectoryEdit2_Text"_s, u"C:\\"_s));
    s.pdfA = own.intValue(u"Doklady"_s, u"PdfA"_s, 0) == 1;
    return s;
}

} // namespace tdranel
