/*
 * Lets the user find one entry of a string list by typing part of it. The constructor builds the
 * widgets and fills the list through narrow, which then runs again on each change of the text.
 * Items carry their index in the full list, so chosenRow stays right however far the list is
 * narrowed. runSearch wraps this in a modal call and turns a cancel or a missing selection into an
 * empty result.
 */
#include "prehledy/params/search_dialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <optional>

using namespace Qt::StringLiterals;

namespace params {

SearchDialog::SearchDialog(const QStringList& values, QWidget* parent)
    : QDialog(parent), values_(values) {
    setWindowTitle(u"Hledat"_s);
    auto* layout = new QVBoxLayout(this);
    auto* searchRow = new QHBoxLayout;
    auto* label = new QLabel(u"Co hledat"_s, this);
    search_ = new QLineEdit(this);
    label->setBuddy(search_);
    searchRow->addWidget(label);
    searchRow->addWidget(search_, 1);
    layout->addLayout(searchRow);
    auto* checks = new QHBoxLayout;
    // The context search: the selection is shown and parts of values are found.
    for (const QString& text : {u"zobrazit výběr"_s, u"hledat i části"_s}) {
        // Both boxes are ticked and disabled: they show how the search works and cannot be
        // changed, so no code reads them.
        auto* box = new QCheckBox(text, this);
        box->setChecked(true);
        box->setEnabled(false);
        checks->addWidget(box);
    }
    checks->addStretch();
    layout->addLayout(checks);
    list_ = new QListWidget(this);
    list_->setFixedHeight(list_->fontMetrics().height() * 10 + 2 * list_->frameWidth() + 4);
    layout->addWidget(list_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* take = new QPushButton(u"převzít"_s, this);
    take->setDefault(true);
    auto* cancel = new QPushButton(u"storno"_s, this);
    buttons->addWidget(take);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    resize(500, sizeHint().height());

    connect(search_, &QLineEdit::textChanged, this, &SearchDialog::narrow);
    connect(take, &QPushButton::clicked, this, [this] {
        // When nothing matches the text there is no current item, and the button leaves the dialog
        // open.
        if (chosenRow() >= 0)
            accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(list_, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    // An empty text is contained in every value, so this first call lists them all.
    narrow(QString());
}

void SearchDialog::narrow(const QString& text) {
    list_->clear();
    for (int row = 0; row < values_.size(); ++row) {
        if (!values_[row].contains(text, Qt::CaseInsensitive))
            continue;
        auto* item = new QListWidgetItem(values_[row], list_);
        // The position in the list differs from the row once values are left out: with "Praha",
        // "Brno", "Prachatice" and the text "pra", the second item shown carries 2, not 1.
        item->setData(Qt::UserRole, row);
    }
    // Selects the first match, so the default button can take it without a click in the list.
    if (list_->count() > 0)
        list_->setCurrentRow(0);
}

int SearchDialog::chosenRow() const {
    const QListWidgetItem* item = list_->currentItem();
    return item ? item->data(Qt::UserRole).toInt() : -1;
}

std::optional<int> runSearch(const QStringList& values, int left, QWidget* parent) {
    SearchDialog dialog(values, parent);
    dialog.move(left, parent ? parent->y() : dialog.y());
    if (dialog.exec() != QDialog::Accepted || dialog.chosenRow() < 0)
        return std::nullopt;
    return dialog.chosenRow();
}

} // namespace params
