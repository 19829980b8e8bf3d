#pragma once
// The presenter of the program: the engine's preview window, modal. The template designer is
// not built yet; opening it says so.

#include "Tdranel/generator.h"

namespace tdranel {

class WindowPresenter : public Presenter {
public:
    void preview(engine::Report& report, const QString& caption) override;
    // Throws tdranel::Error: the designer is not available yet.
    void design(engine::Report& report) override;
};

// The text of the designer's absence, naming the template.
QString designerNotAvailable(const QString& templatePath);

} // namespace tdranel
