#pragma once
// The record selection dialog: a grid over the open rows of the main query in which the person
// marks rows (Ctrl and Shift clicks), inverts the marking ("obrátit výběr") and continues
// ("pokračovat") or cancels ("storno").

#include <QDialog>
#include <QList>

class QPushButton;
class QTableView;

namespace db {
class Query;
}

namespace prehledy::collate {

class RecordTableModel;

class SelectionDialog : public QDialog {
    Q_OBJECT
public:
    // query: open, not owned.
    explicit SelectionDialog(db::Query& query, QWidget* parent = nullptr);

    // The marked rows as record numbers (from 1), ascending.
    QList<qint64> marked() const;
    // Switches every row's marking; the current row stays.
    void invert();

    QTableView* grid() const { return grid_; }
    RecordTableModel* model() const { return model_; }
    QPushButton* invertButton() const { return invert_; }
    QPushButton* continueButton() const { return continue_; }
    QPushButton* cancelButton() const { return cancel_; }

private:
    RecordTableModel* model_;
    QTableView* grid_;
    QPushButton* invert_;
    QPushButton* continue_;
    QPushButton* cancel_;
};

} // namespace prehledy::collate
