/*
 * Supplies tool bar icons by name, with pictures drawn in code behind the theme's own. fallback
 * picks the strokes for a name, drawn renders them into pixmaps of three sizes, and toolIcon hands
 * the result to QIcon::fromTheme as the substitute. sheet, arrow and lens are shapes that several
 * pictures share; they expect the pen and the 24 x 24 coordinates that drawn has set up.
 */
#include "engine/preview/preview_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <functional>

using namespace Qt::StringLiterals;

namespace engine::preview {
namespace {

// Draws one fallback picture on a 24 x 24 grid.
QIcon drawn(const std::function<void(QPainter&)>& draw) {
    QIcon icon;
    // The strokes are rendered anew for each size, which stays sharper than stretching one pixmap.
    for (int side : {16, 24, 32}) {
        QPixmap pixmap(side, side);
        // A new QPixmap has undefined contents, so it is cleared before the strokes go on.
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        // At side 32 the factor is 1.33, so x = 21 lands on pixel 28 and the 1.8 pen becomes 2.4
        // pixels wide; at side 16 it is 1.2.
        p.scale(side / 24.0, side / 24.0);
        p.setPen(QPen(QColor(0x30, 0x40, 0x50), 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        draw(p);
        // The painter has to let go of the pixmap before the icon takes it.
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

// A page with its top right corner cut off. The brush is reset at the end, so that shapes a caller
// draws afterwards are outlines again.
void sheet(QPainter& p) {
    p.setBrush(Qt::white);
    p.drawPolygon(QPolygonF(
        {QPointF(6, 3), QPointF(15, 3), QPointF(19, 7), QPointF(19, 21), QPointF(6, 21)}));
    p.setBrush(Qt::NoBrush);
}

// d mirrors the shape about x = 12: the tip lies at 15 to the right or at 9 to the left, and the
// bar, for the first or last page, stands beyond it at 18 or 6.
void arrow(QPainter& p, bool right, bool bar) {
    const double d = right ? 1 : -1;
    p.drawPolyline(
        QPolygonF({QPointF(12 - 4 * d, 6), QPointF(12 + 3 * d, 12), QPointF(12 - 4 * d, 18)}));
    if (bar)
        p.drawLine(QPointF(12 + 6 * d, 6), QPointF(12 + 6 * d, 18));
}

void lens(QPainter& p) {
    p.drawEllipse(QPointF(10, 10), 6, 6);
    p.drawLine(QPointF(14.5, 14.5), QPointF(20, 20));
}

QIcon fallback(const QString& name) {
    if (name == u"document-print")
        return drawn([](QPainter& p) {
            p.drawRect(QRectF(7, 3, 10, 6));
            p.drawRoundedRect(QRectF(3, 9, 18, 8), 2, 2);
            // The white fill covers the lower edge of the printer's body, so the sheet seems to
            // come out in front of it.
            p.setBrush(Qt::white);
            p.drawRect(QRectF(7, 14, 10, 7));
        });
    if (name == u"document-page-setup")
        return drawn([](QPainter& p) {
            sheet(p);
            p.drawLine(QPointF(9, 10), QPointF(16, 10));
            p.drawLine(QPointF(9, 14), QPointF(16, 14));
            p.drawLine(QPointF(9, 18), QPointF(13, 18));
        });
    if (name == u"document-open")
        return drawn([](QPainter& p) {
            p.drawPolygon(QPolygonF({QPointF(3, 6), QPointF(9, 6), QPointF(11, 8), QPointF(21, 8),
                                     QPointF(21, 19), QPointF(3, 19)}));
        });
    if (name == u"document-save")
        return drawn([](QPainter& p) {
            p.drawRoundedRect(QRectF(4, 4, 16, 16), 2, 2);
            p.drawRect(QRectF(8, 4, 8, 5));
            p.drawRect(QRectF(7, 13, 10, 7));
        });
    if (name == u"document-export")
        return drawn([](QPainter& p) {
            sheet(p);
            p.drawLine(QPointF(10, 14), QPointF(22, 14));
            p.drawPolyline(QPolygonF({QPointF(18, 10), QPointF(22, 14), QPointF(18, 18)}));
        });
    if (name == u"zoom-in" || name == u"zoom-out" || name == u"zoom-original")
        return drawn([name](QPainter& p) {
            lens(p);
            // The upright stroke alone reads as a 1, for 100 %. Of the other two, both get the
            // level stroke, and zoom-in the upright one as well, which makes a plus.
            if (name == u"zoom-original") {
                p.drawLine(QPointF(10, 7), QPointF(10, 13));
                return;
            }
            p.drawLine(QPointF(7, 10), QPointF(13, 10));
            if (name == u"zoom-in")
                p.drawLine(QPointF(10, 7), QPointF(10, 13));
        });
    if (name == u"zoom-fit-width")
        return drawn([](QPainter& p) {
            p.drawLine(QPointF(3, 12), QPointF(21, 12));
            p.drawPolyline(QPolygonF({QPointF(7, 8), QPointF(3, 12), QPointF(7, 16)}));
            p.drawPolyline(QPolygonF({QPointF(17, 8), QPointF(21, 12), QPointF(17, 16)}));
        });
    if (name == u"zoom-fit-best")
        return drawn([](QPainter& p) { p.drawRect(QRectF(6, 3, 12, 18)); });
    if (name == u"edit-find")
        return drawn(lens);
    if (name == u"go-first")
        return drawn([](QPainter& p) { arrow(p, false, true); });
    if (name == u"go-previous")
        return drawn([](QPainter& p) { arrow(p, false, false); });
    if (name == u"go-next")
        return drawn([](QPainter& p) { arrow(p, true, false); });
    if (name == u"go-last")
        return drawn([](QPainter& p) { arrow(p, true, true); });
    if (name == u"window-close")
        return drawn([](QPainter& p) {
            p.drawLine(QPointF(6, 6), QPointF(18, 18));
            p.drawLine(QPointF(18, 6), QPointF(6, 18));
        });
    if (name == u"mail-send")
        return drawn([](QPainter& p) {
            p.drawRect(QRectF(3, 6, 18, 12));
            p.drawPolyline(QPolygonF({QPointF(3, 6), QPointF(12, 13), QPointF(21, 6)}));
        });
    // A name without a picture gives a null icon, so a new tool bar name needs a branch above if
    // it is to show without a theme.
    return {};
}

} // namespace

// The fallback is an argument, so it is drawn at each call, even when the theme has the icon.
QIcon toolIcon(const QString& name) {
    return QIcon::fromTheme(name, fallback(name));
}

} // namespace engine::preview
