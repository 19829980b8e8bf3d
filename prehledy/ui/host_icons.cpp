/*
 * Draws a square emblem at a requested pixel size and bundles several sizes into an icon. The icon
 * builder calls the picture function once per size, so each size is drawn afresh instead of scaled
 * from a larger one. The picture function paints the background first, then hands its white brush
 * and the inner area to one of two helpers, which rely on that painter state and set no colours
 * themselves.
 */
#include "prehledy/ui/host_icons.h"

#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace prehledy::host_icons {
namespace {

// Three rising bars on a base line: a report in a glance.
void drawBars(QPainter& painter, const QRectF& area) {
    const qreal gap = area.width() * 0.08;
    // Three bars and two gaps fill the width exactly: at width 100 a gap is 8 and a bar 28, and 3
    // * 28 + 2 * 8 = 100.
    const qreal bar = (area.width() - 2 * gap) / 3;
    const qreal heights[] = {0.45, 0.7, 1.0};
    for (int i = 0; i < 3; ++i) {
        const qreal height = area.height() * heights[i];
        const QRectF rect(area.left() + i * (bar + gap), area.bottom() - height, bar, height);
        painter.drawRoundedRect(rect, bar * 0.18, bar * 0.18);
    }
}

// The letters scaled into the area and centred by their outline, so that the font's own
// ascent and side bearings do not shift them.
void drawMark(QPainter& painter, const QRectF& area, const QString& mark) {
    QFont font(u"DejaVu Sans"_s);
    font.setStyleHint(QFont::SansSerif);
    font.setBold(true);
    font.setPixelSize(100);
    QPainterPath path;
    path.addText(0, 0, font, mark);
    const QRectF bounds = path.boundingRect();
    // A mark without an outline, such as a single space, would make the scale below divide by
    // zero; the square then stays without a mark.
    if (bounds.isEmpty())
        return;
    const qreal scale = std::min(area.width() / bounds.width(), area.height() / bounds.height());
    painter.save();
    painter.translate(area.center());
    painter.scale(scale, scale);
    // Transformations apply to the path in reverse order of these calls: its centre moves to the
    // origin, it is scaled there, then moved to the centre of the area.
    painter.translate(-bounds.center());
    painter.drawPath(path);
    painter.restore();
}

} // namespace

QPixmap emblemPicture(const Emblem& emblem, int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);

    // Half the pen's width falls outside the square, so the square is pulled in by a full edge to
    // keep the outline inside the picture. At size 256 the edge is 8; at 16 it would be 0.5 and is
    // raised to 1.
    const qreal edge = std::max(1.0, size / 32.0);
    const QRectF square = QRectF(0, 0, size, size).adjusted(edge, edge, -edge, -edge);
    QLinearGradient fill(square.topLeft(), square.bottomLeft());
    fill.setColorAt(0, emblem.light);
    fill.setColorAt(1, emblem.dark);
    painter.setPen(QPen(emblem.dark.darker(130), edge));
    painter.setBrush(fill);
    const qreal radius = size * 0.2;
    painter.drawRoundedRect(square, radius, radius);

    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    const qreal inset = size * 0.24;
    const QRectF inner = square.adjusted(inset, inset, -inset, -inset);
    if (emblem.mark.isEmpty())
        drawBars(painter, inner);
    else
        drawMark(painter, inner, emblem.mark);
    painter.end();
    return QPixmap::fromImage(image);
}

QIcon emblemIcon(const Emblem& emblem) {
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addPixmap(emblemPicture(emblem, size));
    return icon;
}

} // namespace prehledy::host_icons
