#pragma once
// An interaction that plays back prepared answers and records what it was asked. Used by
// the tests of every module that drives a run.

#include "prehledy/ui/interaction.h"

#include "engine/dialog/dialog_run.h"

#include <QStringList>

#include <deque>
#include <functional>

namespace prehledy {

class ScriptedInteraction : public Interaction, public engine::dialog::DialogHost {
public:
    struct Shown {
        QString text;
        QString caption;
        MessageIcon icon;
        QString button = QStringLiteral("OK");
    };

    // Answers, used in order; a question or input without a prepared answer is refused.
    std::deque<bool> questionAnswers;
    std::deque<std::optional<QString>> inputAnswers;
    // Called for the parameter dialog; without it the dialog is confirmed unchanged.
    std::function<bool(params::ParameterEntries&, const params::ParameterDialogOptions&)>
        onParameterDialog;
    bool isAttended = true;
    bool filesOpen = true; // whether the desktop has a program that opens a file
    // Called for the record selection; without it the selection continues with no row marked.
    std::function<std::optional<QList<qint64>>(db::Query&)> onSelectRecords;
    // Answers of the value editor, used in order; without one the editor is cancelled.
    std::deque<std::optional<QString>> valueAnswers;

    // Called for the report designer with the template's path; without it the designer
    // closes without saving.
    std::function<bool(const DesignRequest&)> onDesignTemplate;

    // Called for each dialog page of a report template with its run (the controls' values in
    // run.page(); run.click() presses a button); its answer is the page's modal result. Without
    // it the pages are confirmed with their values (mrOk).
    std::function<int(engine::dialog::DialogRun&)> onReportDialog;

    // What happened.
    std::vector<Shown> messages;
    std::vector<QuestionRequest> questions;
    std::vector<InputRequest> inputs;
    QStringList openedFiles;
    int parameterDialogs = 0;
    int recordSelections = 0;
    std::vector<ValueEditRequest> valueEdits;
    QStringList designedTemplates;
    QStringList reportDialogPages; // names of the dialog pages shown

    void message(const QString& text, const QString& caption, MessageIcon icon,
                 const QString& button = QStringLiteral("OK")) override {
        messages.push_back({text, caption, icon, button});
    }
    bool question(const QuestionRequest& request) override {
        questions.push_back(request);
        if (questionAnswers.empty())
            return false;
        const bool answer = questionAnswers.front();
        questionAnswers.pop_front();
        return answer;
    }
    std::optional<QString> input(const InputRequest& request) override {
        inputs.push_back(request);
        if (inputAnswers.empty())
            return std::nullopt;
        const bool cancelled = !inputAnswers.front().has_value();
        const QString text = cancelled ? QString() : *inputAnswers.front();
        inputAnswers.pop_front();
        if (cancelled)
            return std::nullopt;
        return text;
    }
    bool parameterDialog(params::ParameterEntries& entries,
                         const params::ParameterDialogOptions& options) override {
        ++parameterDialogs;
        return onParameterDialog ? onParameterDialog(entries, options) : true;
    }
    std::optional<QList<qint64>> selectRecords(db::Query& query) override {
        ++recordSelections;
        return onSelectRecords ? onSelectRecords(query) : QList<qint64>();
    }
    std::optional<QString> editValue(const ValueEditRequest& request) override {
        valueEdits.push_back(request);
        if (valueAnswers.empty())
            return std::nullopt;
        const std::optional<QString> answer = valueAnswers.front();
        valueAnswers.pop_front();
        return answer;
    }
    bool openFile(const QString& path) override {
        openedFiles << path;
        return filesOpen;
    }
    bool designTemplate(const DesignRequest& request) override {
        designedTemplates << request.templatePath;
        return onDesignTemplate ? onDesignTemplate(request) : false;
    }
    bool attended() const override { return isAttended; }
    engine::dialog::DialogHost* reportDialogs() override { return this; }
    int show(engine::dialog::DialogRun& run) override {
        reportDialogPages << run.page().name;
        return onReportDialog ? onReportDialog(run) : int(engine::dialog::mrOk);
    }

    QStringList messageTexts() const {
        QStringList out;
        for (const Shown& m : messages)
            out << m.text;
        return out;
    }
};

} // namespace prehledy
