// The parameter dialog, the search dialog and the value editor on the offscreen platform.

#include "common/inifile.h"
#include "db/connection.h"
#include "params_database.h"
#include "prehledy/params/date_field.h"
#include "prehledy/params/parameter_dialog.h"
#include "prehledy/params/search_dialog.h"
#include "prehledy/params/support_files.h"
#include "prehledy/params/value_editor.h"
#include "testsupport/application_environment.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

using namespace params;

namespace {

// Decodes the literals as UTF-8 whatever the locale, so that the accented Czech captions compare
// equal to the texts the widgets show.
QString s(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Answers every lookup with an empty list, so entriesOf can build its entries without a database.
QStringList noRows(const QString&) {
    return {};
}

// Builds the model behind a dialog. A parameter line reads caption;name;type, optionally followed
// by two lists, as in "Druh;druh;V;Faktury,Dobropisy;FA,DB". The other lists refer to a parameter
// by its name: an initial line reads name;operator index;value, and an allowed line is the name
// followed by operator numbers.
ParameterEntries entriesOf(const QStringList& lines, const QStringList& initial = {},
                           const QStringList& optional = {}, const QStringList& locked = {},
                           const QStringList& allowed = {}) {
    ParameterSupport sup;
    sup.parameterLines = lines;
    sup.initialLines = initial;
    sup.optionalLines = optional;
    sup.lockedLines = locked;
    sup.allowedLines = allowed;
    return ParameterEntries(sup, false, noRows);
}

QStringList items(const QComboBox* box) {
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

// Runs action once the next modal dialog is up (the dialog itself is the argument).
void whenModal(std::function<void(QWidget*)> action) {
    // Must be called before the statement that opens the dialog, because that statement blocks
    // until the dialog closes. The zero timer fires from the dialog's own event loop. The action
    // is copied into the timer, but whatever it captures by reference has to live until it has
    // run.
    QTimer::singleShot(0, [action] {
        QWidget* modal = QApplication::activeModalWidget();
        // The timer can fire before the dialog is up, or between two showings of the same dialog,
        // so the wait is queued again until a modal widget exists.
        if (!modal) {
            whenModal(action);
            return;
        }
        action(modal);
    });
}

// Holds no state and only groups the tests under one name. Each test builds its own dialogs and
// entries.
class Window : public ::testing::Test {};

} // namespace

// Where the desktop's font is small enough, the designed sizes hold; with any font the
// labels, lists and fields are measured in it, so that nothing is cut or covered.
TEST_F(Window, GeometryFollowsTheLongestLabelInTheDialogsFont) {
    // The three ordinary captions cover a date, a text and a value list row. The fourth, thirty
    // wide letters, is there to force the label column to grow with the measured font.
    const QStringList lines = {s("Datum od;datum_od;D"), s("Středisko;stred;S;a,b;a,c"),
                               s("Druh;druh;V;Faktury,Dobropisy;FA,DB"),
                               QString(30, u'W') + s(";w;S")};
    for (const int points : {6, 9, 12}) {
        SCOPED_TRACE(points);
        // The desktop's font is the application's.
        const QFont before = QApplication::font();
        QFont font = before;
        font.setPointSize(points);
        QApplication::setFont(font);
        // The entries and the dialog have to be built while the test font is set. The
        // application's font is put back straight afterwards, so the checks below see the font
        // that the dialog itself keeps.
        ParameterEntries again = entriesOf(lines);
        ParameterDialog f(again, {});
        QApplication::setFont(before);
        const QFontMetrics fm(f.font());
        EXPECT_EQ(f.font().pointSize(), points); // no 7-8 point fonts of its own
        const ParameterDialog::Metrics& m = f.metrics();
        EXPECT_GE(m.rowStep, 23);
        EXPECT_GE(m.control, 19);
        EXPECT_GE(m.control, fm.height());
        EXPECT_GE(f.width(), 424);
        for (const ParameterDialog::Row& r : f.rows()) {
            EXPECT_EQ(r.label->font().pointSize(), points);
            // Row positions are checked against one another rather than as fixed numbers, since
            // they differ with each font size. Measured text starts at 15 and has to leave 5
            // pixels before the operator list.
            EXPECT_EQ(r.operators->font().pointSize(), points);
            // The label ends before its operator list, and each control before the next.
            EXPECT_LE(15 + fm.horizontalAdvance(r.label->text()), r.operators->x() - 5)
                << r.label->text().toStdString();
            // Which entry widget a row has depends on its type: text for S, values for V, date for
            // D. The other pointers are null, so the first one set is the row's entry.
            QWidget* entry = r.text     ? static_cast<QWidget*>(r.text)
                             : r.values ? static_cast<QWidget*>(r.values)
                                        : static_cast<QWidget*>(r.date);
            EXPECT_LT(r.operators->geometry().right(), entry->x());
            EXPECT_LT(entry->geometry().right(), r.reset->x());
            for (int i = 0; i < r.operators->count(); ++i)
                EXPECT_LE(fm.horizontalAdvance(r.operators->itemText(i)) + 20,
                          r.operators->width());
            if (r.option) {
                EXPECT_LT(r.reset->geometry().right(), r.option->x());
            }
            // A row without an option button, such as the date row, ends with its reset button, so
            // that one has to fit into the dialog's width instead.
            EXPECT_LE((r.option ? r.option : r.reset)->geometry().right(), f.width());
        }
    }
    // Short labels in a small font keep the designed geometry.
    ParameterEntries three = entriesOf({s("Datum od;datum_od;D"), s("Středisko;stred;S;a,b;a,c"),
                                        s("Druh;druh;V;Faktury,Dobropisy;FA,DB")});
    const QFont before = QApplication::font();
    QFont small = before;
    // Seven pixels keep the measured texts below the designed widths, so the exact numbers below
    // apply.
    small.setPixelSize(7);
    QApplication::setFont(small);
    ParameterDialogOptions o;
    ParameterDialog d(three, o);
    EXPECT_EQ(d.width(), 424);
    EXPECT_EQ(d.height(), 167);
    // The columns follow from one another: 130 + 80 + 3 = 213 for the text, 213 + 134 + 5 = 352
    // for the reset button and 352 + 19 + 5 = 376 for the option button. A change to one width
    // moves everything to its right.
    EXPECT_EQ(d.rows()[1].operators->geometry(), QRect(130, 62, 80, 19));
    EXPECT_EQ(d.rows()[1].text->geometry(), QRect(213, 62, 134, 19));
    EXPECT_EQ(d.rows()[1].reset->geometry(), QRect(352, 62, 19, 19));
    ASSERT_NE(d.rows()[1].option, nullptr);
    EXPECT_EQ(d.rows()[1].option->geometry(), QRect(376, 62, 19, 19));
    EXPECT_EQ(d.rows()[0].option, nullptr);
    EXPECT_NE(d.rows()[0].date, nullptr);
    EXPECT_NE(d.rows()[2].values, nullptr);
    EXPECT_EQ(d.continueButton()->size(), QSize(80, 27));
    EXPECT_EQ(d.windowTitle(), s("Kalvor05 - přehledy - parametry"));
    // The longest label decides for all rows. Here it moves the operator column by 60, from 130 to
    // 190, and widens the dialog by the same amount, 424 + 60 = 484.
    ParameterEntries wide =
        entriesOf({QString(20, u'a') + s(";a;S"), QString(30, u'b') + s(";b;N")});
    ParameterDialog w(wide, o);
    EXPECT_EQ(w.width(), 484);
    EXPECT_EQ(w.rows()[1].operators->x(), 60 + 130);
    // The application's font is shared by the whole process, so leaving the small one set would
    // change the measurements in the tests that follow.
    QApplication::setFont(before);
}

// Forty parameter lines on a screen lower than the dialog: the rows scroll, the buttons stay.
TEST_F(Window, ManyRowsScrollAndTheButtonsStayOnTheScreen) {
    QStringList lines;
    // A single arg call replaces both %1 marks, so i = 7 gives "Parametr číslo 7;p7;S" with a
    // distinct name for each row.
    for (int i = 1; i <= 40; ++i)
        lines << s("Parametr číslo %1;p%1;S").arg(i);
    ParameterEntries entries = entriesOf(lines);
    ParameterDialog d(entries, {});
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    // Row indexes start at zero, so 39 is the last of the forty rows, and 81 is the space from its
    // top to the dialog's lower edge. If the rows fitted on the screen, the checks on scrolling
    // would prove nothing, hence the ASSERT.
    ASSERT_GT(d.metrics().rowTop(39) + 81, work.height()); // taller than the screen
    EXPECT_LE(d.height(), work.height());
    d.move(work.topLeft());
    d.show();
    // Visibility and the scroll bar's range are settled only once the window is shown and laid
    // out, so the checks on them wait for the exposure.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    QScrollArea* area = d.rowArea();
    EXPECT_GT(area->verticalScrollBar()->maximum(), 0);
    EXPECT_TRUE(area->verticalScrollBar()->isVisible());
    for (QPushButton* b : {d.continueButton(), d.cancelButton()}) {
        EXPECT_TRUE(b->isVisible());
        // Button coordinates are relative to the parent widget; mapping them to the dialog makes
        // the comparison with its rectangle hold whatever container the buttons sit in.
        const QRect inDialog(b->mapTo(&d, QPoint(0, 0)), b->size());
        EXPECT_TRUE(d.rect().contains(inDialog)) << b->text().toStdString();
    }
    // The last row comes into view when it takes the focus.
    d.rows().last().text->setFocus();
    area->ensureWidgetVisible(d.rows().last().text);
    // Mapped to the viewport, a row scrolled out of view gets a position outside the viewport's
    // rectangle. The check uses the top left corner of the field.
    const QPoint last = d.rows().last().text->mapTo(area->viewport(), QPoint(0, 0));
    EXPECT_TRUE(area->viewport()->rect().contains(last));
    // PREHLEDY_BINARY_DIR has to be set: an unset variable reads as empty and the path would start
    // at the file system's root. The folder is created first because saving a picture does not
    // create missing folders.
    const QString pictures = qEnvironmentVariable("PREHLEDY_BINARY_DIR") + u"/docs-pictures/"_s;
    QDir().mkpath(pictures);
    EXPECT_TRUE(d.grab().save(pictures + u"prehledy-parameter-dialog-scrolling.png"_s));
}

TEST_F(Window, OnlyTheParameterModeLeavesTheTaskbarEntryOut) {
    for (const bool paramMode : {false, true}) {
        ParameterEntries e = entriesOf({s("A;a;S")});
        ParameterDialogOptions o;
        o.paramMode = paramMode;
        ParameterDialog d(e, o);
        // Window managers normally give a Qt::Tool window no taskbar entry, while a Qt::Dialog
        // keeps its usual one.
        EXPECT_EQ(d.windowType(), paramMode ? Qt::Tool : Qt::Dialog) << paramMode;
    }
}

// The options build up from step to step, which also shows their precedence: with english set, the
// caption no longer names the host although Lomira is still selected. A dialog without any rows
// can be built too.
TEST_F(Window, CaptionsByHostLanguageAndMode) {
    ParameterDialogOptions o;
    o.paramMode = true;
    EXPECT_EQ(parameterDialogCaption(o), s("Sestava parametry"));
    o.host = prehledy::Host::Lomira;
    EXPECT_EQ(parameterDialogCaption(o), s("Lomira - přehledy parametry"));
    o.english = true;
    EXPECT_EQ(parameterDialogCaption(o), s("Reports - parameters"));
    ParameterEntries none;
    ParameterDialog d(none, o);
    EXPECT_EQ(d.continueButton()->text(), s("next"));
    EXPECT_EQ(d.cancelButton()->text(), s("cancel"));
}

TEST_F(Window, OperatorItemsMarksAndInitialValues) {
    // The allowed line "stred,0,6,7" cuts the operators of that row to numbers 0, 6 and 7 of the
    // full list. The index in an initial line counts in the shortened list, so the 1 in
    // "stred;1;PRAHA%" selects OBSAHUJE, not ">=". The optional line takes the star off the label
    // of stred, while Cena keeps it.
    ParameterEntries e = entriesOf(
        {s("Cena;cena;N"), s("Kus;kus;L"), s("Středisko;stred;S"), s("Sklad;sklad;T;s,n;s,c")},
        {s("stred;1;PRAHA%")}, {s("stred;like \"%\"")}, {}, {s("stred,0,6,7")});
    ParameterDialog d(e, {});
    EXPECT_EQ(items(d.rows()[0].operators),
              (QStringList{s("="), s(">="), s("<="), s(">"), s("<"), s("<>")}));
    EXPECT_EQ(items(d.rows()[1].operators), QStringList{s("=")});
    EXPECT_EQ(items(d.rows()[2].operators), (QStringList{s("="), s("OBSAHUJE"), s("PATŘÍ DO")}));
    EXPECT_EQ(d.rows()[2].operators->currentText(), s("OBSAHUJE"));
    EXPECT_EQ(d.rows()[2].text->text(), s("PRAHA%"));
    EXPECT_TRUE(d.rows()[2].text->toolTip().startsWith(s("Jeden znak")));
    EXPECT_EQ(items(d.rows()[3].operators).size(), 6);
    EXPECT_EQ(d.rows()[0].label->text(), s("Cena *"));
    EXPECT_EQ(d.rows()[2].label->text(), s("Středisko"));

    // The widgets write into the model; the hint follows the operator.
    d.rows()[2].operators->setCurrentIndex(2);
    EXPECT_EQ(e.rows[2].operatorText(false), s("PATŘÍ DO"));
    EXPECT_TRUE(d.rows()[2].text->toolTip().startsWith(s("Seznam")));
    d.rows()[2].operators->setCurrentIndex(0);
    EXPECT_TRUE(d.rows()[2].text->toolTip().isEmpty());
    QTest::keyClicks(d.rows()[0].text, s("12,5"));
    EXPECT_EQ(e.rows[0].text, s("12,5"));
}

TEST_F(Window, LocksAndReset) {
    // The locked list names a to d, but a name there is not enough: the initial value and the type
    // decide whether the row really locks. Row e is not listed and serves as the editable one for
    // the reset checks.
    ParameterEntries e =
        entriesOf({s("A;a;S"), s("B;b;S"), s("C;c;V;x,y;1,2"), s("D;d;D"), s("E;e;S")},
                  {s("a;0;0"), s("b;1;"), s("c;0;1"), s("d;0;01.02.2024"), s("e;0;puvodni")}, {},
                  {s("a"), s("b"), s("c"), s("d")});
    ParameterDialogOptions o;
    o.today = QDate(2025, 6, 7);
    ParameterDialog d(e, o);
    d.show();
    EXPECT_TRUE(d.rows()[0].text->isEnabled());      // "0" stays editable
    EXPECT_TRUE(d.rows()[0].operators->isEnabled()); // first operator shown
    EXPECT_FALSE(d.rows()[1].text->isEnabled());     // empty value: locked
    EXPECT_FALSE(d.rows()[1].operators->isEnabled());
    EXPECT_FALSE(d.rows()[2].values->isEnabled()); // not on its first entry
    EXPECT_TRUE(d.rows()[3].date->isEnabled());    // dates never lock
    EXPECT_TRUE(d.rows()[4].text->isEnabled());

    // Both the text and the operator are changed, since reset has to restore the two together and
    // write the result into the model as well.
    d.rows()[4].text->setText(s("jiny"));
    d.rows()[4].operators->setCurrentIndex(3);
    d.rows()[3].date->setText(s("05.05.2005"));
    QTest::mouseClick(d.rows()[4].reset, Qt::LeftButton);
    EXPECT_EQ(d.rows()[4].text->text(), s("puvodni"));
    EXPECT_EQ(d.rows()[4].operators->currentIndex(), 0);
    EXPECT_EQ(e.rows[4].text, s("puvodni"));
    QTest::mouseClick(d.rows()[3].reset, Qt::LeftButton);
    EXPECT_EQ(d.rows()[3].date->text(), s("01.02.2024"));

    // Without initial lines, reset falls back by type: a date goes to the today given in the
    // options, a text becomes empty. The fixed date keeps the expectation independent of the
    // clock.
    ParameterEntries noInitial = entriesOf({s("D;d;D"), s("T;t;S")});
    ParameterDialog d2(noInitial, o);
    d2.show();
    d2.rows()[1].text->setText(s("x"));
    QTest::mouseClick(d2.rows()[0].reset, Qt::LeftButton);
    QTest::mouseClick(d2.rows()[1].reset, Qt::LeftButton);
    EXPECT_EQ(d2.rows()[0].date->text(), s("07.06.2025"));
    EXPECT_EQ(noInitial.rows[0].date(), QDate(2025, 6, 7));
    EXPECT_TRUE(d2.rows()[1].text->text().isEmpty());
}

TEST_F(Window, OptionListPickReplacesOrAppendsForSets) {
    db::Connection c(paramstest::settings());
    // Dropping a table left by an earlier run lets the test be repeated on the same database.
    c.execute(u"drop table if exists strediska"_s);
    c.execute(u"create table strediska (nazev varchar(20), kod varchar(5))"_s);
    c.execute(s("insert into strediska values (\"Praha\", \"PR\"), (\"Brno\", \"BR\"), "
                "(\"Přerov\", \"PV\")"));
    // The first list names the table and column shown in the search, the second the column whose
    // value goes into the field. Choosing "Brno" therefore writes "BR".
    ParameterEntries e = entriesOf({s("Středisko;stred;S;strediska,nazev;strediska,kod")});
    ParameterDialogOptions o;
    o.connection = &c;
    ParameterDialog d(e, o);
    d.show();
    const ParameterDialog::Row& r = d.rows()[0];

    // Queues the answer to the search dialog and returns at once. It has to come before the click
    // on the option button, because that click returns only after the search has closed.
    auto pick = [](const char* typed) {
        whenModal([typed](QWidget* w) {
            auto* search = qobject_cast<SearchDialog*>(w);
            ASSERT_NE(search, nullptr);
            EXPECT_EQ(search->windowTitle(), s("Hledat"));
            EXPECT_EQ(search->width(), 500);
            QTest::keyClicks(search->searchField(), s(typed));
            search->accept();
        });
    };
    pick("bR");
    QTest::mouseClick(r.option, Qt::LeftButton);
    EXPECT_EQ(r.text->text(), s("BR"));
    pick("praha");
    QTest::mouseClick(r.option, Qt::LeftButton);
    EXPECT_EQ(r.text->text(), s("PR")); // "=" replaces

    // No allowed line restricts this row, so 7 counts in the full operator list. With this
    // operator a pick is added after a comma: the "PR" left by the previous pick becomes "PR,PV".
    // Typing "erov" also shows that the search matches inside a word.
    r.operators->setCurrentIndex(7); // PATŘÍ DO
    pick("erov");
    QTest::mouseClick(r.option, Qt::LeftButton);
    EXPECT_EQ(r.text->text(), s("PR,PV"));
    EXPECT_EQ(e.rows[0].text, s("PR,PV"));

    // Cancelling the search leaves the text.
    whenModal([](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
    QTest::mouseClick(r.option, Qt::LeftButton);
    EXPECT_EQ(r.text->text(), s("PR,PV"));
}

TEST_F(Window, SearchDialogNarrowsCaseInsensitively) {
    SearchDialog d({s("Praha"), s("Brno"), s("Přerov"), s("Opava")});
    EXPECT_EQ(d.list()->count(), 4);
    QTest::keyClicks(d.searchField(), s("RA"));
    ASSERT_EQ(d.list()->count(), 1);
    // chosenRow gives the index in the list passed to the constructor, not the one in the narrowed
    // list. After "v" only Přerov and Opava remain, and their rows 0 and 1 give 2 and 3. When
    // nothing matches, it gives -1.
    EXPECT_EQ(d.chosenRow(), 0);
    d.searchField()->setText(s("v"));
    ASSERT_EQ(d.list()->count(), 2);
    EXPECT_EQ(d.list()->currentItem()->text(), s("Přerov"));
    EXPECT_EQ(d.chosenRow(), 2);
    d.list()->setCurrentRow(1);
    EXPECT_EQ(d.chosenRow(), 3);
    d.searchField()->setText(s("xyz"));
    EXPECT_EQ(d.chosenRow(), -1);

    // A double click takes the value.
    d.searchField()->clear();
    // Clearing the filter brings all four values back, so item 1 is Brno again. The clicks go to
    // the viewport, the widget that receives the mouse in an item view, and the item's rectangle
    // is in its coordinates.
    whenModal([&d](QWidget*) {
        QListWidget* list = d.list();
        const QPoint at = list->visualItemRect(list->item(1)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    });
    QTimer::singleShot(5000, &d, &QDialog::reject); // never hang the test
    EXPECT_EQ(d.exec(), QDialog::Accepted);
    EXPECT_EQ(d.chosenRow(), 1);
}

TEST_F(Window, ValidationLoopAndDesignSwitch) {
    ParameterEntries e = entriesOf({s("Počet;n;N"), s("Text;t;S")});
    QStringList shown;
    bool design = false;
    ParameterDialogOptions o;
    // Messages are collected instead of shown. A real message box would be modal itself, and
    // whenModal could hand it to the action in place of the parameter dialog.
    o.showError = [&](const QString& text, const QString& caption) {
        shown << caption + u':' + text;
    };
    o.designRequest = &design;
    ParameterDialog d(e, o);
    int rounds = 0;
    // Runs once for each showing of the dialog. It is a named std::function because it has to
    // queue itself again for the next showing.
    std::function<void(QWidget*)> press = [&](QWidget*) {
        ++rounds;
        if (rounds == 1) {
            // Ctrl+Shift on "pokračovat" toggles the design request; the empty N comes back.
            QTest::mouseClick(d.continueButton(), Qt::LeftButton,
                              Qt::ControlModifier | Qt::ShiftModifier);
            whenModal(press);
            return;
        }
        // By the second showing the message of the first is already recorded. It names only Počet:
        // the empty S parameter passes, and the loop later succeeds with that field still blank.
        // The second click carries no modifiers, so the design request stays as the first one
        // toggled it.
        EXPECT_EQ(shown, QStringList{s("Prehledy:Chyba zadaných parametrů (prázdný parametr)!\r"
                                       "Nevyplněno: Počet")});
        d.rows()[0].text->setText(s("3"));
        QTest::mouseClick(d.continueButton(), Qt::LeftButton);
    };
    whenModal(press);
    EXPECT_TRUE(d.runValidationLoop());
    EXPECT_EQ(rounds, 2);
    EXPECT_TRUE(design);
    EXPECT_EQ(e.rows[0].text, s("3"));

    // With a report identifier no message is shown, but the dialog comes back; storno stops.
    ParameterEntries e2 = entriesOf({s("Počet;n;N")});
    // The second dialog reuses the options and the counter, so the recorded messages and the
    // rounds are cleared before it runs.
    o.reportIdSet = true;
    shown.clear();
    ParameterDialog d2(e2, o);
    rounds = 0;
    std::function<void(QWidget*)> second = [&](QWidget*) {
        if (++rounds == 1) {
            QTest::mouseClick(d2.continueButton(), Qt::LeftButton);
            whenModal(second);
            return;
        }
        QTest::mouseClick(d2.cancelButton(), Qt::LeftButton);
    };
    whenModal(second);
    EXPECT_FALSE(d2.runValidationLoop());
    EXPECT_EQ(rounds, 2);
    EXPECT_TRUE(shown.isEmpty());
}

TEST_F(Window, PlacementAndRememberedPosition) {
    QTemporaryDir dir;
    ParameterEntries e = entriesOf({s("A;a;S")});
    ParameterDialogOptions o;
    // Measured first, so that the catalogue can be made exactly 377 wider than the dialog,
    // whatever width the font gives. Centring then yields 100 + 188 = 288.
    const int width = ParameterDialog(e, o).width();
    o.catalogue = QRect(100, 50, width + 377, 600);
    o.buttonTop = 70;
    ParameterDialog d(e, o);
    // 377 / 2 = 188.5 rounds to the even 188.
    EXPECT_EQ(d.placement(), QPoint(288, 170));
    // In this mode the cursor's position wins over the catalogue, which is still set. A position
    // remembered in the settings file wins over both, unless its top is -1.
    o.paramMode = true;
    o.cursorPos = QPoint(33, 44);
    EXPECT_EQ(ParameterDialog(e, o).placement(), QPoint(33, 44));

    o.settingsPath = dir.path() + u"/prehledy.INI"_s;
    {
        common::IniFile ini(o.settingsPath);
        ini.setValue(positionSection, u"top"_s, u"-1"_s);
        ini.save();
    }
    ParameterDialog first(e, o);
    EXPECT_EQ(first.placement(), QPoint(33, 44)); // top -1: none remembered
    // The dialog is moved while it is up and then cancelled, so the position has to be stored on
    // cancelling as well. The file is opened for reading only after the loop has ended.
    whenModal([&first](QWidget*) {
        first.move(210, 220);
        first.reject();
    });
    EXPECT_FALSE(first.runValidationLoop());
    const common::IniFile ini(o.settingsPath);
    EXPECT_EQ(ini.value(positionSection, u"left"_s), u"210"_s);
    EXPECT_EQ(ini.value(positionSection, u"top"_s), u"220"_s);
    EXPECT_EQ(ParameterDialog(e, o).placement(), QPoint(210, 220));
}

TEST_F(Window, ValueEditorLayoutPerType) {
    ValueEditor v;
    v.setValueType(u'T');
    v.setValue(s("abc"));
    // The type and the value are set first and prepare then lays the editor out for them; the same
    // editor goes through several types in turn. The checks use isHidden because isVisible is
    // false for every child while the window is not shown.
    v.prepare();
    EXPECT_EQ(v.size(), QSize(553, 102));
    EXPECT_EQ(v.windowTitle(), s("Kalvor05 - přehledy - úprava hodnoty"));
    EXPECT_FALSE(v.textField()->isHidden());
    EXPECT_FALSE(v.textField()->isReadOnly());
    EXPECT_EQ(v.textField()->text(), s("abc"));
    EXPECT_TRUE(v.optionButton()->isHidden());
    EXPECT_TRUE(v.datePicker()->isHidden());
    EXPECT_EQ(v.clearButton()->pos(), QPoint(508, 39));

    v.setValueType(u'D');
    v.setValue(s("01.02.2024"));
    v.prepare();
    EXPECT_TRUE(v.textField()->isHidden());
    EXPECT_FALSE(v.datePicker()->isHidden());
    EXPECT_EQ(v.datePicker()->geometry(), QRect(6, 42, 181, 24));
    EXPECT_EQ(v.datePicker()->text(), s("01.02.2024"));
    EXPECT_EQ(v.clearButton()->pos(), QPoint(508, 39));

    v.setValueType(u'V');
    v.setValue(s("PR"));
    v.prepare();
    v.show();
    EXPECT_TRUE(v.textField()->isReadOnly());
    EXPECT_FALSE(v.optionButton()->isHidden());
    // Type V needs room for the option button, so the clear button moves from 45 to 90 pixels off
    // the right edge, 553 - 90 = 463. It empties the field even though typing into it is disabled.
    EXPECT_EQ(v.clearButton()->pos(), QPoint(553 - 90, 39));
    QTest::mouseClick(v.clearButton(), Qt::LeftButton);
    EXPECT_TRUE(v.textField()->text().isEmpty());

    // Placed at a value near the screen's corner it stays whole on the screen, at the value's
    // width, its buttons kept at the right edge.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    v.setValueType(u'T');
    // The rectangle gives the position and the width; its height is 0 and the editor keeps its
    // own. Starting 10 pixels from the right edge, 300 pixels would not fit, so the editor is
    // moved back. The later call with room around it keeps its position exactly.
    v.placeOnScreen(QRect(screen.right() - 10, screen.bottom() - 5, 300, 0));
    v.prepare();
    EXPECT_EQ(v.width(), 300);
    EXPECT_TRUE(screen.contains(v.frameGeometry())) << v.frameGeometry().x();
    EXPECT_EQ(v.takeButton()->pos(), QPoint(300 - 194, 72));
    EXPECT_EQ(v.clearButton()->pos(), QPoint(300 - 45, 39));
    EXPECT_EQ(v.textField()->width(), 300 - 93);
    v.placeOnScreen(QRect(screen.left() + 40, screen.top() + 30, 553, 0));
    EXPECT_EQ(v.pos(), QPoint(screen.left() + 40, screen.top() + 30));
}

TEST_F(Window, ValueEditorTakesAndChecksNumbers) {
    QStringList errors;
    ValueEditor v;
    v.show();
    v.setErrorHandler(
        [&](const QString& text, const QString& caption) { errors << caption + u':' + text; });
    // For a refused input the value column is not compared. An accepted one loses its outer
    // spaces, blanks alone count as an empty value, and ";" separates several numbers, so "12;5"
    // is two of them.
    struct Case {
        const char* typed;
        bool taken;
        const char* value;
    } cases[] = {{"12;5", true, "12;5"},
                 {"   ", true, ""},
                 {" 7,5 ", true, "7,5"},
                 {"-1250,50", true, "-1250,50"}, // the Czech form, whatever the desktop's
                 {"7.5", false, ""},
                 {"1 234,50", false, ""}, // no point, no grouping
                 {"1,5,0", false, ""},
                 {"abc", false, ""},
                 {"1x", false, ""}};
    for (const Case& c : cases) {
        errors.clear();
        v.setValueType(u'N');
        v.setValue(QString());
        v.prepare();
        // Taking a value closes the editor, so it is shown again for each case.
        v.show();
        v.textField()->setText(s(c.typed));
        bool accepted = false;
        // Disconnected at the end of the case: a refused value leaves it unused, and the next
        // case's acceptance must not reach this case's flag.
        const QMetaObject::Connection watch =
            QObject::connect(&v, &QDialog::accepted, &v, [&] { accepted = true; });
        QTest::mouseClick(v.takeButton(), Qt::LeftButton);
        QObject::disconnect(watch);
        EXPECT_EQ(accepted, c.taken) << c.typed;
        if (c.taken)
            EXPECT_EQ(v.value(), s(c.value)) << c.typed;
        else
            EXPECT_EQ(errors, QStringList{s("Přehledy:Chyba v numerické hodnotě!")}) << c.typed;
    }

    // "?" without an option source; two picks join with ";".
    errors.clear();
    v.setValueType(u'V');
    v.setOptionSource(QString());
    v.setValue(QString());
    v.prepare();
    v.show();
    QTest::mouseClick(v.optionButton(), Qt::LeftButton);
    EXPECT_EQ(errors, QStringList{s("Přehledy:Chyba definice pro nabídku!")});

    db::Connection c(paramstest::settings());
    c.execute(u"drop table if exists zbozi"_s);
    c.execute(u"create table zbozi (kod varchar(5), nazev varchar(20))"_s);
    c.execute(u"insert into zbozi values (\"B\", \"beta\"), (\"A\", \"alfa\")"_s);
    v.setConnection(&c);
    // The source reads table, column shown, column taken. The search lists kod, while the field
    // receives nazev, so choosing "A" writes "alfa". The second pick is appended to the first.
    v.setOptionSource(u"zbozi,kod,nazev"_s);
    for (const char* typed : {"a", "b"}) {
        whenModal([typed](QWidget* w) {
            auto* search = qobject_cast<SearchDialog*>(w);
            ASSERT_NE(search, nullptr);
            EXPECT_EQ(search->list()->item(0)->text(), u"A"_s); // ordered by kod
            QTest::keyClicks(search->searchField(), s(typed));
            search->accept();
        });
        QTest::mouseClick(v.optionButton(), Qt::LeftButton);
    }
    EXPECT_EQ(v.textField()->text(), s("alfa;beta"));
    QTest::mouseClick(v.takeButton(), Qt::LeftButton);
    EXPECT_EQ(v.value(), s("alfa;beta"));
}
