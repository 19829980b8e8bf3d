/*
 * Shows data sets and variables as a tree and turns a chosen entry into memo text. setData()
 * stores the field name, and for a data set field also the set's name, in each leaf's item data;
 * the double-click, the drag and findItem() read these instead of the label. Headings carry no
 * field name, which is how the code tells them apart from leaves.
 */
#include "engine/designer/data_tree.h"

#include "engine/designer/page_canvas.h"

#include <QHeaderView>
#include <QMimeData>

using namespace Qt::StringLiterals;

namespace engine::designer {
namespace {

// A variable's item leaves this unset, so it reads back as an empty string, which
// fieldExpression() takes as the mark of a variable.
constexpr int DataSetRole = Qt::UserRole;
constexpr int FieldRole = Qt::UserRole + 1;

} // namespace

const QStringList& systemVariables() {
    static const QStringList names = {u"Date"_s, u"Time"_s, u"Page#"_s, u"TotalPages#"_s,
                                      u"Line#"_s};
    return names;
}

// For instance frxDBDataset1 and Name give [frxDBDataset1."Name"], while an empty data set and
// Date give [Date].
QString fieldExpression(const QString& dataSet, const QString& field) {
    return dataSet.isEmpty() ? u"["_s + field + u"]"_s
                             : u"["_s + dataSet + u".\""_s + field + u"\"]"_s;
}

DataTree::DataTree(QWidget* parent) : QTreeWidget(parent) {
    setObjectName(u"dataTree"_s);
    setHeaderHidden(true);
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(this, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item, int) {
        const QString field = item->data(0, FieldRole).toString();
        if (!field.isEmpty())
            emit insertRequested(fieldExpression(item->data(0, DataSetRole).toString(), field));
    });
}

void DataTree::setData(const std::vector<NamedSource>& sources, const Template& report) {
    clear();
    auto* data = new QTreeWidgetItem(this, {u"Data"_s});
    for (const NamedSource& s : sources) {
        auto* set = new QTreeWidgetItem(data, {s.name});
        set->setFlags(Qt::ItemIsEnabled);
        // A null source still gets its heading, only without fields under it.
        for (int i = 0; s.source && i < s.source->fieldCount(); ++i) {
            auto* field = new QTreeWidgetItem(set, {s.source->fieldName(i)});
            field->setData(0, DataSetRole, s.name);
            field->setData(0, FieldRole, s.source->fieldName(i));
            field->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);
        }
    }
    data->setFlags(Qt::ItemIsEnabled);
    auto* variables = new QTreeWidgetItem(this, {u"Proměnné"_s});
    variables->setFlags(Qt::ItemIsEnabled);
    QStringList names;
    // Entries marked as categories are skipped; the others come before the built-in names.
    for (const VariableDef& v : report.variables)
        if (!v.category)
            names << v.name;
    names << systemVariables();
    for (const QString& name : names) {
        auto* item = new QTreeWidgetItem(variables, {name});
        item->setData(0, FieldRole, name);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);
    }
    expandAll();
}

QTreeWidgetItem* DataTree::findItem(const QString& dataSet, const QString& field) const {
    // The iterator takes a non-const tree; the walk itself only reads.
    for (QTreeWidgetItemIterator it(const_cast<DataTree*>(this)); *it; ++it)
        if ((*it)->data(0, FieldRole).toString() == field &&
            (*it)->data(0, DataSetRole).toString() == dataSet)
            return *it;
    return nullptr;
}

QStringList DataTree::mimeTypes() const {
    return {QString::fromLatin1(FieldMimeType)};
}

QMimeData* DataTree::mimeData(const QList<QTreeWidgetItem*>& items) const {
    // Null makes the view start no drag. With single selection the first item is the whole drag.
    if (items.isEmpty() || items.front()->data(0, FieldRole).toString().isEmpty())
        return nullptr;
    const QTreeWidgetItem* item = items.front();
    const QString dataSet = item->data(0, DataSetRole).toString();
    const QString field = item->data(0, FieldRole).toString();
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(FieldMimeType), fieldMimeData(dataSet, field));
    data->setText(fieldExpression(dataSet, field));
    return data;
}

} // namespace engine::designer
