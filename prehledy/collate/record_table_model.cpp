#include "prehledy/collate/record_table_model.h"

#include "db/query.h"

#include <QDate>
#include <QDateTime>

#include <limits>

using namespace Qt::StringLiterals;

namespace prehledy::collate {

QString shownValue(const db::Query& query, int column) {
    // Dates as the reports print them (dd.mm.yyyy), times of day beside them.
    switch (query.field(column).kind) {
    case db::FieldKind::Date: {
        const QVariant v = query.value(column);
        return v.isNull() ? query.text(column) : v.toDate().toString(u"dd.MM.yyyy"_s);
    }
    case db::FieldKind::DateTime: {
        const QVariant v = query.value(column);
        return v.isNull() ? query.text(column) : v.toDateTime().toString(u"dd.MM.yyyy hh:mm:ss"_s);
    }
    default:
        return query.text(column);
    }
}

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
    query_.setRecNo(index.row() + 1);
    return shownValue(query_, index.column());
}

QVariant RecordTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return section < query_.fieldCount() ? query_.field(section).name : QString();
    return QString(); // the row indicator shows the current row only
}

} // namespace prehledy::collate
