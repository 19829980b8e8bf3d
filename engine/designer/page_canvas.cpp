/*
 * Shows one page of the template at a chosen zoom and turns mouse, keyboard and drop input into
 * edits of a shared document. Geometry is kept in page pixels; toPage and toView convert to and
 * from widget pixels. A press decides what kind of drag begins and records its starting state,
 * moves only update the current point, and the release writes the result in a single edit before
 * the drag state is cleared. The outlines painted during a drag and the rectangles finally written
 * come from the same calculation. The document's signals bring size and picture up to date after
 * changes.
 */
#include "engine/designer/page_canvas.h"

#include "engine/designer/object_painting.h"
#include "engine/designer/template_edits.h"

#include <QContextMenuEvent>
#include <QDataStream>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QIODevice>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace engine::designer {
namespace {

constexpr double ViewMargin = 24; // grey around the paper, view pixels
constexpr double HandleSize = 6;  // view pixels
// Being in page pixels, the grip grows with the zoom: 3 at zoom 4 reaches 12 view pixels to either
// side of the edge.
constexpr double EdgeGrip = 3;    // page pixels around a band's bottom edge

// Data bands are settled by isDataBand before the switch, so the switch only has to tell the
// remaining kinds apart.
QColor captionColour(BandKind kind) {
    if (isDataBand(kind))
        return {255, 222, 173};
    switch (kind) {
    case BandKind::ReportTitle:
    case BandKind::ReportSummary:
        return {204, 232, 204};
    case BandKind::GroupHeader:
    case BandKind::GroupFooter:
        return {230, 214, 240};
    default:
        return {206, 222, 242};
    }
}

// The order is a contract: clockwise from the top left, 0 to 7, corners even and edge middles odd.
// mouseMoveEvent picks the cursor and draggedRects the moving edges by these indices.
QList<QPointF> handlePoints(const QRectF& r) {
    return {r.topLeft(),     QPointF(r.center().x(), r.top()),
            r.topRight(),    QPointF(r.right(), r.center().y()),
            r.bottomRight(), QPointF(r.center().x(), r.bottom()),
            r.bottomLeft(),  QPointF(r.left(), r.center().y())};
}

// Reads the two strings in the order fieldMimeData writes them. Data that is too short leaves the
// field empty, which dropField refuses.
std::pair<QString, QString> readFieldMime(const QMimeData* data) {
    QByteArray bytes = data->data(QString::fromLatin1(FieldMimeType));
    QDataStream in(&bytes, QIODevice::ReadOnly);
    QString dataSet, field;
    in >> dataSet >> field;
    return {dataSet, field};
}

} // namespace

QByteArray fieldMimeData(const QString& dataSet, const QString& field) {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << dataSet << field;
    return bytes;
}

// Mouse tracking delivers moves with no button held, which the cursor changes over handles and
// band edges need. The canvas keeps a reference to the document, so the document must outlive it.
PageCanvas::PageCanvas(DesignDocument& document, QWidget* parent)
    : QWidget(parent), m_document(document) {
    setObjectName(u"pageCanvas"_s);
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(true);
    setMouseTracking(true);
    // updateGeometry only informs a layout; the explicit resize makes the widget take its new size
    // where no layout does it, as inside a scroll area.
    connect(&document, &DesignDocument::changed, this, [this] {
        updateGeometry();
        resize(sizeHint());
        update();
    });
    connect(&document, &DesignDocument::pageChanged, this, [this] {
        updateGeometry();
        resize(sizeHint());
        update();
    });
    // A selection does not alter the page size, so a repaint is enough.
    connect(&document, &DesignDocument::selectionChanged, this, qOverload<>(&QWidget::update));
}

// Zoom is held between 0.25 and 4, so the divisions by m_zoom elsewhere never meet zero after this
// call.
void PageCanvas::setZoom(double zoom) {
    m_zoom = std::clamp(zoom, 0.25, 4.0);
    updateGeometry();
    resize(sizeHint());
    update();
}

// The zoom at which the paper and both side margins fill the width: a view of 848 and a page 800
// wide give (848 - 48) / 800 = 1. The result is not clamped here; setZoom does that.
double PageCanvas::zoomToFit(int viewWidth) const {
    return (viewWidth - 2 * ViewMargin) / designSize(m_document.page()).width();
}

