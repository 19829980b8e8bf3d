#pragma once
// Draws prepared pages with QPainter, in page pixels (96 dpi); the caller sets the transform
// from pixels to the device. Used by the PDF export and the preview.

#include "engine/pages/prepared.h"

#include <QColor>
#include <QPen>
#include <QRectF>

class QPainter;

namespace engine {

struct PaintOptions {
    bool backgrounds = true; // fills of memos and shapes
};

void paintPage(QPainter& painter, const PreparedPage& page, const PreparedPages& pages,
               const PaintOptions& options = {});
// One item of a page.
void paintItem(QPainter& painter, const PageItem& item, const ItemStyle& style,
               const PaintOptions& options = {});

// The pen of a frame side or a line.
QPen framePen(const FrameSpec& frame);
// The item's mark, when it has one, else its style's fill.
QColor fillOf(const PageItem& item, const ItemStyle& style);
// Where a picture of the given size goes in its item (it is clipped to the item).
QRectF pictureTarget(const PageItem& item, const ItemStyle& style, const QSize& image);

} // namespace engine
