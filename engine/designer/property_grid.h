#pragma once
// The properties of the selection, one row each: of the selected objects (what they share
// shows, what differs stays empty), else of the selected band, else of the page. Editing a
// value is one undoable step over every selected object. The rows are named in Czech and show
// their values so (alignment "vlevo", stretch "podle obsahu", colours as swatches, positions
// and sizes in millimetres or pixels as the person chooses); what is written into the template
// is the file's own value ("haLeft", "smActualHeight", pixels).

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

    // The keys of the rows shown ("Left", "Font.Name", ...): the file's names.
    QStringList keys() const;
    // The file's value of a row ("True"/"False" for switches, "haLeft", pixels); empty when
    // the row is absent.
    QString value(const QString& key) const;
    // Sets a row's file value as its editor does; false when the row is absent or refuses it.
    bool setValue(const QString& key, const QString& value);

    // What the person reads: a row's caption ("Zarovnání vodorovně") and its value as shown
    // ("vlevo", "12,7 mm", "#FF0000").
    static QString caption(const QString& key);
    QString shownValue(const QString& key) const;
    // Sets a row's value as the person types it in its editor ("12,7" in millimetres).
    bool typeValue(const QString& key, const QString& shown);

    // Positions and sizes in millimetres or in the file's pixels (96 to the inch).
    enum class Unit { Millimetres, Pixels };
    void setUnit(Unit unit);
    Unit unit() const { return m_unit; }

    struct Row;

private:
    void apply(const Row& row, const QString& value);
    QWidget* editorFor(int row);

    DesignDocument& m_document;
    QStringList m_dataSets;
    Unit m_unit = Unit::Millimetres;
    std::vector<std::shared_ptr<Row>> m_rows;
};

} // namespace engine::designer
