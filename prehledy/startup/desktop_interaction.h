#pragma once
// The interaction of the desktop: modal Qt message boxes, input boxes and dialogs.

#include "prehledy/ui/interaction.h"

namespace prehledy {

class DesktopInteraction : public Interaction {
public:
    void message(const QString& text, const QString& caption, MessageIcon icon) override;
    bool question(const QuestionRequest& request) override;
    std::optional<QString> input(const InputRequest& request) override;
    bool parameterDialog(params::ParameterEntries& entries,
                         const params::ParameterDialogOptions& options) override;
    std::optional<QList<qint64>> selectRecords(db::Query& query) override;
    std::optional<QString> editValue(const ValueEditRequest& request) override;
    bool openFile(const QString& path) override;
    bool attended() const override { return true; }
};

} // namespace prehledy
