#pragma once
// The private test server and a database of this test binary on it.

#include "db/connection.h"

#include <gtest/gtest.h>

#include <memory>

namespace dbtest {

// Settings for the private test server on the database db_tests, compressed or not.
db::ConnectionSettings settings(bool compressed = true);

// Gives each test a connected connection to the database db_tests (made once per binary).
class DbTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    std::unique_ptr<db::Connection> connection;
};

} // namespace dbtest
