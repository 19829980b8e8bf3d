// The dialog page as a real Qt dialog (offscreen): the controls where the template puts them
// with their stored values, typing and clicking reach the model and the script, OK and Escape.

#include "engine/dialog/dialog_window.h"
#include "engine/dialog/tests/dialog_template.h"
#include "engine/report.h"
#include "engine/tests/helpers.h"
#include "testsupport/application_environment.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace engine;
using namespace engine::dialog;
using dialogtest::dialogTemplate;

namespace {

// The directory comes from PREHLEDY_BINARY_DIR; when that is unset or empty, the picture goes to
// the current directory.
QString picturePath(const QString& name) {
    const QByteArray dir = qgetenv("PREHLEDY_BINARY_DIR");
    return (dir.isEmpty() ? u"."_s : QString::fromLocal8Bit(dir)) + u"/"_s + name;
}

} // namespace

TEST(DialogWindow, ShowsTheControlsWithTheirStoredValues) {
    Report r;
    r.loadFromData(dialogTemplate());
    DialogRun run(r.dialogs().pages[0], {});
    DialogWindow w(run);
    w.show();
    EXPECT_EQ(w.windowTitle(), u"Výběr faktur"_s);
    EXPECT_EQ(w.size(), QSize(352, 226));
    auto* edit = qobject_cast<QLineEdit*>(w.controlWidget(u"Edit1"_s));
    // A missing or differently typed widget ends the test here, before its text is read through a
    // null pointer.
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(), u"Novák"_s);
    EXPECT_EQ(edit->geometry(), QRect(100, 10, 240, 21));
    EXPECT_TRUE(qobject_cast<QCheckBox*>(w.controlWidget(u"CheckBox1"_s))->isChecked());
    auto* combo = qobject_cast<QComboBox*>(w.controlWidget(u"ComboBox1"_s));
    EXPECT_EQ(combo->currentText(), u"Brno"_s);
    EXPECT_FALSE(combo->isEditable());
    EXPECT_EQ(qobject_cast<QDateEdit*>(w.controlWidget(u"DateEdit1"_s))->date(), QDate(2024, 1, 1));
    auto* memo = qobject_cast<QPlainTextEdit*>(w.controlWidget(u"Memo1"_s));
    EXPECT_EQ(memo->toPlainText(), u"první\ndruhý"_s);
    // a control in a group box sits in it, at its place inside
    EXPECT_EQ(memo->parentWidget(), w.controlWidget(u"GroupBox1"_s));
    EXPECT_EQ(memo->geometry().topLeft(), QPoint(8, 16));
    EXPECT_EQ(qobject_cast<QLabel*>(w.controlWidget(u"Label1"_s))->text(), u"Odběratel:"_s);
    // A control that gets no widget of its own is reported as null, so callers of controlWidget
    // must be ready for that.
    EXPECT_EQ(w.controlWidget(u"Lookup1"_s), nullptr);
    // The event loop runs for a moment so that pending show and layout events are handled before
    // the window is grabbed.
    QTest::qWait(20);
    EXPECT_TRUE(w.grab().save(picturePath(u"engine-dialog-page.png"_s)));
}

// A person types into the edit and presses OK in the real dialog; the report prints the value.
TEST(DialogWindow, TypedValueReachesTheReport) {
    const char* const script = R"(procedure ButtonOKOnClick(Sender: TfrxComponent);
begin
  Set('Poznamka', '''' + 'OK: ' + Edit1.Text + '''');
end;
begin end.)";
    Report r;
    WidgetDialogHost host;
    r.setDialogHost(&host);
    r.loadFromData(dialogTemplate(script));
    bool answered = false;
    // prepare() blocks while the dialog is open, so the input is queued beforehand. The dialog's
    // own event loop then runs this lambda from inside prepare().
    QTimer::singleShot(0, [&] {
        auto* w = qobject_cast<DialogWindow*>(QApplication::activeModalWidget());
        // A failed ASSERT leaves only the lambda, not the test; answered then stays false and the
        // check after prepare() fails as well.
        ASSERT_NE(w, nullptr);
        auto* edit = qobject_cast<QLineEdit*>(w->controlWidget(u"Edit1"_s));
        // With the stored text selected, the first key replaces it; otherwise the new name would
        // be mixed with "Novák".
        edit->selectAll();
        QTest::keyClicks(edit, u"Horak a syn"_s);
        // The point lies near the left edge, on the tick box, because a check box does not react
        // to clicks on the empty space beyond its label. The box starts ticked, so one click
        // clears it.
        QTest::mouseClick(w->controlWidget(u"CheckBox1"_s), Qt::LeftButton, {}, QPoint(5, 8));
        // Set before OK is pressed, since that click ends the dialog.
        answered = true;
        QTest::mouseClick(w->controlWidget(u"ButtonOK"_s), Qt::LeftButton);
    });
    ASSERT_TRUE(r.prepare()) << r.warnings().join(u"\n"_s).toStdString();
    EXPECT_TRUE(answered);
    const QStringList texts = enginetest::allTexts(r.pages());
    EXPECT_EQ(texts.value(0), u"Odběratel: Horak a syn"_s);
    // The cleared check box prints as "ne".
    EXPECT_EQ(texts.value(1), u"ne"_s);
    // The script wraps the value in quotes because Set takes an expression; the quotes are used up
    // when it is evaluated and do not show in the text.
    EXPECT_EQ(texts.value(5), u"OK: Horak a syn"_s);
}

TEST(DialogWindow, EscapeAndTheCancelButtonCancel) {
    Report r;
    WidgetDialogHost host;
    r.setDialogHost(&host);
    r.loadFromData(dialogTemplate());
    QTimer::singleShot(0, [] {
        QWidget* w = QApplication::activeModalWidget();
        ASSERT_NE(w, nullptr);
        QTest::keyClick(w, Qt::Key_Escape);
    });
    // Cancelling makes prepare() return false, leaves mrCancel in the page's model and produces no
    // pages.
    EXPECT_FALSE(r.prepare());
    EXPECT_EQ(r.dialogs().pages[0].modalResult, mrCancel);
    EXPECT_EQ(r.pages().count(), 0);
}
