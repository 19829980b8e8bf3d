#pragma once
// The page of a preview window drawn at the window's zoom; reports clicks on objects and shows
// the hand cursor over objects that carry it.

#include <QWidget>

namespace engine::preview {

class PreviewWindow;

class PageView : public QWidget {
    Q_OBJECT
public:
    explicit PageView(PreviewWindow& window);

    QSize sizeHint() const override;
    // Page pixels (96 dpi) of a point of this widget.
    QPointF toPage(const QPointF& viewPos) const;
    void updateSize();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    PreviewWindow& m_window;
};

} // namespace engine::preview
