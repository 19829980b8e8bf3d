/*
 * Runs a small dialog that changes one value, edited as text, number, date or a pick from an
 * option list. The value set by the caller stays in value_ while the fields are edited; only
 * take() copies a field back, so after "storno" the old value is still there. placeOnScreen() has
 * to come before exec(), because prepare(), which exec() runs first, derives the control positions
 * from the dialog width. Picked options go into the text field and also wait for take().
 */
#include "prehledy/params/value_editor.h"

#include "common/regional.h"

#include "db/error.h"
#include "prehledy/params/date_field.h"
#include "prehledy/params/option_list.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace params {

namespace {

QPushButton* boldButton(const QString& text, const QRect& place, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    QFont f = b->font();
    f.setBold(true);
    b->setFont(f);
    b->setGeometry(place);
    return b;
}

} // namespace

// The ";" is removed for the test only: "1;5" is checked as "15", and take() then stores the text
// with its ";".
bool acceptableNumber(const QString& text) {
    QString t = text;
    t.remove(u';');
    return t.trimmed().isEmpty() || common::isRegionalNumber(t);
}

ValueEditor::ValueEditor(QWidget* parent) : QDialog(parent) {
    setWindowTitle(u"Kalvor05 - přehledy - úprava hodnoty"_s);
    resize(553, 102);
    const QFont tahoma(u"Tahoma"_s, 13);
    text_ = new QLineEdit(this);
    text_->setGeometry(6, 42, 460, 24);
    text_->setFont(tahoma);
    date_ = new DateField(this);
    date_->setGeometry(6, 75, 181, 24);
    date_->setFont(tahoma);
    take_ = boldButton(u"převzít"_s, QRect(359, 72, 84, 27), this);
    cancel_ = boldButton(u"storno"_s, QRect(449, 72, 84, 27), this);
    clear_ = boldButton(u"X"_s, QRect(477, 39, 25, 27), this);
    clear_->setToolTip(u"smazat hodnotu"_s);
    option_ = boldButton(u"?"_s, QRect(508, 39, 25, 27), this);

    connect(take_, &QPushButton::clicked, this, &ValueEditor::take);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    // Clears both fields, so it works for whichever one the type shows; value_ changes only with
    // take().
    connect(clear_, &QPushButton::clicked, this, [this] {
        text_->clear();
        date_->clear();
    });
    connect(option_, &QPushButton::clicked, this, &ValueEditor::pickOption);
}

void ValueEditor::placeOnScreen(const QRect& place) {
    resize(std::max(place.width(), 1), height());
    const QRect frame = frameGeometry();
    const QSize extra = frame.size() - size(); // the window frame around the client area
    QScreen* screen = QGuiApplication::screenAt(place.topLeft());
    // A point outside every screen falls back to the primary one; with no screen at all the
    // position is used unclamped.
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    QPoint at = place.topLeft();
    if (screen) {
        const QRect room = screen->availableGeometry();
        const int w = width() + extra.width();
        const int h = height() + extra.height();
        // right() is the last pixel inside, hence the + 1: a room of 0 to 1919 and a window 553
        // wide allow x up to 1367. The inner max keeps the upper bound from dropping below the
        // lower, which std::clamp requires, so a window wider than the screen starts at its left
        // edge.
        at.setX(std::clamp(at.x(), room.left(), std::max(room.left(), room.right() + 1 - w)));
        at.setY(std::clamp(at.y(), room.top(), std::max(room.top(), room.bottom() + 1 - h)));
    }
    move(at);
}

void ValueEditor::prepare() {
    // The buttons keep their distance from the right edge and the text field stretches, so
    // that the caller's width (the clicked value's) lays out as the design width 553 does.
    const int w = width();
    // Width 553 gives the designed 460; below 153 the field stays at 60.
    text_->resize(std::max(60, w - 93), 24);
    take_->move(w - 194, 72);
    cancel_->move(w - 104, 72);
    option_->move(w - 45, 39);
    text_->setVisible(type_ != u'D');
    // An option value cannot be typed; it changes only through "?" and "X".
    text_->setReadOnly(type_ == u'V');
    text_->setText(value_);
    date_->setVisible(type_ == u'D');
    option_->setVisible(type_ == u'V');
    if (type_ == u'D') {
        date_->move(6, 42);
        date_->setText(value_);
        clear_->move(w - 45, 39);
    } else if (type_ == u'V') {
        clear_->move(w - 90, 39); // "X" of an option value stands 90 pixels left of the edge
    } else {
        date_->move(6, 75);
        clear_->move(w - 45, 39);
    }
}

int ValueEditor::exec() {
    prepare();
    return QDialog::exec();
}

void ValueEditor::error(const QString& text) {
    const QString caption = u"Přehledy"_s;
    if (showError_)
        showError_(text, caption);
    else
        QMessageBox::critical(this, caption, text);
}

void ValueEditor::take() {
    if (type_ == u'D') {
        value_ = date_->text();
    } else if (type_ == u'N') {
        // A bad number returns before accept(), so the dialog stays open and value_ is untouched.
        if (!acceptableNumber(text_->text())) {
            error(u"Chyba v numerické hodnotě!"_s);
            return;
        }
        value_ = text_->text().trimmed();
    } else if (type_ == u'V') {
        value_ = text_->text().trimmed();
    } else {
        // Plain text keeps its outer spaces, unlike numbers and option values.
        value_ = text_->text();
    }
    accept();
}

void ValueEditor::pickOption() {
    if (optionSource_.isEmpty()) {
        error(u"Chyba definice pro nabídku!"_s);
        return;
    }
    std::optional<QString> picked;
    // A picker set by the caller takes precedence over the connection. With neither, nothing is
    // picked and the click has no effect.
    try {
        if (pickOption_)
            picked = pickOption_(optionSource_);
        else if (connection_)
            picked = pickEditorOption(*connection_, optionSource_, x(), this);
    } catch (const db::Error& e) {
        error(e.text()); // the editor stays open
        return;
    }
    if (!picked)
        return;
    // A further pick is appended: "A" followed by "B" gives "A;B".
    text_->setText(text_->text().isEmpty() ? *picked : text_->text() + u';' + *picked);
}

} // namespace params
