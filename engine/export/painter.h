#pragma once
// Draws prepared pages with QPainter, in page pixels (96 dpi); the caller sets the transform
// from pixels to the device. Used by the PDF export and the preview.

#include "engine/pages/prepared.h"

class QPainter;

namespace engine {

struct PaintOptions {
    bool backgrounds = true; // fills of memos and shapes
};

void paintPage(QPainter& painter, const PreparedPage& page, const PreparedPages& pages,
               const PaintOptions& options = {});

} // namespace engine
