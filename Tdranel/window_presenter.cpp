#include "Tdranel/window_presenter.h"

#include "engine/designer/designer_window.h"
#include "engine/preview/preview_window.h"
#include "engine/report.h"

#include <QApplication>
#include <QGuiApplication>

using namespace Qt::StringLiterals;

namespace tdranel {

void WindowPresenter::preview(engine::Report& report, const QString& caption) {
    // The person works in the preview: no busy cursor over it.
    QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
    engine::preview::PreviewWindow window(report);
    window.setWindowTitle(caption);
    window.showPreview(true, true);
    QGuiApplication::restoreOverrideCursor();
}

void WindowPresenter::design(const engine::designer::DesignInput& input) {
    // The person works in the designer: no busy cursor over it.
    QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
    engine::designer::designTemplate(input, QApplication::activeWindow());
    QGuiApplication::restoreOverrideCursor();
}

} // namespace tdranel
