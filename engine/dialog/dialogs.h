#pragma once
// The dialog pages of a template (TfrxDialogPage) and their controls with the values stored in
// the file. The reader keeps dialog pages as raw elements (Template::otherElements); this model
// reads them from there. Scripts read and write the values (Edit1.Text, CheckBox1.Checked,
// DateEdit1.Date...); a host that shows the pages edits them; in a run without a person the
// stored values are what the report sees.

#include "engine/template/model.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QTime>

#include <vector>

namespace engine::dialog {

// Modal results as scripts write them (mrOk, mrCancel...).
enum ModalResult {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7
};

enum class ControlKind {
    Label,
    Edit,
    Memo,
    Button, // TfrxButtonControl, TfrxBitBtnControl
    CheckBox,
    RadioButton,
    ComboBox,
    ListBox,
    CheckListBox,
    DateEdit,
    GroupBox, // holds controls of its own
    Panel,    // holds controls of its own
    Other,    // a control that is not shown (reported once)
};

enum class TextAlign { Left, Right, Center };

struct Control {
    QString name;
    QString className; // as in the file, e.g. "TfrxEditControl"
    ControlKind kind = ControlKind::Other;
    int parent = -1; // index of the group box or panel it sits in; -1: the page
    // Pixels, relative to the parent's client area.
    double left = 0, top = 0, width = 0, height = 0;
    bool visible = true;
    bool enabled = true;
    FontSpec font;
    TextAlign alignment = TextAlign::Left;
    QString caption;    // labels, buttons, check boxes, radio buttons, group boxes
    QString text;       // edits, combo boxes (the typed text), memos (Lines.Text, "\n" lines)
    QChar passwordChar; // edits: shown instead of each character; null: the text is shown
    int maxLength = 0;  // edits: 0 is no limit
    bool readOnly = false;
    bool checked = false;     // check boxes, radio buttons
    QStringList items;        // combo boxes, list boxes, check list boxes
    QList<bool> itemsChecked; // check list boxes, one per item
    int itemIndex = -1;
    bool dropDownList = false; // combo box style csDropDownList: only listed items
    QDate date;                // date edits
    QTime time;
    int modalResult = mrNone; // buttons
    bool isDefault = false;   // buttons: Enter presses it
    bool isCancel = false;    // buttons: Escape presses it
    // Event handlers by event name ("OnClick", "OnChange", "OnDblClick"...).
    QList<std::pair<QString, QString>> events;

    QString handler(const QString& event) const;
    // The text a script reads as Text: the chosen item of a list, the memo's lines, the
    // caption of a label or button.
    QString textValue() const;
    void setTextValue(const QString& value);
};

struct DialogPage {
    QString name;
    QString caption;
    double left = 0, top = 0, width = 0, height = 0; // the window, pixels
    double clientWidth = 0, clientHeight = 0;        // the area inside its frame
    bool visible = true;
    bool centered = false; // Position poScreenCenter, poDesktopCenter, poMainFormCenter
    FontSpec font;
    int modalResult = mrNone;
    QList<std::pair<QString, QString>> events; // OnActivate, OnShow, OnDeactivate, OnHide
    std::vector<Control> controls;             // file order; a container before its children

    QString handler(const QString& event) const;
    int indexOf(const QString& control) const; // ignoring letter case; -1 when absent
    Control* find(const QString& control);
    // The client size, from the window size less a frame when the file has none.
    double clientAreaWidth() const { return clientWidth > 0 ? clientWidth : width - 8; }
    double clientAreaHeight() const { return clientHeight > 0 ? clientHeight : height - 34; }
};

// Every dialog page of a template, in file order.
struct Dialogs {
    std::vector<DialogPage> pages;

    // Reads the TfrxDialogPage elements of the template; controls it does not show are listed
    // in `warnings` (one line each).
    static Dialogs fromTemplate(const Template& t, QStringList* warnings = nullptr);

    bool isEmpty() const { return pages.empty(); }
    DialogPage* findPage(const QString& name);
    // A control of any page by name, ignoring letter case; nullptr when absent.
    Control* findControl(const QString& name);
};

} // namespace engine::dialog
