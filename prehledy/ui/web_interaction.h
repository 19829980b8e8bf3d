#pragma once
// The interaction of web mode: nobody is there. Messages go to the error output, questions
// and input boxes are refused (as if "storno" was pressed) and no dialog or file is opened.

#include "prehledy/ui/interaction.h"

#include <QStringList>

namespace prehledy {

class WebInteraction : public Interaction {
public:
    void message(const QString& text, const QString& caption, MessageIcon icon,
                 const QString& button = QStringLiteral("OK")) override;
    bool question(const QuestionRequest& request) override;
    std::optional<QString> input(const InputRequest& request) override;
    bool parameterDialog(params::ParameterEntries& entries,
                         const params::ParameterDialogOptions& options) override;
    std::optional<QList<qint64>> selectRecords(db::Query& query) override;
    std::optional<QString> editValue(const ValueEditRequest& request) override;
    bool openFile(const QString& path) override;
    // Nobody designs in web mode: logged, nothing changed.
    bool designTemplate(const DesignRequest& request) override;
    bool attended() const override { return false; }

    // What would have been shown, one line per message (for the log and for tests).
    const QStringList& shown() const { return shown_; }

private:
    QStringList shown_;
};

} // namespace prehledy
