/*
 * Paints prepared items onto a QPainter in page coordinates. paintPage draws the items in their
 * stored order, so later ones cover earlier ones, and hands each to the inner paintItem, which
 * chooses the drawing function by kind. A PainterState travels along and remembers the font and
 * text colour last set, which saves setting them again for each run of text. Code that changes the
 * painter's pen or font behind its back must therefore reset that state.
 */
#include "engine/export/painter.h"

#include "engine/pages/custom.h"
#include "engine/pages/memolines.h"
#include "engine/pages/text.h"

#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace engine {

// Unstretched, one image pixel takes one page unit, and the result may be larger than the box.
// With the proportions kept, a 200 by 100 image in a 100 by 100 box becomes 100 by 50 and, if
// centred, starts 25 below the top. Without centring it stays at the top left corner.
QRectF pictureTarget(const PageItem& it, const ItemStyle& s, const QSize& image) {
    const QRectF box(it.x, it.y, it.w, it.h);
    QRectF target = box;
    if (!s.stretched) {
        target.setSize(QSizeF(image));
        if (s.center)
            target.moveCenter(box.center());
    } else if (s.keepAspectRatio) {
        target.setSize(QSizeF(image).scaled(box.size(), Qt::KeepAspectRatio));
        if (s.center)
            target.moveCenter(box.center());
    }
    return target;
}

// A valid mark colour replaces the style's fill. An invalid result means no background, so callers
// test isValid() before they paint.
QColor fillOf(const PageItem& it, const ItemStyle& s) {
    return it.mark.isValid() ? it.mark : s.fill;
}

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
    // Solid lines end here, and so do double ones, which are drawn as a single line.
    default:
        return Qt::SolidLine;
    }
}

} // namespace

QPen framePen(const FrameSpec& f) {
    QPen pen(f.color);
    // Qt draws a pen of width 0 one device pixel wide at any scale; the minimum keeps thin lines
    // in page units.
    pen.setWidthF(std::max(0.1, f.width));
    pen.setStyle(penStyle(f.style));
    // A square cap runs half the pen width past each end, so two sides that meet fill their
    // corner.
    pen.setCapStyle(Qt::SquareCap);
    return pen;
}

namespace {

// The lines are centred on the edges, so half of the width falls outside the rectangle. The
// frame's pen stays set on the painter afterwards.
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
    // False means that the painter's font is unknown: the next run sets it whatever `font` holds.
    // penSet does the same for the pen.
    bool fontSet = false;
    FontSpec font;
    QColor pen;
    bool penSet = false;
};

void drawText(QPainter& p, const PageItem& it, const ItemStyle& s, PainterState& st) {
    if (it.text.isEmpty())
        return;
    const std::shared_ptr<const MemoLines> lines = memoLines(it, s);
    // At 90 and 270 degrees the lines of text are stacked across the box's width. A box 20 wide
    // and 100 high then offers 20 for the vertical placement.
    const double boxH = s.rotation == 90 || s.rotation == 270 ? it.w : it.h;
    const TextPlacement place = textPlacement(*lines, s, boxH);
    // Plain text is drawn in place; clipping and rotation need their own painter state.
    const bool own = place.clip || s.rotation != 0;
    double ox = it.x, oy = it.y + place.top;
    if (own) {
        p.save();
        st = PainterState();
        // The clip must be set before the transform: the box is in page coordinates and would
        // otherwise be turned with the text.
        if (place.clip)
            p.setClipRect(QRectF(it.x, it.y, it.w, it.h));
        // `true` combines the transform with the painter's current one, so the scale of the page
        // is kept. From here on the transform supplies the item's position, which is why ox and oy
        // drop it.x and it.y.
        p.setTransform(textTransform(it, s), true);
        ox = 0;
        oy = place.top;
    }
    for (const TextRun& run : lines->runs) {
        const FontSpec& font = lines->fonts[run.font];
        // Colour is not part of this test, because text takes its colour from the pen.
        if (!st.fontSet || st.font.name != font.name || st.font.height != font.height ||
            st.font.style != font.style) {
            p.setFont(qtFont(font));
            st.fontSet = true;
            st.font = font;
        }
        if (!st.penSet || st.pen != font.color) {
            p.setPen(font.color);
            st.pen = font.color;
            st.penSet = true;
        }
        p.drawText(QPointF(ox + run.x, oy + run.baseline), run.text);
    }
    // restore() brings back the font and pen from before save(), while the state still describes
    // the last run drawn. Without the reset the next memo could skip a font it needs.
    if (own) {
        p.restore();
        st = PainterState();
    }
}

