/*
 * Builds the window from the document table, one grid row per document, and hands each click to
 * onProduce with the texts read at that moment. The maps keyed by DocumentKind lead back from a
 * document to its widgets. The widgets are children of the window, which deletes them, so the
 * stored pointers are not owning.
 */
#include "Tdranel/main_window.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace tdranel {

MainWindow::MainWindow(bool editMode, QWidget* parent) : QWidget(parent) {
    setWindowTitle(editMode ? u"Tdranel - úprava šablon"_s : u"Tdranel"_s);
    auto* grid = new QGridLayout(this);
    auto* label = new QLabel(u"navazuji spojení se serverem IIS"_s, this);
    label->setObjectName(u"label"_s);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    grid->addWidget(label, 0, 0, 1, 3);

    int row = 1;
    for (const Document& d : documents()) {
        auto* button = new QPushButton(d.caption, this);
        // The switch without its slash, for example "DL" for "/DL".
        button->setObjectName(d.commandSwitch.mid(1));
        button->setMinimumWidth(90);
        auto* field = new QLineEdit(d.initialValue, this);
        field->setMinimumWidth(
            d.kind == DocumentKind::OrderList || d.kind == DocumentKind::InvoiceList ? 210 : 120);
        grid->addWidget(button, row, 0);
        grid->addWidget(field, row, 1);
        // title_ is set only in this row; input() relies on the table containing the order list.
        if (d.kind == DocumentKind::OrderList) {
            title_ = new QLineEdit(initialOrderListTitle, this);
            title_->setObjectName(u"titul"_s);
            title_->setMinimumWidth(150);
            grid->addWidget(title_, row, 2);
        }
        buttons_[d.kind] = button;
        fields_[d.kind] = field;
        const DocumentKind kind = d.kind;
        // kind is captured by value because the loop moves on. onProduce is tested at the click,
        // so it may be assigned after the window is built.
        connect(button, &QPushButton::clicked, this, [this, kind] {
            if (onProduce)
                onProduce(kind, input(kind));
        });
        ++row;
    }
    status_ = new QLabel(this);
    status_->setObjectName(u"status"_s);
    status_->setWordWrap(true);
    if (editMode)
        status_->setText(u"Úprava šablon (/ES): tlačítka otevírají šablony v návrháři."_s);
    // row has moved past the last document: six documents from row 1 put the status in row 7.
    grid->addWidget(status_, row, 0, 1, 3);
    grid->setColumnStretch(2, 1);
}

// at() throws std::out_of_range for a kind that has no row in the window.
DocumentInput MainWindow::input(DocumentKind kind) const {
    DocumentInput in;
    in.value = fields_.at(kind)->text();
    if (kind == DocumentKind::OrderList)
        in.title = title_->text();
    return in;
}

void MainWindow::setStatus(const QString& text) {
    status_->setText(text);
}

QString MainWindow::status() const {
    return status_->text();
}

} // namespace tdranel
