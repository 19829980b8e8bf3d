// The desktop's message, question and input boxes offscreen, answered from a timer: icon,
// caption, text, buttons, the skin, the place on the screen, the password echo and Qt's own
// texts in Czech.

#include "prehledy/startup/desktop_interaction.h"
#include "prehledy/ui/skins.h"

#include "testsupport/application_environment.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFile>
#include <QInputDialog>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <functional>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace prehledy;

namespace {

// What the person saw in the modal box.
struct Seen {
    // Stays false when no box came up in time, so the tests assert it before relying on the other
    // fields.
    bool shown = false;
    bool modal = false;
    QString caption;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
    QString styleSheet;
    QRect geometry;
};

// Waits for the next modal box, records it, then lets act answer it. A box that act leaves
// open is closed, so that a failing test does not hang.
void answer(Seen& seen, std::function<void(QWidget*)> act) {
    // Both objects live on the heap because this function returns before the box opens. The call
    // under test then blocks in the box's own event loop, and the timer fires from there. The
    // caller's Seen is held by reference and must outlive that call.
    auto* poll = new QTimer;
    auto* clock = new QElapsedTimer;
    clock->start();
    QObject::connect(poll, &QTimer::timeout, [&seen, act, poll, clock] {
        QWidget* box = QApplication::activeModalWidget();
        // Without a box the timer simply tries again 10 ms later. After 5 seconds the code falls
        // through, so the timer and the clock are released even when nothing ever opened.
        if (!box && clock->elapsed() < 5000)
            return;
        // The timer stops before anything else: another timeout during act would read the deleted
        // clock. The timer itself goes through deleteLater because its own signal is still being
        // delivered here.
        poll->stop();
        poll->deleteLater();
        delete clock;
        if (!box)
            return;
        seen.shown = true;
        seen.modal = box->isModal();
        seen.caption = box->windowTitle();
        seen.styleSheet = box->styleSheet();
        seen.geometry = box->frameGeometry();
        // Text and icon exist only for message boxes. For an input dialog they keep their
        // defaults, and only its push buttons are recorded.
        if (auto* message = qobject_cast<QMessageBox*>(box)) {
            seen.text = message->text();
            seen.icon = message->icon();
            // Captions are appended, so a Seen used for a second box holds the buttons of both.
            for (QAbstractButton* button : message->buttons())
                seen.buttons << button->text();
        } else {
            for (auto* button : box->findChildren<QPushButton*>())
                seen.buttons << button->text();
        }
        act(box);
        // The pointer turns null if the box is destroyed after its answer, so the delayed close
        // touches only a box that still exists.
        QPointer<QWidget> open = box;
        QTimer::singleShot(100, [open] {
            if (open)
                open->close();
        });
    });
    poll->start(10);
}

// Finds the button by its exact caption and clicks the first match. A missing caption records a
// failure without throwing, and the box is then closed by the delayed close in answer.
void click(QWidget* box, const QString& caption) {
    for (auto* button : box->findChildren<QPushButton*>())
        if (button->text() == caption)
            return QTest::mouseClick(button, Qt::LeftButton);
    ADD_FAILURE() << "no button " << caption.toStdString();
}

QPoint screenCentre() {
    return QGuiApplication::primaryScreen()->availableGeometry().center();
}

void expectCentred(const Seen& seen) {
    // The distance is the sum of both offsets, so one pixel off in x and one in y gives 2 and
    // still passes. Integer centres of odd and even sizes need this slack.
    EXPECT_LE((seen.geometry.center() - screenCentre()).manhattanLength(), 2)
        << seen.geometry.x() << "," << seen.geometry.y() << " " << seen.geometry.width() << "x"
        << seen.geometry.height();
}

} // namespace

TEST(DesktopInteraction, MessagesHaveTheirIconOneOkButtonTheSkinAndTheScreensCentre) {
    const struct {
        MessageIcon icon;
        QMessageBox::Icon shown;
        const char16_t* skin;
    } cases[] = {
        {MessageIcon::Information, QMessageBox::Information, u"EmeraldColor2"},
        {MessageIcon::Stop, QMessageBox::Critical, u"SilverColor1"},
        {MessageIcon::Warning, QMessageBox::Warning, u""}, // no host: the default look
    };
    for (const auto& c : cases) {
        DesktopInteraction person;
        person.setSkin(QString::fromUtf16(c.skin));
        // A fresh record for each case, since answer appends the captions and the list is compared
        // with exactly one "OK".
        Seen seen;
        // The answer has to be armed first, because message returns only after the box is closed.
        answer(seen, [](QWidget* box) { click(box, u"OK"_s); });
        person.message(u"Chyba připojení k SQL!\rkalvor_x"_s, u"Přehledové sestavy"_s, c.icon);
        ASSERT_TRUE(seen.shown);
        EXPECT_TRUE(seen.modal);
        EXPECT_EQ(seen.icon, c.shown);
        EXPECT_EQ(seen.caption, u"Přehledové sestavy"_s);
        // The carriage return passed in must arrive as a line feed, so that the second part stands
        // on its own line.
        EXPECT_EQ(seen.text, u"Chyba připojení k SQL!\nkalvor_x"_s);
        EXPECT_EQ(seen.buttons, QStringList{u"OK"_s});
        // Covers the empty skin name too: the box must carry whatever skins::styleSheet gives for
        // that name.
        EXPECT_EQ(seen.styleSheet, skins::styleSheet(QString::fromUtf16(c.skin)));
        expectCentred(seen);
    }
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr); // released after the message
}

