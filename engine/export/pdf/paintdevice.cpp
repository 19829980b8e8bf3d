/*
 * Lets a QPainter draw onto a PDF page by turning its calls into Page operations. QPainter reports
 * changes through updateState(), which only stores them; the drawing methods then apply the stored
 * state. Paths, polygons, rectangles and lines meet in shape(), while text and images go to the
 * page directly, and each drawing is wrapped in open() and close() so that its clip, transform and
 * opacity end with it. PaintDevice owns the engine and reports sizes at 96 dpi, which makes
 * painter units equal to page pixels.
 */
#include "engine/export/pdf/paintdevice.h"

#include "engine/export/pdf/font.h"

#include <QPaintEngine>
#include <QPixmap>

#include <climits>

namespace engine::pdf {

class PaintEngine : public QPaintEngine {
public:
    // A feature cleared here is one that QPainter must not expect from the engine, so it can fall
    // back on its own emulation.
    PaintEngine(Document& doc, Page& page)
        : QPaintEngine(PaintEngineFeatures(QPaintEngine::AllFeatures) & ~QPaintEngine::PorterDuff &
                       ~QPaintEngine::PerspectiveTransform &
                       ~QPaintEngine::ObjectBoundingModeGradients &
                       ~QPaintEngine::ConicalGradientFill & ~QPaintEngine::BlendModes &
                       ~QPaintEngine::RasterOpModes),
          m_doc(doc), m_page(page) {}

    // Clears what an earlier painter on the same device left behind. m_clip may keep its old path,
    // since it is read only while m_hasClip is set.
    bool begin(QPaintDevice*) override {
        m_pen = QPen();
        m_brush = QBrush();
        m_matrix = QTransform();
        m_hasClip = m_clipEnabled = false;
        m_opacity = 1;
        setActive(true);
        return true;
    }
    bool end() override {
        setActive(false);
        return true;
    }
    Type type() const override { return QPaintEngine::User; }

    void updateState(const QPaintEngineState& s) override {
        const DirtyFlags flags = s.state();
        // The transform is taken over before the clip changes below, because clipTo() maps the new
        // clip through m_matrix.
        if (flags & DirtyTransform)
            m_matrix = s.transform();
        if (flags & DirtyPen)
            m_pen = s.pen();
        if (flags & DirtyBrush)
            m_brush = s.brush();
        if (flags & DirtyBrushOrigin)
            m_brushOrigin = s.brushOrigin();
        if (flags & DirtyOpacity)
            m_opacity = s.opacity();
        if (flags & DirtyFont)
            m_font = s.font();
        if (flags & DirtyClipEnabled)
            m_clipEnabled = s.isClipEnabled();
        if (flags & DirtyClipPath)
            clipTo(s.clipPath(), s.clipOperation());
        if (flags & DirtyClipRegion) {
            QPainterPath p;
            p.addRegion(s.clipRegion());
            clipTo(p, s.clipOperation());
        }
    }

    void drawPath(const QPainterPath& path) override {
        shape(path, path.fillRule() == Qt::OddEvenFill, true, true);
    }

    void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override {
        if (count < 2)
            return;
        QPainterPath p;
        p.moveTo(points[0]);
        for (int i = 1; i < count; ++i)
            p.lineTo(points[i]);
        // Closing the path makes the stroke draw the last edge and join it. A polyline stays open
        // and is not filled.
        if (mode != PolylineMode)
            p.closeSubpath();
        shape(p, mode == OddEvenMode, mode != PolylineMode, true);
    }

    void drawRects(const QRectF* rects, int count) override {
        QPainterPath p;
        for (int i = 0; i < count; ++i)
            p.addRect(rects[i]);
        // All rectangles form one path, and the nonzero rule keeps overlaps filled where even-odd
        // would leave holes.
        shape(p, false, true, true);
    }

    void drawLines(const QLineF* lines, int count) override {
        QPainterPath p;
        for (int i = 0; i < count; ++i) {
            p.moveTo(lines[i].p1());
            p.lineTo(lines[i].p2());
        }
        shape(p, false, false, true);
    }

    void drawTextItem(const QPointF& at, const QTextItem& item) override {
        const QString text = item.text();
        if (text.isEmpty())
            return;
        const QFont f = item.font();
        // pixelSize() is -1 for a font set in points, which is then converted at 96 dpi: 10 points
        // become 13.33 pixels.
        const double size = f.pixelSize() > 0 ? f.pixelSize() : f.pointSizeF() * 96.0 / 72.0;
        Font& font = m_doc.font(f);
        open();
        m_page.setFillColor(m_pen.color());
        alpha(m_pen.color().alphaF(), 1);
        // The width the page actually drew is used for the lines below, so they end where the text
        // ends.
        const double w = m_page.text(font, size, at.x(), at.y(), text);
        if (f.underline() || f.strikeOut()) {
            const double thick = std::max(0.5, font.lineThickness() * size);
            if (f.underline())
                m_page.rect(QRectF(at.x(), at.y() - font.underlinePosition() * size, w, thick));
            if (f.strikeOut())
                m_page.rect(QRectF(at.x(), at.y() - font.ascent() * size / 3000.0, w, thick));
            m_page.fill();
        }
        close();
    }

    void drawImage(const QRectF& r, const QImage& image, const QRectF& sr,
                   Qt::ImageConversionFlags) override {
        // The source is widened to whole pixels, and the copy is skipped when it covers the full
        // image.
        const QRect source = sr.toAlignedRect();
        const QImage part = source == image.rect() ? image : image.copy(source);
        open();
        alpha(1, 1);
        m_page.image(part, r);
        close();
    }

