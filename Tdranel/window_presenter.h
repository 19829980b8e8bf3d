#pragma once
// The presenter of the program: the engine's preview window and template designer, modal.

#include "Tdranel/generator.h"

namespace tdranel {

class WindowPresenter : public Presenter {
public:
    void preview(engine::Report& report, const QString& caption) override;
    void design(const engine::designer::DesignInput& input) override;
};

} // namespace tdranel
