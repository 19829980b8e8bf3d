#pragma once
// The data the designer knows: each data set with its fields, and the report's variables
// with the engine's own ones. A field or a variable dragged onto a band becomes a memo; a
// double-click asks for it to be inserted where the text is being edited.

#include "engine/designer/design_input.h"
#include "engine/template/model.h"

#include <QTreeWidget>

namespace engine::designer {

// The engine's own variables offered beside the report's.
const QStringList& systemVariables();
// A field as memo text: [ds."field"]; a variable (empty data set): [name].
QString fieldExpression(const QString& dataSet, const QString& field);

class DataTree : public QTreeWidget {
    Q_OBJECT
public:
    explicit DataTree(QWidget* parent = nullptr);

    void setData(const std::vector<NamedSource>& sources, const Template& report);
    // The item of a field of a data set (or of a variable for an empty data set); null when
    // absent.
    QTreeWidgetItem* findItem(const QString& dataSet, const QString& field) const;

signals:
    void insertRequested(const QString& text);

protected:
    QMimeData* mimeData(const QList<QTreeWidgetItem*>& items) const override;
    QStringList mimeTypes() const override;
};

} // namespace engine::designer
