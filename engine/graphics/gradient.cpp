#include "engine/graphics/gradient.h"

#include "engine/template/values.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPolygonF>
#include <QRadialGradient>

#include <cmath>

using namespace Qt::StringLiterals;

namespace engine::graphics {

GradientStyle gradientStyle(const QString& name) {
    const QStringList names = {u"gsHorizontal"_s, u"gsVertical"_s,   u"gsElliptic"_s,
                               u"gsRectangle"_s,  u"gsVertCenter"_s, u"gsHorizCenter"_s};
    return GradientStyle(parseEnum(name, names, 0));
}

namespace {

// A linear fill of `area` from `from` (begin colour) to `to` (end colour); with `mirrored`
// it goes back to the begin colour past `to`, as far again.
void fillLinear(QPainter& p, const QPolygonF& area, QPointF from, QPointF to,
                const GradientSpec& spec, bool mirrored = false) {
    QLinearGradient g(from, mirrored ? to + (to - from) : to);
    g.setColorAt(0, spec.begin);
    if (mirrored) {
        g.setColorAt(0.5, spec.end);
        g.setColorAt(1, spec.begin);
    } else {
        g.setColorAt(1, spec.end);
    }
    p.setBrush(g);
    p.drawPolygon(area);
}

} // namespace

void drawGradient(QPainter& p, const QRectF& r, const GradientSpec& spec) {
    if (!(r.width() > 0) || !(r.height() > 0))
        return;
    p.save();
    p.setPen(Qt::NoPen);
    const QPolygonF all(r);
    const QPointF c = r.center();
    switch (spec.style) {
    case GradientStyle::Horizontal:
        fillLinear(p, all, r.topLeft(), r.topRight(), spec);
        break;
    case GradientStyle::Vertical:
        fillLinear(p, all, r.topLeft(), r.bottomLeft(), spec);
        break;
    case GradientStyle::VertCenter:
        fillLinear(p, all, r.topLeft(), QPointF(r.left(), c.y()), spec, true);
        break;
    case GradientStyle::HorizCenter:
        fillLinear(p, all, r.topLeft(), QPointF(c.x(), r.top()), spec, true);
        break;
    case GradientStyle::Elliptic: {
        // A circle scaled to the box: the begin colour on the ellipse through the corners,
        // the end colour in the middle.
        p.translate(c);
        p.scale(r.width() / 2, r.height() / 2);
        QRadialGradient g(QPointF(0, 0), std::sqrt(2.0));
        g.setColorAt(0, spec.end);
        g.setColorAt(1, spec.begin);
        p.setBrush(g);
        p.drawRect(QRectF(-1, -1, 2, 2));
        break;
    }
    case GradientStyle::Rectangle: {
        // Four triangles from the sides to the centre, each shaded from its side inwards.
        const QPointF tl = r.topLeft(), tr = r.topRight(), bl = r.bottomLeft(),
                      br = r.bottomRight();
        fillLinear(p, QPolygonF({tl, tr, c}), QPointF(c.x(), r.top()), c, spec);
        fillLinear(p, QPolygonF({bl, br, c}), QPointF(c.x(), r.bottom()), c, spec);
        fillLinear(p, QPolygonF({tl, bl, c}), QPointF(r.left(), c.y()), c, spec);
        fillLinear(p, QPolygonF({tr, br, c}), QPointF(r.right(), c.y()), c, spec);
        break;
    }
    }
    p.restore();
}

} // namespace engine::graphics
