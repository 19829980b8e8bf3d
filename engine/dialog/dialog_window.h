#pragma once
// A dialog page shown as a real Qt dialog: the page's size, caption and font, each control at
// its place with its stored value. What the person enters goes into the page's model at once;
// clicks and changes go to the DialogRun, which runs the template's handlers; after each
// handler the widgets show the model again. The dialog closes when the run has a modal result
// (a button's ModalResult, or one a handler set); Escape or the window's close button is a
// cancel (a button marked Cancel is pressed instead when there is one).

#include "engine/dialog/dialog_run.h"

#include <QDialog>
#include <QHash>

namespace engine::dialog {

class DialogWindow : public QDialog {
    Q_OBJECT
public:
    explicit DialogWindow(DialogRun& run, QWidget* parent = nullptr);

    // The widget of a control (its objectName is the control's name); nullptr when absent.
    QWidget* controlWidget(const QString& name) const;

    void reject() override;

private:
    void build();
    QWidget* makeWidget(Control& c, QWidget* parent);
    // Puts the model's values into the widgets (signals blocked).
    void showModel();
    void clicked(const QString& name);
    void changed(const QString& name);
    void afterHandler();
    void syncRadioButtons();

    DialogRun& m_run;
    QHash<QString, QWidget*> m_widgets; // upper-cased control name
    bool m_busy = false;                // a handler is running: widget changes are not events
};

// Shows dialog pages as DialogWindow, modal over `parent`.
class WidgetDialogHost : public DialogHost {
public:
    explicit WidgetDialogHost(QWidget* parent = nullptr) : m_parent(parent) {}
    int show(DialogRun& run) override;

private:
    QWidget* m_parent;
};

} // namespace engine::dialog