TEST(DesktopInteraction, QuestionsHaveTheQuestionIconAndTheNamedButtons) {
    DesktopInteraction person;
    person.setSkin(skins::sportsCyan);
    const QuestionRequest request{u"Uložit změny?"_s, u"Prehledy"_s, u"Ano"_s, u"Ne"_s};
    // The same object and request serve both answers, so the first question must leave nothing
    // behind that changes the second.
    for (const bool accept : {true, false}) {
        Seen seen;
        answer(seen, [accept](QWidget* box) { click(box, accept ? u"Ano"_s : u"Ne"_s); });
        EXPECT_EQ(person.question(request), accept);
        ASSERT_TRUE(seen.shown);
        EXPECT_EQ(seen.icon, QMessageBox::Question);
        EXPECT_EQ(seen.caption, u"Prehledy"_s);
        EXPECT_EQ(seen.text, u"Uložit změny?"_s);
        EXPECT_EQ(seen.buttons.size(), 2);
        // Only membership is checked, since the order of the buttons in a box depends on the
        // platform's layout.
        EXPECT_TRUE(seen.buttons.contains(u"Ano"_s) && seen.buttons.contains(u"Ne"_s));
        EXPECT_EQ(seen.styleSheet, skins::styleSheet(skins::sportsCyan));
        expectCentred(seen);
    }
    // Escape answers with the reject button.
    Seen seen;
    answer(seen, [](QWidget* box) { QTest::keyClick(box, Qt::Key_Escape); });
    EXPECT_FALSE(person.question(request));
}

TEST(DesktopInteraction, InputBoxShowsPasswordsAsStarsAndCanBeCancelled) {
    DesktopInteraction person;
    person.setSkin(skins::diamondGreen);
    InputRequest request;
    request.caption = u"Přehledy"_s;
    request.prompt = u"Zadejte PIN"_s;
    request.password = true;

    QString echoed;
    QColor typed;
    Seen seen;
    answer(seen, [&echoed, &typed](QWidget* box) {
        auto* field = box->findChild<QLineEdit*>();
        QTest::keyClicks(field, u"ab1"_s);
        // displayText gives what the field paints, not what it holds: "ab1" is seen as "***",
        // while input must still return "ab1".
        echoed = field->displayText();
        typed = field->palette().color(QPalette::Text);
        click(box, u"OK"_s);
    });
    EXPECT_EQ(person.input(request), std::optional<QString>(u"ab1"_s));
    ASSERT_TRUE(seen.shown);
    EXPECT_TRUE(seen.modal);
    EXPECT_EQ(echoed, u"***"_s);
    EXPECT_EQ(typed, QColor(u"#22301f"_s)); // the skin's text colour reaches the field too
    EXPECT_EQ(seen.caption, u"Přehledy"_s);
    EXPECT_TRUE(seen.buttons.contains(u"OK"_s) && seen.buttons.contains(u"storno"_s));
    EXPECT_EQ(seen.styleSheet, skins::styleSheet(skins::diamondGreen));
    expectCentred(seen);

    // A plain input shows what is typed; "storno" gives no value.
    request.password = false;
    request.value = u"12"_s;
    // Nothing is typed this time, so the echo shows that the preset value reached the field. The
    // record is reused and now mixes both boxes, which is why only the echo and the result are
    // checked.
    answer(seen, [&echoed](QWidget* box) {
        echoed = box->findChild<QLineEdit*>()->displayText();
        click(box, u"storno"_s);
    });
    EXPECT_EQ(person.input(request), std::nullopt);
    EXPECT_EQ(echoed, u"12"_s);
}

TEST(DesktopInteraction, QtsOwnTextsAreCzechWhileTheInteractionLives) {
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!QFile::exists(folder + u"/qtbase_cs.qm"_s))
        GTEST_SKIP() << "qt6-translations-l10n is not installed";
    // A lambda, so that the text is looked up anew at each call and follows the translators
    // installed at that moment.
    const auto undo = [] { return QCoreApplication::translate("QLineEdit", "&Undo"); };
    EXPECT_EQ(undo(), u"&Undo"_s);
    {
        // The inner scope ends the object's life before the last check, which expects the English
        // text back.
        DesktopInteraction person;
        EXPECT_NE(undo(), u"&Undo"_s) << undo().toStdString();
    }
    EXPECT_EQ(undo(), u"&Undo"_s);
}
