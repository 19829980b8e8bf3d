#pragma once
// The private test server, the database params_tests on it, and the application object of
// the window tests.

#include "db/connection.h"

class QApplication;

namespace paramstest {

// Settings for the database params_tests (created once per test binary).
db::ConnectionSettings settings();

// The application object (created on first use, offscreen).
QApplication& application();

} // namespace paramstest
