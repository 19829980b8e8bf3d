/*
 * Paints prepared pages one by one into a PDF under a temporary name and moves it to the target
 * only after every stage has succeeded. The order is fixed: QPdfWriter and QPainter produce the
 * pages, addDocumentInfo() extends the closed file, and common::replaceFile() puts it in place. A
 * failure once the temporary file is open removes that file and throws with the target path; a
 * cancelled export removes it and returns false.
 */
#include "engine/export/pdfexport.h"

#include "common/files.h"
#include "engine/export/painter.h"
#include "engine/export/pdfinfo.h"
#include "engine/template/values.h"
#include "engine/write_error.h"

#include <QFile>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <cerrno>
#include <cstring>

using namespace Qt::StringLiterals;

namespace engine {

namespace {

QString xmlEscape(const QString& s) {
    return s.toHtmlEscaped();
}

// Document information as XMP: author, subject, creator tool and title.
QByteArray xmp(const PdfOptions& o) {
    // One arg() call fills in all four texts, so a title that itself contains "%2" is not expanded
    // again.
    QString x =
        u"<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?>\n"
        "<x:xmpmeta xmlns:x='adobe:ns:meta/'>\n"
        "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>\n"
        "<rdf:Description rdf:about='' xmlns:dc='http://purl.org/dc/elements/1.1/' "
        "xmlns:xmp='http://ns.adobe.com/xap/1.0/' xmlns:pdf='http://ns.adobe.com/pdf/1.3/'>\n"
        "<dc:title><rdf:Alt><rdf:li xml:lang='x-default'>%1</rdf:li></rdf:Alt></dc:title>\n"
        "<dc:creator><rdf:Seq><rdf:li>%2</rdf:li></rdf:Seq></dc:creator>\n"
        "<dc:description><rdf:Alt><rdf:li "
        "xml:lang='x-default'>%3</rdf:li></rdf:Alt></dc:description>\n"
        "<xmp:CreatorTool>%4</xmp:CreatorTool>\n"
        "<pdf:Producer>%4</pdf:Producer>\n"
        "</rdf:Description>\n</rdf:RDF>\n</x:xmpmeta>\n<?xpacket end='w'?>"_s.arg(
            xmlEscape(o.title), xmlEscape(o.author), xmlEscape(o.subject), xmlEscape(o.creator));
    return x.toUtf8();
}

} // namespace

bool exportPdf(const PreparedPages& pages, const QString& path, const PdfOptions& options) {
    const QString temporary = path + u".part"_s;
    // The file is opened here, not by the writer, so that a failure can say why.
    QFile file(temporary);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw WriteError(path, file.errorString());
    // Cancelling clears ok and a painter that cannot finish clears written; the first ends in a
    // return of false, the second in an exception.
    bool ok = true;
    bool written = true;
    {
        // The writer and the painter live in this block so that both are gone before the file
        // under them is closed.
        QPdfWriter writer(&file);
        writer.setResolution(options.resolution);
        writer.setCreator(options.creator);
        writer.setTitle(options.title);
        writer.setDocumentXmpMetadata(xmp(options));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        auto sizeOf = [](const PreparedPage& p) {
            return QPageSize(QSizeF(p.width / PixelsPerMm, p.height / PixelsPerMm),
                             QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
        };
        // The size has to be known before begin() opens the first page; later pages set theirs
        // before newPage() for the same reason.
        if (pages.count() > 0)
            writer.setPageSize(sizeOf(*pages.page(0)));
        QPainter painter;
        if (!painter.begin(&writer)) {
            file.remove();
            throw WriteError(path, u"the PDF writer cannot start"_s);
        }
        // At 1200 units per inch one page pixel becomes 1200 / 96 = 12.5 device units.
        const double scale = options.resolution / 96.0;
        PaintOptions po;
        po.backgrounds = options.backgrounds;
        for (int i = 0; i < pages.count() && ok; ++i) {
            auto page = pages.page(i);
            if (i > 0) {
                QPageSize size = sizeOf(*page);
                if (!size.isEquivalentTo(writer.pageLayout().pageSize()))
                    writer.setPageSize(size);
                writer.newPage();
            }
            // Without the reset the scales would multiply from page to page.
            painter.resetTransform();
            painter.scale(scale, scale);
            paintPage(painter, *page, pages, po);
            // The callback gets the number of pages done, from 1; false after the last page still
            // cancels.
            if (options.progress && !options.progress(i + 1))
                ok = false;
        }
        written = painter.end();
    }
    file.close();
    if (!ok || !written || file.error() != QFileDevice::NoError) {
        const QString reason =
            file.error() != QFileDevice::NoError ? file.errorString() : u"the PDF writer failed"_s;
        file.remove();
        if (!ok)
            return false;
        throw WriteError(path, reason);
    }
    try {
        addDocumentInfo(temporary, {options.author, options.subject});
    } catch (const WriteError& e) {
        QFile::remove(temporary);
        throw WriteError(path, e.reason());
    }
    if (!common::replaceFile(temporary, path)) {
        // The reason is taken first because removing the file may change errno.
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        QFile::remove(temporary);
        throw WriteError(path, reason);
    }
    return true;
}

} // namespace engine