// The exact inverse of toView. At zoom 2 the view point (124, 74) is the page point (50, 25).
QPointF PageCanvas::toPage(const QPointF& viewPos) const {
    return (viewPos - QPointF(ViewMargin, ViewMargin)) / m_zoom;
}

QPointF PageCanvas::toView(const QPointF& pagePos) const {
    return pagePos * m_zoom + QPointF(ViewMargin, ViewMargin);
}

// Rounded up so that a fraction of a pixel does not cut the far margin short.
QSize PageCanvas::sizeHint() const {
    const QSizeF s = designSize(m_document.page()) * m_zoom;
    return QSize(int(std::ceil(s.width() + 2 * ViewMargin)),
                 int(std::ceil(s.height() + 2 * ViewMargin)));
}

void PageCanvas::paintEvent(QPaintEvent*) {
    const ReportPage& page = m_document.page();
    QPainter p(this);
    p.fillRect(rect(), QColor(128, 128, 128));
    p.setRenderHint(QPainter::Antialiasing, false);
    p.save();
    p.translate(ViewMargin, ViewMargin);
    p.scale(m_zoom, m_zoom);

    const QSizeF size = designSize(page);
    // Dividing by the zoom cancels the painter's scale, so the shadow is always 4 view pixels
    // wide.
    p.fillRect(QRectF(QPointF(4 / m_zoom, 4 / m_zoom), size), QColor(90, 90, 90)); // shadow
    p.fillRect(QRectF(QPointF(0, 0), size), Qt::white);
    const QPointF origin = printableOrigin(page);
    const QRectF printable(origin, QSizeF(printableWidth(page), size.height() - origin.y() -
                                                                    mmToPixels(page.bottomMargin)));
    // A pen of width 0 is cosmetic in Qt: one device pixel at any zoom. The other thin lines drawn
    // under the scale rely on it too.
    p.setPen(QPen(QColor(190, 190, 190), 0, Qt::DashLine));
    p.drawRect(printable);

    QFont captionFont(u"DejaVu Sans"_s);
    captionFont.setPixelSize(11);
    for (const Band& b : page.bands) {
        const QRectF r = bandRect(page, b);
        const QRectF caption = captionRect(page, b);
        p.fillRect(caption, captionColour(b.kind));
        p.setPen(QPen(captionColour(b.kind).darker(140), 0));
        p.drawRect(caption);
        p.setFont(captionFont);
        p.setPen(QColor(40, 40, 40));
        p.drawText(caption.adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft, bandCaption(b));
        QColor tint = captionColour(b.kind);
        tint.setAlpha(40);
        p.fillRect(r, tint);
        // The grid the objects snap to, every other step, from the band's corner.
        if (m_zoom >= 0.75) {
            QList<QPointF> dots;
            for (double y = r.top(); y <= r.bottom(); y += 2 * GridStep)
                for (double x = r.left(); x <= r.right(); x += 2 * GridStep)
                    dots << QPointF(x, y);
            p.setPen(QPen(QColor(200, 200, 200), 0));
            p.drawPoints(dots.constData(), int(dots.size()));
        }
        p.setPen(QPen(captionColour(b.kind).darker(150), 0, Qt::DashLine));
        p.drawRect(r);
        if (b.name == m_document.selectedBand()) {
            p.setPen(QPen(QColor(30, 90, 200), 2 / m_zoom));
            p.drawRect(r.united(caption));
        }
    }
    // Painted after the bands, so that their tints and grid dots do not cover the objects.
    paintObjects(p, page);
    p.restore();

    // Selection and the drag's outlines in view pixels, so that they stay thin at any zoom.
    p.setRenderHint(QPainter::Antialiasing, false);
    const QList<ObjectPlace> selected = m_document.selectedPlaces();
    for (const ObjectPlace& place : selected) {
        const ReportObject& o = objectAt(m_document.report(), place);
        // The corners are converted without normalizing, because a line may have a negative
        // height. The outline is normalized for drawing, but the handles keep their indices
        // relative to the object's own corners, as handleAt expects.
        const QRectF r(toView(objectRect(page, place.band, o).topLeft()),
                       toView(objectRect(page, place.band, o).bottomRight()));
        p.setPen(QPen(QColor(30, 90, 200), 1, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(r.normalized());
        p.setPen(QPen(QColor(20, 50, 120), 1));
        // With several objects selected, the first gets filled handles. It is the one that a move
        // snaps to the grid.
        p.setBrush(selected.size() > 1 && place == selected.front() ? QColor(30, 90, 200)
                                                                    : QColor(Qt::white));
        for (const QPointF& h : handlePoints(r))
            p.drawRect(
                QRectF(h.x() - HandleSize / 2, h.y() - HandleSize / 2, HandleSize, HandleSize));
    }
    p.setBrush(Qt::NoBrush);
    if (m_drag == Drag::Move || m_drag == Drag::Resize) {
        p.setPen(QPen(QColor(200, 40, 40), 1, Qt::DashLine));
        for (const QRectF& r : draggedRects())
            p.drawRect(QRectF(toView(r.topLeft()), toView(r.bottomRight())).normalized());
    } else if (m_drag == Drag::Rubber) {
        p.setPen(QPen(QColor(30, 90, 200), 1, Qt::DashLine));
        p.setBrush(QColor(30, 90, 200, 30));
        p.drawRect(QRectF(toView(m_press), toView(m_current)).normalized());
    }
}

// Searches from the top of the drawing order down: the page's own objects (band -1) first, then
// the bands from the last to the first, each list backwards, so of overlapping objects the later
// one is found. Returns an empty name when nothing is hit.
QString PageCanvas::objectUnder(const QPointF& pos) const {
    const ReportPage& page = m_document.page();
    auto hit = [&](int band, const ReportObject& o) {
        QRectF r = objectRect(page, band, o).normalized();
        // The slack of 2 page pixels gives lines of no width or height an area; without it
        // QRectF::contains would reject every point.
        return r.adjusted(-2, -2, 2, 2).contains(pos);
    };
    for (auto it = page.objects.rbegin(); it != page.objects.rend(); ++it)
        if (hit(-1, *it))
            return it->name;
    for (int b = int(page.bands.size()) - 1; b >= 0; --b) {
        const auto& objects = page.bands[size_t(b)].objects;
        for (auto it = objects.rbegin(); it != objects.rend(); ++it)
            if (hit(b, *it))
                return it->name;
    }
    return {};
}

// Compares in view pixels, so handles are equally easy to catch at any zoom: 6 / 2 + 1 = 4 pixels
// each way from the centre. Where handles of several selected objects overlap, the first object
// wins; -1 means no handle.
std::pair<QString, int> PageCanvas::handleAt(const QPointF& viewPos) const {
    const ReportPage& page = m_document.page();
    for (const ObjectPlace& place : m_document.selectedPlaces()) {
        const ReportObject& o = objectAt(m_document.report(), place);
        const QRectF r = objectRect(page, place.band, o);
        const QList<QPointF> points =
            handlePoints(QRectF(toView(r.topLeft()), toView(r.bottomRight())));
        for (int i = 0; i < points.size(); ++i)
            if (std::abs(points[i].x() - viewPos.x()) <= HandleSize / 2 + 1 &&
                std::abs(points[i].y() - viewPos.y()) <= HandleSize / 2 + 1)
                return {o.name, i};
    }
    return {QString(), -1};
}

int PageCanvas::bandEdgeAt(const QPointF& pos) const {
    const ReportPage& page = m_document.page();
    for (int b = 0; b < int(page.bands.size()); ++b) {
        const QRectF r = bandRect(page, page.bands[size_t(b)]);
        if (pos.x() >= r.left() && pos.x() <= r.right() &&
            std::abs(pos.y() - r.bottom()) <= EdgeGrip)
            return b;
    }
    return -1;
}

// The order of the tests sets the priority: armed tool, handle, object, band edge, band caption,
// and last a selection rectangle. Handles lie on top of objects, so testing objects first would
// turn a resize into a move.
void PageCanvas::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    setFocus();
    const QPointF pos = toPage(event->position());
    if (m_make) {
        // An armed tool: the object goes where the person clicked; a click beside the bands
        // keeps the tool armed.
        if (putObject(m_make(), pos, m_makeText))
            disarm();
        return;
    }
    m_press = m_current = pos;
    m_drag = Drag::None;
    m_moved = false;
    const ReportPage& page = m_document.page();
    const bool shift = event->modifiers() & Qt::ShiftModifier;

    // With shift held the handles are passed over, so that a shift click there still reaches the
    // object and toggles it.
    if (auto [name, handle] = handleAt(event->position()); handle >= 0 && !shift) {
        m_drag = Drag::Resize;
        m_handle = handle;
        m_dragNames = {name};
        // The name comes from a place in this same report, so the lookup finds it.
        const auto place = findObjectPlace(m_document.report(), name);
        m_startRects = {objectRect(page, place->band, objectAt(m_document.report(), *place))};
        // Band -1 marks an object lying directly on the page; its grid starts at the printable
        // area instead of a band's corner.
        m_snapOrigin = place->band < 0 ? printableOrigin(page)
                                       : bandRect(page, page.bands[size_t(place->band)]).topLeft();
        return;
    }
    const QString hit = objectUnder(pos);
    if (!hit.isEmpty()) {
        // Shift toggles the object in the selection and returns with no drag begun.
        QStringList selection = m_document.selectedObjects();
        if (shift) {
            if (selection.contains(hit))
                selection.removeAll(hit);
            else
                selection << hit;
            m_document.selectObjects(selection);
            return;
        }
        // An object already selected leaves the selection alone, so that pressing on one of a
        // group moves the whole group.
        if (!selection.contains(hit))
            m_document.selectObjects({hit});
        m_drag = Drag::Move;
        m_dragNames = m_document.selectedObjects();
        m_startRects.clear();
        // commitDrag pairs m_dragNames with these rectangles by index, so names and places must
        // come in the same order.
        const QList<ObjectPlace> places = m_document.selectedPlaces();
        for (const ObjectPlace& place : places)
            m_startRects << objectRect(page, place.band, objectAt(m_document.report(), place));
        // The first object's band gives the grid for all, since only the first is snapped and the
        // others follow it.
        const int band = places.isEmpty() ? -1 : places.front().band;
        m_snapOrigin =
            band < 0 ? printableOrigin(page) : bandRect(page, page.bands[size_t(band)]).topLeft();
        return;
    }
    if (const int edge = bandEdgeAt(pos); edge >= 0 && !shift) {
        m_drag = Drag::BandHeight;
        m_band = page.bands[size_t(edge)].name;
        m_startHeight = page.bands[size_t(edge)].height;
        m_document.selectBand(m_band);
        return;
    }
    for (const Band& b : page.bands)
        if (captionRect(page, b).contains(pos)) {
            m_document.selectBand(b.name);
            return;
        }
    // The rectangle may also start on the empty part of a band. That band is selected at once, and
    // a release without a real drag leaves it so, which makes a plain click choose the band.
    m_drag = Drag::Rubber;
    m_addToSelection = shift;
    if (!shift) {
        const int band = bandAt(page, pos);
        if (band >= 0)
            m_document.selectBand(page.bands[size_t(band)].name);
        else
            m_document.clearSelection();
    }
}

void PageCanvas::mouseMoveEvent(QMouseEvent* event) {
    const QPointF pos = toPage(event->position());
    if (m_drag == Drag::None) {
        const auto [name, handle] = handleAt(event->position());
        // The remainder by 4 groups opposite handles: 0 and 4 are the top left and bottom right
        // corners, 2 and 6 the other two, 1 and 5 the top and bottom middles, 3 and 7 the sides.
        if (handle >= 0)
            setCursor(handle % 4 == 0   ? Qt::SizeFDiagCursor
                      : handle % 4 == 2 ? Qt::SizeBDiagCursor
                      : handle % 4 == 1 ? Qt::SizeVerCursor
                                        : Qt::SizeHorCursor);
        else if (bandEdgeAt(pos) >= 0)
            setCursor(Qt::SizeVerCursor);
        else
            unsetCursor();
        return;
    }
    m_current = pos;
    // Multiplying by the zoom measures the travel in view pixels: 3 page pixels count as a move at
    // zoom 1, but at zoom 0.5 they are 1.5 and do not. Once set, the flag stays, so a drag can be
    // brought back to its start.
    if ((m_current - m_press).manhattanLength() * m_zoom > 2)
        m_moved = true;
    update();
}

// Where the dragged objects would land now. Until the pointer has really moved these are the
// starting rectangles untouched; otherwise a mere click would pull an object that is off the grid
// onto it.
QList<QRectF> PageCanvas::draggedRects() const {
    const QPointF d = m_moved ? m_current - m_press : QPointF();
    QList<QRectF> out;
    if (!m_moved)
        return m_startRects;
    // The grid starts at the band's corner, as the positions in the file do.
    const QPointF o = m_snapOrigin;
    auto snapX = [&](double x) { return o.x() + snap(x - o.x()); };
    auto snapY = [&](double y) { return o.y() + snap(y - o.y()); };
    if (m_drag == Drag::Move && !m_startRects.isEmpty()) {
        // The first object snaps to the grid; the others keep their distance to it.
        const QRectF& a = m_startRects.front();
        // The shift already contains the snapping correction. If objects start at 10 and 17 and
        // the first lands on 20, the shift is 10 and the second goes to 27, even if that is off
        // the grid.
        const QPointF shift(snapX(a.left() + d.x()) - a.left(), snapY(a.top() + d.y()) - a.top());
        for (const QRectF& r : m_startRects)
            out << r.translated(shift);
    } else if (m_drag == Drag::Resize && !m_startRects.isEmpty()) {
        // Only the edges belonging to the handle move and snap; the opposite ones stay. A corner
        // changes two edges, such as 0 for left and top, a middle handle just one.
        QRectF r = m_startRects.front();
        const int h = m_handle;
        if (h == 0 || h == 6 || h == 7)
            r.setLeft(snapX(r.left() + d.x()));
        if (h == 2 || h == 3 || h == 4)
            r.setRight(snapX(r.right() + d.x()));
        if (h == 0 || h == 1 || h == 2)
            r.setTop(snapY(r.top() + d.y()));
        if (h == 4 || h == 5 || h == 6)
            r.setBottom(snapY(r.bottom() + d.y()));
        out << r.normalized();
    }
    return out;
}

// Writes the finished drag to the document. It depends on m_drag, m_moved and the starting values,
// so it must run before mouseReleaseEvent clears them.
void PageCanvas::commitDrag() {
    const ReportPage& page = m_document.page();
    const int pageIndex = m_document.currentPage();
    switch (m_drag) {
    case Drag::Move:
    case Drag::Resize: {
        const QList<QRectF> rects = draggedRects();
        // Nothing changed place, so no edit is made, as after a simple click on an object.
        if (rects == m_startRects)
            break;
        const QStringList names = m_dragNames;
        m_document.edit(m_drag == Drag::Move ? u"Přesun"_s : u"Změna velikosti"_s,
                        [&](Template& t) {
                            for (int i = 0; i < names.size() && i < rects.size(); ++i)
                                if (auto place = findObjectPlace(t, names[i]))
                                    placeObject(t, *place, rects[i]);
                        });
        break;
    }
    case Drag::BandHeight: {
        if (!m_moved)
            break;
        // The pointer's travel is added to the height at the press, then snapped and kept from
        // going below zero: 40 dragged up by 60 gives 0.
        const double height = std::max(0.0, snap(m_startHeight + m_current.y() - m_press.y()));
        const QString band = m_band;
        m_document.edit(u"Výška pásu"_s, [&](Template& t) {
            ReportPage& p = t.pages[size_t(pageIndex)];
            const int b = findBandIndex(p, band);
            if (b < 0)
                return;
            p.bands[size_t(b)].height = height;
            // A new height is followed by stackBands within the same edit, as in nudge; the two
            // belong together.
            stackBands(p);
        });
        break;
    }
    case Drag::Rubber: {
        const QRectF area = QRectF(m_press, m_current).normalized();
        // Less than 2 page pixels both ways counts as a click, and the selection made at the press
        // stands. A long flat area, 30 by 1 say, still selects.
        if (area.width() < 2 && area.height() < 2)
            break;
        QStringList selection = m_addToSelection ? m_document.selectedObjects() : QStringList();
        for (int b = 0; b < int(page.bands.size()); ++b)
            for (const ReportObject& o : page.bands[size_t(b)].objects)
                if (area.intersects(objectRect(page, b, o).normalized().adjusted(0, 0, 1, 1)))
                    selection << o.name;
        for (const ReportObject& o : page.objects)
            if (area.intersects(objectRect(page, -1, o).normalized().adjusted(0, 0, 1, 1)))
                selection << o.name;
        // When shift is held, nothing was selected and nothing is hit, the document is not
        // touched. Without shift the list is passed on even when empty.
        if (!selection.isEmpty() || !m_addToSelection)
            m_document.selectObjects(selection);
        break;
    }
    case Drag::None:
        break;
    }
}

void PageCanvas::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || m_drag == Drag::None)
        return;
    m_current = toPage(event->position());
    // Tested again because the release may come at a new point with no move event before it.
    if ((m_current - m_press).manhattanLength() * m_zoom > 2)
        m_moved = true;
    commitDrag();
    m_drag = Drag::None;
    m_startRects.clear();
    update();
}

