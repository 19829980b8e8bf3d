/*
 * Writes prepared pages as a PDF to a temporary file next to the target and puts it in the
 * target's place only after everything has succeeded. exportPdf opens the file, builds the
 * document over it and hands the pages in order to one PageWriter, which draws texts and pictures
 * directly and leaves the other items to a QPainter on the same page. That writer lives for the
 * whole export, so its last font and its picture sizes carry over from page to page. Exceptions
 * raised while drawing are kept as a reason, and the temporary file is removed before a WriteError
 * is thrown; a cancelled export returns false instead.
 */
#include "engine/export/pdfexport.h"

#include "common/files.h"
#include "engine/export/painter.h"
#include "engine/export/pdf/document.h"
#include "engine/export/pdf/font.h"
#include "engine/export/pdf/paintdevice.h"
#include "engine/pages/memolines.h"
#include "engine/pages/text.h"
#include "engine/write_error.h"

#include <QBuffer>
#include <QFile>
#include <QHash>
#include <QImageReader>
#include <QPainter>

#include <cerrno>
#include <cstring>
#include <exception>
#include <memory>

using namespace Qt::StringLiterals;

namespace engine {

namespace {

// Draws prepared pages into the PDF writer's pages: texts, fills, frames and pictures straight
// into the content; everything else (lines, shapes, check boxes, custom objects) with the
// preview's own painting through a paint device over the same page.
class PageWriter {
public:
    // Only references are kept, so the document, the pages and the options have to outlive the
    // writer.
    PageWriter(pdf::Document& doc, const PreparedPages& pages, const PaintOptions& options)
        : m_doc(doc), m_pages(pages), m_options(options) {}

    // Items are drawn in list order, so a later one covers an earlier one where they overlap.
    void write(const PreparedPage& page) {
        pdf::Page& out = m_doc.beginPage(page.width, page.height);
        {
            // The painter is declared after the device and is therefore destroyed before it. The
            // enclosing block makes both go before endPage().
            std::unique_ptr<pdf::PaintDevice> device;
            std::unique_ptr<QPainter> painter;
            for (const PageItem& it : page.items) {
                const ItemStyle& s = m_pages.styleAt(it.style);
                switch (it.kind) {
                case ItemKind::Text:
                    fillBox(out, it, s);
                    text(out, it, s);
                    frame(out, it, s.frame);
                    break;
                case ItemKind::Picture:
                    fillBox(out, it, s);
                    picture(out, it, s);
                    frame(out, it, s.frame);
                    break;
                default:
                    // Made for the first item that needs it and then shared by the rest of the
                    // page; a page of texts and pictures alone gets no painter.
                    if (!painter) {
                        device = std::make_unique<pdf::PaintDevice>(m_doc, out);
                        painter = std::make_unique<QPainter>(device.get());
                    }
                    paintItem(*painter, it, s, m_options);
                }
            }
            if (painter)
                painter->end();
        }
        m_doc.endPage();
    }

private:
    // Remembers the last font, since neighbouring runs tend to share one. Height, style and name
    // are compared; colour is not, because it is set separately and does not change the face.
    pdf::Font& font(const FontSpec& spec) {
        if (m_font && m_fontSpec.height == spec.height && m_fontSpec.style == spec.style &&
            m_fontSpec.name == spec.name)
            return *m_font;
        m_font = &m_doc.font(qtFont(spec));
        m_fontSpec = spec;
        return *m_font;
    }

    void fillBox(pdf::Page& out, const PageItem& it, const ItemStyle& s) {
        const QColor fill = fillOf(it, s);
        // Nothing is drawn when backgrounds are switched off, when the item has no valid fill
        // colour or when the colour is fully transparent.
        if (!m_options.backgrounds || !fill.isValid() || fill.alpha() == 0)
            return;
        const bool translucent = fill.alpha() < 255;
        // Opacity would stay in force for whatever is drawn next, so it is set between save() and
        // restore(). Alpha 128 gives an opacity of about 0.5; an opaque box needs neither call.
        if (translucent) {
            out.save();
            out.setOpacity(fill.alphaF(), 1);
        }
        out.setFillColor(fill);
        out.rect(QRectF(it.x, it.y, it.w, it.h));
        out.fill();
        if (translucent)
            out.restore();
    }

