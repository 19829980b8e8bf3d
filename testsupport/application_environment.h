#pragma once
// Widgets, fonts and painting need the application object. A test binary that includes this
// header gets one QApplication for its whole run (offscreen, as the test harness sets).

#include <QApplication>
#include <gtest/gtest.h>

#include <memory>

namespace testsupport {

class ApplicationEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "tests";
        static char* argv[] = {name, nullptr};
        if (!QApplication::instance())
            app_ = std::make_unique<QApplication>(argc, argv);
    }
    void TearDown() override { app_.reset(); }

private:
    std::unique_ptr<QApplication> app_;
};

inline ::testing::Environment* const applicationEnvironment =
    ::testing::AddGlobalTestEnvironment(new ApplicationEnvironment);

} // namespace testsupport
