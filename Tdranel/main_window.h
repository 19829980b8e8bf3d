#pragma once
// The small window of the generator: the label, and a button with its field for each of the
// six documents (the order list has a second field, its title). It holds texts only; what a
// button does is onProduce's.

#include "Tdranel/documents.h"
#include "Tdranel/queries.h"

#include <QWidget>

#include <functional>
#include <map>

class QLabel;
class QLineEdit;
class QPushButton;

namespace tdranel {

class MainWindow : public QWidget {
    Q_OBJECT
public:
    // editMode: the window says that the buttons open the templates.
    explicit MainWindow(bool editMode = false, QWidget* parent = nullptr);

    // Called when a button is clicked, with the texts of its fields.
    std::function<void(DocumentKind, const DocumentInput&)> onProduce;

    QPushButton* button(DocumentKind kind) const { return buttons_.at(kind); }
    QLineEdit* field(DocumentKind kind) const { return fields_.at(kind); }
    QLineEdit* titleField() const { return title_; }
    DocumentInput input(DocumentKind kind) const;

    // The line under the buttons: what the last button did.
    void setStatus(const QString& text);
    QString status() const;

private:
    std::map<DocumentKind, QPushButton*> buttons_;
    std::map<DocumentKind, QLineEdit*> fields_;
    QLineEdit* title_ = nullptr;
    QLabel* status_ = nullptr;
};

} // namespace tdranel
