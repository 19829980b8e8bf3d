/*
 * Shows the parameter entries as a window with one row of controls each and tells whether the user
 * went on with the mandatory ones filled. The constructor applies the locks, measures the font,
 * builds the rows and places the scrolling area and the button panel. From then on a change in a
 * control is written to the shared entries at once, and showRow carries changes made there back to
 * the controls. Row i of rows_ belongs to row i of entries_.rows, so neither list may be reordered
 * while the window exists. runValidationLoop shows the window again until the entries are complete
 * or the user cancels.
 */
#include "prehledy/params/parameter_dialog.h"

#include "common/inifile.h"
#include "db/error.h"
#include "prehledy/params/date_field.h"
#include "prehledy/params/option_list.h"

#include <QComboBox>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>

#include <cmath>

using namespace Qt::StringLiterals;

namespace params {

namespace {

constexpr int panelHeight = 41;

QFont bold(QFont font) {
    font.setBold(true);
    return font;
}

QToolButton* smallButton(const QString& text, const QString& hint, QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setText(text);
    b->setToolTip(hint);
    b->setFont(bold(b->font()));
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::StrongFocus);
    return b;
}

// The label of a row: its text, with " *" for a mandatory parameter.
QString labelText(const ParameterEntry& e) {
    return e.definition.label + (e.optional ? QString() : u" *"_s);
}

} // namespace

QString parameterDialogCaption(const ParameterDialogOptions& o) {
    if (o.english)
        return u"Reports - parameters"_s;
    switch (o.host) {
    case prehledy::Host::Brovex:
        return u"Brovex - přehledy parametry"_s;
    case prehledy::Host::Lomira:
        return u"Lomira - přehledy parametry"_s;
    case prehledy::Host::Ternio:
        return u"Ternio - přehledy parametry"_s;
    case prehledy::Host::Dranel:
        return u"DRANEL - přehledy parametry"_s;
    default:
        break;
    }
    return o.paramMode ? u"Sestava parametry"_s : u"Kalvor05 - přehledy - parametry"_s;
}

