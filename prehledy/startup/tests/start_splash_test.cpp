// The start splash offscreen: where its lines go, the cover's opacity, the window's place and
// size, the ways it closes (close, the idle close, the hot key, FreeOnClose), the five host
// splashes and the hosts' icons. Saves pictures of the Kalvor05 and Brovex splashes.

#include "prehledy/startup/start_splash.h"

#include "testsupport/application_environment.h"

#include <QApplication>
#include <QDate>
#include <QDialog>
#include <QDir>
#include <QEventLoop>
#include <QFontMetrics>
#include <QImage>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace prehledy;

namespace {

// Runs the event loop until it has waited for input once (and a little longer).
void waitForInput(int ms = 50) {
    // The timer ends the loop after ms. Until then exec sleeps whenever no event is pending, and
    // that is the waiting state which processEvents, returning at once, does not reach.
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Objects released with deleteLater are deleted by an event loop, and the test bodies run outside
// one. The null receiver means the pending deletions of all objects are carried out now.
void deleteDeferred() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A plain picture of a chosen size; the splash window takes its size from it.
QPixmap picture(int width, int height) {
    QPixmap pixmap(width, height);
    pixmap.fill(Qt::lightGray);
    return pixmap;
}

// Measured with the line's own font, so the expected positions hold whatever font the machine
// really supplies for the family.
int textWidth(const SplashLine& line) {
    return QFontMetrics(line.font).horizontalAdvance(line.text);
}

} // namespace

// A right-aligned line ends at its anchor: 420 - 300 = 120. When the text is wider than the
// anchor, 80 - 200 = -120, the left edge stops at 0 instead of leaving the picture. Left alignment
// ignores the width.
TEST(StartSplash, LineLeftEdges) {
    const struct {
        int anchor;
        int width;
        SplashAlignment alignment;
        int left;
    } cases[] = {
        {80, 50, SplashAlignment::Left, 80},  {420, 300, SplashAlignment::Right, 120},
        {80, 200, SplashAlignment::Right, 0}, {80, 80, SplashAlignment::Right, 0},
        {0, 10, SplashAlignment::Right, 0},   {490, 0, SplashAlignment::Right, 490},
    };
    for (const auto& c : cases)
        EXPECT_EQ(splashLineLeft(c.anchor, c.width, c.alignment), c.left)
            << c.anchor << " " << c.width;
}

// The order is fixed: first text, second text, version, message. Positions, sizes and colours not
// set here are the defaults of SplashProperties, so changing a default shows up in this test.
TEST(StartSplash, LinesOfTheDefaultsAndTheMessageLine) {
    SplashProperties p;
    p.Text1 = u"Přehledy s dlouhým nadpisem"_s;
    p.Text1zarovnani = SplashAlignment::Right; // wider than Text1x = 80: starts at 0
    p.Text2 = u"sestavy, výstupy Excel, XML, grafy"_s;
    const QList<SplashLine> lines = splashLines(p, u"kontrola nové verze..."_s, 2026);
    ASSERT_EQ(lines.size(), 4);

    EXPECT_EQ(lines[0].topLeft, QPoint(0, 205));
    // Confirms the premise of the check above: only a text wider than 80 pixels reaches the limit
    // at 0.
    EXPECT_GT(textWidth(lines[0]), 80);
    EXPECT_EQ(lines[0].font.family(), u"Tahoma"_s);
    EXPECT_EQ(lines[0].font.pointSize(), 20);
    EXPECT_EQ(lines[0].colour, QColor(Qt::black));

    EXPECT_EQ(lines[1].topLeft.x() + textWidth(lines[1]), 420); // right: ends at Text2x
    EXPECT_EQ(lines[1].topLeft.y(), 237);
    EXPECT_EQ(lines[1].font.pointSize(), 11);
    EXPECT_EQ(lines[1].colour, QColor(0, 128, 0));

    // The year is passed in, so the expected text does not change with the clock.
    EXPECT_EQ(lines[2].text, splashVersionText(2026));
    EXPECT_EQ(lines[2].topLeft, QPoint(5, 5));
    EXPECT_EQ(lines[2].font.pointSize(), 7);
    EXPECT_EQ(lines[2].colour, QColor(0, 128, 0));

    EXPECT_EQ(lines[3].text, u"kontrola nové verze..."_s);
    EXPECT_EQ(lines[3].topLeft.x() + textWidth(lines[3]), 490); // right: ends at Text3x
    EXPECT_EQ(lines[3].topLeft.y(), 285);
    EXPECT_EQ(lines[3].font.pointSize(), 8);
    EXPECT_EQ(lines[3].colour, QColor(0, 128, 0));

    // Without texts, version line or message nothing is drawn.
    SplashProperties bare;
    // The version line is on by default and would be drawn even when the texts are empty.
    bare.Vypisverze = false;
    EXPECT_TRUE(splashLines(bare, QString(), 2026).isEmpty());
}

TEST(StartSplash, VersionTextHasTheYearAndFourVersionNumbers) {
    const QString text = splashVersionText(2031);
    EXPECT_TRUE(text.startsWith(u"© "_s)) << text.toStdString();
    const QString tail = u" 2031 - ver. "_s;
    ASSERT_TRUE(text.contains(tail)) << text.toStdString();
    const QString version = text.mid(text.indexOf(tail) + tail.size());
    EXPECT_TRUE(version.startsWith(QString::fromUtf8(PREHLEDY_VERSION)));
    EXPECT_EQ(version.split(u'.').size(), 4);
}

// Tests the function alone and then the window made from the same value. An opacity of 128 gives
// 128 / 255, about 0.502; 300 counts as 255 and so as fully opaque.
TEST(StartSplash, CoverOpacityIsClamped) {
    const struct {
        int given;
        int clamped;
    } cases[] = {{300, 255}, {255, 255}, {128, 128}, {0, 0}, {-5, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(clampedCoverOpacity(c.given), c.clamped) << c.given;

        // Each value gets a splash of its own, with the properties set before show.
        StartSplash splash;
        splash.properties().Bitmap = picture(200, 100);
        splash.properties().KryciForm = true;
        splash.properties().KryciFormPruhled = c.given;
        splash.properties().KryciFormBarva = QColor(10, 20, 30);
        splash.show();
        QWidget* cover = splash.coverWindow();
        ASSERT_NE(cover, nullptr);
        // This holds for opacity 0 as well: the cover is then fully transparent but still a shown
        // window.
        EXPECT_TRUE(cover->isVisible());
        // The tolerance leaves room for rounding when the opacity is stored.
        EXPECT_NEAR(cover->windowOpacity(), c.clamped / 255.0, 0.01) << c.given;
        // The cover takes the whole screen, task bars included, while the splash itself is centred
        // in the available area.
        EXPECT_EQ(cover->geometry(), QGuiApplication::primaryScreen()->geometry());
        EXPECT_EQ(cover->palette().color(QPalette::Window), QColor(10, 20, 30));
        EXPECT_TRUE(cover->windowFlags() & Qt::WindowStaysOnTopHint);
        splash.close();
        // The pointer is cleared by close itself; deleteDeferred below only finishes deletions
        // still pending.
        EXPECT_EQ(splash.coverWindow(), nullptr);
        deleteDeferred();
    }
}

// Follows one splash through show, hide, close and a second show. There is no window before the
// first show and none after close, so callers of splashWindow have to expect null.
TEST(StartSplash, WindowIsBorderlessOnTopCentredOfThePicturesSize) {
    StartSplash splash;
    // Odd sizes give the picture a single middle pixel, with 160 columns and 61 rows on either
    // side, so the centre can be compared exactly.
    splash.properties().Bitmap = picture(321, 123);
    EXPECT_EQ(splash.splashWindow(), nullptr);
    splash.show();
    QWidget* window = splash.splashWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->size(), QSize(321, 123));
    EXPECT_EQ(window->geometry().center(),
              QGuiApplication::primaryScreen()->availableGeometry().center());
    EXPECT_TRUE(window->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(window->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(splash.coverWindow(), nullptr); // no cover by default

    splash.hide(); // hidden, not closed
    EXPECT_FALSE(window->isVisible());
    // A window pointer that is not null therefore does not mean the splash can be seen.
    EXPECT_EQ(splash.splashWindow(), window);

    QSignalSpy closed(&splash, &StartSplash::closed);
    splash.close();
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(splash.splashWindow(), nullptr);
    splash.close(); // closing a closed splash does nothing
    EXPECT_EQ(closed.count(), 1);

    splash.show(); // shown again after closing, with an empty message line
    EXPECT_NE(splash.splashWindow(), nullptr);
    EXPECT_TRUE(splash.status().isEmpty());
    splash.close();
    deleteDeferred();
}

// With AutoZmiz the splash decides itself when to go: close has no effect, and the first real wait
// for input closes both windows and sends closed once.
TEST(StartSplash, AutoZmizIgnoresCloseAndClosesOnceTheProgramWaitsForInput) {
    StartSplash splash;
    splash.properties().Bitmap = picture(200, 100);
    splash.properties().AutoZmiz = true;
    splash.properties().KryciForm = true;
    QSignalSpy closed(&splash, &StartSplash::closed);
    splash.show();
    splash.setStatus(u"kontrola nové verze..."_s);
    // Handles pending events without waiting for new ones, so the idle close must not be set off
    // yet.
    QCoreApplication::processEvents(); // busy start-up, not waiting: stays
    splash.close();
    EXPECT_EQ(closed.count(), 0);
    ASSERT_NE(splash.splashWindow(), nullptr);
    EXPECT_TRUE(splash.splashWindow()->isVisible());

    waitForInput();
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(splash.splashWindow(), nullptr);
    EXPECT_EQ(splash.coverWindow(), nullptr);
    deleteDeferred();

    // Without AutoZmiz waiting for input leaves the splash open.
    StartSplash plain;
    // The counterpart with the default settings: the same wait must not close it, which ties the
    // idle close to AutoZmiz.
    plain.properties().Bitmap = picture(200, 100);
    plain.show();
    waitForInput();
    EXPECT_NE(plain.splashWindow(), nullptr);
    plain.close();
    deleteDeferred();
}

// The key is sent to another window of the program, so the shortcut cannot depend on the splash
// having the focus.
TEST(StartSplash, HotKeyClosesSplashAndCoverFromAnyWindowOfTheProgram) {
    QWidget other;
    other.show();
    StartSplash splash;
    splash.properties().Bitmap = picture(200, 100);
    splash.properties().KryciForm = true;
    splash.properties().AutoZmiz = true; // the hot key closes whatever AutoZmiz says
    QSignalSpy closed(&splash, &StartSplash::closed);
    splash.show();
    // These become null when the widgets are deleted, so they can be checked at the end where
    // plain pointers would dangle.
    QPointer<QWidget> window = splash.splashWindow();
    QPointer<QWidget> cover = splash.coverWindow();

    other.activateWindow();
    // The key presses below are meant for the active window, so the test waits until activation
    // has really happened.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    // Control alone must not be enough; Shift is part of the combination.
    QTest::keyClick(&other, Qt::Key_F9, Qt::ControlModifier); // not the hot key
    EXPECT_EQ(closed.count(), 0);
    QTest::keyClick(&other, Qt::Key_F9, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(splash.splashWindow(), nullptr);
    EXPECT_EQ(splash.coverWindow(), nullptr);
    deleteDeferred();
    EXPECT_TRUE(window.isNull()); // the hot key went with the window
    EXPECT_TRUE(cover.isNull());
    // Pressed again after the deletion: a shortcut left behind would send closed a second time.
    QTest::keyClick(&other, Qt::Key_F9, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_EQ(closed.count(), 1);
}

// Modality blocks input to the other windows, so a shortcut tied to the splash window alone would
// stay silent here.
TEST(StartSplash, HotKeyWorksWhileAModalWindowIsOpen) {
    StartSplash splash;
    splash.properties().Bitmap = picture(200, 100);
    QSignalSpy closed(&splash, &StartSplash::closed);
    splash.show();
    // A modal window (a preview, a dialog) blocks the splash window: the key still closes it.
    QDialog modal;
    // Queued before exec, because exec returns only when the dialog ends. The call runs inside the
    // dialog's own loop, with the dialog open, and accept then lets the test go on.
    QTimer::singleShot(0, &modal, [&] {
        QTest::keyClick(&modal, Qt::Key_F9, Qt::ShiftModifier | Qt::ControlModifier);
        modal.accept();
    });
    modal.exec();
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(splash.splashWindow(), nullptr);
    deleteDeferred();
}

// FreeOnClose decides who ends the splash's life: with it the splash goes after close, without it
// the object stays with its owner.
TEST(StartSplash, FreeOnCloseReleasesTheSplashFromItsOwner) {
    QObject owner;
    QPointer<StartSplash> splash = new StartSplash(&owner);
    splash->properties().Bitmap = picture(200, 100);
    splash->properties().FreeOnClose = true;
    splash->show();
    splash->close();
    // Checked before deleteDeferred: the owner must have lost the splash at close already, not
    // only once the deletion is carried out.
    EXPECT_TRUE(owner.children().isEmpty());
    deleteDeferred();
    EXPECT_TRUE(splash.isNull());

    // FreeOnClose is left at its default. Only the window goes, and the object lives until owner
    // destroys it at the end of the test.
    QPointer<StartSplash> kept = new StartSplash(&owner);
    kept->properties().Bitmap = picture(200, 100);
    kept->show();
    kept->close();
    deleteDeferred();
    EXPECT_FALSE(kept.isNull());
}

// Pins the look of each host's splash. Lomira, Ternio and Dranel share one layout without texts;
// Kalvor05 and Brovex have their own texts, positions and second colour.
TEST(StartSplash, TheFiveHostSplashes) {
    // Without a host there is no splash, so the caller has to check for null.
    EXPECT_EQ(hostSplash(Host::None), nullptr);
    const QColor black(0, 0, 0);
    const struct {
        Host host;
        const char16_t* text1;
        QPoint line1;
        QPoint line2;
        int text3y;
        int size1;
        int size2;
        QColor colour2;
        SplashAlignment alignment2;
    } cases[] = {
        {Host::Kalvor05,
         u"Přehledy",
         {80, 205},
         {420, 237},
         285,
         20,
         11,
         QColor(0, 128, 0),
         SplashAlignment::Right},
        {Host::Brovex,
         u"Výstupy",
         {40, 160},
         {10, 280},
         285,
         16,
         10,
         QColor(0, 158, 234),
         SplashAlignment::Left},
        {Host::Lomira, u"", {40, 160}, {10, 280}, 280, 16, 10, black, SplashAlignment::Left},
        {Host::Ternio, u"", {40, 160}, {10, 280}, 280, 16, 10, black, SplashAlignment::Left},
        {Host::Dranel, u"", {40, 160}, {10, 280}, 280, 16, 10, black, SplashAlignment::Left},
    };
    // Kept as QImage because, unlike QPixmap, it can be compared by content.
    QList<QImage> pictures;
    for (const auto& c : cases) {
        const auto splash = hostSplash(c.host);
        ASSERT_NE(splash, nullptr);
        const SplashProperties& p = splash->properties();
        EXPECT_EQ(p.Text1, QString::fromUtf16(c.text1));
        // Only two hosts have a second line; for the others an empty text is expected.
        EXPECT_EQ(p.Text2, c.host == Host::Kalvor05 || c.host == Host::Brovex
                               ? u"sestavy, výstupy Excel, XML, grafy"_s
                               : QString());
        EXPECT_EQ(QPoint(p.Text1x, p.Text1y), c.line1);
        EXPECT_EQ(QPoint(p.Text2x, p.Text2y), c.line2);
        EXPECT_EQ(p.Text3x, 490);
        EXPECT_EQ(p.Text3y, c.text3y);
        EXPECT_EQ(p.Text1size, c.size1);
        EXPECT_EQ(p.Text2size, c.size2);
        EXPECT_EQ(p.Text3size, 8);
        EXPECT_EQ(p.Text1Color, black);
        EXPECT_EQ(p.Text2Color, c.colour2);
        EXPECT_EQ(p.Text1zarovnani, SplashAlignment::Left);
        EXPECT_EQ(p.Text2zarovnani, c.alignment2);
        EXPECT_EQ(p.Text3zarovnani, SplashAlignment::Right);
        EXPECT_TRUE(p.Ramecek);
        EXPECT_TRUE(p.Vypisverze);
        // None of the three is on: a host splash stays open when the program waits for input,
        // outlives its closing and darkens nothing.
        EXPECT_FALSE(p.FreeOnClose || p.AutoZmiz || p.KryciForm);
        EXPECT_EQ(p.Bitmap.size(), QSize(500, 310));
        // Every text line lies inside the picture.
        for (const SplashLine& line : splashLines(p, u"kontrola nové verze..."_s, 2026)) {
            // The box is as wide and high as the text in its font. The message line has the least
            // room: it starts at y = 285 in a picture 310 high, and ends at x = 490 of 500.
            const QRect box(line.topLeft, QFontMetrics(line.font).size(0, line.text));
            EXPECT_TRUE(QRect(QPoint(0, 0), p.Bitmap.size()).contains(box))
                << line.text.toStdString();
        }
        pictures << p.Bitmap.toImage();
    }
    // Starting j at i + 1 compares each pair once, ten pairs for five pictures.
    for (int i = 0; i < pictures.size(); ++i)
        for (int j = i + 1; j < pictures.size(); ++j)
            EXPECT_NE(pictures[i], pictures[j]) << i << " " << j; // a picture of its own each
}

TEST(StartSplash, PaintsFramePictureAndLinesAndSavesPictures) {
    // PREHLEDY_BINARY_DIR has to be set: unset it gives an empty string, and the folder would then
    // start at the root.
    const QString folder = qEnvironmentVariable("PREHLEDY_BINARY_DIR") + u"/docs-pictures/"_s;
    QDir().mkpath(folder);
    const struct {
        Host host;
        const char16_t* file;
    } cases[] = {{Host::Kalvor05, u"prehledy-splash-kalvor05.png"},
                 {Host::Brovex, u"prehledy-splash-brovex.png"}};
    for (const auto& c : cases) {
        const auto splash = hostSplash(c.host);
        splash->show();
        splash->setStatus(u"kontrola nové verze..."_s);
        // grab paints the widget into a pixmap, so this also works where no real screen shows the
        // window.
        const QImage shown = splash->splashWindow()->grab().toImage();
        // Fatal on purpose, as the pixel positions below are valid only in a picture of this size.
        ASSERT_EQ(shown.size(), QSize(500, 310));
        EXPECT_EQ(shown.pixelColor(0, 0), QColor(Qt::black)); // the frame
        // The opposite corner, the last pixel of 500 x 310.
        EXPECT_EQ(shown.pixelColor(499, 309), QColor(Qt::black));
        // At y = 100 the point lies below the version line at the top and above the first text,
        // which starts at 160 or 205.
        EXPECT_EQ(shown.pixelColor(250, 100), splash->properties().Bitmap.toImage().pixelColor(
                                                  250, 100)); // the picture, where no text is

        // Line 2 is drawn in its colour.
        const SplashProperties& p = splash->properties();
        // Index 1 is the second text only because both hosts have a first one; an empty text gives
        // no line and would shift the list.
        const SplashLine line2 = splashLines(p, QString(), 2026)[1];
        const QRect box(line2.topLeft, QFontMetrics(line2.font).size(0, line2.text));
        // Counts exact matches only. Smoothed letter edges mix with the picture and drop out,
        // hence a low limit that does not depend on the font.
        int inColour = 0;
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x)
                if (shown.pixelColor(x, y) == p.Text2Color)
                    ++inColour;
        EXPECT_GT(inColour, 20);

        EXPECT_TRUE(shown.save(folder + QString::fromUtf16(c.file)));
        splash->close();
        deleteDeferred();
    }
}

TEST(StartSplash, HostIcons) {
    // Icons are compared as 32 x 32 images, since QIcon has no comparison of its own.
    auto image = [](Host host) { return hostIcon(host).pixmap(32, 32).toImage(); };
    EXPECT_EQ(image(Host::Kalvor05), image(Host::None)); // the program's own icon
    const QList<Host> hosts = {Host::Kalvor05, Host::Brovex, Host::Lomira, Host::Ternio,
                               Host::Dranel};
    for (Host host : hosts) {
        const QIcon icon = hostIcon(host);
        EXPECT_FALSE(icon.isNull());
        // QIcon may return a smaller pixmap than requested, so the exact size shows that the icon
        // really serves each size up to 256.
        for (int size : {16, 32, 48, 256})
            EXPECT_EQ(icon.pixmap(size, size).size(), QSize(size, size));
        const QImage small = image(host);
        EXPECT_EQ(small.pixelColor(0, 0).alpha(), 0); // rounded corner
        // The middle of the 32 x 32 image must be fully opaque, so an empty, transparent icon does
        // not pass.
        EXPECT_EQ(small.pixelColor(16, 16).alpha(), 255);
    }
    // Host::None is not in the list because it shares its icon with Kalvor05 and would fail this
    // comparison.
    for (int i = 0; i < hosts.size(); ++i)
        for (int j = i + 1; j < hosts.size(); ++j)
            EXPECT_NE(image(hosts[i]), image(hosts[j]));
}
