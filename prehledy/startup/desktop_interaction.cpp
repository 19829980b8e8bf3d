/*
 * Puts the program's questions to the person through modal Qt dialogs and turns the way each one
 * closes into a return value. The dialogs run inside the call, so the caller waits in a nested
 * event loop and gets a plain bool, or an optional that is empty when the person cancelled. Most
 * of them take the look kept in skin_ just before they open, so a changed skin shows from the next
 * dialog on. Files go to the desktop's own program, and templates to the engine's designer over
 * live queries.
 */
#include "prehledy/startup/desktop_interaction.h"

#include "prehledy/collate/selection_dialog.h"
#include "prehledy/params/parameter_dialog.h"
#include "prehledy/params/value_editor.h"
#include "prehledy/ui/skins.h"
#include "prehledy/ui/texts.h"

#include "db/query.h"
#include "engine/db_source.h"
#include "engine/designer/designer_window.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTranslator>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace prehledy {
namespace {

// Message texts mark line breaks with a carriage return.
QString boxText(const QString& text) {
    // The pair is replaced before the single carriage return. The other way round, "a\r\nb" would
    // become "a\n\nb" and show an empty line.
    QString out = text;
    out.replace(u"\r\n"_s, u"\n"_s);
    out.replace(u'\r', u'\n');
    return out;
}

// A dialog that centres itself on the screen once its size is final: Qt sizes message boxes in
// their show event, and the window appears only after it.
template <class Dialog> class CentredOnScreen : public Dialog {
public:
    using Dialog::Dialog;

protected:
    // The base class runs first because the size is final only after it. The frame counts the
    // title bar, and the available area leaves out the taskbar: on 1920 x 1040 free pixels from
    // 0,0, a 400 x 200 frame goes to 760,420.
    void showEvent(QShowEvent* event) override {
        Dialog::showEvent(event);
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            QRect frame = this->frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            this->move(frame.topLeft());
        }
    }
};

} // namespace

// Needs the application object to exist already, as loading is not tried again later. The
// translator is kept only when it was both loaded and installed; otherwise it is released here and
// Qt's dialogs keep their built-in texts.
DesktopInteraction::DesktopInteraction() {
    auto texts = std::make_unique<QTranslator>();
    if (QCoreApplication::instance() &&
        texts->load(u"qtbase_cs"_s, QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
        QCoreApplication::installTranslator(texts.get()))
        qtTexts_ = std::move(texts);
}

DesktopInteraction::~DesktopInteraction() = default; // the translator uninstalls itself

void DesktopInteraction::message(const QString& text, const QString& caption, MessageIcon icon,
                                 const QString& button) {
    // An icon that is neither Information nor Warning, such as Stop, shows as Critical.
    CentredOnScreen<QMessageBox> box(icon == MessageIcon::Information ? QMessageBox::Information
                                     : icon == MessageIcon::Warning   ? QMessageBox::Warning
                                                                      : QMessageBox::Critical,
                                     caption, boxText(text), QMessageBox::NoButton);
    box.addButton(button, QMessageBox::AcceptRole);
    skins::apply(&box, skin_);
    box.exec();
}

bool DesktopInteraction::question(const QuestionRequest& request) {
    CentredOnScreen<QMessageBox> box(request.stopIcon ? QMessageBox::Critical
                                                      : QMessageBox::Question,
                                     request.caption, boxText(request.text));
    QPushButton* accept = box.addButton(request.acceptButton, QMessageBox::AcceptRole);
    box.addButton(request.rejectButton, QMessageBox::RejectRole);
    skins::apply(&box, skin_);
    box.exec();
    // Esc and the window's close button count as the one button with the reject role, so they
    // answer false.
    return box.clickedButton() == accept;
}

std::optional<QString> DesktopInteraction::input(const InputRequest& request) {
    CentredOnScreen<QInputDialog> dialog;
    dialog.setWindowTitle(request.caption);
    dialog.setLabelText(request.prompt);
    dialog.setTextValue(request.value);
    dialog.setTextEchoMode(request.password ? QLineEdit::Password : QLineEdit::Normal);
    dialog.setOkButtonText(request.okButton);
    dialog.setCancelButtonText(request.cancelButton);
    skins::apply(&dialog, skin_);
    // Typed characters of a password show as '*' whatever the platform's style would use.
    if (auto* field = dialog.findChild<QLineEdit*>())
        field->setStyleSheet(u"QLineEdit { lineedit-password-character: 42; }"_s);
    // Cancelling gives no value, while OK on an empty field gives an empty string; callers can
    // tell the two apart.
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
    skins::apply(&dialog, skin_);
    // An empty optional means cancelled, which is not the same as an accepted list without
    // records.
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
    skins::apply(&editor, skin_);
    // Placed last, when type, value and skin are already set.
    editor.placeOnScreen(request.place);
    if (editor.exec() != QDialog::Accepted)
        return std::nullopt;
    return editor.value();
}

bool DesktopInteraction::openFile(const QString& path) {
    // A bare path is not a URL: "C:" would be read as a scheme. The result tells whether the file
    // was handed over, not what the other program did with it.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

bool DesktopInteraction::designTemplate(const DesignRequest& request) {
    // Owns the data sets while the designer works with plain pointers to them. Held by unique_ptr,
    // they keep their addresses when the vector grows. Each query of the request must be non-null
    // and outlive the call.
    std::vector<std::unique_ptr<engine::DbDataSource>> sources;
    engine::designer::DesignInput input;
    input.templatePath = request.templatePath;
    input.variables = request.variables;
    for (const auto& [name, query] : request.queries) {
        sources.push_back(std::make_unique<engine::DbDataSource>(*query));
        input.sources.push_back({name, sources.back().get()});
    }
    return engine::designer::designTemplate(input, QApplication::activeWindow());
}

} // namespace prehledy