// Keeps decoded images by their bytes, and failed ones too, as null images. A new picture that
// finds 65 entries empties the whole cache first. The reference is good only until the next call,
// which may clear or rehash the table.
const QImage& decoded(const QByteArray& data) {
    static QHash<QByteArray, QImage> cache;
    auto it = cache.find(data);
    if (it == cache.end()) {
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
    p.save();
    // An unstretched picture can be larger than its box, so it is cut to the box.
    p.setClipRect(QRectF(it.x, it.y, it.w, it.h));
    p.drawImage(pictureTarget(it, s, img.size()), img);
    p.restore();
}

void drawShape(QPainter& p, const PageItem& it, const ItemStyle& s, bool fill) {
    QRectF r(it.x, it.y, it.w, it.h);
    p.setPen(framePen(s.frame));
    // The brush is set even when there is no fill, so that a brush left on the painter does not
    // fill the shape.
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
    p.setBrush(Qt::NoBrush);
}

void drawCheckBox(QPainter& p, const PageItem& it, const ItemStyle& s) {
    QRectF r(it.x, it.y, it.w, it.h);
    drawFrame(p, r, s.frame);
    if (!it.checked)
        return;
    QPen pen(s.checkColor);
    // An eighth of the shorter side, but at least 1: a 16 by 16 box gets a mark 2 wide. The 20%
    // margin below leaves the area from 3.2 to 12.8 for it.
    pen.setWidthF(std::max(1.0, std::min(r.width(), r.height()) / 8));
    p.setPen(pen);
    QRectF in = r.adjusted(r.width() * 0.2, r.height() * 0.2, -r.width() * 0.2, -r.height() * 0.2);
    switch (s.checkStyle) {
    case CheckStyle::Check:
        // In that 16 by 16 box the tick runs from (3.2, 8) down to (7.04, 12.8) and up to (12.8,
        // 3.2).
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

namespace {

void paintItem(QPainter& p, const PageItem& it, const ItemStyle& s, const PaintOptions& options,
               PainterState& st) {
    // The other kinds set pens of their own and a custom handler may set anything, so the
    // remembered state is dropped before they draw.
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
            // drawFrame has replaced the pen but not the font, so only the pen is forgotten.
            st.penSet = false;
        }
        break;
    }
    case ItemKind::Line:
        p.setPen(framePen(s.frame));
        p.drawLine(QPointF(it.x, it.y), QPointF(it.x + it.w, it.y + it.h));
        break;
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
        // An unknown class, or one without a paint function, draws nothing, not even its frame.
        // save() and restore() keep the handler's changes to the painter away from the frame and
        // the items that follow.
        if (const CustomObjectHandler* h = customObject(it.customClass); h && h->paint) {
            QRectF r(it.x, it.y, it.w, it.h);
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

} // namespace

// Starts with an empty state, so nothing is assumed about the font or pen the caller's painter
// has.
void paintItem(QPainter& p, const PageItem& it, const ItemStyle& s, const PaintOptions& options) {
    PainterState st;
    paintItem(p, it, s, options, st);
}

void paintPage(QPainter& p, const PreparedPage& page, const PreparedPages& pages,
               const PaintOptions& options) {
    // One state for the whole page: successive memos in the same font and colour set them once.
    PainterState st;
    for (const PageItem& it : page.items)
        paintItem(p, it, pages.styleAt(it.style), options, st);
}

} // namespace engine
