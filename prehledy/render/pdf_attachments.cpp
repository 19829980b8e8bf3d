/*
 * Walks all records of a query, writes each PDF column's content to a numbered file and merges the
 * non-empty files behind the rendered report. Two local guard objects delete the numbered files
 * and rewind the query on every way out, exceptions included.
 */
#include "prehledy/render/pdf_attachments.h"

#include "prehledy/render/template_storage.h"

#include "db/query.h"

#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace prehledy::render {

QStringList pdfColumns(const db::Query& query) {
    QStringList columns;
    for (const char16_t* name : {u"PDF", u"PDF2", u"PDF3"}) {
        const int i = query.fieldIndex(QString::fromUtf16(name));
        // A negative index means the query lacks the column.
        if (i >= 0)
            columns << query.field(i).name;
    }
    return columns;
}

AttachmentMerge mergePdfAttachments(db::Query& query, const QString& reportFolder,
                                    bool reportRendered) {
    AttachmentMerge result;
    const QStringList columns = pdfColumns(query);
    const QString report = reportFolder + u"prehled.pdf"_s;
    QStringList numbered;
    // The numbered files go whatever happens, a failed write of one of them included.
    struct Cleanup {
        // Being a reference, it also covers names added after the guard was made.
        const QStringList& files;
        ~Cleanup() {
            for (const QString& file : files)
                QFile::remove(file);
        }
    } cleanup{numbered};
    struct Rewind {
        db::Query& query;
        ~Rewind() { query.first(); }
    } rewind{query};
    for (query.first(); !query.eof(); query.next()) {
        for (const QString& column : columns) {
            // The number advances before the content is known: with two columns, record 2 gets 3
            // and 4 even if record 1 had an empty value.
            const QString file =
                reportFolder + u"prehled_"_s + QString::number(++result.numbers) + u".pdf"_s;
            numbered << file;
            // A file of that name left by an earlier run must not be taken for this record's.
            QFile::remove(file);
            zblobupdf(query, column, file);
            // QFileInfo reports size 0 for a missing file too, so either case leaves nothing to
            // merge.
            if (QFileInfo(file).size() > 0)
                result.attachments << file;
            else
                QFile::remove(file);
        }
    }
    query.first();

    QStringList inputs;
    if (reportRendered && QFileInfo::exists(report))
        inputs << report;
    inputs << result.attachments;
    // The report may be both input and output; mergePdfFiles() writes a ".part" file first and
    // replaces the report only when that is complete.
    if (!inputs.isEmpty())
        result.merge = mergePdfFiles(inputs, report);
    if (!result.merge.ok && !reportRendered)
        QFile::remove(report);
    return result;
}

} // namespace prehledy::render
