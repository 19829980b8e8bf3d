#include "Tdranel/window_presenter.h"

#include "Tdranel/error.h"

#include "engine/preview/preview_window.h"
#include "engine/report.h"

#include <QGuiApplication>

using namespace Qt::StringLiterals;

namespace tdranel {

QString designerNotAvailable(const QString& templatePath) {
    return u"Návrhář šablon zatím není k dispozici; šablonu "_s + templatePath +
           u" nelze v tomto programu upravit."_s;
}

void WindowPresenter::preview(engine::Report& report, const QString& caption) {
    // The person works in the preview: no busy cursor over it.
    QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
    engine::preview::PreviewWindow window(report);
    window.setWindowTitle(caption);
    window.showPreview(true, true);
    QGuiApplication::restoreOverrideCursor();
}

void WindowPresenter::design(engine::Report& report) {
    throw Error(designerNotAvailable(report.fileName()));
}

} // namespace tdranel
