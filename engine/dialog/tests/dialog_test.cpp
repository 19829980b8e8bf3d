// Dialog pages before the report: stored values in a run without a person, values entered
// through a host, the buttons' modal results, handlers of the report's script, and the members
// scripts and expressions see.

#include "engine/dialog/dialog_run.h"
#include "engine/dialog/tests/dialog_template.h"
#include "engine/report.h"
#include "engine/tests/helpers.h"
#include "testsupport/application_environment.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;
using namespace engine;
using namespace engine::dialog;
using dialogtest::dialogTemplate;

namespace {

// OnActivate adds a fourth city to the three stored ones. The OK handler sets the variable that
// MemoVar prints; four quotes in a row are a Pascal string holding one quote, so the value is
// itself a quoted text.
const char* const script = R"(procedure DialogPage1OnActivate(Sender: TfrxComponent);
begin
  ComboBox1.Items.Add('Plzeň');
end;

procedure ButtonOKOnClick(Sender: TfrxComponent);
begin
  Set('Poznamka', '''' + Edit1.Text + ' ' + IntToStr(ComboBox1.Items.Count) + ' ' + ComboBox1.Items[0] + '''');
end;

begin
end.)";

// Answers dialog pages as a person would, through the model.
struct ScriptedHost : DialogHost {
    // What the test does with the page while it is shown. It may be empty.
    std::function<void(DialogRun&)> answer;
    // The names of the pages in the order they were shown.
    QStringList shown;
    int show(DialogRun& run) override {
        shown << run.page().name;
        if (answer)
            answer(run);
        // An answer that leaves the page open, or no answer at all, ends as if the window had been
        // closed.
        if (!run.closed())
            run.close();
        return run.result();
    }
};

// The texts of the prepared pages; the tests expect them in the order of the memos in the
// template.
QStringList prepared(Report& r) {
    return enginetest::allTexts(r.pages());
}

} // namespace

TEST(Dialogs, StoredValuesAreReadFromTheTemplate) {
    Template t;
    Report r;
    r.loadFromData(dialogTemplate());
    Dialogs& d = r.dialogs();
    ASSERT_EQ(d.pages.size(), 1u);
    const DialogPage& p = d.pages[0];
    EXPECT_EQ(p.caption, u"Výběr faktur"_s);
    EXPECT_EQ(p.clientAreaWidth(), 352);
    EXPECT_EQ(p.handler(u"OnActivate"_s), u"DialogPage1OnActivate"_s);
    // The lower case name also checks that lookups ignore letter case.
    EXPECT_EQ(d.findControl(u"edit1"_s)->text, u"Novák"_s);
    EXPECT_TRUE(d.findControl(u"CheckBox1"_s)->checked);
    const Control* combo = d.findControl(u"ComboBox1"_s);
    EXPECT_EQ(combo->items, (QStringList{u"Praha"_s, u"Brno"_s, u"Ostrava"_s}));
    EXPECT_EQ(combo->itemIndex, 1);
    // The template stores no Text for the combo box, so this comes from item 1.
    EXPECT_EQ(combo->text, u"Brno"_s);
    EXPECT_TRUE(combo->dropDownList);
    EXPECT_EQ(d.findControl(u"DateEdit1"_s)->date, QDate(2024, 1, 1));
    // The half day in 45292,5.
    EXPECT_EQ(d.findControl(u"DateEdit1"_s)->time, QTime(12, 0));
    const Control* memo = d.findControl(u"Memo1"_s);
    EXPECT_EQ(memo->text, u"první\ndruhý"_s);
    // `parent` is an index into the controls of the same page.
    EXPECT_EQ(p.controls[size_t(memo->parent)].name, u"GroupBox1"_s); // inside its group box
    EXPECT_EQ(d.findControl(u"ButtonOK"_s)->modalResult, mrOk);
    EXPECT_TRUE(d.findControl(u"ButtonCancel"_s)->isCancel);
    const QString w = r.warnings().join(u"\n"_s);
    EXPECT_TRUE(w.contains(u"dialog control Lookup1 (TfrxDBLookupComboBox) is not shown"_s))
        << w.toStdString();
    // The page itself is read without a warning; only the unlisted control gets one.
    EXPECT_FALSE(w.contains(u"dialog page"_s)) << w.toStdString();
}

// Unattended and web runs: no window, the stored values print, the handlers do not run.
TEST(Dialogs, WithoutAHostTheStoredValuesPrint) {
    Report r;
    r.loadFromData(dialogTemplate(script));
    ASSERT_TRUE(r.prepare());
    // The last text is empty because the OK handler, which sets the variable, has not run. The
    // memo's Lines.Text ends in CR LF although the stored text does not.
    EXPECT_EQ(prepared(r), (QStringList{u"Odběratel: Novák"_s, u"ano"_s, u"Brno / 1"_s,
                                        u"01.01.2024"_s, u"první\r\ndruhý\r\n"_s, QString()}));
}