// Replaces Qt's default, which would treat the second press as an ordinary one. No drag starts
// here, so the release that follows does nothing.
void PageCanvas::mouseDoubleClickEvent(QMouseEvent* event) {
    const QString hit = objectUnder(toPage(event->position()));
    if (hit.isEmpty())
        return;
    const auto place = findObjectPlace(m_document.report(), hit);
    const ObjectKind kind = objectAt(m_document.report(), *place).kind;
    if (kind == ObjectKind::Memo || kind == ObjectKind::SysMemo)
        emit editTextRequested(hit);
    else if (kind == ObjectKind::Picture)
        emit pictureRequested(hit);
}

void PageCanvas::contextMenuEvent(QContextMenuEvent* event) {
    const QString hit = objectUnder(toPage(event->pos()));
    // A right click inside a group keeps the group, and one on another object selects that object
    // alone. This must precede the signal, so that the menu meets the selection it is meant for.
    // Empty space changes nothing.
    if (!hit.isEmpty() && !m_document.selectedObjects().contains(hit))
        m_document.selectObjects({hit});
    emit contextMenuRequested(event->globalPos());
}

// Moves or resizes the selection by exact page pixels, without snapping. With no object selected,
// only a vertical resize has an effect, on the height of the selected band.
void PageCanvas::nudge(double dx, double dy, bool resize) {
    const QList<ObjectPlace> places = m_document.selectedPlaces();
    const int pageIndex = m_document.currentPage();
    if (places.isEmpty()) {
        const QString band = m_document.selectedBand();
        if (band.isEmpty() || !resize || dy == 0)
            return;
        m_document.edit(u"Výška pásu"_s, [&](Template& t) {
            ReportPage& p = t.pages[size_t(pageIndex)];
            const int b = findBandIndex(p, band);
            if (b < 0)
                return;
            p.bands[size_t(b)].height = std::max(0.0, p.bands[size_t(b)].height + dy);
            stackBands(p);
        });
        return;
    }
    const QStringList names = m_document.selectedObjects();
    m_document.edit(resize ? u"Změna velikosti"_s : u"Přesun"_s, [&](Template& t) {
        for (const QString& name : names) {
            auto place = findObjectPlace(t, name);
            if (!place)
                continue;
            ReportObject& o = objectAt(t, *place);
            if (resize) {
                o.width = std::max(1.0, o.width + dx);
                // A line's height may pass through zero and become negative, which tilts it the
                // other way. From a height of 5, a change of -8 gives -3 for a line but 1 for
                // other objects.
                o.height =
                    o.kind == ObjectKind::Line ? o.height + dy : std::max(1.0, o.height + dy);
            } else {
                // Within its band: the keys never carry an object into another one.
                o.left += dx;
                o.top += dy;
            }
        }
    });
}

