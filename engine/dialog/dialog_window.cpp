/*
 * Shows a dialog page as Qt widgets and keeps widgets and model in step both ways. build() makes
 * the widgets once and showModel() fills them; after that, what the person does is written to the
 * model first and then passed through clicked() or changed() to the DialogRun. afterHandler() then
 * either ends the dialog or shows the model again. m_busy is set while a handler runs or the
 * widgets are being filled, so that changes made by the program are not taken for the person's.
 */
#include "engine/dialog/dialog_window.h"

#include "engine/pages/text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>

#include <cmath>

using namespace Qt::StringLiterals;

namespace engine::dialog {
namespace {

QFont widgetFont(const FontSpec& spec) {
    QFont f = qtFont(spec);
    // Replaces the size from qtFont with whole pixels; Qt requires a pixel size above zero, hence
    // the minimum of 1.
    f.setPixelSize(std::max(1, int(std::lround(spec.pixelSize()))));
    return f;
}

Qt::Alignment alignment(TextAlign a) {
    switch (a) {
    case TextAlign::Right:
        return Qt::AlignRight | Qt::AlignTop;
    case TextAlign::Center:
        return Qt::AlignHCenter | Qt::AlignTop;
    default:
        return Qt::AlignLeft | Qt::AlignTop;
    }
}

QRect placeOf(const Control& c) {
    // Rounds to whole pixels and keeps at least one in each direction: a width of 0.3 rounds to 0
    // and becomes 1.
    return QRect(int(std::lround(c.left)), int(std::lround(c.top)),
                 std::max(1, int(std::lround(c.width))), std::max(1, int(std::lround(c.height))));
}

} // namespace

DialogWindow::DialogWindow(DialogRun& run, QWidget* parent) : QDialog(parent), m_run(run) {
    // Must come before showModel(), which finds the widgets through the map filled here.
    build();
    showModel();
}

QWidget* DialogWindow::controlWidget(const QString& name) const {
    // Keys are upper-cased on insertion as well, so letter case does not matter; an unknown name
    // gives nullptr.
    return m_widgets.value(name.toUpper());
}

void DialogWindow::build() {
    DialogPage& page = m_run.page();
    setObjectName(page.name);
    setWindowTitle(page.caption);
    setFont(widgetFont(page.font));
    setFixedSize(std::max(1, int(std::lround(page.clientAreaWidth()))),
                 std::max(1, int(std::lround(page.clientAreaHeight()))));
    if (!page.centered)
        move(int(std::lround(page.left)), int(std::lround(page.top)));
    // Runs parallel to page.controls, so that a control's parent index finds the parent's widget.
    // A container has to precede its children in the list; a child whose parent has no widget yet
    // is placed on the dialog itself.
    std::vector<QWidget*> made(page.controls.size(), nullptr);
    for (size_t i = 0; i < page.controls.size(); ++i) {
        Control& c = page.controls[i];
        QWidget* parent = c.parent >= 0 && made[size_t(c.parent)] ? made[size_t(c.parent)] : this;
        QWidget* w = makeWidget(c, parent);
        made[i] = w;
        // A kind without a widget keeps its null entry and stays out of the map, so showModel()
        // passes over it.
        if (!w)
            continue;
        w->setObjectName(c.name);
        w->setFont(widgetFont(c.font));
        w->setGeometry(placeOf(c));
        m_widgets.insert(c.name.toUpper(), w);
    }
}

QWidget* DialogWindow::makeWidget(Control& c, QWidget* parent) {
    // The slots capture the name by value and look the control up at each event, instead of
    // holding a reference into the list of controls.
    const QString name = c.name;
    switch (c.kind) {
    case ControlKind::Label: {
        auto* w = new QLabel(parent);
        w->setAlignment(alignment(c.alignment));
        return w;
    }
    case ControlKind::Edit: {
        auto* w = new QLineEdit(parent);
        // textEdited is emitted for the person's edits but not for setText(), so the model can be
        // written without testing m_busy.
        connect(w, &QLineEdit::textEdited, this, [this, name](const QString& text) {
            m_run.page().find(name)->text = text;
            changed(name);
        });
        return w;
    }
    case ControlKind::Memo: {
        auto* w = new QPlainTextEdit(parent);
        // textChanged also fires when the program sets the text, so m_busy has to be tested before
        // the model is written.
        connect(w, &QPlainTextEdit::textChanged, this, [this, w, name] {
            if (m_busy)
                return;
            m_run.page().find(name)->text = w->toPlainText();
            changed(name);
        });
        return w;
    }
    case ControlKind::Button: {
        auto* w = new QPushButton(parent);
        // Only the button marked Default answers Enter, as in the designer's dialogs.
        w->setAutoDefault(false);
        w->setDefault(c.isDefault);
        connect(w, &QPushButton::clicked, this, [this, name] { clicked(name); });
        return w;
    }
    case ControlKind::CheckBox: {
        auto* w = new QCheckBox(parent);
        connect(w, &QCheckBox::clicked, this, [this, name](bool on) {
            // The handler may read the check mark, so the model gets it before the click is
            // reported.
            m_run.page().find(name)->checked = on;
            clicked(name);
        });
        return w;
    }
    case ControlKind::RadioButton: {
        auto* w = new QRadioButton(parent);
        connect(w, &QRadioButton::clicked, this, [this, name] {
            // Checking one radio button unchecks its siblings, which report no click of their own,
            // so the state of all of them is copied before the handler runs.
            syncRadioButtons();
            clicked(name);
        });
        return w;
    }
    case ControlKind::ComboBox: {
        auto* w = new QComboBox(parent);
        w->setEditable(!c.dropDownList);
        // activated is sent for a choice by the person, even of the same item again, and not for
        // setCurrentIndex().
        connect(w, &QComboBox::activated, this, [this, w, name](int index) {
            Control* m = m_run.page().find(name);
            m->itemIndex = index;
            m->text = w->itemText(index);
            changed(name);
        });
        // There is a line edit only when the combo box is editable.
        if (w->lineEdit())
            connect(w->lineEdit(), &QLineEdit::textEdited, this, [this, name](const QString& t) {
                Control* m = m_run.page().find(name);
                m->text = t;
                // Typed text selects the item it equals, or none: with items A and B, typing B
                // gives 1 and Bx gives -1.
                m->itemIndex = int(m->items.indexOf(t));
                changed(name);
            });
        return w;
    }
    case ControlKind::ListBox:
    case ControlKind::CheckListBox: {
        auto* w = new QListWidget(parent);
        connect(w, &QListWidget::currentRowChanged, this, [this, name](int row) {
            if (m_busy)
                return;
            m_run.page().find(name)->itemIndex = row;
            changed(name);
        });
        connect(w, &QListWidget::itemChanged, this, [this, w, name](QListWidgetItem* item) {
            if (m_busy)
                return;
            Control* m = m_run.page().find(name);
            const int row = w->row(item);
            // itemsChecked can be shorter than the list of items, so the row is tested before it
            // is written.
            if (row >= 0 && row < m->itemsChecked.size())
                m->itemsChecked[row] = item->checkState() == Qt::Checked;
            changed(name);
        });
        return w;
    }
    case ControlKind::DateEdit: {
        auto* w = new QDateEdit(parent);
        w->setCalendarPopup(true);
        w->setDisplayFormat(u"dd.MM.yyyy"_s);
        connect(w, &QDateEdit::dateChanged, this, [this, name](QDate d) {
            if (m_busy)
                return;
            m_run.page().find(name)->date = d;
            changed(name);
        });
        return w;
    }
    case ControlKind::GroupBox:
        return new QGroupBox(parent);
    case ControlKind::Panel: {
        auto* w = new QFrame(parent);
        w->setFrameShape(QFrame::StyledPanel);
        return w;
    }
    case ControlKind::Other:
        break;
    }
    return nullptr;
}

void DialogWindow::showModel() {
    // The previous value is put back at the end rather than false, so a call made while the flag
    // is set does not clear it.
    const bool wasBusy = m_busy;
    m_busy = true;
    DialogPage& page = m_run.page();
    setWindowTitle(page.caption);
    for (Control& c : page.controls) {
        QWidget* w = controlWidget(c.name);
        if (!w)
            continue;
        const QSignalBlocker block(w);
        w->setGeometry(placeOf(c));
        w->setVisible(c.visible);
        w->setEnabled(c.enabled);
        if (auto* l = qobject_cast<QLabel*>(w)) {
            l->setText(c.caption);
        } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
            // Setting the text moves the cursor and drops the undo history, so it is done only
            // when a handler really changed it. Otherwise the refresh after each keystroke would
            // disturb someone typing in the middle.
            if (e->text() != c.text)
                e->setText(c.text);
            e->setEchoMode(c.passwordChar.isNull() ? QLineEdit::Normal : QLineEdit::Password);
            // Zero or less means no limit of its own; 32767 is the default of QLineEdit.
            e->setMaxLength(c.maxLength > 0 ? c.maxLength : 32767);
            e->setReadOnly(c.readOnly);
        } else if (auto* m = qobject_cast<QPlainTextEdit*>(w)) {
            if (m->toPlainText() != c.text)
                m->setPlainText(c.text);
            m->setReadOnly(c.readOnly);
        } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            b->setText(c.caption);
            // Push buttons share this branch but are not checkable, so only check boxes and radio
            // buttons take the stored state.
            if (b->isCheckable())
                b->setChecked(c.checked);
        } else if (auto* cb = qobject_cast<QComboBox*>(w)) {
            // The inner line edit is an object with signals of its own, which blocking the combo
            // box does not cover. For a box that is not editable the pointer is null, which
            // QSignalBlocker accepts.
            const QSignalBlocker blockEdit(cb->lineEdit());
            // The list is refilled only when it differs. The texts are compared only if the counts
            // are equal, which keeps c.items[i] in range.
            if (cb->count() != c.items.size() || [&] {
                    for (int i = 0; i < cb->count(); ++i)
                        if (cb->itemText(i) != c.items[i])
                            return true;
                    return false;
                }()) {
                cb->clear();
                cb->addItems(c.items);
            }
            // Selecting an index also overwrites the edit text, so the stored text must be set
            // afterwards; it may be free text that matches no item, with index -1.
            cb->setCurrentIndex(c.itemIndex);
            if (cb->isEditable())
                cb->setEditText(c.text);
        } else if (auto* lw = qobject_cast<QListWidget*>(w)) {
            lw->clear();
            for (int i = 0; i < c.items.size(); ++i) {
                auto* item = new QListWidgetItem(c.items[i], lw);
                if (c.kind == ControlKind::CheckListBox) {
                    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
                    item->setCheckState(i < c.itemsChecked.size() && c.itemsChecked[i]
                                            ? Qt::Checked
                                            : Qt::Unchecked);
                }
            }
            // Comes after the items are added, since clearing the list loses the current row; -1
            // leaves none selected.
            lw->setCurrentRow(c.itemIndex);
        } else if (auto* d = qobject_cast<QDateEdit*>(w)) {
            // A date edit always shows some date, so today's stands in for an invalid one; the
            // model is not written here.
            d->setDate(c.date.isValid() ? c.date : QDate::currentDate());
        } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
            g->setTitle(c.caption);
        }
    }
    m_busy = wasBusy;
}

