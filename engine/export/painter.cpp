/*
 * Draws one prepared page on a QPainter in page coordinates, item by item in stored order, so
 * later items cover earlier ones. paintPage looks up each item's style and draws by kind, adding
 * fills only when options.backgrounds is set. Runs of text items share a PainterState that saves
 * repeated font and pen changes; code that alters the painter's font or pen in any other way must
 * reset it, or the next text is drawn with the wrong look. Text is laid out again here, from the
 * item's text and style.
 */
#include "engine/export/painter.h"

#include "engine/pages/custom.h"
#include "engine/pages/text.h"

#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace engine {

namespace {

Qt::PenStyle penStyle(LineStyle s) {
    switch (s) {
    case LineStyle::Dash:
        return Qt::DashLine;
    case LineStyle::Dot:
        return Qt::DotLine;
    case LineStyle::DashDot:
        return Qt::DashDotLine;
    case LineStyle::DashDotDot:
        return Qt::DashDotDotLine;
    // Double has no Qt pen style and is drawn as a single solid line.
    default:
        return Qt::SolidLine;
    }
}

QPen framePen(const FrameSpec& f) {
    QPen pen(f.color);
    // Qt draws a pen of width 0 one device pixel wide at any scale; the floor of 0.1 keeps thin
    // frames scaling with the page.
    pen.setWidthF(std::max(0.1, f.width));
    pen.setStyle(penStyle(f.style));
    // Square caps reach half a pen width past the ends, so two adjoining sides fill their common
    // corner.
    pen.setCapStyle(Qt::SquareCap);
    return pen;
}

void drawFrame(QPainter& p, const QRectF& r, const FrameSpec& f) {
    if (!f.sides)
        return;
    p.setPen(framePen(f));
    if (f.sides & FrameLeft)
        p.drawLine(r.topLeft(), r.bottomLeft());
    if (f.sides & FrameRight)
        p.drawLine(r.topRight(), r.bottomRight());
    if (f.sides & FrameTop)
        p.drawLine(r.topLeft(), r.topRight());
    if (f.sides & FrameBottom)
        p.drawLine(r.bottomLeft(), r.bottomRight());
}

// What the painter was last given, so that unchanged fonts and pens are not set again.
struct PainterState {
    // Serves only as a flag: null means that the painter's font is not known. Comparisons use the
    // copy in fontValue.
    const FontSpec* font = nullptr;
    FontSpec fontValue;
    QColor pen;
    bool penSet = false;
};

// Lays the text out as if unrotated in a box at the origin, then moves and turns the painter so
// that this box covers the item. Plain and tagged text share the placing of lines and differ in
// how a line is drawn.
void drawText(QPainter& p, const PageItem& it, const ItemStyle& s, PainterState& st) {
    if (it.text.isEmpty())
        return;
    QRectF box(it.x, it.y, it.w, it.h);
    double boxW = it.w, boxH = it.h;
    bool rotated = s.rotation == 90 || s.rotation == 270;
    // Text turned by a quarter runs along the item's height, so an item 20 wide and 100 high has
    // its lines broken for a width of 100.
    if (rotated)
        std::swap(boxW, boxH);
    const double inner = boxW - 2 * s.gapX;
    TextLines lines;
    RichText rich;
    RichLines richLines;
    if (s.htmlTags) {
        rich = parseHtmlTags(it.text, s.font);
        richLines = breakRichText(rich, inner, s.wordWrap, s.lineSpacing);
        lines.lineHeight = richLines.lineHeight;
        lines.ascent = richLines.ascent;
        // Only the widths and the number of lines matter to the shared code below; the empty
        // strings stand for lines that are drawn from richLines later.
        for (const RichLine& l : richLines.lines) {
            lines.lines.push_back(QString());
            lines.widths.push_back(l.width);
        }
    } else {
        lines = breakText(it.text, s.font, inner, s.wordWrap, s.lineSpacing);
    }
    // The line height includes the spacing, which does not count after the last line: three lines
    // of 15 with spacing 2 take 43.
    double total = lines.lines.size() * lines.lineHeight - s.lineSpacing;
    double y0 = s.gapY;
    if (s.vAlign == VAlign::Bottom)
        y0 = boxH - s.gapY - total;
    else if (s.vAlign == VAlign::Center)
        y0 = (boxH - total) / 2;
    // Half a unit of tolerance keeps rounding from switching on clipping for text that fits.
    bool overflow = total > boxH + 0.5;
    for (double w : lines.widths)
        if (w > inner + std::max(0.5, fitTolerance(inner)))
            overflow = true;
    // Plain text is drawn in place; clipping and rotation need their own painter state.
    const bool own = overflow || s.rotation != 0;
    double ox = it.x, oy = it.y;
    if (own) {
        p.save();
        // Forces the font and pen to be set again inside the saved state.
        st = PainterState();
        // The box is in page coordinates, so the clip must be set before the painter is moved and
        // turned.
        if (overflow)
            p.setClipRect(box);
        p.translate(it.x, it.y);
        ox = oy = 0;
        // Each case first moves the origin to the corner where the text starts. At 90 that is the
        // bottom left, and the text runs upwards: the layout point (10, 0) lands at (0, h - 10) in
        // the item.
        if (s.rotation == 90) {
            p.translate(0, it.h);
            p.rotate(-90);
        } else if (s.rotation == 180) {
            p.translate(it.w, it.h);
            p.rotate(180);
        } else if (s.rotation == 270) {
            p.translate(it.w, 0);
            p.rotate(90);
        }
    }
    // The font's colour is not compared here because it goes into the pen, which is checked
    // separately.
    if (!st.font || st.fontValue.name != s.font.name || st.fontValue.height != s.font.height ||
        st.fontValue.style != s.font.style) {
        p.setFont(qtFont(s.font));
        st.font = &s.font;
        st.fontValue = s.font;
    }
    if (!st.penSet || st.pen != s.font.color) {
        p.setPen(s.font.color);
        st.pen = s.font.color;
        st.penSet = true;
    }
    for (qsizetype i = 0; i < lines.lines.size(); ++i) {
        double w = lines.widths[size_t(i)];
        double x = s.gapX;
        if (s.hAlign == HAlign::Right)
            x = boxW - s.gapX - w;
        else if (s.hAlign == HAlign::Center)
            x = (boxW - w) / 2;
        // drawText takes the baseline, hence the ascent. With y0 = 2, line height 15 and ascent
        // 12, the third line has its baseline at 2 + 30 + 12 = 44.
        double base = y0 + i * lines.lineHeight + lines.ascent;
        if (!s.htmlTags) {
            p.drawText(QPointF(ox + x, oy + base), lines.lines[i]);
            continue;
        }
        // Runs of one font each, side by side.
        const RichLine& line = richLines.lines[size_t(i)];
        forEachRun(rich, line.from, line.to, [&](quint16 font, const QString& run) {
            const FontSpec& spec = rich.fonts[font];
            p.setFont(qtFont(spec));
            p.setPen(spec.color);
            // y grows downwards, so a positive rise is subtracted to lift the run.
            p.drawText(QPointF(ox + x, oy + base - rich.rises[font]), run);
            // The next run starts where this one ends, measured in this run's own font.
            x += fontMetrics(spec).horizontalAdvance(run);
        });
        // The runs set fonts and pens directly, so the remembered state no longer holds.
        st = PainterState();
    }
    if (own) {
        p.restore();
        // restore() brings back the font and pen from before save(), which are not the ones noted
        // since.
        st = PainterState();
    }
}

// Decoded pictures are kept between calls and pages, keyed by their bytes; data that fails to
// decode is kept as a null image, so it is not tried again. Use the returned reference before the
// next call, which may clear or rearrange the cache.
const QImage& decoded(const QByteArray& data) {
    static QHash<QByteArray, QImage> cache;
    auto it = cache.find(data);
    if (it == cache.end()) {
        // The check comes before the insert, so the cache holds up to 65 pictures; the next new
        // one empties it first.
        if (cache.size() > 64)
            cache.clear();
        it = cache.insert(data, QImage::fromData(data));
    }
    return *it;
}

void drawPicture(QPainter& p, const PageItem& it, const ItemStyle& s) {
    const QImage& img = decoded(it.image);
    if (img.isNull())
        return;
    QRectF box(it.x, it.y, it.w, it.h);
    QRectF target = box;
    // Without stretching, one picture pixel takes one page unit, starting at the box's top left
    // corner unless the style centres it.
    if (!s.stretched) {
        target.setSize(QSizeF(img.width(), img.height()));
        if (s.center)
            target.moveCenter(box.center());
    } else if (s.keepAspectRatio) {
        // A picture of 400 by 200 in a box of 100 by 100 becomes 100 by 50; centred, it starts 25
        // below the top.
        QSizeF sz = QSizeF(img.size()).scaled(box.size(), Qt::KeepAspectRatio);
        target.setSize(sz);
        if (s.center)
            target.moveCenter(box.center());
    }
    p.save();
    // Cuts off an unstretched picture that is larger than its box.
    p.setClipRect(box);
    p.drawImage(target, img);
    p.restore();
}

// The item's mark, when it has one, else its style's fill.
QColor fillOf(const PageItem& it, const ItemStyle& s) {
    return it.mark.isValid() ? it.mark : s.fill;
}

void drawShape(QPainter& p, const PageItem& it, const ItemStyle& s, bool fill) {
    QRectF r(it.x, it.y, it.w, it.h);
    p.setPen(framePen(s.frame));
    // Without backgrounds or a valid fill the shape is only an outline.
    p.setBrush(fill && fillOf(it, s).isValid() ? QBrush(fillOf(it, s)) : Qt::NoBrush);
    switch (s.shape) {
    case ShapeKind::Rectangle:
        p.drawRect(r);
        break;
    case ShapeKind::RoundRectangle: {
        double rad = std::min(r.width(), r.height()) / 4;
        p.drawRoundedRect(r, rad, rad);
        break;
    }
    case ShapeKind::Ellipse:
        p.drawEllipse(r);
        break;
    case ShapeKind::Triangle:
        p.drawPolygon(
            QPolygonF({QPointF(r.center().x(), r.top()), r.bottomRight(), r.bottomLeft()}));
        break;
    case ShapeKind::Diamond:
        p.drawPolygon(
            QPolygonF({QPointF(r.center().x(), r.top()), QPointF(r.right(), r.center().y()),
                       QPointF(r.center().x(), r.bottom()), QPointF(r.left(), r.center().y())}));
        break;
    case ShapeKind::Diagonal1:
        p.drawLine(r.bottomLeft(), r.topRight());
        break;
    case ShapeKind::Diagonal2:
        p.drawLine(r.topLeft(), r.bottomRight());
        break;
    }
    // Leaves no brush behind that would fill what is drawn next.
    p.setBrush(Qt::NoBrush);
}

void drawCheckBox(QPainter& p, const PageItem& it, const ItemStyle& s) {
    QRectF r(it.x, it.y, it.w, it.h);
    drawFrame(p, r, s.frame);
    if (!it.checked)
        return;
    QPen pen(s.checkColor);
    // The stroke is an eighth of the shorter side but at least 1: a box of 20 by 20 gets 2.5.
    pen.setWidthF(std::max(1.0, std::min(r.width(), r.height()) / 8));
    p.setPen(pen);
    // The mark keeps a margin of a fifth on each side. In a box of 20 by 20 it spans 4 to 16, and
    // the tick goes through (4, 10), (8.8, 16) and (16, 4).
    QRectF in = r.adjusted(r.width() * 0.2, r.height() * 0.2, -r.width() * 0.2, -r.height() * 0.2);
    switch (s.checkStyle) {
    case CheckStyle::Check:
        p.drawPolyline(
            QPolygonF({QPointF(in.left(), in.center().y()),
                       QPointF(in.left() + in.width() * 0.4, in.bottom()), in.topRight()}));
        break;
    case CheckStyle::Plus:
        p.drawLine(QPointF(in.center().x(), in.top()), QPointF(in.center().x(), in.bottom()));
        p.drawLine(QPointF(in.left(), in.center().y()), QPointF(in.right(), in.center().y()));
        break;
    case CheckStyle::LineCross:
    case CheckStyle::Cross:
        p.drawLine(in.topLeft(), in.bottomRight());
        p.drawLine(in.bottomLeft(), in.topRight());
        break;
    }
}

} // namespace

