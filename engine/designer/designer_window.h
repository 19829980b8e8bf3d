#pragma once
// The template designer: a modal window over one template file. The page with its bands
// and objects in the middle (a tab per page, and one for the script), the data sets and
// variables on the left, the properties of the selection on the right; tools to add bands
// and objects, align, cut, copy, paste, delete, undo and redo; a preview over the given data.
// Save writes the file it was opened on; closing with changes not saved asks whether to save
// them (the design run that follows offers to store what was saved). "Nová sestava" starts
// the template afresh over the same data (undo gives the old one back).

#include "engine/designer/design_document.h"
#include "engine/designer/design_input.h"

#include <QDialog>

#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QScrollArea;
class QStackedWidget;
class QTabBar;
class QToolBar;

namespace engine {
class Report;
}

namespace engine::designer {

class DataTree;
class PageCanvas;
class PropertyGrid;

class DesignerWindow : public QDialog {
    Q_OBJECT
public:
    // Reads the template (throws TemplateError for a file that is not one). The sources must
    // outlive the window.
    explicit DesignerWindow(DesignInput input, QWidget* parent = nullptr);
    ~DesignerWindow() override;

    DesignDocument& document() { return m_document; }
    PageCanvas* canvas() const { return m_canvas; }
    PropertyGrid* properties() const { return m_properties; }
    DataTree* dataTree() const { return m_data; }
    QPlainTextEdit* scriptEditor() const { return m_script; }
    QTabBar* pageTabs() const { return m_tabs; }
    QComboBox* zoomBox() const { return m_zoom; }
    // Millimetres or pixels for positions and sizes in the property grid.
    QComboBox* unitBox() const { return m_unit; }
    // Actions by object name ("save", "undo", "insertBand_MasterData", "insertObject_Memo",
    // "alignLeft", ...).
    QAction* action(const QString& objectName) const;

    // Whether Save wrote the file at least once.
    bool saved() const { return m_saved; }
    bool save();
    // A new template over the same data sets and variables, in place of the one shown.
    void newReport();

    // The answer to "Uložit změny šablony?" when the window closes with changes not saved.
    enum class Unsaved { Save, Discard, Cancel };
    // Asks the person (a box with "uložit", "neukládat" and "storno"); tests set another.
    std::function<Unsaved()> askUnsaved = [this] { return askUnsavedInBox(); };
    // Nothing to lose, or the person saved or dropped the changes: the window may close.
    bool settleChanges();

public slots:
    // Escape and the close box come here (QDialog's close event rejects).
    void reject() override;

public:
    // The report over the template as it is now, with the given data and variables, prepared;
    // what the preview shows. Throws what preparing throws.
    std::unique_ptr<Report> prepareReport();

    void addBand(BandKind kind);
    void addObject(int kind); // a NewObject, at the top left of the band chosen
    // The tool of a NewObject: the next click on a band puts the object there.
    void armObject(int kind);
    void align(int how); // an Align
    void copySelection();
    void cutSelection();
    void paste();
    void deleteSelection();
    void editText(const QString& objectName);
    // Loads the picture object's image from a file the person chooses.
    void choosePicture(const QString& objectName);
    void selectAll();
    // Puts the selected objects last (drawn over the others) or first in their bands.
    void bringToFront(bool front);

    // Asked for a picture file (empty: none chosen). The default shows a file dialog.
    std::function<QString()> askPictureFile;

private:
    Unsaved askUnsavedInBox();
    void build();
    void syncTabs();
    void showTab(int index);
    void commitScript();
    void updateTitle();
    void updateActions();
    void showPreview();
    int targetBand() const;

    DesignInput m_input;
    DesignDocument m_document;
    PageCanvas* m_canvas = nullptr;
    PropertyGrid* m_properties = nullptr;
    DataTree* m_data = nullptr;
    QPlainTextEdit* m_script = nullptr;
    QTabBar* m_tabs = nullptr;
    QStackedWidget* m_stack = nullptr;
    QScrollArea* m_scroll = nullptr;
    QToolBar* m_tools = nullptr;
    QToolBar* m_insert = nullptr;
    QComboBox* m_zoom = nullptr;
    QComboBox* m_unit = nullptr;
    QLabel* m_status = nullptr;
    std::vector<ReportObject> m_clipboard;
    bool m_saved = false;
};

// Opens the designer modally over input.templatePath; true when it saved the file. A file
// that is not a template is shown as an error and nothing is opened.
bool designTemplate(const DesignInput& input, QWidget* parent = nullptr);

} // namespace engine::designer
