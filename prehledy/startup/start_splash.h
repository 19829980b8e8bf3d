#pragma once
// The start splash: a picture with up to three lines of text and a version line, shown while the
// program starts, optionally over a cover of the whole screen. One splash per host (hostSplash),
// with pictures of our own drawn in code, and the application icon of each host (hostIcon).

#include "prehledy/base/host.h"

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QList>
#include <QObject>
#include <QPixmap>
#include <QPoint>
#include <QString>

#include <memory>

class QWidget;

namespace prehledy {

enum class SplashAlignment { Left, Right };

// What the splash shows, set before show(); the defaults are those of a new splash.
struct SplashProperties {
    QPixmap Bitmap;       // the picture; its size is the splash's size
    bool Ramecek = false; // a frame along the picture's edge in Text1Color
    QString Text1;
    QString Text2;
    int Text1x = 80; // horizontal anchor of each line, pixels
    int Text2x = 420;
    int Text3x = 490;
    int Text1y = 205; // top of each line, pixels
    int Text2y = 237;
    int Text3y = 285;
    int Text1size = 20; // points
    int Text2size = 11;
    int Text3size = 8;
    QColor Text1Color = QColor(0, 0, 0);   // line 1 and the frame
    QColor Text2Color = QColor(0, 128, 0); // line 2, the message line and the version line
    SplashAlignment Text1zarovnani = SplashAlignment::Left;
    SplashAlignment Text2zarovnani = SplashAlignment::Right;
    SplashAlignment Text3zarovnani = SplashAlignment::Right;
    bool Vypisverze = true;     // show the version line
    bool FreeOnClose = false;   // deletes itself (deleteLater) when closed: own it by a QPointer
    bool AutoZmiz = false;      // closes by itself once the program waits for input
    bool KryciForm = false;     // cover the whole screen behind the splash
    int KryciFormPruhled = 255; // opacity of the cover, clamped to 0..255
    QColor KryciFormBarva = QColor(255, 255, 255);
};

// One text line as it is drawn: its top-left corner in the splash.
struct SplashLine {
    QString text;
    QFont font;
    QColor colour;
    QPoint topLeft;
};

// The left edge of a line: the anchor, or for a right-aligned line the anchor minus the text's
// width (the text ends at the anchor), never below 0.
int splashLineLeft(int anchor, int textWidth, SplashAlignment alignment);

// The opacity of the cover, 0 to 255.
int clampedCoverOpacity(int opacity);

// The version line: the maker's notice, the year and " - ver. " with the program's version as
// four numbers.
QString splashVersionText(int year);

// The lines of a splash with the given message line, in drawing order: line 1, line 2, the
// version line (when shown) and the message line. Empty lines are left out. Fonts are Tahoma.
// The message line is placed like lines 1 and 2: a right-aligned one ends at Text3x.
QList<SplashLine> splashLines(const SplashProperties& properties, const QString& message, int year);

class StartSplash : public QObject {
    Q_OBJECT
public:
    explicit StartSplash(QObject* parent = nullptr);
    ~StartSplash() override;

    SplashProperties& properties() { return properties_; }
    const SplashProperties& properties() const { return properties_; }

    // Builds and shows the splash: a borderless window on top of the others, of the picture's
    // size, centred on the screen, painted at once; with KryciForm the cover behind it. While
    // it is open, Shift+Ctrl+F9 anywhere in the program closes it. With AutoZmiz it closes by
    // itself as soon as the event loop waits for input. Showing an open splash builds it anew.
    void show();

    // The message line's text, painted at once.
    void setStatus(const QString& text);

    // Closes the splash (closed(), the windows released, with FreeOnClose the splash itself);
    // does nothing with AutoZmiz, since the splash then closes by itself. The hot key and the
    // idle close end the splash the same way, whatever AutoZmiz says.
    void close();

    // Hides the splash and the cover without closing them; show() builds them again.
    void hide();

    // The windows while the splash is open (null after it is closed), for placing and tests.
    QWidget* splashWindow() const { return window_.get(); }
    QWidget* coverWindow() const { return cover_.get(); }
    QString status() const { return status_; }

signals:
    // The splash has closed (its windows are gone); a slot must not delete the splash directly.
    void closed();

private:
    void closeNow();
    void releaseWindows();

    SplashProperties properties_;
    QString status_;
    std::unique_ptr<QWidget> window_;
    std::unique_ptr<QWidget> cover_;
    QMetaObject::Connection idleClose_;
};

// The splash of a host (the five of the program, with our pictures); none for Host::None.
std::unique_ptr<StartSplash> hostSplash(Host host);

// The application icon of a host: the program's own icon for Kalvor05 and without a host.
QIcon hostIcon(Host host);

} // namespace prehledy
