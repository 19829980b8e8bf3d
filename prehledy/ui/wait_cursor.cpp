/*
 * Two scope guards over Qt's application-wide stack of override cursors: one pushes an entry and
 * pops it once, the other empties the stack and refills it.
 */
#include "prehledy/ui/wait_cursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace prehledy {

WaitCursor::WaitCursor() {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        active_ = true;
    }
}

WaitCursor::~WaitCursor() {
    end();
}

void WaitCursor::end() {
    if (active_)
        QGuiApplication::restoreOverrideCursor();
    active_ = false;
}

CursorPause::CursorPause() {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    while (const QCursor* cursor = QGuiApplication::overrideCursor()) {
        // Copied before the pop discards it. Entries come off top first, so prepending turns pops
        // of B, then A into [A, B], the order the destructor pushes.
        lifted_.prepend(*cursor);
        QGuiApplication::restoreOverrideCursor();
    }
}

CursorPause::~CursorPause() {
    for (const QCursor& cursor : lifted_)
        QGuiApplication::setOverrideCursor(cursor);
}

} // namespace prehledy
