/*
 * Shows a host's splash during start-up and decides when it goes away. hostSplash fills the
 * properties, including a picture painted in code, and show() turns them into a window, an
 * optional cover and an application-wide key filter. The window holds no texts of its own: each
 * paint reads the properties and the status back from the StartSplash and lays the lines out
 * through splashLines. An explicit close, the hot key and the idle signal all meet in closeNow,
 * which lets go of the windows before it emits closed().
 */
#include "prehledy/startup/start_splash.h"

#include "prehledy/ui/host_icons.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDate>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPalette>
#include <QRadialGradient>
#include <QScreen>
#include <QWidget>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace prehledy {
namespace {

// Tahoma, or where it is not installed its nearest metric neighbour.
QFont tahoma(int points) {
    QFont font(u"Tahoma"_s);
    // Qt takes the first family in this list that is installed; the style hint below matters only
    // when neither is found.
    font.setFamilies({u"Tahoma"_s, u"Liberation Sans"_s});
    font.setStyleHint(QFont::SansSerif);
    // QFont accepts only sizes above zero, so a size of 0 or less becomes 1 point.
    font.setPointSize(std::max(1, points));
    return font;
}

// Measures the text in the very font it will be drawn with, because a right-aligned line needs its
// exact width: with the anchor at 490 and a width of 120 the line starts at 370.
SplashLine placedLine(const QString& text, int points, const QColor& colour, int anchor, int top,
                      SplashAlignment alignment) {
    const QFont font = tahoma(points);
    const int width = QFontMetrics(font).horizontalAdvance(text);
    return {text, font, colour, QPoint(splashLineLeft(anchor, width, alignment), top)};
}

// The program's version as four numbers ("1.0" gives "1.0.0.0").
QString fourPartVersion() {
    QStringList parts = QString::fromUtf8(PREHLEDY_VERSION).split(u'.');
    while (parts.size() < 4)
        parts << u"0"_s;
    return parts.mid(0, 4).join(u'.');
}

// Centres in the available area, which leaves out task bars and docks. Without a primary screen
// the rectangle stays at the origin.
QRect centredOnScreen(const QSize& size) {
    QRect rect(QPoint(0, 0), size);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        rect.moveCenter(screen->availableGeometry().center());
    return rect;
}

// Shift+Ctrl+F9 seen by the application before any window: a shortcut of the splash window
// would be refused while a modal window blocks it.
class HotKey : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    void pressed();

protected:
    // Sees the application's key events before their receivers do. Masking the modifiers drops
    // flags such as the keypad's, while an extra Alt or Meta still makes the combination a
    // different one.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            const Qt::KeyboardModifiers mods =
                key->modifiers() &
                (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
            if (key->key() == Qt::Key_F9 && mods == (Qt::ShiftModifier | Qt::ControlModifier)) {
                // A key press is preceded by a ShortcutOverride, and a held key repeats; only the
                // first real press emits, so one keystroke asks for one close.
                if (event->type() == QEvent::KeyPress && !key->isAutoRepeat())
                    emit pressed();
                // Accepting the ShortcutOverride stops Qt from running a shortcut with the same
                // keys. Returning true then keeps both events from the focused window.
                event->accept();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

class SplashWindow : public QWidget {
public:
    explicit SplashWindow(const StartSplash& splash)
        : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
          splash_(splash), year_(QDate::currentDate().year()) {
        // Qt no longer clears the background, so paintEvent must cover every pixel itself. Its
        // white fill does that even where the picture is transparent.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const SplashProperties& p = splash_.properties();
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        painter.drawPixmap(0, 0, p.Bitmap);
        if (p.Ramecek) {
            painter.setPen(p.Text1Color);
            painter.setBrush(Qt::NoBrush);
            // A one-pixel pen draws the right and bottom edges just outside the given rectangle.
            // For a 500 x 310 picture the frame is therefore drawn as 499 x 309, or those two
            // edges would be cut off.
            painter.drawRect(rect().adjusted(0, 0, -1, -1));
        }
        for (const SplashLine& line : splashLines(p, splash_.status(), year_)) {
            painter.setFont(line.font);
            painter.setPen(line.colour);
            const QFontMetrics metrics(line.font);
            // drawText takes the baseline while a SplashLine holds the top, so the ascent is
            // added: top 205 with an ascent of 26 draws at 231.
            painter.drawText(line.topLeft + QPoint(0, metrics.ascent()), line.text);
        }
    }

private:
    // A reference, not a copy, so after a change of status a repaint is enough to show the new
    // text.
    const StartSplash& splash_;
    int year_;
};

// A host's picture: a light gradient with two soft circles in the host's colour, the host's
// emblem and its name at the top left, where none of the host's text lines lie.
QPixmap splashPicture(const host_icons::Emblem& emblem, const QString& name) {
    const QSize size(500, 310);
    // A new QImage has undefined contents; the gradient fills the whole area before anything is
    // blended over it.
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);

    QLinearGradient background(0, 0, 0, size.height());
    background.setColorAt(0, Qt::white);
    QColor tint = emblem.light;
    // Keeps the hue but a quarter of the saturation at high brightness: a saturation of 160
    // becomes 40, pale enough for dark text.
    tint.setHsv(tint.hue(), tint.saturation() / 4, 250);
    background.setColorAt(1, tint);
    painter.fillRect(image.rect(), background);

    // The colour fades to full transparency exactly at the radius, so the circle shows no edge.
    auto circle = [&](QPointF centre, qreal radius, int alpha) {
        QRadialGradient glow(centre, radius);
        QColor inner = emblem.light;
        inner.setAlpha(alpha);
        QColor outer = emblem.light;
        outer.setAlpha(0);
        glow.setColorAt(0, inner);
        glow.setColorAt(1, outer);
        painter.setPen(Qt::NoPen);
        painter.setBrush(glow);
        painter.drawEllipse(centre, radius, radius);
    };
    circle(QPointF(470, 20), 230, 70);
    // This centre lies 20 pixels right of the picture and 10 below it, so only the upper left part
    // of the circle is seen.
    circle(QPointF(520, 320), 170, 50);

    painter.drawPixmap(40, 34, host_icons::emblemPicture(emblem, 96));
    QFont font(u"DejaVu Sans"_s);
    font.setStyleHint(QFont::SansSerif);
    font.setBold(true);
    font.setPixelSize(34);
    painter.setFont(font);
    painter.setPen(emblem.dark);
    // The box has the emblem's top and height, which centres the name beside it, 16 pixels from
    // the emblem's right edge (40 + 96 = 136).
    painter.drawText(QRect(152, 34, 330, 96), Qt::AlignLeft | Qt::AlignVCenter, name);
    painter.end();
    return QPixmap::fromImage(image);
}

// The emblems of our own: the program's (three bars) and one letter per sibling host.
host_icons::Emblem hostEmblem(Host host) {
    // There is no default label, so a compiler that checks switches can point out a host added
    // later. Kalvor05 and None share the emblem after the switch, which has no letter.
    switch (host) {
    case Host::Brovex:
        return {QColor(0x5c, 0xc8, 0xf5), QColor(0x0a, 0x7f, 0xc0), u"B"_s};
    case Host::Lomira:
        return {QColor(0x9c, 0xc9, 0x7a), QColor(0x4f, 0x7f, 0x2f), u"L"_s};
    case Host::Ternio:
        return {QColor(0xb7, 0xc2, 0xcc), QColor(0x5b, 0x6b, 0x7a), u"T"_s};
    case Host::Dranel:
        return {QColor(0xa9, 0xb8, 0xd6), QColor(0x43, 0x55, 0x7e), u"D"_s};
    case Host::Kalvor05:
    case Host::None:
        break;
    }
    return {QColor(0x6f, 0xcf, 0x97), QColor(0x1e, 0x7a, 0x46), QString()};
}

QString hostName(Host host) {
    switch (host) {
    case Host::Kalvor05:
        return u"Kalvor05"_s;
    case Host::Brovex:
        return u"Brovex"_s;
    case Host::Lomira:
        return u"Lomira"_s;
    case Host::Ternio:
        return u"Ternio"_s;
    case Host::Dranel:
        return u"DRANEL"_s;
    case Host::None:
        break;
    }
    return QString();
}

} // namespace

int splashLineLeft(int anchor, int textWidth, SplashAlignment alignment) {
    // With the anchor at 100 and a width of 130 the result is 0, not -30, so the start of a long
    // text stays visible. A left-aligned anchor is returned unchanged, even a negative one.
    if (alignment == SplashAlignment::Right)
        return std::max(0, anchor - textWidth);
    return anchor;
}

int clampedCoverOpacity(int opacity) {
    return std::clamp(opacity, 0, 255);
}

QString splashVersionText(int year) {
    return u"© autoři Přehledů "_s + QString::number(year) + u" - ver. "_s + fourPartVersion();
}

QList<SplashLine> splashLines(const SplashProperties& p, const QString& message, int year) {
    QList<SplashLine> lines;
    if (!p.Text1.isEmpty())
        lines << placedLine(p.Text1, p.Text1size, p.Text1Color, p.Text1x, p.Text1y,
                            p.Text1zarovnani);
    if (!p.Text2.isEmpty())
        lines << placedLine(p.Text2, p.Text2size, p.Text2Color, p.Text2x, p.Text2y,
                            p.Text2zarovnani);
    // Position and size are fixed here; the properties decide only whether the line appears and,
    // through Text2Color, its colour.
    if (p.Vypisverze)
        lines << placedLine(splashVersionText(year), 7, p.Text2Color, 5, 5, SplashAlignment::Left);
    if (!message.isEmpty())
        lines << placedLine(message, p.Text3size, p.Text2Color, p.Text3x, p.Text3y,
                            p.Text3zarovnani);
    return lines;
}

StartSplash::StartSplash(QObject* parent) : QObject(parent) {}

StartSplash::~StartSplash() {
    // Cuts the idle signal before the members are destroyed; QObject's own destructor would do it
    // only afterwards.
    QObject::disconnect(idleClose_);
}

void StartSplash::show() {
    // The handle is overwritten further down, so the connection of an earlier showing has to be
    // cut while it is still known.
    QObject::disconnect(idleClose_);
    releaseWindows();
    // A message set before show() is lost here, so call setStatus afterwards.
    status_.clear();

    window_ = std::make_unique<SplashWindow>(*this);
    window_->setGeometry(centredOnScreen(properties_.Bitmap.size()));
    window_->setFixedSize(properties_.Bitmap.size());

    // An application-wide key: it works whichever window of the program has the focus, also
    // while a modal window (a preview, a dialog) blocks the others, and goes with the splash
    // window.
    auto* key = new HotKey(window_.get());
    qApp->installEventFilter(key);
    connect(key, &HotKey::pressed, this, &StartSplash::closeNow);

    if (properties_.KryciForm) {
        cover_ = std::make_unique<QWidget>(nullptr, Qt::Tool | Qt::FramelessWindowHint |
                                                        Qt::WindowStaysOnTopHint);
        QPalette palette = cover_->palette();
        palette.setColor(QPalette::Window, properties_.KryciFormBarva);
        cover_->setPalette(palette);
        cover_->setAutoFillBackground(true);
        // The full screen geometry, unlike the available one used for centring, also takes in the
        // task bar.
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            cover_->setGeometry(screen->geometry());
        // At 255 the window opacity is left alone; lower values are scaled to Qt's 0 to 1, so 128
        // gives about 0.5.
        const int opacity = clampedCoverOpacity(properties_.KryciFormPruhled);
        if (opacity < 255)
            cover_->setWindowOpacity(opacity / 255.0);
        cover_->show();
    }

    window_->show();
    // The cover stays on top as well, so the splash is shown after it and raised, or the cover
    // could hide it.
    window_->raise();
    // Start-up goes on without the event loop: let the window appear and paint it now.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    window_->repaint();

    // The event loop blocks only when nothing is left to do: the program waits for input.
    if (properties_.AutoZmiz)
        if (auto* dispatcher = QAbstractEventDispatcher::instance())
            idleClose_ = connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this,
                                 &StartSplash::closeNow);
}

