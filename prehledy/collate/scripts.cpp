/*
 * Reads cp1250 script files, hands them to the script processor or the main query, and picks a
 * table name out of SQL text. The files go through loadScriptFile, so an unreadable one throws
 * before its text reaches either of them.
 */
#include "prehledy/collate/scripts.h"

#include "common/codec.h"
#include "common/text.h"
#include "db/query.h"
#include "db/script_processor.h"

using namespace Qt::StringLiterals;

namespace prehledy {

ScriptFileError::ScriptFileError(const QString& path)
    : common::Error(u"Soubor nelze načíst: "_s + path, common::Place::inFile(path)) {}

QString loadScriptFile(const QString& path) {
    bool ok = false;
    const QString text = common::readCp1250File(path, &ok);
    if (!ok)
        throw ScriptFileError(path);
    QString held;
    for (const QString& line : common::splitLines(text))
        held += line + u"\r\n"_s;
    return held;
}

bool prepareScripts(db::ScriptProcessor& processor, const QString& reportFolder) {
    // The file name is joined on as it is, so reportFolder has to end with a separator.
    processor.setScript(loadScriptFile(reportFolder + u"uvod.sql"_s));
    const bool run = processor.script().size() > openingScriptMinimum;
    if (run)
        processor.execute();
    processor.setScript(loadScriptFile(reportFolder + u"pripr.sql"_s));
    return run;
}

bool openMainQuery(db::Query& mainQuery, const QString& reportFolder) {
    mainQuery.close();
    mainQuery.setSql(QString());
    // When this load throws, the query is left closed and with empty SQL.
    mainQuery.setSql(loadScriptFile(reportFolder + u"dotaz.sql"_s));
    mainQuery.open();
    return !mainQuery.isEmpty();
}

QString findMainTable(const QString& sql) {
    QString text = sql;
    text.replace(u'\r', u' ');
    text.replace(u'\n', u' ');
    text += u' ';
    const qsizetype at = text.indexOf(u" from "_s);
    if (at < 0)
        return {};
    // " from " takes 6 characters; further blanks after it count towards the 30.
    QString name = text.mid(at + 6, 30);
    while (name.startsWith(u' '))
        name.remove(0, 1);
    const qsizetype blank = name.indexOf(u' ');
    return blank < 0 ? name : name.left(blank);
}

} // namespace prehledy
