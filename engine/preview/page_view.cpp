/*
 * Paints the window's current page with a grey border and turns mouse events into item indices for
 * the window. The widget keeps no copy of page, zoom or found item but reads them from
 * PreviewWindow at each event, so the window calls updateSize after changing the page or the zoom.
 * Clicks go through itemAt, which maps them back with toPage, to handleClick.
 */
#include "engine/preview/page_view.h"

#include "engine/export/painter.h"
#include "engine/preview/preview_window.h"

#include <QMouseEvent>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace engine::preview {
namespace {
// sizeHint, toPage and paintEvent have to use the same border, or clicks miss what is drawn.
constexpr int margin = 10; // grey border around the page, in view pixels
}

PageView::PageView(PreviewWindow& window) : QWidget(&window), m_window(window) {
    // Without tracking, move events come only while a button is held, and the hand cursor would
    // not follow the pointer.
    setMouseTracking(true);
    setObjectName(u"pageView"_s);
}

QSize PageView::sizeHint() const {
    if (m_window.pageCount() == 0)
        return {200, 200};
    auto page = m_window.report().pages().page(m_window.currentPage());
    return QSize(int(page->width * m_window.zoom()) + 2 * margin,
                 int(page->height * m_window.zoom()) + 2 * margin);
}

void PageView::updateSize() {
    resize(sizeHint());
    update();
}

// The inverse of the translate and scale in paintEvent: at zoom 2 the view point (110, 60) is the
// page point (50, 25).
QPointF PageView::toPage(const QPointF& viewPos) const {
    return (viewPos - QPointF(margin, margin)) / m_window.zoom();
}

void PageView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(128, 128, 128));
    if (m_window.pageCount() == 0)
        return;
    auto page = m_window.report().pages().page(m_window.currentPage());
    const double z = m_window.zoom();
    const QRectF paper(margin, margin, page->width * z, page->height * z);
    p.fillRect(paper, Qt::white);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.save();
    // Translating before scaling keeps the border at 10 view pixels whatever the zoom.
    p.translate(margin, margin);
    p.scale(z, z);
    p.setClipRect(QRectF(0, 0, page->width, page->height));
    paintPage(p, *page, m_window.report().pages());
    if (m_window.foundPage() == m_window.currentPage() && m_window.foundIndex() >= 0 &&
        m_window.foundIndex() < int(page->items.size())) {
        const PageItem& it = page->items[size_t(m_window.foundIndex())];
        QPen pen(QColor(255, 0, 0));
        // The pen is scaled along with the page; 2 / z undoes that, so at zoom 0.5 a pen of 4 page
        // pixels is drawn 2 view pixels wide.
        pen.setWidthF(2 / z);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(it.x, it.y, it.w, it.h));
    }
    p.restore();
}

void PageView::mouseMoveEvent(QMouseEvent* event) {
    const int i = m_window.itemAt(event->position());
    bool hand = false;
    if (i >= 0) {
        auto page = m_window.report().pages().page(m_window.currentPage());
        hand = page->items[size_t(i)].cursor == -21;
    }
    setCursor(hand ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void PageView::mousePressEvent(QMouseEvent* event) {
    const int i = m_window.itemAt(event->position());
    if (i >= 0)
        m_window.handleClick(i, event);
}

void PageView::mouseDoubleClickEvent(QMouseEvent* event) {
    const int i = m_window.itemAt(event->position());
    if (i >= 0)
        m_window.handleClick(i, event, true);
}

} // namespace engine::preview
