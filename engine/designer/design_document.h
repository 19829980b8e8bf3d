#pragma once
// The template being designed: the model, its file, the undo stack and the selection. Every
// change goes through edit(), which keeps a snapshot of the model before and after it, so that
// undo and redo give back exactly what was there. The selection is kept by name, so it
// survives undo, redo and moves between bands.

#include "engine/designer/page_geometry.h"
#include "engine/template/model.h"

#include <QObject>
#include <QStringList>
#include <QUndoStack>

#include <functional>

namespace engine::designer {

class DesignDocument : public QObject {
    Q_OBJECT
public:
    explicit DesignDocument(QObject* parent = nullptr);

    // Reads the file; a missing or empty file gives a new template with the designer's
    // defaults. Throws TemplateError for a file that is not a template.
    void load(const QString& path);
    // Writes the file (whole, under a temporary name first); false when it cannot be written.
    bool save();
    const QString& path() const { return m_path; }
    QStringList loadWarnings() const { return m_warnings; }

    const Template& report() const { return m_report; }
    QUndoStack& undoStack() { return m_undo; }
    bool isModified() const { return !m_undo.isClean(); }

    // One undoable step: `change` edits a copy of the model; nothing is recorded when it
    // leaves the model as it was (compared by its written form).
    void edit(const QString& text, const std::function<void(Template&)>& change);

    int currentPage() const { return m_page; }
    void setCurrentPage(int page);
    const ReportPage& page() const { return m_report.pages[size_t(m_page)]; }

    // Selected objects of the current page, first one the anchor of alignment; or one band.
    const QStringList& selectedObjects() const { return m_selected; }
    const QString& selectedBand() const { return m_band; }
    void selectObjects(const QStringList& names);
    void selectBand(const QString& name);
    void clearSelection();
    // Places of the selected objects that exist, in selection order.
    QList<ObjectPlace> selectedPlaces() const;

    // Replaces the model without an undo step (the undo stack's own use).
    void restore(const Template& report);

signals:
    void changed();
    void selectionChanged();
    void pageChanged();

private:
    void dropMissingSelection();

    QString m_path;
    Template m_report;
    QStringList m_warnings;
    QUndoStack m_undo;
    int m_page = 0;
    QStringList m_selected;
    QString m_band;
};

} // namespace engine::designer
