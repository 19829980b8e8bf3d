#pragma once
// One page of the template as on paper, at a zoom: bands with their captions, objects, the
// selection with its handles. The mouse selects (click, Shift+click, rubber band), moves and
// resizes (handles, a band's bottom edge); the arrow keys move the selection by the grid
// (Ctrl: by a pixel), Shift+arrows resize it. A data field dropped on a band becomes a memo
// bound to it. Every change is one undoable step of the document.

#include "engine/designer/design_document.h"

#include <QWidget>

#include <functional>

namespace engine::designer {

// Drag data of a data field or a variable: the MIME type and its payload.
inline constexpr char FieldMimeType[] = "application/x-prehledy-designer-field";
// A field: data set and field name; a variable: an empty data set and the variable's name.
QByteArray fieldMimeData(const QString& dataSet, const QString& field);

class PageCanvas : public QWidget {
    Q_OBJECT
public:
    explicit PageCanvas(DesignDocument& document, QWidget* parent = nullptr);

    void setZoom(double zoom);
    double zoom() const { return m_zoom; }
    // The zoom at which the page fills a view of this width (view pixels).
    double zoomToFit(int viewWidth) const;
    QPointF toPage(const QPointF& viewPos) const;
    QPointF toView(const QPointF& pagePos) const;
    QSize sizeHint() const override;

    // Moves the selected objects by page pixels, or resizes them (dx, dy added to the width
    // and height); a selected band without objects changes its height.
    void nudge(double dx, double dy, bool resize);
    // Adds a memo bound to a field (a variable when dataSet is empty) at a page point of a
    // band; false when there is no band there.
    bool dropField(const QString& dataSet, const QString& field, const QPointF& pagePos);
    // Puts a new object at a page point of a band (its top left there, on the grid); false
    // when there is no band there.
    bool putObject(ReportObject object, const QPointF& pagePos, const QString& undoText);
    // The next click on a band places what `make` gives there (the tools of the tool bar);
    // Escape or disarm() gives up. Without `make` nothing is armed.
    void arm(std::function<ReportObject()> make, const QString& undoText);
    void disarm();
    bool armed() const { return bool(m_make); }

signals:
    // A memo was double-clicked: its text is to be edited.
    void editTextRequested(const QString& objectName);
    // A picture was double-clicked: its image is to be chosen.
    void pictureRequested(const QString& objectName);
    // The right mouse button asks for the edit menu (the object under it is selected).
    void contextMenuRequested(const QPoint& globalPos);
    // A tool was armed or its object placed or given up.
    void armedChanged(bool armed);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    enum class Drag { None, Move, Resize, Rubber, BandHeight };

    QString objectUnder(const QPointF& pagePos) const;
    // The handle (0..7 clockwise from the top left) of a selected object under a view point.
    std::pair<QString, int> handleAt(const QPointF& viewPos) const;
    int bandEdgeAt(const QPointF& pagePos) const;
    QList<QRectF> draggedRects() const;
    void commitDrag();

    DesignDocument& m_document;
    double m_zoom = 1;
    Drag m_drag = Drag::None;
    QPointF m_press, m_current; // page pixels
    QStringList m_dragNames;
    QList<QRectF> m_startRects;
    int m_handle = -1;
    QString m_band;
    double m_startHeight = 0;
    bool m_addToSelection = false;
    bool m_moved = false; // the mouse went further than a click's wobble
    QPointF m_snapOrigin; // the grid's origin: the dragged object's band, page pixels
    std::function<ReportObject()> m_make; // the armed tool's object
    QString m_makeText;
};

} // namespace engine::designer
