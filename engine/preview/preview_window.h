#pragma once
// The preview window of a report: its prepared pages at a chosen zoom, page navigation with
// thumbnails, find, print, save and load of the pages file, export to PDF, HTML and XLSX. The host
// adds its own tool-bar buttons through onPreview (called after the window is built, before it
// is shown) and learns of clicks on page objects through onClickObject; a click handler that
// sets `modified` has the changed object written back into the page, which is then redrawn.
// Clicks and double clicks first run the object's own handlers of the report's script
// (Report::objectEvent), whose changes go into the page the same way.

#include "engine/report.h"

#include <QMainWindow>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPrinter;
class QScrollArea;
class QToolBar;

namespace engine::preview {

class PageView;
class WarningsNotice;

// A click on an object of a page.
struct ClickEvent {
    PageItem item; // the clicked object; changes are kept when `modified` is set
    int page = 0;  // page index from 0
    int index = 0; // object index within the page
    Qt::MouseButton button = Qt::LeftButton;
    Qt::KeyboardModifiers modifiers;
    QPoint globalPos;      // mouse position on the screen
    bool modified = false; // set by the handler: the page takes `item` and is redrawn
};

// What the export dialog's answer means: the format (by the name's extension, else by the
// chosen filter) and the file, which gets the format's extension when its name has none.
struct ExportTarget {
    enum class Format { Pdf, Html, Xlsx } format = Format::Pdf;
    QString path;
};
ExportTarget exportTarget(const QString& path, const QString& filter);

class PreviewWindow : public QMainWindow {
    Q_OBJECT
public:
    // The window shows report.pages(); the report must outlive the window.
    explicit PreviewWindow(Report& report, QWidget* parent = nullptr);
    ~PreviewWindow() override;

    // Called by show() and exec() once, after the window is built and before it is shown.
    std::function<void(PreviewWindow&)> onPreview;
    std::function<void(ClickEvent&)> onClickObject;

    // Shows the window; modal: returns when it is closed. Deletes nothing.
    void showPreview(bool modal, bool maximized);
    bool isModalPreview() const { return m_modal; }

    // The engine's bar (print, export, zoom, find, pages).
    QToolBar* toolBar() const { return m_toolBar; }
    // The bar of the host's own buttons, after the engine's; in a row of its own when the
    // window is too narrow for both, so that its buttons are always seen.
    QToolBar* programBar() const { return m_programBar; }
    // Places the program bar beside or below the engine's bar for the window's width (also
    // done on every resize; call it after adding buttons).
    void fitToolBars();

    // Hands an exported file to the mail program (subject, file); its result, 0 for success.
    // The desktop's mail program (xdg-email) unless a test sets another.
    std::function<int(const QString& subject, const QString& file)> mailSender;
    // Exports the pages in the format into a new folder under the temporary folder, named
    // after the window title, and hands the file to mailSender; a failure is shown. The file
    // written, empty when the export failed.
    QString exportAndMail(ExportTarget::Format format);
    // Exports to the target; a failure is shown to the person. False when it failed.
    bool exportTo(const ExportTarget& target);
    // The printer of this window: the template's, with what page setup chose.
    QPrinter& printer();
    // The status bar's notice of the report's warnings (hidden when it has none).
    WarningsNotice* warningsNotice() const { return m_warningsNotice; }
    Report& report() { return m_report; }

    // Zoom 1 = 100 %; kept between 0.1 and 8.
    void setZoom(double zoom);
    double zoom() const { return m_zoom; }
    void zoomToPageWidth();
    void zoomWholePage();

    int pageCount() const;
    // The page shown; kept inside the pages the report has now (they may have been prepared
    // again while the window is open).
    int currentPage() const { return std::clamp(m_page, 0, std::max(0, pageCount() - 1)); }
    void setCurrentPage(int page); // clamped
    void nextPage() { setCurrentPage(m_page + 1); }
    void priorPage() { setCurrentPage(m_page - 1); }
    void firstPage() { setCurrentPage(0); }
    void lastPage() { setCurrentPage(pageCount() - 1); }

    // Finds the next object whose text contains `text` (ignoring case), after the last one
    // found or from the start; shows its page and marks it. False when there is none.
    bool find(const QString& text, bool fromStart = false);
    // The page and object of the last find; -1 when none.
    int foundPage() const { return m_foundPage; }
    int foundIndex() const { return m_foundIndex; }

    // savePages and the exports throw WriteError (engine/write_error.h) for a file that cannot
    // be written.
    void savePages(const QString& path);
    // Saves the pages; a failure is shown to the person (status bar and warning box) with its
    // reason.
    bool saveAs(const QString& path);
    bool loadPages(const QString& path);
    void exportPdf(const QString& path);
    void exportHtml(const QString& path);
    void exportXlsx(const QString& path);
    // Prints every page (or fromPage..toPage, from 1) on the printer.
    bool print(QPrinter& printer, int fromPage = 0, int toPage = 0);

    // The report's pages have changed: thumbnails and the page are drawn again.
    void refresh();

    // The object at a point of the page view (view coordinates); -1 when none.
    int itemAt(const QPointF& viewPos) const;
    PageView* pageView() const { return m_view; }

    // Tool-bar actions (tests trigger them).
    QAction* action(const QString& objectName) const;

signals:
    void pageChanged(int page);
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class PageView;
    void build();
    void updateControls();
    void rebuildThumbnails();
    // A click (or double click) on object `index` of the current page: the object's event
    // handler in the report's script (OnClick, OnPreviewClick; OnDblClick), then onClickObject
    // (single clicks).
    void handleClick(int index, QMouseEvent* event, bool doubleClick = false);
    void printWithDialog();
    void saveWithDialog();
    void loadWithDialog();
    void exportWithDialog(std::optional<ExportTarget::Format> format = std::nullopt);
    void pageSetupWithDialog();
    void showZoom();
    void findFromKeyboard();
    // A print, save, load or export that failed: the status bar and a warning box say so.
    void reportFailure(const QString& text);

    Report& m_report;
    double m_zoom = 1;
    int m_page = 0;
    int m_foundPage = -1, m_foundIndex = -1;
    QString m_lastFind;
    bool m_modal = false;
    bool m_hooked = false;
    QToolBar* m_toolBar = nullptr;
    QToolBar* m_programBar = nullptr;
    bool m_programBarOwnRow = false;
    QComboBox* m_zoomBox = nullptr;
    std::unique_ptr<QPrinter> m_printer;
    PageView* m_view = nullptr;
    QScrollArea* m_scroll = nullptr;
    QListWidget* m_thumbnails = nullptr;
    QLineEdit* m_pageEdit = nullptr;
    QLabel* m_pageLabel = nullptr;
    QLineEdit* m_findEdit = nullptr;
    WarningsNotice* m_warningsNotice = nullptr;
};

} // namespace engine::preview
