#pragma once
// The template designer: a modal window over one template file. The page with its bands
// and objects in the middle (a tab per page, and one for the script), the data sets and
// variables on the left, the properties of the selection on the right; tools to add bands
// and objects, align, cut, copy, paste, delete, undo and redo; a preview over the given data.
// Save writes the file it was opened on; closing with unsaved changes asks.

#include "engine/designer/design_document.h"
#include "engine/designer/design_input.h"

#include <QDialog>
#include <QMessageBox>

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
    // Actions by object name ("save", "undo", "insertBand_MasterData", "insertObject_Memo",
    // "alignLeft", ...).
    QAction* action(const QString& objectName) const;

    // Whether Save wrote the file at least once.
    bool saved() const { return m_saved; }
    bool save();

    // The report over the template as it is now, with the given data and variables, prepared;
    // what the preview shows. Throws what preparing throws.
    std::unique_ptr<Report> prepareReport();

    void addBand(BandKind kind);
    void addObject(int kind); // a NewObject
    void align(int how);      // an Align
    void copySelection();
    void cutSelection();
    void paste();
    void deleteSelection();
    void editText(const QString& objectName);

    // Asked when the window closes with unsaved changes: Save, Discard or Cancel. The
    // default shows a question box.
    std::function<QMessageBox::StandardButton()> askSave;

    void done(int result) override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void build();
    void syncTabs();
    void showTab(int index);
    void commitScript();
    void updateTitle();
    void updateActions();
    void showPreview();
    int targetBand() const;
    bool confirmClose();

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
    QLabel* m_status = nullptr;
    std::vector<ReportObject> m_clipboard;
    bool m_saved = false;
    bool m_closing = false;
};

// Opens the designer modally over input.templatePath; true when it saved the file. A file
// that is not a template is shown as an error and nothing is opened.
bool designTemplate(const DesignInput& input, QWidget* parent = nullptr);

} // namespace engine::designer
