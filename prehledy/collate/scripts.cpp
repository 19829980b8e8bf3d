#include "prehledy/collate/scripts.h"

#include "common/codec.h"
#include "common/text.h"
#include "db/query.h"
#include "db/script_processor.h"

namespace prehledy {

ScriptFileError::ScriptFileError(const QString& path)
    : common::Error(u"Soubor nelze načíst: "_qs + path, common::Place::inFile(path)) {}

QString loadScriptFile(const QString& path) {
    bool ok = false;
    const QString text = common::readCp1250File(path, &ok);
    if (!ok)
        throw ScriptFileError(path);
    QString held;
    for (const QString& line : common::splitLines(text))
        held += line + u"\r\n"_qs;
    return held;
}

bool prepareScripts(db::ScriptProcessor& processor, const QString& reportFolder) {
    processor.setScript(loadScriptFile(reportFolder + u"uvod.sql"_qs));
    const bool run = processor.script().size() > openingScriptMinimum;
    if (run)
        processor.execute();
    processor.setScript(loadScriptFile(reportFolder + u"pripr.sql"_qs));
    return run;
}

bool openMainQuery(db::Query& mainQuery, const QString& reportFolder) {
    mainQuery.close();
    mainQuery.setSql(QString());
    mainQuery.setSql(loadScriptFile(reportFolder + u"dotaz.sql"_qs));
    mainQuery.open();
    return !mainQuery.isEmpty();
}

QString findMainTable(const QString& sql) {
    QString text = sql;
    text.replace(u'\r', u' ');
    text.replace(u'\n', u' ');
    text += u' ';
    const qsizetype at = text.indexOf(u" from "_qs);
    if (at < 0)
        return {};
    QString name = text.mid(at + 6, 30);
    while (name.startsWith(u' '))
        name.remove(0, 1);
    const qsizetype blank = name.indexOf(u' ');
    return blank < 0 ? name : name.left(blank);
}

void rewriteWithoutDiacritics(db::Query& query, const QString& mainTable) {
    // The table name as the query's fields carry it (a database prefix and backticks dropped).
    QString table = mainTable;
    table.remove(u'`');
    table = table.section(u'.', -1);
    QList<int> columns;
    for (int i = 0; i < query.fieldCount(); ++i) {
        const db::Field& field = query.field(i);
        const bool ofTable = field.orgTable.compare(table, Qt::CaseInsensitive) == 0 ||
                             field.table.compare(table, Qt::CaseInsensitive) == 0;
        if (field.isPlainText() && ofTable)
            columns << i;
    }
    if (columns.isEmpty())
        return;
    for (query.first(); !query.eof(); query.next())
        for (int column : columns)
            if (!query.isNull(column))
                query.setValue(column, common::withoutDiacritics(query.text(column)));
    query.first();
}

} // namespace prehledy
