/*
 * Keeps one process-wide table of handlers under a mutex, keyed by upper-case class name.
 * Registering sets an older handler aside instead of destroying it, and lookup gives out a plain
 * pointer that is used after the lock is gone.
 */
#include "engine/pages/custom.h"

#include <QHash>
#include <QMutex>

#include <memory>

namespace engine {

namespace {

struct Registry {
    QMutex mutex;
    // Handlers are never freed, so a pointer handed out stays valid after a replacement.
    QHash<QString, std::shared_ptr<const CustomObjectHandler>> handlers;
    std::vector<std::shared_ptr<const CustomObjectHandler>> retired;
};

Registry& registry() {
    // Built on the first call, so registering from another file's static initialiser works too.
    static Registry r;
    return r;
}

} // namespace

void registerCustomObject(const QString& className, CustomObjectHandler handler) {
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    auto& slot = r.handlers[className.toUpper()];
    if (slot)
        r.retired.push_back(slot);
    slot = std::make_shared<const CustomObjectHandler>(std::move(handler));
}

const CustomObjectHandler* customObject(const QString& className) {
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    auto it = r.handlers.constFind(className.toUpper());
    return it == r.handlers.cend() ? nullptr : it->get();
}

} // namespace engine
