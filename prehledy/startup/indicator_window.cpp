/*
 * Builds a borderless tool window around one raised, bold label and works out its place again at
 * each showing, from the primary screen's available area.
 */
#include "prehledy/startup/indicator_window.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>

using namespace Qt::StringLiterals;

namespace prehledy {

IndicatorWindow::IndicatorWindow(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool) {
    setObjectName(u"indicator"_s);
    setFixedSize(150, 20);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* panel = new QLabel(u"GENERACE SESTAVY"_s, this);
    panel->setAlignment(Qt::AlignCenter);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Raised);
    panel->setAutoFillBackground(true);
    QFont font = panel->font();
    font.setBold(true);
    font.setPixelSize(11);
    panel->setFont(font);
    layout->addWidget(panel);
}

// On a work area of 1920 by 1040 this gives left 1760 and top 1010, which leaves 10 pixels free on
// the right and at the bottom.
QRect IndicatorWindow::placement(const QRect& workArea) {
    return {workArea.width() - 160, workArea.height() - 30, 150, 20};
}

void IndicatorWindow::showIndicator() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen an area of 1024 by 768 stands in, which puts the window at 864,
    // 738.
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    setGeometry(placement(area));
    show();
    raise();
    activateWindow();
    setFocus();
}

} // namespace prehledy