void StartSplash::setStatus(const QString& text) {
    status_ = text;
    // repaint() draws at once, whereas update() would wait for an event loop that may not be
    // running yet.
    if (window_)
        window_->repaint();
}

void StartSplash::close() {
    if (!properties_.AutoZmiz)
        closeNow();
}

// The windows stay owned and connected, so the hot key or the idle close still ends a hidden
// splash and emits closed().
void StartSplash::hide() {
    if (cover_)
        cover_->hide();
    if (window_)
        window_->hide();
}

void StartSplash::closeNow() {
    // A null window_ means the splash is already closed, so further calls do nothing and closed()
    // comes at most once for each show().
    if (!window_)
        return;
    QObject::disconnect(idleClose_);
    releaseWindows();
    // Deletion is deferred, so the object is still alive for the emit below; without a parent,
    // nothing else in the object tree deletes it first.
    if (properties_.FreeOnClose) {
        setParent(nullptr);
        deleteLater();
    }
    emit closed();
}

// The windows may be closed from inside their own events (the hot key): they are hidden now
// and deleted when control is back in the event loop.
void StartSplash::releaseWindows() {
    for (std::unique_ptr<QWidget>* window : {&cover_, &window_}) {
        if (*window) {
            (*window)->hide();
            // release() empties the member at once though the widget lives on for a while, so
            // tests of window_ already see the splash as closed.
            window->release()->deleteLater();
        }
    }
}

