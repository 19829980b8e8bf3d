/*
 * Builds a fixed-size modal window from a table of field positions and moves the text columns of
 * one definition between its record and the controls. openDefinition() opens the record and fill()
 * shows it, noting in loaded_ the text each control then gives back. store() writes the columns
 * that differ from loaded_ and fills again, so the next comparison starts from what the record
 * then holds; clone() ends in the same fill(). Separately, a double-click enlarges one memo at a
 * time, and done() puts it back before the window closes.
 */
#include "prehledy/editor/definition_editor.h"

#include "prehledy/base/host.h"
#include "prehledy/base/host_skins.h"
#include "prehledy/ui/skins.h"

#include "common/error.h"

#include <QEvent>
#include <QFont>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>

using namespace Qt::StringLiterals;

namespace prehledy::editor {
namespace {

constexpr int clientWidth = 1158;
constexpr int clientHeight = 798;
constexpr int panelHeight = 41;
constexpr QSize buttonSize{80, 27};
// Reaches to 1101 across and 601 down, so it stays inside the window and above the panel, which
// starts at 798 - 41 = 757.
const QRect enlargedPlace{21, 101, 1080, 500};

// The kind decides more than the look: store() skips a read-only edit, and a VerticalMemo wraps
// its lines where a Memo does not.
enum class Kind { Edit, ReadOnlyEdit, Memo, VerticalMemo };

// The column name links everything: it is the key into the record and into loaded_, the object
// name of the widget and the argument of control().
struct Layout {
    const char16_t* label; // "\n" breaks the caption into two lines
    const char16_t* column;
    Kind kind;
    int left, top, width, height; // height 0: a one-line edit
};

// Every text column of the definition, where the window shows it.
const Layout fieldLayout[] = {
    {u"Titul sestavy", u"titul", Kind::Edit, 144, 51, 226, 0},
    {u"Skupina sestav", u"skupina", Kind::Edit, 144, 76, 226, 0},
    {u"Definice parametrů", u"param", Kind::Memo, 144, 101, 226, 89},
    {u"Inicializace parametrů", u"iniho", Kind::Memo, 144, 196, 226, 89},
    {u"SQL skript příprava\nparametrů", u"uvod", Kind::Memo, 144, 291, 226, 89},
    {u"SQL skript příprava\ndat sestava", u"pripr", Kind::Memo, 144, 386, 226, 89},
    {u"SQL skript dotaz\npro sestavu", u"dotaz", Kind::Memo, 144, 481, 226, 89},
    {u"Graf (A/N)", u"graf", Kind::Edit, 180, 574, 18, 0},
    {u"SQL skript příprava\ngraf", u"pripr_graf", Kind::Memo, 144, 599, 226, 89},
    {u"SQL skript dotaz\ngraf", u"dotaz_graf", Kind::Memo, 144, 694, 226, 89},
    {u"ID sestavy", u"id", Kind::ReadOnlyEdit, 499, 51, 18, 0},
    {u"Popis sestavy", u"popis", Kind::Edit, 499, 76, 582, 0},
    {u"XML (A/N)", u"xml_generace", Kind::Edit, 547, 105, 18, 0},
    {u"SQL skript dotaz\nXML", u"xml_sql", Kind::Memo, 499, 130, 226, 89},
    {u"Definice XML hlava", u"xml_hlava", Kind::Memo, 499, 225, 226, 89},
    {u"Povolené operátory", u"povol_operator", Kind::Memo, 499, 320, 226, 64},
    {u"Nepovinné parametry", u"nepovin_param", Kind::Memo, 499, 390, 226, 64},
    {u"Uzamčené parametry", u"zamceny_param", Kind::Memo, 499, 460, 226, 64},
    {u"Kopie ini hodnot", u"kopie_ini_hodnot", Kind::Memo, 499, 530, 226, 86},
    {u"Definice XML věta", u"xml_telo", Kind::Memo, 855, 101, 226, 89},
    {u"Definice XML pata", u"xml_pata", Kind::Memo, 855, 196, 226, 89},
    {u"Tabulka pro XML", u"xml_table", Kind::Edit, 855, 291, 226, 0},
    {u"Cesta pro XML", u"xml_cesta", Kind::Edit, 855, 316, 226, 0},
    {u"XLS (A/N)", u"generovat_xls", Kind::Edit, 909, 341, 18, 0},
    {u"Cesta pro XLS", u"xls_cesta", Kind::Edit, 855, 366, 226, 0},
    {u"SQL skript dotaz\nXLS", u"dotaz_xls", Kind::Memo, 855, 391, 226, 89},
    {u"Výběr před tiskem sestavy (A/N)", u"vyber", Kind::Edit, 909, 486, 18, 0},
    {u"Cesta pro PDF", u"pdf_cesta", Kind::Edit, 855, 508, 226, 0},
    {u"Směrovat na PC", u"pro_pc", Kind::VerticalMemo, 855, 535, 226, 30},
    {u"Vynechat na PC", u"ne_pro_pc", Kind::VerticalMemo, 855, 571, 226, 36},
    {u"Zobrazit v mobilní aplikaci (A/N)", u"pro_mobil", Kind::Edit, 909, 613, 18, 0},
    {u"Editace položek", u"editace", Kind::VerticalMemo, 855, 641, 226, 41},
    {u"PIN (A/N)", u"pin_pro_pristup", Kind::Edit, 909, 688, 18, 0},
};

constexpr int editHeight = 21;

// The labels stand in three columns, level with their controls.
int labelLeft(int controlLeft) {
    // Controls at 144 and 180 get labels at 21, those at 499 and 547 at 387, those at 855 and 909
    // at 750. A control placed elsewhere has to fit these limits.
    if (controlLeft < 387)
        return 21;
    return controlLeft < 749 ? 387 : 750;
}

} // namespace

QString editorSkin(const HostProfile& host) {
    QString skin = skins::emeraldColor1;
    // The default, kept for a host without kalvor05 or without a listed sibling. The loop does not
    // stop at a match, so the last one in the list wins: with the first and the third present, the
    // third's skin is returned.
    if (host.kalvor05)
        for (Host sibling : {Host::Lomira, Host::Brovex, Host::Ternio, Host::Dranel})
            if (host.siblings.contains(sibling))
                skin = siblingSkin(sibling);
    return skin;
}

// showError has to hold a function: store() and clone() call it while handling an error, and an
// empty one would throw there.
DefinitionEditor::DefinitionEditor(db::Connection& connection,
                                   std::function<void(const QString&)> showError, QWidget* parent)
    : QDialog(parent), record_(connection), showError_(std::move(showError)) {
    build();
}

DefinitionEditor::~DefinitionEditor() = default;

void DefinitionEditor::build() {
    setWindowTitle(u"Kalvor05 - přehledy - nová sestava"_s);
    setFixedSize(clientWidth, clientHeight);
    setModal(true);
    // The designed window's font (8 points at 96 dpi): the labels fit beside their controls.
    QFont small = font();
    // 8 points at 96 dpi are 8 * 96 / 72 = 10.67, rounded to 11. A size in pixels does not grow
    // with the screen's dpi, as the fixed positions do not either.
    small.setPixelSize(11);
    setFont(small);

    for (const Layout& l : fieldLayout) {
        // Each control gets either an edit or a memo, not both; shownText(), fill() and control()
        // choose by which pointer is set.
        Control c{QString::fromUtf16(l.column)};
        QWidget* widget = nullptr;
        if (l.kind == Kind::Edit || l.kind == Kind::ReadOnlyEdit) {
            c.edit = new QLineEdit(this);
            c.edit->setReadOnly(l.kind == Kind::ReadOnlyEdit);
            c.edit->setGeometry(l.left, l.top, l.width, editHeight);
            widget = c.edit;
        } else {
            c.memo = new QPlainTextEdit(this);
            c.memo->setGeometry(l.left, l.top, l.width, l.height);
            c.memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            if (l.kind == Kind::Memo) {
                // A memo with both scroll bars keeps its lines as they are.
                c.memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
                c.memo->setLineWrapMode(QPlainTextEdit::NoWrap);
            } else {
                c.memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            }
            // The double-click arrives at the memo's viewport.
            c.memo->viewport()->installEventFilter(this);
            widget = c.memo;
        }
        widget->setObjectName(c.column);
        auto* label = new QLabel(QString::fromUtf16(l.label), this);
        // No layout sizes the labels, so each takes the size of its caption, two lines high where
        // the caption has a break.
        label->adjustSize();
        label->move(labelLeft(l.left), l.top);
        label->setBuddy(widget);
        controls_.append(c);
    }

    // The panel along the bottom with its buttons, from the right: "zpět", "uložit", "klonovat".
    auto* panel = new QWidget(this);
    panel->setObjectName(u"panel"_s);
    panel->setGeometry(0, clientHeight - panelHeight, clientWidth, panelHeight);
    // (41 - 27) / 2 = 7 centres the buttons in the panel. The first one spans 1070 to 1150; each
    // further one starts 88 to the left, at 982 and 894, so the order of the calls is the order
    // from the right.
    const int top = (panelHeight - buttonSize.height()) / 2;
    int right = clientWidth - 8;
    const auto button = [&](const QString& text) {
        auto* b = new QPushButton(text, panel);
        // Push buttons in a QDialog are auto-default, so Enter in a one-line edit would otherwise
        // press one of them.
        b->setAutoDefault(false);
        b->setGeometry(right - buttonSize.width(), top, buttonSize.width(), buttonSize.height());
        right -= buttonSize.width() + 8;
        return b;
    };
    back_ = button(u"zpět"_s);
    store_ = button(u"uložit"_s);
    clone_ = button(u"klonovat"_s);
    connect(back_, &QPushButton::clicked, this, &QDialog::reject);
    connect(store_, &QPushButton::clicked, this, [this] { store(); });
    connect(clone_, &QPushButton::clicked, this, [this] { clone(); });
}

// Returns null for a column without a control; the name has to match exactly, including case.
QWidget* DefinitionEditor::control(const QString& column) const {
    for (const Control& c : controls_)
        if (c.column == column)
            return c.edit ? static_cast<QWidget*>(c.edit) : c.memo;
    return nullptr;
}

void DefinitionEditor::openDefinition(qint64 id) {
    // Reset before the record is opened, so a failed opening does not leave the result of an
    // earlier definition. Errors pass to the caller here, unlike in store() and clone().
    result_ = NothingStored;
    record_.openDefinition(id);
    fill();
}

void DefinitionEditor::closeDefinition() {
    record_.close();
}

QString DefinitionEditor::shownText(const Control& c) const {
    return c.edit ? c.edit->text() : c.memo->toPlainText();
}

void DefinitionEditor::fill() {
    loaded_.clear();
    for (const Control& c : controls_) {
        const QString text = record_.text(c.column);
        if (c.edit) {
            c.edit->setText(text);
            // Setting the text leaves the cursor at its end; moving it back shows the beginning of
            // a long text.
            c.edit->setCursorPosition(0);
        } else {
            c.memo->setPlainText(text);
        }
        // The text is taken from the control, not from the record: "a\r\nb" comes back from a memo
        // as "a\nb" and would otherwise look changed at once.
        loaded_.insert(c.column, shownText(c));
    }
}

void DefinitionEditor::store() {
    // Only what the person changed is written: a memo turns "\r\n" into "\n" when it shows a
    // text, and an unchanged text keeps its line breaks in the row. A changed memo is stored
    // with "\r\n" line breaks, as the scripts are written.
    db::ColumnValues changed;
    for (const Control& c : controls_) {
        if (c.edit && c.edit->isReadOnly())
            continue;
        QString text = shownText(c);
        if (text == loaded_.value(c.column))
            continue;
        if (c.memo)
            text.replace(u'\n', u"\r\n"_s);
        changed.append({c.column, text});
    }
    // After an error fill() is skipped, so the typed texts stay and loaded_ keeps the old ones;
    // the same columns count as changed at the next attempt.
    try {
        result_ = record_.store(changed);
        fill();
    } catch (const common::Error& error) {
        showError_(error.text());
    }
}

void DefinitionEditor::clone() {
    try {
        // Only a successful clone refills the controls, which replaces what was typed but not
        // stored. result_ is not changed here.
        if (record_.clone())
            fill();
    } catch (const common::Error& error) {
        showError_(error.text());
    }
}

void DefinitionEditor::toggleEnlarged(QPlainTextEdit* memo) {
    // While a memo is enlarged, a double-click on any memo just puts that one back; enlarging
    // another takes a second double-click.
    if (enlarged_) {
        restoreEnlarged();
        return;
    }
    enlarged_ = memo;
    enlargedPlace_ = memo->geometry();
    memo->setGeometry(enlargedPlace);
    // The memo now covers its neighbours, and those created after it would be drawn on top of it.
    memo->raise();
}

void DefinitionEditor::restoreEnlarged() {
    // done() calls this whether or not a memo is enlarged.
    if (!enlarged_)
        return;
    // Updates are held back so that the memo's old and new places are painted together.
    setUpdatesEnabled(false);
    enlarged_->setGeometry(enlargedPlace_);
    enlarged_ = nullptr;
    setUpdatesEnabled(true);
}

bool DefinitionEditor::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonDblClick)
        for (const Control& c : controls_)
            if (c.memo && c.memo->viewport() == watched) {
                toggleEnlarged(c.memo);
                // The event ends here, so the double-click does not also select a word in the
                // memo.
                return true;
            }
    return QDialog::eventFilter(watched, event);
}

void DefinitionEditor::showEvent(QShowEvent* event) {
    // Forgets the memo without moving it, which relies on done() having put it back when the
    // window was last closed.
    enlarged_ = nullptr;
    skins::apply(this, skin_);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // The frame, title bar included, is centred in the part of the screen that task bars leave
        // free.
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    QDialog::showEvent(event);
}

// Accepting, rejecting and closing a visible dialog all pass through here, so the memo is put back
// in each case.
void DefinitionEditor::done(int result) {
    restoreEnlarged();
    QDialog::done(result);
}

} // namespace prehledy::editor
