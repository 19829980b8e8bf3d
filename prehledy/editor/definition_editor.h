#pragma once
// The definition editor: a modal window with every text column of one report definition in edit
// fields and memos. "uložit" stores the shown row, "klonovat" turns it into a copy that is
// stored as a new definition, "zpět" closes. A double-click on a memo enlarges it over the
// window; the next double-click on any memo gives it back its place.

#include "prehledy/editor/definition_record.h"

#include <QDialog>
#include <QHash>
#include <QRect>

#include <functional>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace prehledy {
struct HostProfile;
}

namespace prehledy::editor {

// The skin of the editor: the host's siblings pick it when the host's settings file exists
// (each later one wins: Lomira, Brovex, Ternio, DRANEL), otherwise the first skin.
QString editorSkin(const HostProfile& host);

class DefinitionEditor : public QDialog {
public:
    // connection: the main connection; showError: how a database error of the buttons is shown
    // (the window stays open).
    DefinitionEditor(db::Connection& connection, std::function<void(const QString&)> showError,
                     QWidget* parent = nullptr);
    ~DefinitionEditor() override;

    // Shows definition id in the fields; the result goes back to NothingStored.
    void openDefinition(qint64 id);
    // Releases the shown row (after the window closed).
    void closeDefinition();

    // NothingStored, DefinitionStored or CloneStored.
    int editorResult() const { return result_; }
    void setSkin(const QString& skin) { skin_ = skin; }

    DefinitionRecord& record() { return record_; }
    // The control of a column (QLineEdit or QPlainTextEdit); nullptr for a column not shown.
    QWidget* control(const QString& column) const;
    QPushButton* storeButton() const { return store_; }
    QPushButton* cloneButton() const { return clone_; }
    QPushButton* backButton() const { return back_; }
    // The enlarged memo, or nullptr.
    QPlainTextEdit* enlargedMemo() const { return enlarged_; }

    // The button handlers; a database error is shown and the window stays as it was.
    void store();
    void clone();
    // The double-click on a memo.
    void toggleEnlarged(QPlainTextEdit* memo);

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Control {
        QString column;
        QLineEdit* edit = nullptr;
        QPlainTextEdit* memo = nullptr;
    };
    void build();
    void fill();
    QString shownText(const Control& control) const;
    void restoreEnlarged();

    DefinitionRecord record_;
    std::function<void(const QString&)> showError_;
    QList<Control> controls_;
    QHash<QString, QString> loaded_; // column -> text as the control showed it after filling
    QPushButton* store_ = nullptr;
    QPushButton* clone_ = nullptr;
    QPushButton* back_ = nullptr;
    QPlainTextEdit* enlarged_ = nullptr;
    QRect enlargedPlace_;
    QString skin_;
    int result_ = NothingStored;
};

} // namespace prehledy::editor
