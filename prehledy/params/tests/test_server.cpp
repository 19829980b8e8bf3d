/*
 * Reads the port of a local test server from a file, recreates the test database on the first
 * successful call in the process and returns settings naming it.
 */
#include "test_server.h"

#include <QApplication>
#include <QFile>

#include <stdexcept>

namespace paramstest {

db::ConnectionSettings settings() {
    static bool created = false;
    QFile portFile(qEnvironmentVariable("PREHLEDY_TESTDB_DIR") + u"/port"_qs);
    if (!portFile.open(QIODevice::ReadOnly))
        throw std::runtime_error("PREHLEDY_TESTDB_DIR/port is missing");
    db::ConnectionSettings st;
    st.host = u"127.0.0.1"_qs;
    st.port = QString::fromLatin1(portFile.readAll()).trimmed().toUInt();
    st.user = u"test"_qs;
    st.password = u"test"_qs;
    if (!created) {
        // The settings name no database yet, since it is created only here. The flag is set after
        // both statements, so a throw makes the next call try again.
        db::Connection c(st);
        c.execute(u"drop database if exists params_tests"_qs);
        c.execute(u"create database params_tests character set cp1250"_qs);
        created = true;
    }
    st.database = u"params_tests"_qs;
    return st;
}

QApplication& application() {
    // QApplication holds argc by reference and keeps using argv, so both must outlive this call.
    static int argc = 1;
    static char name[] = "prehledy_params_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

} // namespace paramstest
