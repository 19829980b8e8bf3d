#pragma once
// Draws the objects of a template page as the designer shows them: with the engine's own
// painter (texts as written, expressions in brackets unevaluated), a dotted outline around
// every object so that frameless ones can be found, and a labelled box for objects that only
// print with data (charts) or are not rendered. Page pixels; the caller sets the zoom.

#include "engine/template/model.h"

class QPainter;

namespace engine::designer {

void paintObjects(QPainter& painter, const ReportPage& page);

} // namespace engine::designer
