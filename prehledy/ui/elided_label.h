#pragma once
// A one-line label for a status panel: a text wider than the label is cut with "…" and the
// whole text is its tool tip; a text that fits has no tool tip.

#include <QWidget>

namespace prehledy {

class ElidedLabel : public QWidget {
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget* parent = nullptr);

    QString text() const { return text_; }
    // What is drawn: the text, or its start and "…" when it does not fit.
    QString shownText() const;
    bool elided() const { return shownText() != text_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

public slots:
    void setText(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateToolTip();

    QString text_;
};

} // namespace prehledy
