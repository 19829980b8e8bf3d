#include "prehledy/collate/selection_dialog.h"

#include "prehledy/collate/record_table_model.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace prehledy::collate {
namespace {

// Paints the whole focused row green (over the yellow of a marked one).
class FocusedRowDelegate : public QStyledItemDelegate {
public:
    // The view is also the parent, so it deletes the delegate and view_ needs no ownership.
    explicit FocusedRowDelegate(QTableView* view) : QStyledItemDelegate(view), view_(view) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // Without a current index its row is -1, so no row is painted green.
        if (index.row() != view_->currentIndex().row()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem o(option);
        // With these states left in, the base class would paint the selection's yellow and the
        // focus frame over the green.
        o.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
        painter->fillRect(o.rect, QColor(0, 192, 0));
        o.backgroundBrush = Qt::NoBrush;
        QStyledItemDelegate::paint(painter, o, index);
    }

private:
    QTableView* view_;
};

// At least the designed 80 x 27 pixels, wider when its text needs it.
QPushButton* button(const QString& text, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    // The style's own margin is narrow; a skin's border and padding take more.
    const int textWidth = b->fontMetrics().horizontalAdvance(text) + 16;
    b->setFixedSize(std::max({80, b->sizeHint().width(), textWidth}),
                    std::max(27, b->sizeHint().height()));
    return b;
}

} // namespace

SelectionDialog::SelectionDialog(db::Query& query, QWidget* parent) : QDialog(parent) {
    setWindowTitle(u"Kalvor05 - přehledy - výběr vět"_s);
    setSizeGripEnabled(true);
    resize(758, 469);

    model_ = new RecordTableModel(query, this);
    grid_ = new QTableView(this);
    grid_->setModel(model_);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setShowGrid(true);
    grid_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // Every row as high as the first: the grid never measures the rows it does not show.
    grid_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid_->verticalHeader()->setDefaultSectionSize(grid_->fontMetrics().height() + 6);
    grid_->verticalHeader()->setFixedWidth(14);
    // Selected rows yellow, the focused row green.
    grid_->setStyleSheet(
        u"QTableView { selection-background-color: yellow; selection-color: black; }"_s);
    grid_->setItemDelegate(new FocusedRowDelegate(grid_));
    // The green spans the whole row, so the entire viewport is repainted; updating single cells
    // could leave parts of the old row green.
    connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, grid_->viewport(),
            [this] { grid_->viewport()->update(); });

    invert_ = button(u"obrátit výběr"_s, this);
    continue_ = button(u"pokračovat"_s, this);
    cancel_ = button(u"storno"_s, this);
    continue_->setDefault(true);
    connect(invert_, &QPushButton::clicked, this, &SelectionDialog::invert);
    connect(continue_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(invert_);
    buttons->addStretch();
    buttons->addWidget(continue_);
    buttons->addWidget(cancel_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 0, 4, 4);
    layout->addWidget(grid_, 1);
    layout->addLayout(buttons);
}

QList<qint64> SelectionDialog::marked() const {
    QList<qint64> rows;
    // Ranges come in the order they were marked, with rows counted from 0. Ranges 4 to 6 and 1
    // give 5, 6, 7, 2 and after sorting 2, 5, 6, 7.
    for (const QItemSelectionRange& range : grid_->selectionModel()->selection())
        for (int r = range.top(); r <= range.bottom(); ++r)
            rows << r + 1;
    std::sort(rows.begin(), rows.end());
    // A row can lie in several ranges; unique drops only neighbouring duplicates, so the sort has
    // to come first.
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

void SelectionDialog::invert() {
    const int rows = model_->rowCount();
    const int columns = model_->columnCount();
    // An empty grid has no corner cells from which to build the range.
    if (rows == 0 || columns == 0)
        return;
    const QModelIndex current = grid_->currentIndex();
    QItemSelectionModel* selection = grid_->selectionModel();
    // Whole rows, one range: the painting is not repeated per row.
    selection->select(QItemSelection(model_->index(0, 0), model_->index(rows - 1, columns - 1)),
                      QItemSelectionModel::Toggle);
    // NoUpdate moves the current index without touching the marking just toggled.
    if (current.isValid())
        selection->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
}

} // namespace prehledy::collate
