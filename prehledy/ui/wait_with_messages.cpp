/*
 * Blocks the caller for a given time by running a nested event loop that a single-shot timer
 * quits, so other handlers can run meanwhile.
 */
#include "prehledy/ui/wait_with_messages.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

namespace prehledy {

void waitWithMessages(int milliseconds) {
    if (milliseconds <= 0)
        return;
    if (!QCoreApplication::instance()) {
        QThread::msleep(static_cast<unsigned long>(milliseconds));
        return;
    }
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace prehledy
