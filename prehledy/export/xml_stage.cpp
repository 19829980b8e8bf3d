/*
 * Fills the XML templates of a report from database tables and writes the result as one file.
 * exportXml runs the report's script, picks the mode from the first body line, and lets
 * prefixModeOutput or tableModeOutput build the output lines. Both use the session's main query,
 * one statement after another, so a result has to be read to its end before the next SQL is set.
 * Parameters are filled in last, over the joined text, and the target file is written only when
 * the whole text is ready.
 */
#include "prehledy/export/xml_stage.h"

#include "prehledy/base/program_settings.h"
#include "prehledy/base/session.h"
#include "prehledy/export/export_error.h"
#include "prehledy/export/xml_filling.h"
#include "prehledy/ui/texts.h"
#include "prehledy/ui/wait_cursor.h"

#include "common/codec.h"
#include "common/files.h"
#include "common/regional.h"
#include "db/error.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace prehledy::exports {
namespace {

QStringList templateLines(const QString& path) {
    return common::splitLines(common::readCp1250File(path));
}

// A field's value in the system's regional form: the Czech forms of the desktops the
// interfaces reading these files were written for (dates 15.01.2026, decimals 1250,5), NULL
// empty; texts and whole numbers as the database layer gives them.
QString regionalValue(const db::Query& query, int index) {
    if (query.isNull(index))
        return QString();
    switch (query.field(index).kind) {
    case db::FieldKind::Date: {
        const QDate date = query.value(index).toDate();
        // A value that does not convert to a valid date keeps the text the database gives instead
        // of becoming empty.
        return date.isValid() ? common::regionalDate(date) : query.text(index);
    }
    case db::FieldKind::DateTime: {
        const QDateTime stamp = query.value(index).toDateTime();
        return stamp.isValid() ? common::regionalDateTime(stamp) : query.text(index);
    }
    case db::FieldKind::Decimal:
    case db::FieldKind::Float:
        return common::regionalDecimal(query.text(index));
    default:
        return query.text(index);
    }
}

RowValues currentRow(const db::Query& query) {
    RowValues row;
    row.names = query.fieldNames();
    // Past the end of the result each field still gets an empty text, so names and values stay
    // equally long and the placeholders of an empty table are filled with nothing.
    for (int i = 0; i < query.fieldCount(); ++i)
        row.values << (query.eof() ? QString() : regionalValue(query, i));
    return row;
}

// The table that a template text names, when it exists; empty otherwise. The test query is
// kept apart from the stage's query and reads no rows.
TableExists probeOn(db::Connection& connection) {
    // The returned function holds the connection by reference and must not outlive it.
    return [&connection](const QString& table) {
        try {
            // The server has to resolve the table name even for "limit 0", so a missing table
            // fails in open(). Any db::Error counts as "no such table", whatever its cause.
            db::Query probe(connection, u"select * from "_s + table + u" limit 0"_s);
            probe.open();
        } catch (const db::Error&) {
            return false;
        }
        return true;
    };
}

QString tableOf(db::Connection& connection, const QString& text) {
    return namedTable(text, probeOn(connection));
}

// Head or foot of the prefix mode: one text, filled from the first row of the table it names.
QString filledBlock(db::Query& query, const QStringList& lines) {
    QString text = joinedWithLineEnds(lines);
    const QString table = tableOf(query.connection(), text);
    // Without a table the text goes back with its placeholders; those of parameters are still
    // filled later in exportXml.
    if (table.isEmpty())
        return text;
    query.setSql(u"select * from "_s + table);
    query.open();
    query.first();
    // The prefix goes first: "%zak_jmeno%" becomes "%jmeno%", which then matches the field jmeno.
    text = fillFields(removePrefix(text, table), currentRow(query));
    query.close();
    return text;
}

// Each body line is repeated for all rows of its own table before the next line begins: two lines
// over tables of 3 and 2 rows give 5 lines, the first 3 from the first table.
QStringList prefixModeOutput(db::Query& query, const QStringList& head, const QStringList& body,
                             const QStringList& foot) {
    QStringList output;
    for (const QString& line : body) {
        // A line that names no table leaves the statement incomplete: its error ends the run.
        const QString table = tableOf(query.connection(), line);
        query.setSql(u"select * from "_s + table);
        query.open();
        const QString unprefixed = removePrefix(line, table);
        for (query.first(); !query.eof(); query.next())
            output << fillFields(unprefixed, currentRow(query));
        query.close();
    }
    // Head and foot are filled after the body because filledBlock sets new SQL on the same query,
    // which the loop above has closed by then.
    output.prepend(filledBlock(query, head));
    output.append(filledBlock(query, foot));
    return output;
}

// Only the body is repeated here, once per row of the table. Head and foot get no field values,
// just the parameters that exportXml fills in later. The query is still open on return; exportXml
// closes it.
QStringList tableModeOutput(db::Query& query, const QString& table, const QStringList& head,
                            const QStringList& body, const QStringList& foot) {
    QStringList output;
    query.setSql(u"select * from "_s + table);
    query.open();
    const QString bodyText = joinedWithLineEnds(body);
    // The filled block is cut back into lines because exportXml ends each element of the output
    // with CR LF.
    for (query.first(); !query.eof(); query.next())
        output << common::splitLines(fillFields(bodyText, currentRow(query)));
    // The head goes in as one element that already ends each of its lines with CR LF, so the final
    // joining adds an empty line after it. The foot goes in line by line and gets none.
    output.prepend(joinedWithLineEnds(head));
    output << foot;
    return output;
}

} // namespace