    void frame(pdf::Page& out, const PageItem& it, const FrameSpec& f) {
        if (!f.sides)
            return;
        const QPen pen = framePen(f);
        out.setPen(pen);
        const double l = it.x, t = it.y, r = it.x + it.w, b = it.y + it.h;
        // A whole solid frame is one rectangle: its mitred corners cover what the square ends
        // of four sides would.
        if (f.sides == (FrameLeft | FrameRight | FrameTop | FrameBottom) &&
            pen.style() == Qt::SolidLine) {
            out.rect(QRectF(l, t, it.w, it.h));
            out.stroke();
            return;
        }
        // Partial and dashed frames come here. Each side is a subpath of its own, so dashes start
        // afresh at its left or top end, and a single stroke() paints them all.
        if (f.sides & FrameLeft) {
            out.moveTo(l, t);
            out.lineTo(l, b);
        }
        if (f.sides & FrameRight) {
            out.moveTo(r, t);
            out.lineTo(r, b);
        }
        if (f.sides & FrameTop) {
            out.moveTo(l, t);
            out.lineTo(r, t);
        }
        if (f.sides & FrameBottom) {
            out.moveTo(l, b);
            out.lineTo(r, b);
        }
        out.stroke();
    }

    void text(pdf::Page& out, const PageItem& it, const ItemStyle& s) {
        if (it.text.isEmpty())
            return;
        const std::shared_ptr<const MemoLines> lines = memoLines(it, s);
        if (lines->runs.empty())
            return;
        // Text turned by 90 or 270 degrees stacks its lines along the box's width: a box 200 wide
        // and 50 high offers them 200.
        const double boxH = s.rotation == 90 || s.rotation == 270 ? it.w : it.h;
        const TextPlacement place = textPlacement(*lines, s, boxH);
        // Clipping and turning both change the graphics state, so either one calls for a saved
        // state. Otherwise the runs are placed directly in page coordinates.
        const bool own = place.clip || s.rotation != 0;
        double ox = it.x, oy = it.y + place.top;
        if (own) {
            out.save();
            if (place.clip) {
                // The clip is set before the transform, so it is the item's upright box in page
                // coordinates and does not turn with the text.
                out.rect(QRectF(it.x, it.y, it.w, it.h));
                out.clip();
            }
            out.transform(textTransform(it, s));
            // The transform already carries the item's position, so the runs start from 0; adding
            // it.x again would shift them twice.
            ox = 0;
            oy = place.top;
        }
        for (const TextRun& run : lines->runs) {
            const FontSpec& spec = lines->fonts[run.font];
            pdf::Font& f = font(spec);
            const double size = qtFont(spec).pixelSize();
            const double x = ox + run.x, base = oy + run.baseline;
            out.setFillColor(spec.color);
            // The returned width is the one really drawn, so the lines below end where the text
            // ends.
            const double w = out.text(f, size, x, base, run.text);
            // Bit 4 draws a line at the font's underline position, bit 8 one through the letters.
            // Both are filled rectangles in the text's colour, at least 0.5 thick so that small
            // text keeps a visible line. Since y grows downwards, a negative underline position
            // ends up below the baseline. The other line sits at a third of the ascent, which
            // counts in thousandths of the size: ascent 900 at size 20 gives 900 * 20 / 3000 = 6
            // above the baseline, and half the thickness centres it there.
            if (spec.style & (4 | 8)) {
                const double thick = std::max(0.5, f.lineThickness() * size);
                if (spec.style & 4)
                    out.rect(QRectF(x, base - f.underlinePosition() * size, w, thick));
                if (spec.style & 8)
                    out.rect(QRectF(x, base - f.ascent() * size / 3000.0 - thick / 2, w, thick));
                out.fill();
            }
        }
        if (own)
            out.restore();
    }

