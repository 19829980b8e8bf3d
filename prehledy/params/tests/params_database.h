#pragma once
// The database params_tests of the parameter tests on the private test server.

#include "testsupport/test_server.h"

namespace paramstest {

using namespace Qt::StringLiterals;

// Settings for the database params_tests, made fresh on the first call of the test binary.
inline db::ConnectionSettings settings() {
    const QString database = u"params_tests"_s;
    [[maybe_unused]] static const bool created = (testsupport::recreateDatabase(database), true);
    return testsupport::serverSettings(database);
}

} // namespace paramstest