void exportXml(Session& session, RunContext& context) {
    session.setStatusText(texts::stageXml.czech);

    const QString& folder = context.report_folder;
    const QStringList head = templateLines(folder + u"xml_hlava.txt"_s);
    const QStringList foot = templateLines(folder + u"xml_pata.txt"_s);
    const QStringList body = templateLines(folder + u"xml_telo.txt"_s);

    db::ScriptProcessor& processor = session.processor();
    processor.setScript(common::readCp1250File(folder + u"xml_sql.sql"_s));
    // The script runs before the mode is chosen, so tables it creates are there when xmlMode and
    // the fill functions look for them. A blank script is skipped.
    if (!processor.script().trimmed().isEmpty()) {
        WaitCursor wait;
        processor.execute();
    }

    // body.first() below needs at least one line. The script has already run when this throws.
    if (body.isEmpty())
        throw ExportError({u"Šablona těla výstupu XML (xml_telo.txt) je prázdná"_s,
                           u"The body template of the XML output (xml_telo.txt) is empty"_s},
                          common::Place::inFile(folder + u"xml_telo.txt"_s));

    db::Query& query = session.mainQuery();
    QStringList output;
    switch (xmlMode(body.first(), context.xml_table, probeOn(query.connection()))) {
    case XmlMode::Prefix:
        output = prefixModeOutput(query, head, body, foot);
        break;
    case XmlMode::Table:
        output = tableModeOutput(query, context.xml_table, head, body, foot);
        break;
    case XmlMode::DefinitionError:
        // A definition error does not throw: the line becomes the content of the file and the run
        // goes on.
        output = QStringList{definitionErrorLine};
        break;
    }

    // Filling the joined text lets head, body and foot hold parameter placeholders in both modes.
    const QString text = fillParameters(joinedWithLineEnds(output), context.export_parameters);

    if (context.xml_path.trimmed().isEmpty())
        throw ExportError({u"Výstup XML nemá název souboru (xml_cesta je prázdná)"_s,
                           u"The XML output has no file name (xml_cesta is empty)"_s});
    const QString path = outsidePath(context.xml_path, session.options().english);
    const QString folderOfFile = QFileInfo(path).absolutePath();
    // The folder is created first because the file is written into it; the error carries the
    // folder's problem in both languages.
    if (!common::createFolder(folderOfFile))
        throw ExportError({u"Složku %1 pro výstup XML nelze vytvořit: %2"_s.arg(
                               folderOfFile, common::folderProblem(folderOfFile, false)),
                           u"Cannot create the folder %1 of the XML output: %2"_s.arg(
                               folderOfFile, common::folderProblem(folderOfFile, true))},
                          common::Place::inFile(path));
    if (!common::writeFileAtomically(path, text.toUtf8()))
        throw ExportError(
            {u"Soubor %1 nelze zapsat (plný disk nebo chybí právo zápisu)"_s.arg(path),
             u"Cannot write the file %1 (disk full or no right to write)"_s.arg(path)},
            common::Place::inFile(path));

    // Closes what the table mode left open and leaves the main query without SQL. exportXls falls
    // back on that SQL when the report has no XLS query, so the order of the two stages matters.
    query.close();
    query.setSql(QString());
}

} // namespace prehledy::exports
