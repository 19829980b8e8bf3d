/*
 * Holds the template under design and replaces it whole on each change. edit() changes a copy and
 * pushes a snapshot command; the push, and later undo and redo, go through restore(), which swaps
 * the model in, brings page and selection back into range and then emits changed(). load() starts
 * afresh with an empty undo stack, and the stack's clean mark tells whether there is unsaved work.
 */
#include "engine/designer/design_document.h"

#include "engine/designer/template_edits.h"
#include "engine/template/reader.h"
#include "engine/template/writer.h"

#include <QFile>
#include <QFileInfo>
#include <QUndoCommand>

using namespace Qt::StringLiterals;

namespace engine::designer {
namespace {

// The model before and after one change.
class SnapshotCommand : public QUndoCommand {
public:
    SnapshotCommand(DesignDocument& document, const QString& text, Template before, Template after)
        : QUndoCommand(text), m_document(document), m_before(std::move(before)),
          m_after(std::move(after)) {}
    void undo() override { m_document.restore(m_before); }
    void redo() override { m_document.restore(m_after); }

private:
    DesignDocument& m_document;
    Template m_before, m_after;
};

} // namespace

DesignDocument::DesignDocument(QObject* parent) : QObject(parent), m_report(newTemplate()) {}

void DesignDocument::load(const QString& path) {
    m_path = path;
    m_warnings.clear();
    if (QFileInfo(path).size() > 0) {
        ReadResult read = readTemplateFile(path);
        m_report = std::move(read.report);
        m_warnings = read.warnings;
    } else {
        m_report = newTemplate();
    }
    // At least one page must exist: page() indexes without a check, and the clamps on the page
    // number need an upper bound of 0 or more.
    if (m_report.pages.empty())
        m_report.pages.push_back(newPage(u"Page1"_s));
    // The old snapshots belong to the previous template, and an emptied stack also counts as
    // clean.
    m_undo.clear();
    m_page = 0;
    m_selected.clear();
    m_band.clear();
    emit pageChanged();
    emit changed();
    emit selectionChanged();
}

bool DesignDocument::save() {
    if (!writeTemplateFile(m_report, m_path))
        return false;
    m_undo.setClean();
    return true;
}

void DesignDocument::edit(const QString& text, const std::function<void(Template&)>& change) {
    Template after = m_report;
    change(after);
    if (writeTemplate(after) == writeTemplate(m_report))
        return;
    // push() calls redo() at once, so m_report takes the new model here, through restore().
    m_undo.push(new SnapshotCommand(*this, text, m_report, std::move(after)));
}

void DesignDocument::restore(const Template& report) {
    m_report = report;
    // Undoing the addition of a third page while it is shown leaves two pages, so index 2 becomes
    // 1.
    m_page = std::clamp(m_page, 0, int(m_report.pages.size()) - 1);
    dropMissingSelection();
    emit changed();
}

void DesignDocument::setCurrentPage(int page) {
    page = std::clamp(page, 0, int(m_report.pages.size()) - 1);
    if (page == m_page)
        return;
    m_page = page;
    clearSelection();
    emit pageChanged();
}

void DesignDocument::selectObjects(const QStringList& names) {
    m_selected = names;
    // The first occurrence stays, so the anchor keeps its place.
    m_selected.removeDuplicates();
    m_band.clear();
    dropMissingSelection();
    emit selectionChanged();
}

void DesignDocument::selectBand(const QString& name) {
    m_selected.clear();
    m_band = name;
    dropMissingSelection();
    emit selectionChanged();
}

void DesignDocument::clearSelection() {
    if (m_selected.isEmpty() && m_band.isEmpty())
        return;
    m_selected.clear();
    m_band.clear();
    emit selectionChanged();
}

QList<ObjectPlace> DesignDocument::selectedPlaces() const {
    QList<ObjectPlace> out;
    for (const QString& name : m_selected)
        if (auto place = findObjectPlace(m_report, name); place && place->page == m_page)
            out << *place;
    return out;
}

void DesignDocument::dropMissingSelection() {
    const qsizetype before = m_selected.size();
    // An object that still exists but now sits on another page is dropped too.
    m_selected.removeIf([&](const QString& name) {
        auto place = findObjectPlace(m_report, name);
        return !place || place->page != m_page;
    });
    bool dropped = before != m_selected.size();
    if (!m_band.isEmpty() && findBandIndex(page(), m_band) < 0) {
        m_band.clear();
        dropped = true;
    }
    if (dropped)
        emit selectionChanged();
}

} // namespace engine::designer
