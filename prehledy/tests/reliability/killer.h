#pragma once
// Kills, from a connection of its own, the first connection of the test server whose running
// statement matches a LIKE pattern: the server "goes away" under a program in the middle of
// that statement.

#include "testsupport/test_server.h"

#include "db/connection.h"

#include <QElapsedTimer>
#include <QThread>

#include <thread>

namespace reliabilitytest {

using namespace Qt::StringLiterals;

class ConnectionKiller {
public:
    // Watches until it has killed once, or for `limitMs`.
    explicit ConnectionKiller(const QString& pattern, int limitMs = 20000)
        : thread_([this, pattern, limitMs] { watch(pattern, limitMs); }) {}
    ~ConnectionKiller() {
        if (thread_.joinable())
            thread_.join();
    }
    ConnectionKiller(const ConnectionKiller&) = delete;
    ConnectionKiller& operator=(const ConnectionKiller&) = delete;

    // Whether it killed; waits for the watch to end (the program may notice the kill before
    // the server has answered the killer).
    bool killed() {
        if (thread_.joinable())
            thread_.join();
        return killed_;
    }

private:
    void watch(const QString& pattern, int limitMs) {
        db::Connection c(testsupport::serverSettings());
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < limitMs) {
            const QString id =
                c.queryValue(u"select id from information_schema.processlist where info like '"_s +
                             pattern + u"' and id <> connection_id() limit 1"_s);
            if (!id.isEmpty()) {
                c.execute(u"kill connection "_s + id);
                killed_ = true;
                return;
            }
            QThread::msleep(10);
        }
    }

    bool killed_ = false;
    std::thread thread_;
};

} // namespace reliabilitytest
