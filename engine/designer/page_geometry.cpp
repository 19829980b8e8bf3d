/*
 * Turns the template's own coordinates (page margins, band offsets, object offsets) into page
 * pixels and back. Lookups by name yield an ObjectPlace, a set of indexes that objectAt resolves.
 * The rectangle functions build on each other: objectRect starts from bandRect, which starts from
 * printableOrigin. placeObject goes the opposite way, from a page rectangle to a band and an
 * offset inside it, and may move the object to another list.
 */
#include "engine/designer/page_geometry.h"

#include "engine/designer/template_edits.h"

#include <algorithm>

namespace engine::designer {

// Names compare without case and the first match wins: pages in order, and on each page the bands'
// objects before those straight on the page.
std::optional<ObjectPlace> findObjectPlace(const Template& report, const QString& name) {
    for (int p = 0; p < int(report.pages.size()); ++p) {
        const ReportPage& page = report.pages[size_t(p)];
        for (int b = 0; b < int(page.bands.size()); ++b) {
            const auto& objects = page.bands[size_t(b)].objects;
            for (int i = 0; i < int(objects.size()); ++i)
                if (objects[size_t(i)].name.compare(name, Qt::CaseInsensitive) == 0)
                    return ObjectPlace{p, b, i};
        }
        for (int i = 0; i < int(page.objects.size()); ++i)
            if (page.objects[size_t(i)].name.compare(name, Qt::CaseInsensitive) == 0)
                return ObjectPlace{p, -1, i};
    }
    return std::nullopt;
}

// The place holds plain indexes, so it must come from the same state of the template; removing an
// object shifts those after it.
const ReportObject& objectAt(const Template& report, const ObjectPlace& place) {
    const ReportPage& page = report.pages[size_t(place.page)];
    return place.band < 0 ? page.objects[size_t(place.index)]
                          : page.bands[size_t(place.band)].objects[size_t(place.index)];
}

ReportObject& objectAt(Template& report, const ObjectPlace& place) {
    return const_cast<ReportObject&>(objectAt(std::as_const(report), place));
}

int findBandIndex(const ReportPage& page, const QString& name) {
    for (int b = 0; b < int(page.bands.size()); ++b)
        if (page.bands[size_t(b)].name.compare(name, Qt::CaseInsensitive) == 0)
            return b;
    return -1;
}

QPointF printableOrigin(const ReportPage& page) {
    return {mmToPixels(page.leftMargin), mmToPixels(page.topMargin)};
}

// Only the height grows. With a paper 1000 px high and margins of 40, a band at top 900 and 100
// high needs 40 + 900 + 100 + 40 = 1080.
QSizeF designSize(const ReportPage& page) {
    QSizeF size(mmToPixels(page.paperWidth), mmToPixels(page.paperHeight));
    const QPointF origin = printableOrigin(page);
    for (const Band& b : page.bands)
        size.setHeight(
            std::max(size.height(), origin.y() + b.top + b.height + mmToPixels(page.bottomMargin)));
    return size;
}

QRectF bandRect(const ReportPage& page, const Band& band) {
    const QPointF origin = printableOrigin(page);
    const double width = band.width > 0 ? band.width : printableWidth(page);
    return {origin.x() + band.left, origin.y() + band.top, width, band.height};
}

// Starts 2 px below the top of the gap and ends 1 px above the band: -BandGap + 2 + BandGap - 3 =
// -1.
QRectF captionRect(const ReportPage& page, const Band& band) {
    const QRectF r = bandRect(page, band);
    return {r.left(), r.top() - BandGap + 2, r.width(), BandGap - 3};
}

QRectF objectRect(const ReportPage& page, int band, const ReportObject& object) {
    const QPointF origin =
        band < 0 ? printableOrigin(page) : bandRect(page, page.bands[size_t(band)]).topLeft();
    return {origin.x() + object.left, origin.y() + object.top, object.width, object.height};
}

int bandAt(const ReportPage& page, const QPointF& point) {
    for (int b = 0; b < int(page.bands.size()); ++b) {
        const QRectF r = bandRect(page, page.bands[size_t(b)]);
        // The bottom edge belongs to the band: a thin band can still be hit.
        if (point.x() >= r.left() && point.x() <= r.right() && point.y() >= r.top() &&
            point.y() <= r.bottom())
            return b;
    }
    return -1;
}

// A band's object whose new corner hits no band stays with its own band, with an offset that may
// be negative; only an object already straight on the page stays there.
ObjectPlace placeObject(Template& report, const ObjectPlace& place, const QRectF& pageRect) {
    ReportPage& page = report.pages[size_t(place.page)];
    int target = bandAt(page, pageRect.topLeft());
    if (target < 0 && place.band >= 0 &&
        bandRect(page, page.bands[size_t(place.band)]).contains(pageRect.center()))
        target = place.band;
    if (target < 0)
        target = place.band >= 0 ? place.band : -1; // a drag into the margin keeps the band
    const QPointF origin =
        target < 0 ? printableOrigin(page) : bandRect(page, page.bands[size_t(target)]).topLeft();
    // A full copy, because the original is erased below before the object is added to its new
    // list.
    ReportObject moved = objectAt(report, place);
    moved.left = pageRect.left() - origin.x();
    moved.top = pageRect.top() - origin.y();
    moved.width = std::max(0.0, pageRect.width());
    moved.height = pageRect.height();
    // Within the same list the object keeps its index.
    if (target == place.band) {
        objectAt(report, place) = std::move(moved);
        return place;
    }
    auto& from = place.band < 0 ? page.objects : page.bands[size_t(place.band)].objects;
    // This shifts the later objects of the source list, so places kept for them no longer hold.
    from.erase(from.begin() + place.index);
    auto& to = target < 0 ? page.objects : page.bands[size_t(target)].objects;
    to.push_back(std::move(moved));
    return {place.page, target, int(to.size()) - 1};
}

} // namespace engine::designer
