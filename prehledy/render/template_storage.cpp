#include "prehledy/render/template_storage.h"

#include "common/files.h"
#include "common/paths.h"
#include "common/site.h"
#include "db/connection.h"
#include "db/query.h"
#include "db/row_editor.h"

#include <QFile>
#include <QSaveFile>
#include <QVariant>

using namespace Qt::StringLiterals;

namespace prehledy::render {
namespace {

void writeBlob(const db::Query& query, const QString& column, const QString& file) {
    const QByteArray bytes = query.bytes(column);
    // Through a temporary name: a failed write leaves no half template behind.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        throw TemplateFileError(u"Nelze vytvořit soubor "_s + file + u": "_s + out.errorString());
    // The file takes its final name in `commit`; after a short write or a failed commit the
    // temporary file is dropped and an existing file keeps its old content.
    if (out.write(bytes) != bytes.size() || !out.commit())
        throw TemplateFileError(u"Chyba zápisu souboru "_s + file + u": "_s + out.errorString());
}

void templateToFile(const db::Query& query, const QString& column, const QString& defaultName,
                    const QString& file) {
    if (query.isNull(column)) {
        // A missing default template copies nothing; rendering then uses what the folder holds.
        // One that is there but cannot be copied whole (a full disk, a file-size limit) is an
        // error of its own: a cut template would fail later without its cause.
        const QString source = common::dataFile(defaultName);
        if (!common::copyFile(source, file) && QFile::exists(source))
            throw TemplateFileError(u"Chyba zápisu souboru "_s + file + u": "_s + source);
        return;
    }
    writeBlob(query, column, file);
}

void fileToTemplate(db::Connection& connection, const QString& table, const db::Query& query,
                    const QString& column, const QString& file) {
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        throw TemplateFileError(u"Nelze otevřít soubor "_s + file + u": "_s + in.errorString());
    const QByteArray bytes = in.readAll();
    in.close();
    db::TableEditor editor(connection, table);
    // An empty file is stored as an empty value, not as NULL.
    editor.writeBlob({{u"id"_s, query.value(u"id"_s)}}, column,
                     bytes.isNull() ? QByteArray("") : bytes);
}

} // namespace

void zblobu(const db::Query& query, const QString& file) {
    templateToFile(query, u"sesta"_s, u"vzor.fr3"_s, file);
}

void zblobu2(const db::Query& query, const QString& file) {
    templateToFile(query, u"sesta_graf"_s, u"vzor_graf.fr3"_s, file);
}

void zblobupdf(const db::Query& query, const QString& column, const QString& file) {
    // There is no default for attachments, and a file already present under this name stays as it
    // was.
    if (query.isNull(column))
        return;
    writeBlob(query, column, file);
}

void doblobu(db::Connection& connection, const QString& table, const db::Query& query,
             const QString& file) {
    fileToTemplate(connection, table, query, u"sesta"_s, file);
}

void doblobu2(db::Connection& connection, const QString& table, const db::Query& query,
              const QString& file) {
    fileToTemplate(connection, table, query, u"sesta_graf"_s, file);
}

} // namespace prehledy::render
