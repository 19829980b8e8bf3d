#pragma once
// The interaction of the desktop: modal Qt message boxes, input boxes and dialogs.

#include "prehledy/ui/interaction.h"

#include "engine/dialog/dialog_window.h"

#include <QString>

#include <memory>

class QTranslator;

namespace prehledy {

class DesktopInteraction : public Interaction {
public:
    // Loads Qt's own Czech texts (qtbase_cs from Qt's translations folder) when they are
    // installed, for the texts of Qt's dialogs; they are removed again with the object.
    DesktopInteraction();
    ~DesktopInteraction() override;

    // The named skin of message and input boxes (hostSkins(host).messages); empty for the
    // default look. Start-up gives it once the host is known.
    void setSkin(const QString& skin) override { skin_ = skin; }

    // Message and input boxes are modal, centred on the screen and skinned; each is made for
    // its message and released after it.
    void message(const QString& text, const QString& caption, MessageIcon icon,
                 const QString& button = QStringLiteral("OK")) override;
    bool question(const QuestionRequest& request) override;
    std::optional<QString> input(const InputRequest& request) override;
    bool parameterDialog(params::ParameterEntries& entries,
                         const params::ParameterDialogOptions& options) override;
    std::optional<QList<qint64>> selectRecords(db::Query& query) override;
    std::optional<QString> editValue(const ValueEditRequest& request) override;
    bool openFile(const QString& path) override;
    // The engine's template designer, modal, over the request's queries as its data sets.
    bool designTemplate(const DesignRequest& request) override;
    bool attended() const override { return true; }
    // Dialog pages of templates as modal Qt dialogs.
    engine::dialog::DialogHost* reportDialogs() override { return &reportDialogs_; }

private:
    QString skin_;
    engine::dialog::WidgetDialogHost reportDialogs_;
    std::unique_ptr<QTranslator> qtTexts_;
};

} // namespace prehledy