ParameterDialog::ParameterDialog(ParameterEntries& entries, const ParameterDialogOptions& options)
    : QDialog(options.parent), entries_(entries), options_(options) {
    setWindowTitle(parameterDialogCaption(options_));
    // Started for the dialog alone (/param), the program shows no entry in the taskbar: a
    // utility window is left out of it.
    if (options_.paramMode)
        setWindowFlags((windowFlags() & ~Qt::WindowType_Mask) | Qt::Tool);
    // The skin must be set before computeMetrics, which measures with the font the skin may
    // change.
    if (!options_.styleSheet.isEmpty())
        setStyleSheet(options_.styleSheet);
    // buildRow reads the enabled flags set here, so the locks come before the rows.
    entries_.applyLocks();

    computeMetrics();
    const int width = m_.width;
    // The window ends 81 pixels below the top of the last row, 41 of them for the panel. A last
    // row at 100 gives 140 for the rows and 181 in all.
    const int rowsHeight = m_.rowTop(static_cast<int>(entries_.rows.size()) - 1) + 81 - panelHeight;

    // The rows on a page of their own that scrolls when the screen is too low for it; the
    // buttons stay below it.
    content_ = new QWidget;
    content_->setObjectName(u"parameterRows"_s);
    content_->setFixedSize(width, rowsHeight);
    for (int i = 0; i < entries_.rows.size(); ++i)
        buildRow(i);
    area_ = new QScrollArea(this);
    area_->setObjectName(u"parameterArea"_s);
    area_->setFrameShape(QFrame::NoFrame);
    area_->setWidget(content_);
    area_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    int height = rowsHeight + panelHeight;
    int shownWidth = width;
    const QScreen* screen = options_.parent ? options_.parent->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    bool scrolls = false;
    if (screen) {
        // The window's frame and title take their part of the work area too.
        const int room = screen->availableGeometry().height() - 40;
        // Scrolling starts only when there is room for more than the panel and one row step; a
        // lower screen keeps the full height. With 728 pixels available, room is 688: a height of
        // 900 shrinks to 688, which leaves 647 for the rows.
        if (height > room && room > panelHeight + m_.rowStep) {
            height = room;
            scrolls = true;
            shownWidth += area_->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2;
        }
    }
    // A skin's frame around the area must not bring a scroll bar that nothing needs.
    area_->setVerticalScrollBarPolicy(scrolls ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    area_->setStyleSheet(u"QScrollArea { border: none; background: transparent; }"_s);
    area_->viewport()->setAutoFillBackground(false);
    content_->setAutoFillBackground(false);
    area_->setGeometry(0, 0, shownWidth, height - panelHeight);
    setFixedSize(shownWidth, height);

    // The bottom panel: the note at the left, the buttons at the right.
    auto* panel = new QWidget(this);
    panel->setGeometry(0, height - panelHeight, shownWidth, panelHeight);
    auto* note = new QLabel(u"(* povinný parametr)"_s, panel);
    note->move(8, 13);
    continue_ = new QPushButton(options_.english ? u"next"_s : u"pokračovat"_s, panel);
    continue_->setGeometry(shownWidth - 176, 7, 80, 27);
    continue_->setDefault(true);
    cancel_ = new QPushButton(options_.english ? u"cancel"_s : u"storno"_s, panel);
    cancel_->setGeometry(shownWidth - 90, 7, 80, 27);
    connect(continue_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    // The filter sees the modifier keys at the press, which the clicked signal does not report.
    continue_->installEventFilter(this);

    // Tab stops in row order; the first operator list takes the focus.
    QWidget* previous = nullptr;
    for (const Row& r : rows_) {
        // A row has one of text, values and date, and not always an option button; the pointers it
        // does not use are null and skipped.
        for (QWidget* w : {static_cast<QWidget*>(r.operators), static_cast<QWidget*>(r.text),
                           static_cast<QWidget*>(r.values), static_cast<QWidget*>(r.date),
                           static_cast<QWidget*>(r.reset), static_cast<QWidget*>(r.option)}) {
            if (!w)
                continue;
            w->setFocusPolicy(Qt::StrongFocus);
            if (previous)
                setTabOrder(previous, w);
            previous = w;
        }
    }
    if (!rows_.isEmpty())
        rows_.first().operators->setFocus();
    else
        continue_->setFocus();
}

void ParameterDialog::computeMetrics() {
    // Everything is measured in the font the dialog shows (the desktop's, or the skin's).
    ensurePolished();
    const QFontMetrics fm(font());
    const QFontMetrics boldFm(bold(font()));
    // A font 16 pixels high gives controls of 22 and rows 26 apart; 19 and 23 are the smallest.
    m_.control = std::max(19, fm.height() + 6);
    m_.rowStep = std::max(23, m_.control + 4);

    qsizetype longest = 0;
    int labelWidth = 0;
    int operatorText = 0;
    for (const ParameterEntry& e : entries_.rows) {
        longest = std::max(longest, e.definition.label.size());
        labelWidth = std::max(labelWidth, fm.horizontalAdvance(labelText(e)));
        for (int position : e.operators)
            operatorText = std::max(operatorText,
                                    fm.horizontalAdvance(operatorName(position, entries_.english)));
    }
    // The designed place of the operator lists (6 pixels a character), further right when the
    // labels need it.
    const int designed = std::max(0, 6 * static_cast<int>(longest) - 120) + 130;
    m_.operatorLeft = std::max(designed, 15 + labelWidth + 10);
    // The list's arrow and frame take about three character widths.
    m_.operatorWidth = std::max(80, operatorText + 3 * fm.averageCharWidth() + 12);
    m_.entryWidth =
        std::max(134, fm.horizontalAdvance(u"00.00.0000"_s) + 3 * fm.averageCharWidth() + 12);
    const int small = std::max(
        {m_.control, boldFm.horizontalAdvance(u"X"_s) + 8, boldFm.horizontalAdvance(u"?"_s) + 8});
    // One size serves as the height of the controls and as the side of the square "X" and "?"
    // buttons, so a wide bold letter can raise it above the font's height.
    m_.control = std::max(m_.control, small);
    const int entryLeft = m_.operatorLeft + m_.operatorWidth + 3;
    const int resetLeft = entryLeft + m_.entryWidth + 5;
    const int optionLeft = resetLeft + m_.control + 5;
    // Room for the "?" column is kept even when no row has one. The least width, 376, leaves 200
    // pixels for the note to the left of the buttons, which start 176 from the right edge.
    m_.width = std::max(optionLeft + m_.control + 29, 176 + 200);
}

void ParameterDialog::buildRow(int i) {
    ParameterEntry& e = entries_.rows[i];
    const int t = m_.rowTop(i);
    // Controls taller than 19 pixels grow evenly around their place: at 25 the top moves up by 3.
    const int controlTop = t - 1 - (m_.control - 19) / 2;
    QWidget* page = content_;
    Row r;
    r.label = new QLabel(labelText(e), page);
    r.label->adjustSize();
    r.label->move(15, controlTop + (m_.control - r.label->height()) / 2);

    r.operators = new QComboBox(page);
    r.operators->setGeometry(m_.operatorLeft, controlTop, m_.operatorWidth, m_.control);
    // The list holds only the offered operators, so its index is an index into e.operators and not
    // a position of the full list: with {0, 5} index 1 shows "<>".
    for (int position : e.operators)
        r.operators->addItem(operatorName(position, entries_.english));
    r.operators->setEnabled(e.operatorEnabled);

    const int entryLeft = m_.operatorLeft + m_.operatorWidth + 3;
    const QRect entryRect(entryLeft, controlTop, m_.entryWidth, m_.control);
    if (e.hasValueList()) {
        r.values = new QComboBox(page);
        r.values->setGeometry(entryRect);
        r.values->addItems(e.listItems);
        r.values->setEnabled(e.listEnabled);
    } else if (e.hasDateField()) {
        r.date = new DateField(page);
        r.date->setGeometry(entryRect);
    } else {
        r.text = new QLineEdit(page);
        r.text->setGeometry(entryRect);
        r.text->setEnabled(e.textEnabled);
        r.text->installEventFilter(this);
    }

    // QRect::right() is the last column inside the rectangle, hence the + 1. The result equals
    // resetLeft in computeMetrics, and the two must change together or the window width no longer
    // fits.
    const int resetLeft = entryRect.right() + 1 + 5;
    r.reset = smallButton(u"X"_s, u"Nastaví původní hodnotu"_s, page);
    r.reset->setGeometry(resetLeft, controlTop, m_.control, m_.control);
    if (e.definition.hasOptionButton()) {
        r.option = smallButton(u"?"_s, u"Seznam možností"_s, page);
        r.option->setGeometry(resetLeft + m_.control + 5, controlTop, m_.control, m_.control);
    }
    // showRow and updateHint read rows_[i], so the row is added first. The signals are connected
    // only after the fill: addItem on an empty list selects index 0, which would otherwise
    // overwrite an operatorIndex of -1.
    rows_ << r;
    showRow(i);
    updateHint(i);

    // Every change of a control goes into the model at once.
    connect(r.operators, &QComboBox::currentIndexChanged, this, [this, i](int index) {
        // The handlers hold the row number and look the entry up anew, so they keep no reference
        // into the list.
        entries_.rows[i].operatorIndex = index;
        updateHint(i);
    });
    if (r.values)
        connect(r.values, &QComboBox::currentIndexChanged, this,
                [this, i](int index) { entries_.rows[i].listPosition = index; });
    if (r.date)
        connect(r.date, &QLineEdit::textChanged, this,
                [this, i](const QString& text) { entries_.rows[i].dateText = text; });
    if (r.text)
        connect(r.text, &QLineEdit::textChanged, this,
                [this, i](const QString& text) { entries_.rows[i].text = text; });
    connect(r.reset, &QToolButton::clicked, this, [this, i] {
        // reset changes only the entry; showRow then brings the controls in line, and their
        // signals write the same values back.
        ParameterEntries::reset(entries_.rows[i], options_.today);
        showRow(i);
        updateHint(i);
    });
    if (r.option)
        connect(r.option, &QToolButton::clicked, this, [this, i] { pickOption(i); });
}

void ParameterDialog::showRow(int i) {
    const ParameterEntry e = entries_.rows[i]; // a copy: the signals below write back
    const Row& r = rows_[i];
    r.operators->setCurrentIndex(e.operatorIndex);
    if (r.values)
        r.values->setCurrentIndex(e.listPosition);
    if (r.date)
        r.date->setText(e.dateText);
    if (r.text)
        r.text->setText(e.text);
}

// Hints exist for text fields only. An operator without one gives an empty tooltip, which removes
// the hint of the operator chosen before.
void ParameterDialog::updateHint(int i) {
    const Row& r = rows_[i];
    if (!r.text)
        return;
    r.text->setToolTip(QString());
    r.text->setToolTip(
        operatorHint(entries_.rows[i].operatorText(entries_.english), entries_.english));
}

void ParameterDialog::pickOption(int i) {
    ParameterEntry& e = entries_.rows[i];
    if (!e.textEnabled)
        return;
    std::optional<QString> value;
    try {
        // The function from the options, when set, takes the place of the table lookup. Without it
        // and without a connection the value stays empty and the click does nothing.
        if (options_.pickOption)
            value = options_.pickOption(e, this);
        else if (options_.connection)
            value = pickParameterOption(*options_.connection, e.definition.source,
                                        e.definition.source2, x(), this);
    } catch (const db::Error& error) {
        // The option list fails alone; the dialog stays open.
        if (options_.showError)
            options_.showError(error.text(), u"Prehledy"_s);
        else
            QMessageBox::critical(this, u"Prehledy"_s, error.text());
        return;
    }
    if (!value)
        return;
    ParameterEntries::takeOption(e, *value);
    showRow(i);
}

bool ParameterDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == continue_ && event->type() == QEvent::MouseButtonPress) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const Qt::KeyboardModifiers both = Qt::ControlModifier | Qt::ShiftModifier;
        // This toggles, so a second press with both keys takes the request back. The event still
        // goes on to the button, and the same click continues as usual.
        if ((mouse->modifiers() & both) == both && options_.designRequest)
            *options_.designRequest = !*options_.designRequest;
    }
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        for (int i = 0; i < rows_.size(); ++i) {
            if (rows_[i].text != watched)
                continue;
            if (event->type() == QEvent::FocusIn)
                updateHint(i);
            else
                rows_[i].text->setToolTip(QString());
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Later sources win: the window's own position, then the cursor (/param) or the catalogue window,
// then the stored position.
QPoint ParameterDialog::placement() const {
    QPoint p = pos();
    if (options_.paramMode && options_.cursorPos) {
        p = *options_.cursorPos;
    } else if (!options_.catalogue.isNull()) {
        // Centred over the catalogue window, halves rounded to the even number.
        const double half = (options_.catalogue.width() - width()) / 2.0;
        // nearbyint turns 2.5 into 2 and 3.5 into 4. A catalogue narrower than this window gives a
        // negative shift, so the window sticks out equally on both sides.
        p = QPoint(options_.catalogue.x() + static_cast<int>(std::nearbyint(half)),
                   options_.catalogue.y() + options_.buttonTop + 50);
    }
    if (!options_.settingsPath.isEmpty()) {
        const common::IniFile ini(options_.settingsPath);
        // -1 stands for no stored top; the left edge is then not read and the place found above
        // remains.
        const int top = ini.intValue(positionSection, u"top"_s, -1);
        if (top != -1)
            p = QPoint(ini.intValue(positionSection, u"left"_s, 0), top);
    }
    return p;
}

void ParameterDialog::storePosition() const {
    if (options_.settingsPath.isEmpty())
        return;
    common::IniFile ini(options_.settingsPath);
    // x() and y() include the window frame, as move() expects, so a stored place comes back
    // unchanged.
    ini.setValue(positionSection, u"top"_s, QString::number(y()));
    ini.setValue(positionSection, u"left"_s, QString::number(x()));
    ini.save();
}

// accept and reject both end here, so the position is stored for either button and also on each
// pass that then fails the check.
void ParameterDialog::done(int result) {
    storePosition();
    QDialog::done(result);
}

bool ParameterDialog::runValidationLoop() {
    // Placed once, before the loop: after a failed check the window is not sent back to its first
    // place.
    move(placement());
    for (;;) {
        // Cancelling skips the check. The values typed so far stay in the entries, since nothing
        // here undoes them.
        if (exec() != QDialog::Accepted)
            return false;
        if (!entries_.anyMissing())
            return true;
        // With reportIdSet there is no message; the window just opens again.
        if (options_.reportIdSet)
            continue;
        // The message of the dialog, then which parameters are empty; the typed values stay.
        const QString missing = entries_.missingLabels().join(u", "_s);
        const QString text =
            options_.english
                ? u"Error parameters (empty params)!\rEmpty: "_s + missing
                : u"Chyba zadaných parametrů (prázdný parametr)!\rNevyplněno: "_s + missing;
        if (options_.showError)
            options_.showError(text, u"Prehledy"_s);
        else
            QMessageBox::critical(this, u"Prehledy"_s, text);
    }
}

bool showParameterDialog(ParameterEntries& entries, const ParameterDialogOptions& options) {
    ParameterDialog dialog(entries, options);
    return dialog.runValidationLoop();
}

} // namespace params
