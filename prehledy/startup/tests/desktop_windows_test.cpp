// The hot key of the design request, the indicator window that stands in for it, and the wait
// that keeps the windows alive.
#include "prehledy/startup/design_hot_key.h"
#include "prehledy/startup/indicator_window.h"
#include "prehledy/ui/wait_with_messages.h"
#include "testsupport/application_environment.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace prehledy;

TEST(DesignHotKey, TogglesTheRequestOnlyInTheNormalWindowState) {
    // The hot key works on this variable directly, and the lambda below reads normal at each
    // press, so later changes to normal take effect without a new object.
    bool designRequest = false;
    bool normal = true;
    DesignHotKey key(designRequest, [&normal] { return normal; });
    QLineEdit field; // any widget of the program with the focus
    EXPECT_TRUE(key.activate());

    // The key event goes to a field the hot key was never told about, so it has to catch presses
    // for other widgets of the program.
    QTest::keyClick(&field, Qt::Key_F10, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(designRequest);
    QTest::keyClick(&field, Qt::Key_F10, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_FALSE(designRequest);

    // Other keys and other modifiers pass through.
    QTest::keyClick(&field, Qt::Key_F10, Qt::ControlModifier);
    // An additional Alt makes it another combination: the modifiers must match exactly, not merely
    // include Ctrl and Shift.
    QTest::keyClick(&field, Qt::Key_F10, Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    QTest::keyClick(&field, Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_FALSE(designRequest);

    normal = false; // minimised or maximised
    QTest::keyClick(&field, Qt::Key_F10, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_FALSE(designRequest);

    // The window state is normal again, so only the deactivation can account for the ignored key.
    normal = true;
    key.deactivate();
    QTest::keyClick(&field, Qt::Key_F10, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_FALSE(designRequest);
}

TEST(IndicatorWindow, SitsAtTheBottomRightOfTheWorkAreaOnTopWithoutFrame) {
    // The window keeps 10 pixels from the right and bottom edges: 1920 - 150 - 10 = 1760 and 1050
    // - 20 - 10 = 1020. For 800 x 600 the same sums give 640 and 570.
    EXPECT_EQ(IndicatorWindow::placement(QRect(0, 0, 1920, 1050)), QRect(1760, 1020, 150, 20));
    EXPECT_EQ(IndicatorWindow::placement(QRect(0, 0, 800, 600)), QRect(640, 570, 150, 20));

    IndicatorWindow window;
    window.showIndicator();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.size(), QSize(150, 20));
    EXPECT_TRUE(window.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(window.windowFlags() & Qt::WindowStaysOnTopHint);
    const QLabel* panel = window.findChild<QLabel*>();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->text(), u"GENERACE SESTAVY"_s);
    EXPECT_EQ(panel->alignment(), Qt::AlignCenter);
}

TEST(WaitWithMessages, LetsTimersFireWhileItWaits) {
    bool fired = false;
    // The shot can fire only if events are processed during the wait, since nothing else here runs
    // an event loop.
    QTimer::singleShot(20, [&fired] { fired = true; });
    QElapsedTimer clock;
    clock.start();
    waitWithMessages(150);
    EXPECT_TRUE(fired);
    // The bound lies 10 ms below the requested 150 to allow for timer granularity.
    EXPECT_GE(clock.elapsed(), 140);
}
