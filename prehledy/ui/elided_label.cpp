/*
 * Draws one line of text cut to the widget's current width, and works out the tool tip again after
 * a new text and after a resize, since either can change whether the text fits.
 */
#include "prehledy/ui/elided_label.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStyle>

namespace prehledy {

ElidedLabel::ElidedLabel(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

QString ElidedLabel::shownText() const {
    // The 4 is the 2-pixel margin paintEvent leaves on each side: at width 100 the text gets 96.
    // The clamp keeps widths below 4 from going negative.
    return fontMetrics().elidedText(text_, Qt::ElideRight, std::max(0, width() - 4));
}

QSize ElidedLabel::sizeHint() const {
    const QFontMetrics fm = fontMetrics();
    return {fm.horizontalAdvance(text_) + 4, fm.height() + 2};
}

QSize ElidedLabel::minimumSizeHint() const {
    return {0, fontMetrics().height() + 2};
}

void ElidedLabel::setText(const QString& text) {
    if (text == text_)
        return;
    text_ = text;
    updateToolTip();
    update();
}

void ElidedLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(rect().adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter, shownText());
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    updateToolTip();
}

void ElidedLabel::updateToolTip() {
    setToolTip(elided() ? text_ : QString());
}

} // namespace prehledy