void DialogWindow::syncRadioButtons() {
    for (Control& c : m_run.page().controls)
        if (c.kind == ControlKind::RadioButton)
            if (auto* b = qobject_cast<QRadioButton*>(controlWidget(c.name)))
                c.checked = b->isChecked();
}

void DialogWindow::clicked(const QString& name) {
    if (m_busy)
        return;
    // Events that arrive while the handler runs, for instance from a message box it opens, are
    // dropped. The flag is cleared before afterHandler(), which may close the dialog.
    m_busy = true;
    m_run.click(name);
    m_busy = false;
    afterHandler();
}

void DialogWindow::changed(const QString& name) {
    if (m_busy)
        return;
    m_busy = true;
    m_run.changed(name);
    m_busy = false;
    afterHandler();
}

void DialogWindow::afterHandler() {
    if (m_run.closed()) {
        // Ends exec() with the modal result. If the page is still open, all widgets are refreshed,
        // because a handler may have changed any control.
        done(m_run.result());
        return;
    }
    showModel();
}

void DialogWindow::reject() {
    // Escape presses a button marked Cancel; without one it closes as a cancel.
    for (const Control& c : m_run.page().controls)
        if (c.kind == ControlKind::Button && c.isCancel && c.visible && c.enabled) {
            // Goes the same way as a mouse click, so the button's OnClick runs and may set a
            // result other than cancel.
            clicked(c.name);
            if (m_run.closed())
                return;
        }
    // Reached also when the Cancel button left the page without a result, so Escape still closes
    // the window.
    m_run.close(mrCancel);
    done(m_run.result());
}

int WidgetDialogHost::show(DialogRun& run) {
    DialogWindow window(run, m_parent);
    window.exec();
    // exec() can also return without a modal result, for instance when the window is hidden; the
    // caller must still find the run closed.
    if (!run.closed())
        run.close(mrCancel);
    return run.result();
}

} // namespace engine::dialog
