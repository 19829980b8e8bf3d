#pragma once
// Where the designer shows a page's bands and objects: page pixels (96 dpi) from the paper's
// top left corner. Bands stand at their Top inside the printable area, objects relative to
// their band; objects straight on the page relative to the printable area.

#include "engine/template/model.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>

namespace engine::designer {

// An object of a template: page, band (-1: straight on the page) and position in the list.
struct ObjectPlace {
    int page = 0;
    int band = -1;
    int index = 0;
    bool operator==(const ObjectPlace&) const = default;
};

std::optional<ObjectPlace> findObjectPlace(const Template& report, const QString& name);
const ReportObject& objectAt(const Template& report, const ObjectPlace& place);
ReportObject& objectAt(Template& report, const ObjectPlace& place);
int findBandIndex(const ReportPage& page, const QString& name); // -1 when absent

QPointF printableOrigin(const ReportPage& page);
// The paper, grown downwards when the bands need more room than it has.
QSizeF designSize(const ReportPage& page);
QRectF bandRect(const ReportPage& page, const Band& band);
QRectF captionRect(const ReportPage& page, const Band& band); // the strip above the band
QRectF objectRect(const ReportPage& page, int band, const ReportObject& object);

// The band whose rectangle holds the point; -1 when none.
int bandAt(const ReportPage& page, const QPointF& point);

// Puts the object at a page rectangle: into the band under the rectangle's top left corner
// (straight on the page when there is none), its position relative to that band. Returns the
// new place.
ObjectPlace placeObject(Template& report, const ObjectPlace& place, const QRectF& pageRect);

} // namespace engine::designer