TEST(Dialogs, EnteredValuesAndHandlersReachTheReport) {
    Report r;
    ScriptedHost host;
    host.answer = [](DialogRun& run) {
        // OnActivate has run before the page is shown
        Control* combo = run.page().find(u"ComboBox1"_s);
        // Three stored items and the one added by OnActivate. A failed ASSERT leaves only this
        // lambda, and show() then closes the page.
        ASSERT_EQ(combo->items.size(), 4);
        // Writing to the model directly does not link index and text, so a host sets both.
        combo->itemIndex = 3;
        combo->text = combo->items[3];
        run.page().find(u"Edit1"_s)->text = u"Svoboda"_s;
        run.page().find(u"CheckBox1"_s)->checked = false;
        run.page().find(u"Memo1"_s)->text = u"jen řádek"_s;
        run.page().find(u"DateEdit1"_s)->date = QDate(2025, 2, 28);
        // Runs the OnClick handler, and the button's modal result 1 closes the page.
        run.click(u"ButtonOK"_s);
        EXPECT_TRUE(run.closed());
    };
    r.setDialogHost(&host);
    r.loadFromData(dialogTemplate(script));
    ASSERT_TRUE(r.prepare()) << r.warnings().join(u"\n"_s).toStdString();
    EXPECT_EQ(host.shown, QStringList{u"DialogPage1"_s});
    // The last text shows that the handler saw the entered name, four items and the first item.
    EXPECT_EQ(prepared(r),
              (QStringList{u"Odběratel: Svoboda"_s, u"ne"_s, u"Plzeň / 3"_s, u"28.02.2025"_s,
                           u"jen řádek\r\n"_s, u"Svoboda 4 Praha"_s}));
    // the entered values stay with the report until the next load
    EXPECT_EQ(r.dialogs().findControl(u"Edit1"_s)->text, u"Svoboda"_s);
}

TEST(Dialogs, CancelStopsThePreparation) {
    Report r;
    ScriptedHost host;
    // ButtonCancel stores modal result 2, which makes prepare() answer false and leaves no pages.
    host.answer = [](DialogRun& run) { run.click(u"ButtonCancel"_s); };
    r.setDialogHost(&host);
    r.loadFromData(dialogTemplate(script));
    EXPECT_FALSE(r.prepare());
    EXPECT_EQ(r.pages().count(), 0);
    EXPECT_EQ(r.dialogs().pages[0].modalResult, mrCancel);

    // closing the window (no button) is a cancel too
    host.answer = nullptr;
    // With no answer set, show() goes straight to close().
    EXPECT_FALSE(r.prepare());
}

// A button without a modal result closes the page only when its handler gives one.
TEST(Dialogs, AHandlerMayCloseThePage) {
    const char* const closing = R"(procedure ButtonOKOnClick(Sender: TfrxComponent);
begin
  if Edit1.Text = '' then
    ShowMessage('Vyplňte odběratele')
  else
    DialogPage1.ModalResult := mrOk;
end;
begin end.)";
    Report r;
    ScriptedHost host;
    // Counts the clicks on OK that left the page open.
    int clicksBeforeClosing = 0;
    host.answer = [&](DialogRun& run) {
        // Sends the handler into its message branch, which sets no modal result.
        run.page().find(u"Edit1"_s)->text.clear();
        run.click(u"ButtonOK"_s);
        if (!run.closed())
            ++clicksBeforeClosing;
        run.page().find(u"Edit1"_s)->text = u"Dvořák"_s;
        // Edit1 has text now, so the handler sets mrOk and the page closes.
        run.click(u"ButtonOK"_s);
    };
    r.setDialogHost(&host);
    // The empty second argument takes ModalResult off the OK button, leaving the handler as the
    // only way to close with mrOk.
    r.loadFromData(dialogTemplate(closing, ""));
    ASSERT_TRUE(r.prepare()) << r.warnings().join(u"\n"_s).toStdString();
    EXPECT_EQ(clicksBeforeClosing, 1);
    EXPECT_EQ(prepared(r).first(), u"Odběratel: Dvořák"_s);
}

// Members of controls as scripts use them, read and written in the main block.
TEST(Dialogs, ScriptMembersOfControls) {
    // No host is set, so the main block works on the stored values. Clear has no arguments and
    // goes through the read path, while Add and IndexOf go through the method path.
    const char* const members = R"(begin
  Edit1.Text := Edit1.Text + '-' + IntToStr(Memo1.Lines.Count);
  CheckBox1.Checked := not CheckBox1.Checked;
  ComboBox1.ItemIndex := ComboBox1.Items.IndexOf('Ostrava');
  DateEdit1.Date := EncodeDate(2023, 12, 24);
  Memo1.Lines.Clear;
  Memo1.Lines.Add('a');
  Memo1.Lines.Add(Label1.Caption);
  Set('Poznamka', '''' + DialogPage1.Caption + ' ' + IntToStr(ButtonCancel.ModalResult) + '''');
end.)";
    Report r;
    r.loadFromData(dialogTemplate(members));
    ASSERT_TRUE(r.prepare()) << r.warnings().join(u"\n"_s).toStdString();
    // Memo1 holds two lines at first, hence "-2". The check mark flips from true to false,
    // "Ostrava" is item 2 and brings the combo box text with it, and the memo ends up with the two
    // added lines. The final 2 is the modal result of ButtonCancel.
    EXPECT_EQ(prepared(r),
              (QStringList{u"Odběratel: Novák-2"_s, u"ne"_s, u"Ostrava / 2"_s, u"24.12.2023"_s,
                           u"a\r\nOdběratel:\r\n"_s, u"Výběr faktur 2"_s}));

    Report bad;
    bad.loadFromData(dialogTemplate("begin Edit1.NoSuch := 1; end."));
    // An unknown member does not stop the report: prepare() succeeds and the error appears among
    // the warnings.
    ASSERT_TRUE(bad.prepare());
    EXPECT_TRUE(bad.warnings().join(u"\n"_s).contains(u"property NoSuch of Edit1"_s))
        << bad.warnings().join(u"\n"_s).toStdString();
}
