#include "prehledy/startup/design_hot_key.h"

#include <QCoreApplication>
#include <QKeyEvent>

namespace prehledy {

DesignHotKey::DesignHotKey(bool& flag, std::function<bool()> normalState, QObject* parent)
    : QObject(parent), flag_(flag), normalState_(std::move(normalState)) {}

DesignHotKey::~DesignHotKey() {
    deactivate();
}

bool DesignHotKey::activate() {
    if (active_)
        return true;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return false;
    app->installEventFilter(this);
    active_ = true;
    return true;
}

void DesignHotKey::deactivate() {
    if (!active_)
        return;
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeEventFilter(this);
    active_ = false;
}

bool DesignHotKey::eventFilter(QObject* watched, QEvent* event) {
    // The first widget that receives the key press is the one with the focus; taking the key
    // there keeps it from travelling on to the parent widgets.
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    const Qt::KeyboardModifiers mods =
        key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (key->key() != Qt::Key_F10 || mods != (Qt::ShiftModifier | Qt::ControlModifier) ||
        key->isAutoRepeat())
        return false;
    if (normalState_ && !normalState_())
        return true; // the key is the program's own, even when it does nothing now
    flag_ = !flag_;
    emit toggled(flag_);
    return true;
}

} // namespace prehledy
