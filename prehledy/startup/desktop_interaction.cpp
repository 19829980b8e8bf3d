#include "prehledy/startup/desktop_interaction.h"

#include "prehledy/collate/selection_dialog.h"
#include "prehledy/params/parameter_dialog.h"
#include "prehledy/params/value_editor.h"

#include <QDesktopServices>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace prehledy {
namespace {

// Message texts mark line breaks with a carriage return.
QString boxText(const QString& text) {
    QString out = text;
    out.replace(u"\r\n"_s, u"\n"_s);
    out.replace(u'\r', u'\n');
    return out;
}

} // namespace

void DesktopInteraction::message(const QString& text, const QString& caption, MessageIcon icon) {
    QMessageBox box(icon == MessageIcon::Information ? QMessageBox::Information
                    : icon == MessageIcon::Warning   ? QMessageBox::Warning
                                                     : QMessageBox::Critical,
                    caption, boxText(text), QMessageBox::Ok);
    box.exec();
}

bool DesktopInteraction::question(const QuestionRequest& request) {
    QMessageBox box(QMessageBox::Question, request.caption, boxText(request.text));
    QPushButton* accept = box.addButton(request.acceptButton, QMessageBox::AcceptRole);
    box.addButton(request.rejectButton, QMessageBox::RejectRole);
    box.exec();
    return box.clickedButton() == accept;
}

std::optional<QString> DesktopInteraction::input(const InputRequest& request) {
    QInputDialog dialog;
    dialog.setWindowTitle(request.caption);
    dialog.setLabelText(request.prompt);
    dialog.setTextValue(request.value);
    dialog.setTextEchoMode(request.password ? QLineEdit::Password : QLineEdit::Normal);
    dialog.setOkButtonText(request.okButton);
    dialog.setCancelButtonText(request.cancelButton);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

bool DesktopInteraction::parameterDialog(params::ParameterEntries& entries,
                                         const params::ParameterDialogOptions& options) {
    return params::showParameterDialog(entries, options);
}

std::optional<QList<qint64>> DesktopInteraction::selectRecords(db::Query& query) {
    collate::SelectionDialog dialog(query);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.marked();
}

std::optional<QString> DesktopInteraction::editValue(const ValueEditRequest& request) {
    params::ValueEditor editor;
    editor.setValueType(request.type);
    editor.setOptionSource(request.optionSource);
    editor.setValue(request.value);
    editor.setConnection(request.connection);
    editor.placeOnScreen(request.place);
    if (editor.exec() != QDialog::Accepted)
        return std::nullopt;
    return editor.value();
}

bool DesktopInteraction::openFile(const QString& path) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

} // namespace prehledy
