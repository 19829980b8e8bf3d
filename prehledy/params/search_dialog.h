#pragma once
// The search dialog of the option lists: "Co hledat", a list of the search column's values of
// every row, narrowed as one types to the values that contain the text (letter case
// ignored), "převzít" (or a double click) takes the selected row, "storno" leaves.

#include <QDialog>
#include <QStringList>

#include <optional>

class QLineEdit;
class QListWidget;

namespace params {

class SearchDialog : public QDialog {
    Q_OBJECT
public:
    // values: the search column of every row, in row order.
    explicit SearchDialog(const QStringList& values, QWidget* parent = nullptr);

    // Row (index into values) of the selected value; -1 when none.
    int chosenRow() const;

    QLineEdit* searchField() const { return search_; }
    QListWidget* list() const { return list_; }

private:
    void narrow(const QString& text);

    QStringList values_;
    QLineEdit* search_;
    QListWidget* list_;
};

// Runs the dialog modally with its left edge at left; the chosen row or nothing on "storno".
std::optional<int> runSearch(const QStringList& values, int left, QWidget* parent);

} // namespace params
