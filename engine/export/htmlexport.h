#pragma once
// HTML export: one file, pages of fixed width one below the other, objects absolutely placed;
// pictures are written as files beside the page ("name_1.png", ...).

#include "engine/pages/prepared.h"

#include <QString>

namespace engine {

// Barcodes and charts go in as PNG pictures of at most this many pixels a side.
inline constexpr int HtmlPictureMaxSide = 4096;

struct HtmlOptions {
    QString title;
    bool backgrounds = false;
    bool centered = false;
};

// A file that cannot be written (the page or a picture) throws WriteError
// (engine/write_error.h) naming it and the reason.
void exportHtml(const PreparedPages& pages, const QString& path, const HtmlOptions& options = {});

} // namespace engine