// Puts a memo for the field on the band under a page position and selects it. Returns false, with
// nothing changed, beside the bands or for an empty field name. An empty data set name means the
// field stands alone, so "Total" becomes the text "[Total]".
bool PageCanvas::dropField(const QString& dataSet, const QString& field, const QPointF& pos) {
    const ReportPage& page = m_document.page();
    const int band = bandAt(page, pos);
    if (band < 0 || field.isEmpty())
        return false;
    const int pageIndex = m_document.currentPage();
    const Template& current = m_document.report();
    ReportObject memo;
    if (dataSet.isEmpty()) {
        memo = makeObject(current, NewObject::Memo);
        memo.text = u"["_s + field + u"]"_s;
    } else {
        memo = makeFieldMemo(current, dataSet, field);
    }
    const Band& b = page.bands[size_t(band)];
    const QPointF at = pos - bandRect(page, b).topLeft();
    memo.left = std::max(0.0, snap(at.x()));
    // Keeps the memo inside the band from top to bottom: height 18 in a band of 20 allows a top of
    // 0 to 2. The inner max covers a memo taller than the band, as std::clamp requires its upper
    // bound not to be below the lower.
    memo.top = std::clamp(snap(at.y()), 0.0, std::max(0.0, b.height - memo.height));
    const QString name = memo.name;
    m_document.edit(u"Vložení pole "_s + field, [&](Template& t) {
        t.pages[size_t(pageIndex)].bands[size_t(band)].objects.push_back(memo);
        useDataSet(t, dataSet);
    });
    // Selection goes by name and has to wait until the edit has put the object into the template.
    m_document.selectObjects({name});
    return true;
}