void paintPage(QPainter& p, const PreparedPage& page, const PreparedPages& pages,
               const PaintOptions& options) {
    PainterState st;
    for (const PageItem& it : page.items) {
        const ItemStyle& s = pages.styleAt(it.style);
        // The other kinds set pens of their own, so what was noted for text is forgotten before
        // they draw.
        if (it.kind != ItemKind::Text)
            st = PainterState();
        switch (it.kind) {
        case ItemKind::Text: {
            QRectF r(it.x, it.y, it.w, it.h);
            if (options.backgrounds && fillOf(it, s).isValid())
                p.fillRect(r, fillOf(it, s));
            drawText(p, it, s, st);
            if (s.frame.sides) {
                drawFrame(p, r, s.frame);
                // The frame changed the pen but not the font, so only the pen has to be set again
                // for the next text.
                st.penSet = false;
            }
            break;
        }
        case ItemKind::Line: {
            p.setPen(framePen(s.frame));
            QPointF a(it.x, it.y);
            QPointF b = it.w == 0 || it.h == 0 ? QPointF(it.x + it.w, it.y + it.h)
                                               : QPointF(it.x + it.w, it.y + it.h);
            p.drawLine(a, b);
            break;
        }
        case ItemKind::Shape:
            drawShape(p, it, s, options.backgrounds);
            break;
        case ItemKind::Picture: {
            QRectF r(it.x, it.y, it.w, it.h);
            if (options.backgrounds && fillOf(it, s).isValid())
                p.fillRect(r, fillOf(it, s));
            drawPicture(p, it, s);
            drawFrame(p, r, s.frame);
            break;
        }
        case ItemKind::CheckBox:
            drawCheckBox(p, it, s);
            break;
        case ItemKind::Custom:
            // A class without a registered painting handler leaves nothing on the page, not even
            // its frame.
            if (const CustomObjectHandler* h = customObject(it.customClass); h && h->paint) {
                QRectF r(it.x, it.y, it.w, it.h);
                // The handler may change the painter freely; restore() undoes that before the
                // frame is drawn over the content.
                p.save();
                if (options.backgrounds && fillOf(it, s).isValid())
                    p.fillRect(r, fillOf(it, s));
                h->paint(p, it);
                p.restore();
                drawFrame(p, r, s.frame);
            }
            break;
        }
    }
}

} // namespace engine
