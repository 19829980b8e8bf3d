#include "prehledy/collate/remote_copy.h"

#include "common/codec.h"
#include "common/paths.h"
#include "common/site.h"
#include "common/text.h"
#include "db/query.h"
#include "db/row_editor.h"
#include "db/script_processor.h"

using namespace Qt::StringLiterals;

namespace prehledy {
namespace {

// Points the processor back at the main connection and disconnects the second one.
struct Restore {
    db::ScriptProcessor& processor;
    db::Connection& main;
    db::Connection& second;
    ~Restore() {
        // The processor leaves the second connection before that one is closed.
        processor.setConnection(main);
        second.disconnect();
    }
};

} // namespace

void copyRemoteTable(const RemoteCopy& copy, db::Connection& main, db::Connection& second,
                     db::ScriptProcessor& processor) {
    const QStringList lines = common::splitLines(copy.connect_sql);
    auto line = [&](int index) {
        if (index >= lines.size())
            throw RemoteCopyError(u"connect_sql: chybí řádek "_s + QString::number(index));
        return lines[index];
    };
    db::ConnectionSettings settings = second.settings();
    settings.host = line(0);
    bool portOk = false;
    settings.port = line(1).trimmed().toUInt(&portOk);
    if (!portOk)
        throw RemoteCopyError(u"connect_sql: port není číslo: "_s + line(1));
    settings.database = line(2);
    settings.user = line(3);
    settings.password = line(4);
    settings.socket.clear();
    second.disconnect();
    second.setSettings(settings);

    Restore restore{processor, main, second};
    processor.setConnection(second);
    processor.execute(copy.connect_query);

    bool found = false;
    const QString structurePath = common::dataFile(u"sql\\struktura.sql"_s);
    QString structure = common::readCp1250File(structurePath, &found);
    if (!found)
        throw RemoteCopyError(u"Soubor nelze načíst: "_s + structurePath);
    structure = common::replaceAll(structure, u"%databaze%"_s, settings.database);
    structure = common::replaceAll(structure, u"%tabulka%"_s, copy.connect_table);
    processor.execute(structure);
    processor.setConnection(main);

    const QString create = second.queryValue(u"select prikaz from _struktura "_s);
    main.execute(u"drop table if exists "_s + copy.connect_table);
    if (!create.isEmpty())
        main.execute(create);

    db::Query source(second, u"select * from "_s + copy.connect_table);
    source.open();
    db::TableEditor target(main, copy.connect_table);
    for (source.first(); !source.eof(); source.next())
        target.copyCurrentRow(source);
    source.close();
}

} // namespace prehledy
