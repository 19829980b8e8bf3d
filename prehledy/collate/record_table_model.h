#pragma once
// The open rows of a query as a table model for a grid. Only the cells a view asks for are
// read (the query moves to that row), so a result of any size opens at once.

#include <QAbstractTableModel>

namespace db {
class Query;
}

namespace prehledy::collate {

// What the grid shows of a field of the current row: dates as "dd.mm.yyyy" (with the time,
// "dd.mm.yyyy hh:mm:ss"), everything else as the query's text.
QString shownValue(const db::Query& query, int column);

class RecordTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // query: open, not owned; it must stay open while the model is used.
    explicit RecordTableModel(db::Query& query, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // How many cells were read (the grid reads the visible ones only).
    qint64 cellsRead() const { return cellsRead_; }

private:
    db::Query& query_;
    mutable qint64 cellsRead_ = 0;
};

} // namespace prehledy::collate
