/*
 * Serves an open query to a grid as a flat, read-only table, fetching each cell on request by
 * moving the query to its row.
 */
#include "prehledy/collate/record_table_model.h"

#include "db/query.h"

#include <limits>

using namespace Qt::StringLiterals;

namespace prehledy::collate {

RecordTableModel::RecordTableModel(db::Query& query, QObject* parent)
    : QAbstractTableModel(parent), query_(query) {}

int RecordTableModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() || !query_.isOpen())
        return 0;
    // Qt counts rows in int, so a larger result is cut to the greatest int instead of wrapping
    // round.
    return int(std::min<qint64>(query_.rowCount(), std::numeric_limits<int>::max()));
}

int RecordTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() || !query_.isOpen() ? 0 : query_.fieldCount();
}

QVariant RecordTableModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid())
        return {};
    ++cellsRead_;
    // Model rows start at 0 and records at 1, so row 0 reads record 1. This moves the query's
    // current record, which other users of the query will notice.
    query_.setRecNo(index.row() + 1);
    return query_.text(index.column());
}

QVariant RecordTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return section < query_.fieldCount() ? query_.field(section).name : QString();
    return QString(); // the row indicator shows the current row only
}

} // namespace prehledy::collate