    // The size of a picture from its header; the bytes are passed to the writer as they are.
    QSize pictureSize(const QByteArray& data) {
        // The picture's bytes themselves are the key, so a logo repeated on each page is examined
        // once. Invalid sizes are remembered as well.
        auto it = m_sizes.constFind(data);
        if (it != m_sizes.cend())
            return *it;
        // The keys hold on to the picture data, so the cache is emptied once it has more than 256
        // entries.
        if (m_sizes.size() > 256)
            m_sizes.clear();
        QBuffer buffer;
        buffer.setData(data);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        QSize size = reader.size();
        // Some formats do not tell their size from the header; those are decoded in full.
        if (!size.isValid())
            size = QImage::fromData(data).size();
        m_sizes.insert(data, size);
        return size;
    }

    void picture(pdf::Page& out, const PageItem& it, const ItemStyle& s) {
        if (it.image.isEmpty())
            return;
        const QSize size = pictureSize(it.image);
        // Data that cannot be decoded gives a null image of size 0 x 0. isValid() accepts that
        // size, so isEmpty() is the check that stops it.
        if (!size.isValid() || size.isEmpty())
            return;
        // The clip cuts off whatever part of the target rectangle reaches beyond the item's box,
        // and restore() lifts it for the next item.
        out.save();
        out.rect(QRectF(it.x, it.y, it.w, it.h));
        out.clip();
        out.image(it.image, pictureTarget(it, s, size));
        out.restore();
    }

    pdf::Document& m_doc;
    const PreparedPages& m_pages;
    const PaintOptions& m_options;
    // Owned by the document; null until font() is first called. m_fontSpec tells which font it is
    // and has to change together with it.
    pdf::Font* m_font = nullptr;
    FontSpec m_fontSpec;
    QHash<QByteArray, QSize> m_sizes;
};

} // namespace

bool exportPdf(const PreparedPages& pages, const QString& path, const PdfOptions& options) {
    const QString temporary = path + u".part"_s;
    QFile file(temporary);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw WriteError(path, file.errorString());
    // completed turns false only when the callback cancels; written turns true only when finish()
    // succeeds. An exception leaves both as they were, which the code below treats as a failure,
    // not as a cancellation.
    bool completed = true;
    bool written = false;
    QString reason;
    try {
        pdf::Metadata meta;
        meta.title = options.title;
        meta.author = options.author;
        meta.subject = options.subject;
        meta.creator = options.creator;
        meta.pdfA = options.pdfA;
        // The document is local to the try block, so it is destroyed before the file is closed.
        pdf::Document doc(file, meta);
        PaintOptions po;
        po.backgrounds = options.backgrounds;
        PageWriter writer(doc, pages, po);
        for (int i = 0; i < pages.count() && completed; ++i) {
            writer.write(*pages.page(i));
            // The callback gets the number of pages done, counted from 1. Returning false after
            // the last page still cancels the export.
            if (options.progress && !options.progress(i + 1))
                completed = false;
        }
        if (completed)
            written = doc.finish();
    } catch (const std::exception& e) {
        reason = QString::fromUtf8(e.what());
    }
    // Closing flushes what is still buffered, so a full disk may show only now; the error is
    // therefore checked after it.
    file.close();
    if (!completed || !written || file.error() != QFileDevice::NoError) {
        // An exception's own message comes first, then the file's error, then a general text.
        if (reason.isEmpty())
            reason = file.error() != QFileDevice::NoError ? file.errorString()
                                                          : u"the PDF writer failed"_s;
        file.remove();
        if (!completed)
            return false;
        throw WriteError(path, reason);
    }
    if (!common::replaceFile(temporary, path)) {
        // The reason is taken before the temporary file is removed, because that call may change
        // errno.
        reason = QString::fromLocal8Bit(std::strerror(errno));
        QFile::remove(temporary);
        throw WriteError(path, reason);
    }
    return true;
}

} // namespace engine