// Adds a ready-made object to the band under the position; false when there is none, which
// mousePressEvent uses to keep the tool armed.
bool PageCanvas::putObject(ReportObject o, const QPointF& pos, const QString& undoText) {
    const ReportPage& page = m_document.page();
    const int band = bandAt(page, pos);
    if (band < 0)
        return false;
    const int pageIndex = m_document.currentPage();
    const Band& b = page.bands[size_t(band)];
    // An object taller than the band is cut to it: 18 in a band of 12 becomes 12, and in a band of
    // height 0 it becomes 1. Lines are left out, as their height is their slope.
    if (o.kind != ObjectKind::Line)
        o.height = std::min(o.height, std::max(b.height, 1.0));
    const QPointF at = pos - bandRect(page, b).topLeft();
    o.left = std::max(0.0, snap(at.x()));
    o.top = std::clamp(snap(at.y()), 0.0, std::max(0.0, b.height - o.height));
    const QString name = o.name;
    m_document.edit(undoText, [&](Template& t) {
        t.pages[size_t(pageIndex)].bands[size_t(band)].objects.push_back(o);
    });
    m_document.selectObjects({name});
    return true;
}

// Keeps a maker rather than an object, so that each click builds a fresh one. An empty function
// means no tool, which is how disarm works; the signal goes out once the new state is in place.
void PageCanvas::arm(std::function<ReportObject()> make, const QString& undoText) {
    m_make = std::move(make);
    m_makeText = undoText;
    setCursor(m_make ? Qt::CrossCursor : Qt::ArrowCursor);
    emit armedChanged(armed());
}