std::unique_ptr<StartSplash> hostSplash(Host host) {
    if (host == Host::None)
        return nullptr;
    auto splash = std::make_unique<StartSplash>();
    SplashProperties& p = splash->properties();
    p.Bitmap = splashPicture(hostEmblem(host), hostName(host));
    p.Ramecek = true;
    // With right alignment this is where the message ends, 10 pixels inside the 500-pixel picture.
    p.Text3x = 490;
    p.Text3size = 8;
    p.Text1Color = QColor(0, 0, 0);
    p.Text1zarovnani = SplashAlignment::Left;
    p.Text3zarovnani = SplashAlignment::Right;
    if (host == Host::Kalvor05) {
        p.Text1 = u"Přehledy"_s;
        p.Text2 = u"sestavy, výstupy Excel, XML, grafy"_s;
        p.Text1x = 80;
        p.Text1y = 205;
        p.Text2x = 420;
        p.Text2y = 237;
        p.Text3y = 285;
        p.Text1size = 20;
        p.Text2size = 11;
        p.Text2Color = QColor(0, 128, 0);
        p.Text2zarovnani = SplashAlignment::Right;
        return splash;
    }
    p.Text1x = 40;
    p.Text1y = 160;
    p.Text2x = 10;
    p.Text2y = 280;
    p.Text1size = 16;
    p.Text2size = 10;
    p.Text2zarovnani = SplashAlignment::Left;
    if (host == Host::Brovex) {
        p.Text1 = u"Výstupy"_s;
        p.Text2 = u"sestavy, výstupy Excel, XML, grafy"_s;
        p.Text3y = 285;
        p.Text2Color = QColor(0, 158, 234);
    } else {
        // These hosts set neither Text1 nor Text2, so only the version and message lines are
        // drawn, and Text2Color colours both.
        p.Text3y = 280;
        p.Text2Color = QColor(0, 0, 0);
    }
    return splash;
}

QIcon hostIcon(Host host) {
    return host_icons::emblemIcon(hostEmblem(host));
}

} // namespace prehledy

#include "start_splash.moc"