    void drawPixmap(const QRectF& r, const QPixmap& pm, const QRectF& sr) override {
        drawImage(r, pm.toImage(), sr, Qt::AutoColor);
    }

private:
    // The clip is mapped to page pixels when it is set, so later changes of the transform do not
    // move it. Intersecting while no clip is set simply takes the new path.
    void clipTo(const QPainterPath& logical, Qt::ClipOperation op) {
        const QPainterPath device = m_matrix.map(logical);
        switch (op) {
        case Qt::NoClip:
            m_hasClip = false;
            m_clip = QPainterPath();
            break;
        case Qt::ReplaceClip:
            m_hasClip = true;
            m_clip = device;
            break;
        case Qt::IntersectClip:
            m_clip = m_hasClip ? m_clip.intersected(device) : device;
            m_hasClip = true;
            break;
        }
    }

    // Each drawing in its own graphics state: the clip in page pixels, then the painter's
    // transform.
    void open() {
        // Clipping a page can only narrow the area, so a wider clip for the next drawing works
        // only because close() restores the state saved here.
        m_page.save();
        if (m_clipEnabled && m_hasClip) {
            m_page.path(m_clip);
            m_page.clip(m_clip.fillRule() == Qt::OddEvenFill);
        }
        m_page.transform(m_matrix);
    }
    void close() { m_page.restore(); }

    // Combines a colour's alpha with the painter's opacity, so 0.5 and 0.5 give 0.25. Nothing is
    // written when both results are opaque.
    void alpha(double fill, double stroke) {
        if (fill * m_opacity < 1 || stroke * m_opacity < 1)
            m_page.setOpacity(fill * m_opacity, stroke * m_opacity);
    }

    void shape(const QPainterPath& path, bool evenOdd, bool fill, bool stroke) {
        fill = fill && m_brush.style() != Qt::NoBrush;
        // With neither fill nor stroke left, shape() returns before open(), so the page gets no
        // empty state.
        stroke = stroke && m_pen.style() != Qt::NoPen && m_pen.brush().style() != Qt::NoBrush;
        if (!fill && !stroke)
            return;
        open();
        if (fill) {
            const QGradient* g = m_brush.gradient();
            if (g && (g->type() == QGradient::LinearGradient ||
                      g->type() == QGradient::RadialGradient)) {
                // The gradient fills the current clip, so the shape becomes the clip. The inner
                // save keeps that clip and the brush transform away from the stroke that follows.
                m_page.save();
                m_page.path(path);
                m_page.clip(evenOdd);
                QTransform t = m_brush.transform();
                // The brush transform applies first and the origin after it: with a scale of 2 and
                // an origin of 10, a gradient x of 5 lands at 20.
                t *= QTransform::fromTranslate(m_brushOrigin.x(), m_brushOrigin.y());
                m_page.transform(t);
                m_page.gradient(*g);
                m_page.restore();
            } else {
                // Other gradients are painted in the colour of their first stop, and pattern
                // brushes as solid brush colour.
                const QColor c =
                    g && !g->stops().isEmpty() ? g->stops().first().second : m_brush.color();
                m_page.setFillColor(c);
                alpha(c.alphaF(), stroke ? m_pen.color().alphaF() : 1);
                m_page.path(path);
                m_page.fill(evenOdd);
            }
        }
        if (stroke) {
            const QColor c = m_pen.color();
            m_page.setPen(m_pen);
            // Follows setPen() so that the painter's opacity is included in the stroke's final
            // value.
            alpha(fill ? m_brush.color().alphaF() : 1, c.alphaF());
            m_page.path(path);
            m_page.stroke();
        }
        close();
    }

    Document& m_doc;
    Page& m_page;
    QPen m_pen;
    QBrush m_brush;
    QPointF m_brushOrigin;
    QTransform m_matrix;
    QFont m_font;
    // In page pixels, and meaningful only while m_hasClip is set. m_clipEnabled is separate, so
    // clipping can be switched off and on again without losing the path.
    QPainterPath m_clip;
    bool m_hasClip = false, m_clipEnabled = false;
    double m_opacity = 1;
};

// The engine keeps references to the document and the page, so both must outlive the device.
PaintDevice::PaintDevice(Document& doc, Page& page)
    : m_page(page), m_engine(std::make_unique<PaintEngine>(doc, page)) {}

// Defined here because deleting the engine needs the complete PaintEngine type.
PaintDevice::~PaintDevice() = default;

QPaintEngine* PaintDevice::paintEngine() const {
    return m_engine.get();
}

int PaintDevice::metric(PaintDeviceMetric metric) const {
    switch (metric) {
    case PdmWidth:
        // Adding 0.5 rounds to the nearest whole number: a width of 793.7 gives 794 pixels, and
        // 210 in millimetres below.
        return int(m_page.width() + 0.5);
    case PdmHeight:
        return int(m_page.height() + 0.5);
    case PdmWidthMM:
        return int(m_page.width() * 25.4 / 96 + 0.5);
    case PdmHeightMM:
        return int(m_page.height() * 25.4 / 96 + 0.5);
    case PdmNumColors:
        return INT_MAX;
    case PdmDepth:
        return 32;
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY:
        return 96;
    case PdmDevicePixelRatio:
        return 1;
    case PdmDevicePixelRatioScaled:
        // This metric is the pixel ratio multiplied by Qt's fixed scale, here for a ratio of 1.
        return int(devicePixelRatioFScale());
    }
    return 0;
}

} // namespace engine::pdf
