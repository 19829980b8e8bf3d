#pragma once
// One showing of a dialog page, and the host that shows it. The engine runs the dialog pages of
// a template before it prepares the pages: for each visible page it makes a DialogRun, runs the
// page's OnActivate and OnShow handlers, and asks the host to show it. The host keeps the
// page's controls in the model up to date as the person edits them and reports clicks and
// changes to the run, which runs the template's handlers in the report's script; after each
// handler the host shows the model again (a handler may set Edit1.Text or DateEdit1.Date).
// The page closes with a modal result: a button's ModalResult, or one a handler set
// (DialogPage1.ModalResult := mrOk). Only mrOk lets the report go on.

#include "engine/dialog/dialogs.h"

#include <functional>

namespace engine::dialog {

class DialogRun {
public:
    // Runs a handler of the report's script: routine name, sender (control or page name).
    using HandlerRunner = std::function<void(const QString& routine, const QString& sender)>;

    DialogRun(DialogPage& page, HandlerRunner runHandler);

    DialogPage& page() { return m_page; }

    // OnActivate and OnShow of the page (the engine calls it before the host shows the page).
    void activate();
    // A click on a control: its OnClick runs; then a button's ModalResult, or a result that a
    // handler gave the page, closes the page. A check box or radio button is toggled by the
    // host before the click is reported.
    void click(const QString& control);
    // The value of an edit, combo box, list box, check box or date edit has changed: its
    // OnChange (or OnClick of check boxes, as those fire it) runs.
    void changed(const QString& control);
    // The person closed the window (Escape, the window's close button): mrCancel, unless a
    // result was set.
    void close(int result = mrCancel);

    bool closed() const { return m_page.modalResult != mrNone; }
    int result() const { return m_page.modalResult; }

private:
    void run(const QString& routine, const QString& sender);

    DialogPage& m_page;
    HandlerRunner m_runHandler;
};

// What shows dialog pages to a person. Set on engine::Report by a host that has one; without
// it the controls keep their stored values and no window opens.
class DialogHost {
public:
    virtual ~DialogHost();
    // Shows the page of `run` modally until run.closed() (or until the person closes it, then
    // run.close()); returns run.result().
    virtual int show(DialogRun& run) = 0;
};

} // namespace engine::dialog
