// Fonts need a QGuiApplication (offscreen in the tests); one for the whole test binary.

#include <QGuiApplication>

#include <gtest/gtest.h>

namespace {

class AppEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "engine_tests";
        static char* argv[] = {name, nullptr};
        if (!qGuiApp)
            app = new QGuiApplication(argc, argv);
    }
    void TearDown() override {
        delete app;
        app = nullptr;
    }

private:
    QGuiApplication* app = nullptr;
};

const auto* environment = ::testing::AddGlobalTestEnvironment(new AppEnvironment);

} // namespace
