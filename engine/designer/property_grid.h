#pragma once
// The properties of the selection, one row each: of the selected objects (what they share
// shows, what differs stays empty), else of the selected band, else of the page. Editing a
// value is one undoable step over every selected object.

#include "engine/designer/design_document.h"

#include <QTableWidget>

namespace engine::designer {

class PropertyGrid : public QTableWidget {
    Q_OBJECT
public:
    explicit PropertyGrid(DesignDocument& document, QWidget* parent = nullptr);

    // The data set names offered for DataSet.
    void setDataSetNames(const QStringList& names);
    void refresh();

    // The keys of the rows shown ("Left", "Font.Name", ...).
    QStringList keys() const;
    // The shown value of a row ("True"/"False" for switches); empty when the row is absent.
    QString value(const QString& key) const;
    // Sets a row's value as its editor does; false when the row is absent or refuses it.
    bool setValue(const QString& key, const QString& value);

    struct Row;

private:
    void apply(const Row& row, const QString& value);
    QWidget* editorFor(int row);

    DesignDocument& m_document;
    QStringList m_dataSets;
    std::vector<std::shared_ptr<Row>> m_rows;
};

} // namespace engine::designer
