/*
 * Builds the dialog model from the raw elements of a loaded template and answers lookups in it by
 * name. Each page element becomes a page whose controls are read depth first into one flat list,
 * with nesting kept as indexes into that list and fonts handed down from parent to child. Values
 * are normalised on the way in: missing or malformed attributes get defaults, and line breaks
 * become a single "\n". The lookups ignore letter case and return pointers into the vectors, so
 * these pointers last only until a vector grows or is replaced.
 */
#include "engine/dialog/dialogs.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace engine::dialog {
namespace {

// Stored dates count days from here: 45292 is 1 January 2024.
const QDate dayZero(1899, 12, 30);

// The first attribute that matches wins. The fallback is for an absent attribute only; one that is
// present but empty gives an empty string.
QString attr(const RawNode& n, const QString& name, const QString& fallback = {}) {
    for (const auto& [key, value] : n.attributes)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return fallback;
}

bool has(const RawNode& n, const QString& name) {
    for (const auto& a : n.attributes)
        if (a.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Numbers are written with a decimal point or comma.
double number(const RawNode& n, const QString& name, double fallback = 0) {
    QString text = attr(n, name).trimmed();
    text.replace(u',', u'.');
    bool ok = false;
    const double v = text.toDouble(&ok);
    return ok && std::isfinite(v) ? std::clamp(v, -MaxLength, MaxLength) : fallback;
}

// A missing or blank attribute gives the fallback. Text other than "True" or "1" is false, even
// where the fallback is true.
bool flag(const RawNode& n, const QString& name, bool fallback) {
    const QString v = attr(n, name).trimmed();
    if (v.isEmpty())
        return fallback;
    return v.compare(u"True"_s, Qt::CaseInsensitive) == 0 || v == u"1"_s;
}

QString lines(const QString& text) {
    QString s = text;
    s.replace(u"\r\n"_s, u"\n"_s);
    return s;
}

// A font is inherited whole unless the element has a name or a height of its own, so a lone
// Font.Style has no effect.
FontSpec font(const RawNode& n, const FontSpec& parent) {
    if (!has(n, u"Font.Name"_s) && !has(n, u"Font.Height"_s))
        return parent;
    // Without the has() test, an absent ParentFont would take the fallback true and the element's
    // own font would be dropped.
    if (has(n, u"ParentFont"_s) && flag(n, u"ParentFont"_s, true))
        return parent;
    FontSpec f = parent;
    f.name = attr(n, u"Font.Name"_s, parent.name);
    f.height = int(number(n, u"Font.Height"_s, parent.height));
    f.style = int(number(n, u"Font.Style"_s, parent.style));
    return f;
}

// Matches the full class name. A class not in the table becomes Other, which readControls()
// reports.
ControlKind kindOf(const QString& cls) {
    static const QList<std::pair<QString, ControlKind>> kinds = {
        {u"TfrxLabelControl"_s, ControlKind::Label},
        {u"TfrxEditControl"_s, ControlKind::Edit},
        {u"TfrxMemoControl"_s, ControlKind::Memo},
        {u"TfrxButtonControl"_s, ControlKind::Button},
        {u"TfrxBitBtnControl"_s, ControlKind::Button},
        {u"TfrxCheckBoxControl"_s, ControlKind::CheckBox},
        {u"TfrxRadioButtonControl"_s, ControlKind::RadioButton},
        {u"TfrxComboBoxControl"_s, ControlKind::ComboBox},
        {u"TfrxListBoxControl"_s, ControlKind::ListBox},
        {u"TfrxCheckListBoxControl"_s, ControlKind::CheckListBox},
        {u"TfrxDateEditControl"_s, ControlKind::DateEdit},
        {u"TfrxGroupBoxControl"_s, ControlKind::GroupBox},
        {u"TfrxPanelControl"_s, ControlKind::Panel},
    };
    for (const auto& [name, kind] : kinds)
        if (name.compare(cls, Qt::CaseInsensitive) == 0)
            return kind;
    return ControlKind::Other;
}

// A bit button's Kind gives its modal result when the file stores none.
int bitButtonResult(const QString& kind) {
    static const QList<std::pair<QString, int>> results = {
        {u"bkOK"_s, mrOk},         {u"bkCancel"_s, mrCancel}, {u"bkYes"_s, mrYes},
        {u"bkNo"_s, mrNo},         {u"bkAbort"_s, mrAbort},   {u"bkRetry"_s, mrRetry},
        {u"bkIgnore"_s, mrIgnore}, {u"bkClose"_s, mrCancel},
    };
    for (const auto& [name, result] : results)
        if (name.compare(kind, Qt::CaseInsensitive) == 0)
            return result;
    // Also the result for an absent Kind, which arrives as an empty string.
    return mrNone;
}

// The "On" prefix must match in letter case here, though handler() later ignores it. Events with a
// blank routine are dropped, so an empty result from handler() means there is nothing to run.
QList<std::pair<QString, QString>> eventsOf(const RawNode& n) {
    QList<std::pair<QString, QString>> out;
    for (const auto& [key, value] : n.attributes)
        if (key.startsWith(u"On"_s) && !value.trimmed().isEmpty())
            out.append({key, value.trimmed()});
    return out;
}

// Appends the controls under parentNode to page.controls and calls itself for containers. `parent`
// is the container's index in that list, or -1 for the page. `warnings` may be null.
void readControls(const RawNode& parentNode, int parent, const FontSpec& parentFont,
                  DialogPage& page, const QString& pageName, QStringList* warnings) {
    for (const RawNode& n : parentNode.children) {
        if (!n.tag.startsWith(u"Tfrx"_s))
            continue;
        Control c;
        c.name = attr(n, u"Name"_s);
        c.className = n.tag;
        c.kind = kindOf(n.tag);
        c.parent = parent;
        c.left = number(n, u"Left"_s);
        c.top = number(n, u"Top"_s);
        // Negative sizes become 0, while left and top may stay negative.
        c.width = std::max(0.0, number(n, u"Width"_s));
        c.height = std::max(0.0, number(n, u"Height"_s));
        c.visible = flag(n, u"Visible"_s, true);
        c.enabled = flag(n, u"Enabled"_s, true);
        c.font = font(n, parentFont);
        // The value may be a name or a number: "taCenter" and "2" both centre. An absent or
        // unknown value aligns left.
        const QString align = attr(n, u"Alignment"_s);
        c.alignment = align == u"taRightJustify"_s || align == u"1"_s ? TextAlign::Right
                      : align == u"taCenter"_s || align == u"2"_s     ? TextAlign::Center
                                                                      : TextAlign::Left;
        c.caption = attr(n, u"Caption"_s);
        // Lines.Text wins over Text whenever it is present, even if empty.
        c.text = lines(has(n, u"Lines.Text"_s) ? attr(n, u"Lines.Text"_s) : attr(n, u"Text"_s));
        const QString password = attr(n, u"PasswordChar"_s);
        // "#0" means no password character. A "#" before a number gives a character code, so "#42"
        // is an asterisk; otherwise the first character is used.
        if (!password.isEmpty() && password != u"#0"_s)
            c.passwordChar =
                password.startsWith(u'#') ? QChar(password.mid(1).toInt()) : password[0];
        c.maxLength = int(number(n, u"MaxLength"_s));
        c.readOnly = flag(n, u"ReadOnly"_s, false);
        c.checked = flag(n, u"Checked"_s, false) || attr(n, u"State"_s) == u"cbChecked"_s;
        // Splitting an empty string gives one empty entry, which the next check clears. A list
        // that ends in a line break leaves an empty last entry, which is dropped: "Praha", "Brno"
        // and "Ostrava", each with a line break, split into four entries and leave three.
        c.items = lines(attr(n, u"Items.Text"_s)).split(u'\n');
        if (c.items.size() == 1 && c.items[0].isEmpty())
            c.items.clear();
        if (!c.items.isEmpty() && c.items.last().isEmpty())
            c.items.removeLast();
        for (int i = 0; i < c.items.size(); ++i)
            c.itemsChecked << false;
        c.itemIndex = int(number(n, u"ItemIndex"_s, -1));
        // With three items, 0 to 2 are kept and 3 becomes -1. The combo box text below indexes
        // items with this value, so the check has to come first.
        if (c.itemIndex < -1 || c.itemIndex >= c.items.size())
            c.itemIndex = -1;
        c.dropDownList = attr(n, u"Style"_s) == u"csDropDownList"_s;
        // A combo box with a chosen item but no text of its own shows that item.
        if (c.kind == ControlKind::ComboBox && c.text.isEmpty() && c.itemIndex >= 0)
            c.text = c.items[c.itemIndex];
        // The whole part is the day and the fraction is left to Time. A date edit with no stored
        // date starts at today; other kinds keep a null date.
        if (has(n, u"Date"_s))
            c.date = dayZero.addDays(qint64(std::floor(number(n, u"Date"_s))));
        else if (c.kind == ControlKind::DateEdit)
            c.date = QDate::currentDate();
        if (has(n, u"Time"_s)) {
            // The fraction of a day in milliseconds: 45292.5 gives 0.5 * 86400000 = 43200000,
            // which is 12:00. Rounding makes up for fractions that a double cannot hold exactly.
            const double t = number(n, u"Time"_s);
            c.time = QTime(0, 0).addMSecs(int(std::lround((t - std::floor(t)) * 86400000.0)));
        }
        // A stored ModalResult wins over the one implied by Kind, even when it is 0.
        c.modalResult = has(n, u"ModalResult"_s) ? int(number(n, u"ModalResult"_s))
                                                 : bitButtonResult(attr(n, u"Kind"_s));
        c.isDefault = flag(n, u"Default"_s, false);
        c.isCancel = flag(n, u"Cancel"_s, false);
        c.events = eventsOf(n);
        // The control still joins the page, so it can be found by name, but its children are not
        // read.
        if (c.kind == ControlKind::Other && warnings)
            *warnings << u"%1: dialog control %2 (%3) is not shown"_s.arg(pageName, c.name, n.tag);
        // Index, font and container test are taken before the move below empties c. The children
        // get an index, not a pointer, because adding them can reallocate the vector.
        const int index = int(page.controls.size());
        const FontSpec ownFont = c.font;
        const bool container = c.kind == ControlKind::GroupBox || c.kind == ControlKind::Panel;
        page.controls.push_back(std::move(c));
        if (container)
            readControls(n, index, ownFont, page, pageName, warnings);
    }
}

} // namespace

QString Control::handler(const QString& event) const {
    for (const auto& [name, routine] : events)
        if (name.compare(event, Qt::CaseInsensitive) == 0)
            return routine;
    return {};
}

// The field behind Text depends on the kind. A combo box gives its typed text, not the item at
// itemIndex; a list with nothing chosen and an invalid date give an empty string.
QString Control::textValue() const {
    switch (kind) {
    case ControlKind::Label:
    case ControlKind::Button:
    case ControlKind::CheckBox:
    case ControlKind::RadioButton:
    case ControlKind::GroupBox:
    case ControlKind::Panel:
        return caption;
    case ControlKind::ListBox:
    case ControlKind::CheckListBox:
        return itemIndex >= 0 && itemIndex < items.size() ? items[itemIndex] : QString();
    case ControlKind::DateEdit:
        return date.toString(u"dd.MM.yyyy"_s);
    default:
        return text;
    }
}

void Control::setTextValue(const QString& value) {
    switch (kind) {
    case ControlKind::Label:
    case ControlKind::Button:
    case ControlKind::CheckBox:
    case ControlKind::RadioButton:
    case ControlKind::GroupBox:
    case ControlKind::Panel:
        caption = value;
        break;
    case ControlKind::ListBox:
    case ControlKind::CheckListBox:
        // indexOf() gives -1 for a text that is not in the list, which clears the choice.
        itemIndex = int(items.indexOf(value));
        break;
    case ControlKind::ComboBox:
        // The typed text is kept even when no item matches; itemIndex is then -1.
        text = value;
        itemIndex = int(items.indexOf(value));
        break;
    case ControlKind::DateEdit: {
        // "1.2.2024" is 1 February 2024. Text that is no valid date, including an empty one,
        // leaves the old date.
        const QDate d = QDate::fromString(value, u"d.M.yyyy"_s);
        if (d.isValid())
            date = d;
        break;
    }
    default:
        text = lines(value);
    }
}

QString DialogPage::handler(const QString& event) const {
    for (const auto& [name, routine] : events)
        if (name.compare(event, Qt::CaseInsensitive) == 0)
            return routine;
    return {};
}

// The index is of the same kind as Control::parent.
int DialogPage::indexOf(const QString& control) const {
    for (size_t i = 0; i < controls.size(); ++i)
        if (controls[i].name.compare(control, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

Control* DialogPage::find(const QString& control) {
    const int i = indexOf(control);
    return i < 0 ? nullptr : &controls[size_t(i)];
}

Dialogs Dialogs::fromTemplate(const Template& t, QStringList* warnings) {
    Dialogs d;
    for (const RawNode& n : t.otherElements) {
        if (n.tag != u"TfrxDialogPage")
            continue;
        DialogPage p;
        p.name = attr(n, u"Name"_s);
        p.caption = attr(n, u"Caption"_s);
        p.left = number(n, u"Left"_s);
        p.top = number(n, u"Top"_s);
        p.width = std::max(0.0, number(n, u"Width"_s, 300));
        p.height = std::max(0.0, number(n, u"Height"_s, 200));
        // A missing client size stays 0, which makes clientAreaWidth() and clientAreaHeight() work
        // it out from the window size.
        p.clientWidth = std::max(0.0, number(n, u"ClientWidth"_s));
        p.clientHeight = std::max(0.0, number(n, u"ClientHeight"_s));
        p.visible = flag(n, u"Visible"_s, true);
        p.centered = attr(n, u"Position"_s).endsWith(u"Center"_s);
        // The starting font for a page that stores neither name nor height; its controls inherit
        // from it in turn.
        FontSpec base;
        base.name = u"Tahoma"_s;
        base.height = -11;
        p.font = font(n, base);
        p.events = eventsOf(n);
        readControls(n, -1, p.font, p, p.name, warnings);
        d.pages.push_back(std::move(p));
    }
    return d;
}

DialogPage* Dialogs::findPage(const QString& name) {
    for (DialogPage& p : pages)
        if (p.name.compare(name, Qt::CaseInsensitive) == 0)
            return &p;
    return nullptr;
}

// Pages are searched in file order, so a name used on two pages gives the control of the first.
Control* Dialogs::findControl(const QString& name) {
    for (DialogPage& p : pages)
        if (Control* c = p.find(name))
            return c;
    return nullptr;
}

} // namespace engine::dialog