void PageCanvas::disarm() {
    arm({}, QString());
}

void PageCanvas::keyPressEvent(QKeyEvent* event) {
    // Escape is used up only while a tool is armed. Otherwise it falls through to QWidget, which
    // passes it to the parent, where it closes the dialog.
    if (m_make && event->key() == Qt::Key_Escape) {
        disarm();
        return;
    }
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    // Arrows go by one grid step, or by a single page pixel with Ctrl; Shift makes them resize
    // instead of move.
    const double step = event->modifiers() & Qt::ControlModifier ? 1 : GridStep;
    switch (event->key()) {
    case Qt::Key_Left:
        nudge(-step, 0, shift);
        break;
    case Qt::Key_Right:
        nudge(step, 0, shift);
        break;
    case Qt::Key_Up:
        nudge(0, -step, shift);
        break;
    case Qt::Key_Down:
        nudge(0, step, shift);
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

// The format alone decides here. The position is checked in dragMoveEvent and, for the final
// point, by dropField.
void PageCanvas::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasFormat(QString::fromLatin1(FieldMimeType)))
        event->acceptProposedAction();
}

void PageCanvas::dragMoveEvent(QDragMoveEvent* event) {
    if (event->mimeData()->hasFormat(QString::fromLatin1(FieldMimeType)) &&
        bandAt(m_document.page(), toPage(event->position())) >= 0)
        event->acceptProposedAction();
    else
        event->ignore();
}

void PageCanvas::dropEvent(QDropEvent* event) {
    if (!event->mimeData()->hasFormat(QString::fromLatin1(FieldMimeType)))
        return;
    const auto [dataSet, field] = readFieldMime(event->mimeData());
    if (dropField(dataSet, field, toPage(event->position())))
        event->acceptProposedAction();
    else
        event->ignore();
}

} // namespace engine::designer
