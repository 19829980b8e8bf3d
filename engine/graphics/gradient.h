#pragma once
// Gradient fills of templates (TfrxGradientView): from a begin colour to an end colour, across,
// down, from the edges of an ellipse or a rectangle to its centre, or from both edges to the
// middle. Drawn with QPainter gradients, so a PDF keeps them as smooth shadings.

#include <QColor>
#include <QRectF>
#include <QString>

class QPainter;

namespace engine::graphics {

// In the order of the format's names (gsHorizontal = 0).
enum class GradientStyle { Horizontal, Vertical, Elliptic, Rectangle, VertCenter, HorizCenter };

// The style a template's Style names ("gsVertical", or its ordinal); Horizontal when unknown.
GradientStyle gradientStyle(const QString& name);

struct GradientSpec {
    QColor begin = Qt::white;
    QColor end = Qt::gray;
    GradientStyle style = GradientStyle::Horizontal;
};

// Fills `box` (page units) with the gradient.
void drawGradient(QPainter& painter, const QRectF& box, const GradientSpec& spec);

} // namespace engine::graphics
