/*
 * Carries out one showing of a dialog page by running its handlers and settling its modal result.
 * That result lives in the page model, where handlers can set it too, and any value but mrNone
 * means closed.
 */
#include "engine/dialog/dialog_run.h"

using namespace Qt::StringLiterals;

namespace engine::dialog {

DialogHost::~DialogHost() = default;

DialogRun::DialogRun(DialogPage& page, HandlerRunner runHandler)
    : m_page(page), m_runHandler(std::move(runHandler)) {
    // Clears the result of an earlier showing, which would otherwise make the page count as closed
    // from the start.
    m_page.modalResult = mrNone;
}

void DialogRun::run(const QString& routine, const QString& sender) {
    if (!routine.isEmpty() && m_runHandler)
        m_runHandler(routine, sender);
}

void DialogRun::activate() {
    run(m_page.handler(u"OnActivate"_s), m_page.name);
    run(m_page.handler(u"OnShow"_s), m_page.name);
}

void DialogRun::click(const QString& control) {
    const int index = m_page.indexOf(control);
    if (index < 0 || closed())
        return;
    const Control& c = m_page.controls[size_t(index)];
    if (!c.enabled || !c.visible)
        return;
    // Copied so that the sender's name does not depend on the model while the handler changes it.
    const QString name = c.name;
    run(c.handler(u"OnClick"_s), name);
    // A result set by the handler wins over the button's own.
    if (closed())
        return;
    // The handler may have changed the button's result (Button1.ModalResult := mrOk).
    const Control& after = m_page.controls[size_t(index)];
    if (after.kind == ControlKind::Button && after.modalResult != mrNone)
        m_page.modalResult = after.modalResult;
}

void DialogRun::changed(const QString& control) {
    const int index = m_page.indexOf(control);
    if (index < 0)
        return;
    const Control& c = m_page.controls[size_t(index)];
    const QString name = c.name;
    QString routine = c.handler(u"OnChange"_s);
    if (routine.isEmpty() && c.kind == ControlKind::CheckBox)
        routine = c.handler(u"OnClick"_s);
    run(routine, name);
}

void DialogRun::close(int result) {
    // The first result stays. mrNone would leave the page open, so it becomes mrCancel.
    if (!closed())
        m_page.modalResult = result == mrNone ? int(mrCancel) : result;
}

} // namespace engine::dialog
