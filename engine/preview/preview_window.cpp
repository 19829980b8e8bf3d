/*
 * Shows a report's prepared pages in a main window and carries the commands on them, from paging,
 * zoom and search to printing, export and mail. build creates the widgets once; after that,
 * commands change the view through setZoom and setCurrentPage, which update the controls and
 * resize the PageView, and the PageView reads its state back from here. When the report's pages
 * change, refresh has to run, since the thumbnails and the found item belong to the pages before.
 * The dialog methods for files ask for a path and hand it to methods that work without a dialog.
 */
#include "engine/preview/preview_window.h"

#include "engine/export/painter.h"
#include "engine/export/xlsxexport.h"
#include "engine/preview/mail.h"
#include "engine/preview/page_view.h"
#include "engine/preview/preview_icons.h"
#include "engine/preview/printing.h"
#include "engine/preview/warnings_notice.h"
#include "engine/write_error.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace engine::preview {
namespace {

// Also sets the icon size of the thumbnail list in build, so both follow a change made here.
constexpr double thumbnailZoom = 0.15;

// Renders page i with the same paintPage the view uses. The + 1 makes up for the fraction int()
// cuts off: a page 794 wide gives 119.1 and so an image of 120 pixels.
QIcon thumbnail(const PreparedPages& pages, int i) {
    auto page = pages.page(i);
    QImage image(int(page->width * thumbnailZoom) + 1, int(page->height * thumbnailZoom) + 1,
                 QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(thumbnailZoom, thumbnailZoom);
    paintPage(p, *page, pages);
    p.end();
    return QIcon(QPixmap::fromImage(image));
}

} // namespace

PreviewWindow::PreviewWindow(Report& report, QWidget* parent)
    : QMainWindow(parent), m_report(report) {
    setObjectName(u"previewWindow"_s);
    setWindowTitle(u"Náhled"_s);
    // Closing only hides the window; whoever created it still owns it and may show it again.
    setAttribute(Qt::WA_DeleteOnClose, false);
    // The default way to mail a file; exportAndMail calls whatever is set here, so a host can put
    // in its own function.
    mailSender = sendWithMailClient;
    // build comes first, because refresh and showZoom use the widgets it creates.
    build();
    refresh();
    showZoom();
}

PreviewWindow::~PreviewWindow() {
    // The zoom box answers a focus change while the window's parts are being destroyed.
    m_zoomBox->disconnect(this);
    m_zoomBox->lineEdit()->disconnect(this);
}

// Finds an action by the object name given in build, such as "actionPrint" or "actionMailPdf";
// null when there is none. Renaming an action there breaks callers that look it up here.
QAction* PreviewWindow::action(const QString& objectName) const {
    return findChild<QAction*>(objectName);
}

// Runs once, from the constructor. The tool bar shows its parts in the order they are added, so
// moving a block moves its buttons. The slots use members that are created further down, which
// works because they run only once the window is in use.
void PreviewWindow::build() {
    m_toolBar = addToolBar(u"Náhled"_s);
    m_toolBar->setObjectName(u"previewToolBar"_s);
    m_toolBar->setMovable(false);
    m_toolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_toolBar->setIconSize(QSize(20, 20));
    // An action of the bar: its icon from the desktop's theme, its text as the tool tip with
    // the keys that trigger it.
    auto add = [this](const QString& name, const QString& icon, const QString& text, auto slot,
                      const QList<QKeySequence>& keys = {}) {
        QAction* a = m_toolBar->addAction(toolIcon(icon), text);
        a->setObjectName(name);
        // A sequence twice (a standard key that is also named) would make it ambiguous.
        QList<QKeySequence> unique;
        for (const QKeySequence& k : keys)
            if (!k.isEmpty() && !unique.contains(k))
                unique << k;
        a->setShortcuts(unique);
        // The keys work wherever the focus is in this window, not just on the tool bar.
        a->setShortcutContext(Qt::WindowShortcut);
        if (!keys.isEmpty())
            a->setToolTip(text + u" ("_s + keys.first().toString(QKeySequence::NativeText) +
                          u")"_s);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    add(u"actionPrint"_s, u"document-print"_s, u"Tisk"_s, [this] { printWithDialog(); },
        {QKeySequence::Print});
    add(u"actionPageSetup"_s, u"document-page-setup"_s, u"Vzhled stránky"_s,
        [this] { pageSetupWithDialog(); });
    add(u"actionLoad"_s, u"document-open"_s, u"Otevřít"_s, [this] { loadWithDialog(); },
        {QKeySequence::Open});
    add(u"actionSave"_s, u"document-save"_s, u"Uložit"_s, [this] { saveWithDialog(); },
        {QKeySequence::Save});

    // Export: the formats, and the same formats handed to the mail program.
    QAction* exportAction =
        add(u"actionExport"_s, u"document-export"_s, u"Export"_s, [this] { exportWithDialog(); });
    auto* exportMenu = new QMenu(this);
    exportMenu->setObjectName(u"exportMenu"_s);
    // One row per format, used for both the export menu and the mail menu; the name becomes the
    // end of the object names, as in actionExportPdf and actionMailPdf.
    const struct {
        ExportTarget::Format format;
        const char16_t* name;
        const char16_t* text;
    } formats[] = {{ExportTarget::Format::Pdf, u"Pdf", u"PDF…"},
                   {ExportTarget::Format::Html, u"Html", u"HTML…"},
                   {ExportTarget::Format::Xlsx, u"Xlsx", u"Excel (XLSX)…"}};
    for (const auto& f : formats) {
        QAction* a = exportMenu->addAction(QString::fromUtf16(f.text));
        a->setObjectName(u"actionExport"_s + QString::fromUtf16(f.name));
        // The format is captured by value, since the table is gone by the time the action is
        // triggered.
        connect(a, &QAction::triggered, this,
                [this, format = f.format] { exportWithDialog(format); });
    }
    exportMenu->addSeparator();
    QMenu* mail = exportMenu->addMenu(toolIcon(u"mail-send"_s), u"Odeslat e-mailem"_s);
    mail->setObjectName(u"mailMenu"_s);
    for (const auto& f : formats) {
        QString text = QString::fromUtf16(f.text);
        // The ellipsis stands for a file dialog to come; exportAndMail chooses the path itself and
        // shows none.
        text.remove(u'…');
        QAction* a = mail->addAction(text);
        a->setObjectName(u"actionMail"_s + QString::fromUtf16(f.name));
        connect(a, &QAction::triggered, this, [this, format = f.format] { exportAndMail(format); });
    }
    exportAction->setMenu(exportMenu);
    // With an instant popup a press opens the menu and does not trigger exportAction itself. Its
    // own slot, which offers the three formats in one dialog, runs when the action is triggered in
    // another way.
    if (auto* button = qobject_cast<QToolButton*>(m_toolBar->widgetForAction(exportAction)))
        button->setPopupMode(QToolButton::InstantPopup);

    m_toolBar->addSeparator();
    // The step is the inverse of the one for zooming in, so one press of each leads back: 1 to 0.8
    // to 1, unless a limit in setZoom cuts a step short.
    add(u"actionZoomOut"_s, u"zoom-out"_s, u"Zmenšit"_s, [this] { setZoom(m_zoom / 1.25); },
        {QKeySequence::ZoomOut, QKeySequence(Qt::CTRL | Qt::Key_Minus)});
    m_zoomBox = new QComboBox(m_toolBar);
    m_zoomBox->setObjectName(u"zoomBox"_s);
    m_zoomBox->setEditable(true);
    // A typed percentage sets the zoom but is not added to the list.
    m_zoomBox->setInsertPolicy(QComboBox::NoInsert);
    m_zoomBox->setToolTip(u"Lupa"_s);
    for (int percent : {25, 50, 75, 100, 125, 150, 200, 300, 400})
        m_zoomBox->addItem(QString::number(percent) + u" %"_s, percent);
    // Negative data marks the two entries that are computed from the page and the window; the
    // others carry their percentage.
    m_zoomBox->addItem(u"Šířka stránky"_s, -1);
    m_zoomBox->addItem(u"Celá stránka"_s, -2);
    m_zoomBox->setMinimumContentsLength(7);
    m_toolBar->addWidget(m_zoomBox);
    // activated comes from the user's choice and not from the text that showZoom sets, so the two
    // do not call each other in a loop.
    connect(m_zoomBox, &QComboBox::activated, this, [this](int index) {
        const int value = m_zoomBox->itemData(index).toInt();
        if (value == -1)
            zoomToPageWidth();
        else if (value == -2)
            zoomWholePage();
        else
            setZoom(value / 100.0);
    });
    // Accepts a comma or a point and an optional percent sign: "87,5 %" becomes 87.5 and then zoom
    // 0.875, which the box shows rounded as "88 %". Text that is no positive number changes
    // nothing, and showZoom puts the current value back.
    connect(m_zoomBox->lineEdit(), &QLineEdit::returnPressed, this, [this] {
        QString text = m_zoomBox->lineEdit()->text();
        text.remove(u'%');
        bool ok = false;
        const double percent = text.trimmed().replace(u',', u'.').toDouble(&ok);
        if (ok && percent > 0)
            setZoom(percent / 100.0);
        else
            showZoom();
    });
    add(u"actionZoomIn"_s, u"zoom-in"_s, u"Zvětšit"_s, [this] { setZoom(m_zoom * 1.25); },
        {QKeySequence::ZoomIn, QKeySequence(Qt::CTRL | Qt::Key_Equal),
         QKeySequence(Qt::CTRL | Qt::Key_Plus)});
    add(u"actionZoom100"_s, u"zoom-original"_s, u"Skutečná velikost"_s, [this] { setZoom(1); },
        {QKeySequence(Qt::CTRL | Qt::Key_0)});
    add(u"actionPageWidth"_s, u"zoom-fit-width"_s, u"Šířka stránky"_s,
        [this] { zoomToPageWidth(); });
    add(u"actionWholePage"_s, u"zoom-fit-best"_s, u"Celá stránka"_s, [this] { zoomWholePage(); });
    m_toolBar->addSeparator();
    m_findEdit = new QLineEdit(m_toolBar);
    m_findEdit->setObjectName(u"findEdit"_s);
    m_findEdit->setPlaceholderText(u"Hledat"_s);
    m_findEdit->setClearButtonEnabled(true);
    m_findEdit->setMaximumWidth(140);
    m_toolBar->addWidget(m_findEdit);
    connect(m_findEdit, &QLineEdit::returnPressed, this, [this] { find(m_findEdit->text()); });
    add(u"actionFind"_s, u"edit-find"_s, u"Najít"_s, [this] { findFromKeyboard(); },
        {QKeySequence::Find});
    add(u"actionFindNext"_s, u"go-down"_s, u"Najít další"_s, [this] { find(m_findEdit->text()); },
        {QKeySequence::FindNext})
        ->setVisible(false);
    m_toolBar->addSeparator();
    add(u"actionFirst"_s, u"go-first"_s, u"První strana"_s, [this] { firstPage(); },
        {QKeySequence(Qt::Key_Home), QKeySequence(Qt::CTRL | Qt::Key_Home)});
    add(u"actionPrior"_s, u"go-previous"_s, u"Předchozí strana"_s, [this] { priorPage(); },
        {QKeySequence(Qt::Key_PageUp)});
    m_pageEdit = new QLineEdit(m_toolBar);
    m_pageEdit->setObjectName(u"pageEdit"_s);
    m_pageEdit->setMaximumWidth(50);
    // With a validator the line edit emits returnPressed only for acceptable input, so the slot
    // below gets a number of at least 1. Numbers past the last page are left to the clamp in
    // setCurrentPage.
    m_pageEdit->setValidator(new QIntValidator(1, 1000000, m_pageEdit));
    m_toolBar->addWidget(m_pageEdit);
    // People count pages from 1, the code from 0: typing 3 opens page 2.
    connect(m_pageEdit, &QLineEdit::returnPressed, this,
            [this] { setCurrentPage(m_pageEdit->text().toInt() - 1); });
    m_pageLabel = new QLabel(m_toolBar);
    m_toolBar->addWidget(m_pageLabel);
    add(u"actionNext"_s, u"go-next"_s, u"Další strana"_s, [this] { nextPage(); },
        {QKeySequence(Qt::Key_PageDown)});
    add(u"actionLast"_s, u"go-last"_s, u"Poslední strana"_s, [this] { lastPage(); },
        {QKeySequence(Qt::Key_End), QKeySequence(Qt::CTRL | Qt::Key_End)});
    m_toolBar->addSeparator();
    add(u"actionClose"_s, u"window-close"_s, u"Zavřít"_s, [this] { close(); },
        {QKeySequence(Qt::Key_Escape)});

    // The host's own buttons have a bar of their own: when the window is too narrow for both
    // bars in one row it goes to the next row, so that they never hide in an overflow menu.
    m_programBar = addToolBar(u"Program"_s);
    m_programBar->setObjectName(u"programToolBar"_s);
    m_programBar->setMovable(false);

    m_thumbnails = new QListWidget;
    m_thumbnails->setObjectName(u"thumbnails"_s);
    m_thumbnails->setViewMode(QListView::ListMode);
    // The room an A4 page of 210 x 297 mm takes as a thumbnail, at about 3.78 page pixels per
    // millimetre: 119 x 168 pixels.
    m_thumbnails->setIconSize(
        QSize(int(210 * 3.78 * thumbnailZoom), int(297 * 3.78 * thumbnailZoom)));
    // The row is -1 when nothing is selected, which must not be taken for a page.
    connect(m_thumbnails, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0)
            setCurrentPage(row);
    });

    m_view = new PageView(*this);
    m_scroll = new QScrollArea;
    m_scroll->setObjectName(u"pageScroll"_s);
    // The scroll area takes ownership of the view. It is not told to resize its widget, so the
    // view keeps the size that updateSize gives it.
    m_scroll->setWidget(m_view);
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setBackgroundRole(QPalette::Dark);

    auto* splitter = new QSplitter;
    splitter->addWidget(m_thumbnails);
    splitter->addWidget(m_scroll);
    // The thumbnails start 180 px wide and keep their width when the window is resized; a
    // maximum width on the list instead would leave an empty strip beside it in the pane.
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({180, 720});
    setCentralWidget(splitter);
    m_warningsNotice = new WarningsNotice(this);
    statusBar()->addPermanentWidget(m_warningsNotice);
    m_warningsNotice->setWarnings(m_report.warnings());
    resize(900, 700);
}

int PreviewWindow::pageCount() const {
    return m_report.pages().count();
}

// Each zoom change passes through here, so m_zoom stays between 0.1 and 8: a typed 1000 % becomes
// 800 %. PageView divides by the zoom, so it must never be 0.
void PreviewWindow::setZoom(double zoom) {
    m_zoom = std::clamp(zoom, 0.1, 8.0);
    m_view->updateSize();
    showZoom();
}

// Writes the zoom actually in force, after clamping, into the box and for two seconds into the
// status bar.
void PreviewWindow::showZoom() {
    const QString text = QString::number(qRound(m_zoom * 100)) + u" %"_s;
    m_zoomBox->setEditText(text);
    statusBar()->showMessage(text, 2000);
}

void PreviewWindow::findFromKeyboard() {
    // The first press goes to the find field; with a text there it also finds.
    if (!m_findEdit->hasFocus()) {
        m_findEdit->setFocus(Qt::ShortcutFocusReason);
        m_findEdit->selectAll();
        return;
    }
    find(m_findEdit->text());
}

// Puts the host's bar on a row of its own when both do not fit side by side. With bars 700 and 250
// wide, 962 pixels are needed with the 12 spare, so a window 900 wide gets two rows. An empty bar
// is left where it is.
void PreviewWindow::fitToolBars() {
    if (!m_programBar || m_programBar->actions().isEmpty())
        return;
    const int needed = m_toolBar->sizeHint().width() + m_programBar->sizeHint().width() + 12;
    const bool ownRow = needed > width();
    // Resize events come in quick succession; the layout is touched only when the answer changes,
    // which also keeps a second break from being inserted.
    if (ownRow == m_programBarOwnRow)
        return;
    m_programBarOwnRow = ownRow;
    if (ownRow)
        insertToolBarBreak(m_programBar);
    else
        removeToolBarBreak(m_programBar);
}

void PreviewWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    fitToolBars();
}

void PreviewWindow::zoomToPageWidth() {
    if (pageCount() == 0)
        return;
    // The 20 stands for PageView's border on both sides. With a viewport 824 wide and a page of
    // 800, (824 - 4) / 820 gives zoom 1.
    const double width = m_report.pages().page(currentPage())->width + 20;
    setZoom((m_scroll->viewport()->width() - 4) / width);
}

void PreviewWindow::zoomWholePage() {
    if (pageCount() == 0)
        return;
    auto page = m_report.pages().page(currentPage());
    // The tighter direction decides. In a viewport of 824 x 564 a page of 800 x 1100 allows 1
    // across and 560 / 1120 = 0.5 down, so the zoom is 0.5.
    setZoom(std::min((m_scroll->viewport()->width() - 4) / (page->width + 20),
                     (m_scroll->viewport()->height() - 4) / (page->height + 20)));
}

// The one place that sets the current page. It updates the controls and the view even when the
// number stays the same, because the contents may be new; refresh relies on that. Scrolling to the
// top and pageChanged are kept for a real change.
void PreviewWindow::setCurrentPage(int page) {
    // Without pages pageCount() - 1 is -1, and std::clamp needs an upper bound not below the lower
    // one; the inner max makes the result page 0.
    page = std::clamp(page, 0, std::max(0, pageCount() - 1));
    const bool changed = page != m_page;
    m_page = page;
    updateControls();
    m_view->updateSize();
    if (changed) {
        m_scroll->verticalScrollBar()->setValue(0);
        emit pageChanged(m_page);
    }
}

void PreviewWindow::updateControls() {
    // An empty report shows "0 / 0", although m_page is 0 there as well.
    m_pageEdit->setText(QString::number(pageCount() ? m_page + 1 : 0));
    m_pageLabel->setText(u" / "_s + QString::number(pageCount()) + u" "_s);
    if (m_thumbnails->currentRow() != m_page && m_page < m_thumbnails->count()) {
        // Selecting the row would otherwise emit currentRowChanged and call setCurrentPage again
        // from within itself.
        const QSignalBlocker block(m_thumbnails);
        m_thumbnails->setCurrentRow(m_page);
    }
}

// Draws every page anew, so the cost grows with the length of the report. Signals are blocked
// because filling the list may change its current row, which would move the view to another page.
void PreviewWindow::rebuildThumbnails() {
    const QSignalBlocker block(m_thumbnails);
    m_thumbnails->clear();
    for (int i = 0; i < pageCount(); ++i) {
        auto* item = new QListWidgetItem(thumbnail(m_report.pages(), i), QString::number(i + 1));
        m_thumbnails->addItem(item);
    }
}

// Brings the window up to date after the report's pages were loaded, replaced or prepared anew.
// The thumbnails come before setCurrentPage, which selects a row among them.
void PreviewWindow::refresh() {
    m_warningsNotice->setWarnings(m_report.warnings());
    rebuildThumbnails();
    // The old indices may point at other items now. A repeated search starts at the first page
    // again.
    m_foundPage = m_foundIndex = -1;
    // Clamps the old page to the new count: on page 9 of a report that now has 4 pages, the view
    // goes to page 3.
    setCurrentPage(m_page);
    m_view->updateSize();
}

// Looks for the text in the text items, ignoring case, page by page in drawing order. The same
// text again continues behind the last hit: after item 5 of page 2 it goes on with item 6. A new
// text or fromStart begins at the first item. There is no wrapping within a call, but a failed
// search resets the position, so the next one starts from the top.
bool PreviewWindow::find(const QString& text, bool fromStart) {
    if (text.isEmpty())
        return false;
    if (fromStart || text != m_lastFind) {
        m_foundPage = 0;
        m_foundIndex = -1;
    }
    m_lastFind = text;
    int startPage = std::max(0, m_foundPage);
    int startIndex = m_foundIndex + 1;
    for (int p = startPage; p < pageCount(); ++p) {
        auto page = m_report.pages().page(p);
        // The start index applies to the first page searched; later pages are searched from item
        // 0.
        for (int i = p == startPage ? startIndex : 0; i < int(page->items.size()); ++i) {
            const PageItem& it = page->items[size_t(i)];
            if (it.kind == ItemKind::Text && it.text.contains(text, Qt::CaseInsensitive)) {
                m_foundPage = p;
                m_foundIndex = i;
                // This has to come before ensureVisible, since it resizes the view for the new
                // page and scrolls to the top.
                setCurrentPage(p);
                const double z = m_zoom;
                // Item positions are in page pixels; scaling and adding the border of 10 gives the
                // position in the view.
                m_scroll->ensureVisible(int(it.x * z) + 10, int(it.y * z) + 10, 50, 50);
                m_view->update();
                statusBar()->clearMessage();
                return true;
            }
        }
    }
    m_foundPage = m_foundIndex = -1;
    m_view->update();
    statusBar()->showMessage(u"Text nenalezen: "_s + text);
    return false;
}

// Gives the index of the item a click at this point of the view means, or -1 for none. If text 4
// lies under shape 7 and neither has a cursor, the answer is 4; if item 2 there has one, it is 2.
int PreviewWindow::itemAt(const QPointF& viewPos) const {
    if (pageCount() == 0)
        return -1;
    const QPointF p = m_view->toPage(viewPos);
    auto page = m_report.pages().page(currentPage());
    // The object drawn last is on top, but an object that carries a cursor (a value that can
    // be clicked) wins over everything drawn over it, and a text over shapes and frames.
    int top = -1, text = -1;
    for (int i = int(page->items.size()) - 1; i >= 0; --i) {
        const PageItem& it = page->items[size_t(i)];
        // Lines are never hit; other items count with their whole rectangle, filled or not.
        if (it.kind == ItemKind::Line || !QRectF(it.x, it.y, it.w, it.h).contains(p))
            continue;
        if (it.cursor != 0)
            return i;
        if (text < 0 && it.kind == ItemKind::Text && !it.text.isEmpty())
            text = i;
        if (top < 0)
            top = i;
    }
    return text >= 0 ? text : top;
}

// Called by PageView with an index from itemAt, so it refers to the current page. Handlers get a
// copy of the item, and a change to it reaches the page only when modified is set.
void PreviewWindow::handleClick(int index, QMouseEvent* event, bool doubleClick) {
    auto page = m_report.pages().page(currentPage());
    ClickEvent e;
    e.item = page->items[size_t(index)];
    e.page = currentPage();
    e.index = index;
    e.button = event->button();
    e.modifiers = event->modifiers();
    e.globalPos = event->globalPosition().toPoint();
    // The object's own handler in the report's script first, then the host's.
    if (event->button() == Qt::LeftButton)
        e.modified = m_report.objectEvent(
            doubleClick ? Layout::ObjectEvent::DoubleClick : Layout::ObjectEvent::Click, e.item);
    // The host hears of single clicks only, but of any mouse button, while the script above gets
    // the left one.
    if (onClickObject && !doubleClick)
        onClickObject(e);
    if (!e.modified)
        return;
    // The page may have been replaced meanwhile (the handler may prepare anew): look again.
    if (e.page < pageCount()) {
        // The page is copied, changed in one item and put back as a whole, because pages are
        // exchanged through replace. Both bounds are checked first, as the new report may have
        // fewer pages or items.
        PreparedPage changed = *m_report.pages().page(e.page);
        if (e.index < int(changed.items.size())) {
            changed.items[size_t(e.index)] = e.item;
            m_report.pages().replace(e.page, std::move(changed));
        }
    }
    // Needed even if nothing was written back, since a handler may have prepared other pages.
    refresh();
}

// Lets a WriteError through to the caller; saveAs is the variant that reports it to the user.
void PreviewWindow::savePages(const QString& path) {
    m_report.savePreparedPages(path);
}

// On failure the thumbnails, the current page and the search position are left alone and false is
// returned; telling the user is up to the caller.
bool PreviewWindow::loadPages(const QString& path) {
    const bool ok = m_report.loadPreparedPages(path);
    if (ok)
        refresh();
    return ok;
}

void PreviewWindow::exportPdf(const QString& path) {
    m_report.exportPdf(path); // without a progress callback nothing cancels it
}

void PreviewWindow::exportHtml(const QString& path) {
    m_report.exportHtml(path);
}

void PreviewWindow::exportXlsx(const QString& path) {
    // Numbers and dates by the display formats of the template's memos.
    XlsxOptions options;
    // Called with an object's name; without a template object of that name there is no format to
    // give.
    options.formatOf = [this](const QString& name) -> std::optional<DisplayFormat> {
        if (const ReportObject* o = m_report.findObject(name))
            return o->format;
        return std::nullopt;
    };
    engine::exportXlsx(m_report.pages(), path, options);
}

bool PreviewWindow::print(QPrinter& printer, int fromPage, int toPage) {
    return printPages(m_report.pages(), printer, fromPage, toPage);
}

QPrinter& PreviewWindow::printer() {
    // One printer for the window: what the page setup chose is what the print uses.
    if (!m_printer) {
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        // Done just once, when the printer is created, so the template's settings do not overwrite
        // what was chosen in the page setup later.
        configurePrinter(*m_printer, m_report.reportTemplate().attributes);
    }
    return *m_printer;
}

void PreviewWindow::pageSetupWithDialog() {
    QPrinter& p = printer();
    if (p.outputFormat() == QPrinter::NativeFormat) {
        QPageSetupDialog dialog(&p, this);
        dialog.setObjectName(u"pageSetupDialog"_s);
        dialog.exec();
        return;
    }
    // Without a printer of the system (printing into a file) the platform's dialog refuses:
    // paper, orientation and margins are chosen here.
    QDialog dialog(this);
    dialog.setObjectName(u"pageSetupDialog"_s);
    dialog.setWindowTitle(u"Vzhled stránky"_s);
    auto* form = new QFormLayout(&dialog);
    auto* paper = new QComboBox(&dialog);
    paper->setObjectName(u"paperSize"_s);
    for (QPageSize::PageSizeId id : {QPageSize::A4, QPageSize::A3, QPageSize::A5, QPageSize::B5,
                                     QPageSize::Letter, QPageSize::Legal})
        paper->addItem(QPageSize::name(id), int(id));
    // findData gives -1 for a size that is not in the list; the max then selects the first entry,
    // A4.
    paper->setCurrentIndex(std::max(0, paper->findData(int(p.pageLayout().pageSize().id()))));
    form->addRow(u"Papír"_s, paper);
    auto* orientation = new QComboBox(&dialog);
    orientation->setObjectName(u"orientation"_s);
    orientation->addItem(u"na výšku"_s, int(QPageLayout::Portrait));
    orientation->addItem(u"na šířku"_s, int(QPageLayout::Landscape));
    orientation->setCurrentIndex(p.pageLayout().orientation() == QPageLayout::Landscape ? 1 : 0);
    form->addRow(u"Orientace"_s, orientation);
    const QMarginsF margins = p.pageLayout().margins(QPageLayout::Millimeter);
    QDoubleSpinBox* sides[4];
    // Names, values and spin boxes share one order: left, top, right, bottom. The QMarginsF built
    // at the end takes its arguments in that order too.
    const char16_t* names[] = {u"Levý okraj (mm)", u"Horní okraj (mm)", u"Pravý okraj (mm)",
                               u"Dolní okraj (mm)"};
    const double values[] = {margins.left(), margins.top(), margins.right(), margins.bottom()};
    for (int i = 0; i < 4; ++i) {
        sides[i] = new QDoubleSpinBox(&dialog);
        sides[i]->setRange(0, 100);
        sides[i]->setDecimals(1);
        sides[i]->setValue(values[i]);
        form->addRow(QString::fromUtf16(names[i]), sides[i]);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Cancel)->setText(u"storno"_s);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The widgets belong to the dialog, which lives until the end of the method, so they can still
    // be read after exec has returned.
    p.setPageLayout(QPageLayout(
        QPageSize(QPageSize::PageSizeId(paper->currentData().toInt())),
        QPageLayout::Orientation(orientation->currentData().toInt()),
        QMarginsF(sides[0]->value(), sides[1]->value(), sides[2]->value(), sides[3]->value()),
        QPageLayout::Millimeter));
}

void PreviewWindow::printWithDialog() {
    QPrinter& printer = this->printer();
    QPrintDialog dialog(&printer, this);
    // Even an empty report gets the range 1 to 1, so that the maximum is never below the minimum.
    dialog.setMinMax(1, std::max(1, pageCount()));
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Both stay 0 unless the user chose a page range; the printer's own values count from 1.
    int from = 0, to = 0;
    if (printer.printRange() == QPrinter::PageRange) {
        from = printer.fromPage();
        to = printer.toPage();
    }
    if (!print(printer, from, to))
        reportFailure(u"Sestavu se nepodařilo vytisknout."_s);
}

void PreviewWindow::saveWithDialog() {
    const QString path = QFileDialog::getSaveFileName(this, u"Uložit náhled"_s, QString(),
                                                      u"Připravená sestava (*.fp3)"_s);
    if (!path.isEmpty())
        saveAs(path);
}

// Saves and turns a failed write into a message with the reason and a false result, so callers
// need not catch anything for it.
bool PreviewWindow::saveAs(const QString& path) {
    try {
        savePages(path);
    } catch (const WriteError& error) {
        reportFailure(u"Soubor %1 se nepodařilo uložit: %2"_s.arg(path, error.reason()));
        return false;
    }
    return true;
}

void PreviewWindow::loadWithDialog() {
    const QString path = QFileDialog::getOpenFileName(this, u"Otevřít náhled"_s, QString(),
                                                      u"Připravená sestava (*.fp3)"_s);
    // An empty path means the dialog was cancelled, which is no failure and gives no message.
    if (!path.isEmpty() && !loadPages(path))
        reportFailure(u"Soubor %1 se nepodařilo otevřít."_s.arg(path));
}

namespace {

// Indexed by the value of ExportTarget::Format, so the order has to follow that enum. exportTarget
// also tests how these strings begin.
const char16_t* const exportFilters[] = {u"PDF (*.pdf)", u"HTML (*.html)", u"XLSX (*.xlsx)"};

} // namespace

// Without a format the dialog offers all three filters, joined with ";;", else just the one asked
// for. The dialog writes the selected filter back into filter, which decides the format if the
// file name does not.
void PreviewWindow::exportWithDialog(std::optional<ExportTarget::Format> format) {
    QString filters;
    for (const char16_t* f : exportFilters)
        filters += (filters.isEmpty() ? u""_s : u";;"_s) + QString::fromUtf16(f);
    QString filter =
        format ? QString::fromUtf16(exportFilters[static_cast<int>(*format)]) : QString();
    const QString path = QFileDialog::getSaveFileName(this, u"Export"_s, QString(),
                                                      format ? filter : filters, &filter);
    if (path.isEmpty())
        return;
    exportTo(exportTarget(path, filter));
}

// Writes the file in the target's format. False means that no complete export was made, either
// because the user stopped it or because writing failed; a failure has then been reported already.
bool PreviewWindow::exportTo(const ExportTarget& target) {
    try {
        switch (target.format) {
        case ExportTarget::Format::Html:
            exportHtml(target.path);
            break;
        case ExportTarget::Format::Xlsx:
            exportXlsx(target.path);
            break;
        case ExportTarget::Format::Pdf: {
            // A long report takes a while: its pages count up in a progress box that stops it.
            QProgressDialog progress(u"Export do PDF…"_s, u"storno"_s, 0, pageCount(), this);
            progress.setObjectName(u"exportProgress"_s);
            progress.setWindowTitle(windowTitle());
            progress.setWindowModality(Qt::WindowModal);
            progress.setMinimumDuration(500);
            PdfOptions options;
            QElapsedTimer shown;
            // Captures local variables by reference, which is possible because it is called only
            // while exportPdf below is running. Returning false stops the export.
            options.progress = [&progress, &shown](int page) {
                progress.setValue(page);
                // The box shows only after a while; "storno" is heard from the first page on.
                if (!shown.isValid() || shown.elapsed() >= 100) {
                    shown.start();
                    QCoreApplication::processEvents();
                }
                return !progress.wasCanceled();
            };
            // False stands for a stop by the user, so a line in the status bar is enough and no
            // warning box opens.
            if (!m_report.exportPdf(target.path, options)) {
                statusBar()->showMessage(u"Export do PDF byl zastaven."_s);
                return false;
            }
            break;
        }
        }
    } catch (const WriteError& error) {
        reportFailure(u"Soubor %1 se nepodařilo uložit: %2"_s.arg(target.path, error.reason()));
        return false;
    }
    return true;
}

// Returns the path of the exported file, or an empty string if none was made. The path comes back
// even when the mail program fails, since the file is there and can be used.
QString PreviewWindow::exportAndMail(ExportTarget::Format format) {
    // The file goes into a folder of its own under the temporary folder, named after the
    // window's title, and stays there for the mail program to read.
    const QString folder = QDir::tempPath() + u"/prehledy-export-"_s +
                           QDateTime::currentDateTime().toString(u"yyyyMMdd-hhmmss-zzz"_s);
    if (!QDir().mkpath(folder)) {
        reportFailure(u"Složku %1 se nepodařilo vytvořit."_s.arg(folder));
        return {};
    }
    QString name = windowTitle().trimmed();
    static const QRegularExpression unsafe(u"[/\\\\:*?\"<>|\\x00-\\x1f]"_s);
    // Characters that file names do not allow on common systems become underscores: "Stock 1/2:
    // May" gives "Stock 1_2_ May". The slash matters most, as it would name a subfolder.
    name.replace(unsafe, u"_"_s);
    // These names would mean no file at all or a folder, so a fixed name takes their place.
    if (name.isEmpty() || name == u"." || name == u"..")
        name = u"sestava"_s;
    const ExportTarget target = exportTarget(
        folder + u'/' + name, QString::fromUtf16(exportFilters[static_cast<int>(format)]));
    if (!exportTo(target))
        return {};
    // With no mailSender set, the result is -1 and is reported like a failed hand-over.
    const int result = mailSender ? mailSender(name, target.path) : -1;
    if (result != 0)
        reportFailure(u"Soubor %1 se nepodařilo předat poštovnímu programu (%2)."_s.arg(
            target.path, QString::number(result)));
    return target.path;
}

// Settles format and path from a typed name. A known suffix wins over the filter: "a.htm" is HTML
// even under the PDF filter. Otherwise the filter decides, and PDF is the default. A suffix is
// added only when there is none, so "a" under the XLSX filter becomes "a.xlsx", while "a.txt"
// keeps its name.
ExportTarget exportTarget(const QString& path, const QString& filter) {
    using Format = ExportTarget::Format;
    const QString suffix = QFileInfo(path).suffix().toLower();
    ExportTarget target{Format::Pdf, path};
    if (suffix == u"html" || suffix == u"htm")
        target.format = Format::Html;
    else if (suffix == u"xlsx")
        target.format = Format::Xlsx;
    else if (suffix == u"pdf")
        target.format = Format::Pdf;
    else if (filter.startsWith(u"HTML"_s))
        target.format = Format::Html;
    else if (filter.startsWith(u"XLSX"_s))
        target.format = Format::Xlsx;
    if (suffix.isEmpty())
        target.path += target.format == Format::Html   ? u".html"_s
                       : target.format == Format::Xlsx ? u".xlsx"_s
                                                       : u".pdf"_s;
    return target;
}

// The status bar message has no timeout, so the text can still be read after the box is closed.
void PreviewWindow::reportFailure(const QString& text) {
    statusBar()->showMessage(text);
    QMessageBox::warning(this, windowTitle(), text);
}

// Shows the window, and if modal returns only after it was closed. The host's onPreview hook runs
// once, before the first showing.
void PreviewWindow::showPreview(bool modal, bool maximized) {
    if (!m_hooked) {
        // Set before the call, so a hook that itself shows the preview does not start the hook
        // again.
        m_hooked = true;
        if (onPreview)
            onPreview(*this);
    }
    m_modal = modal;
    setWindowModality(modal ? Qt::ApplicationModal : Qt::NonModal);
    if (maximized)
        showMaximized();
    else
        show();
    if (modal) {
        // A loop of its own keeps events running while the caller waits; closed, emitted by
        // closeEvent, ends it.
        QEventLoop loop;
        connect(this, &PreviewWindow::closed, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::DialogExec);
        m_modal = false;
        // Puts the window back to non-modal, ready for a later showing of either kind.
        setWindowModality(Qt::NonModal);
    }
}

void PreviewWindow::closeEvent(QCloseEvent* event) {
    QMainWindow::closeEvent(event);
    // A refused close leaves the window open, so closed must not be emitted then, or a modal
    // showPreview would return too early.
    if (event->isAccepted())
        emit closed();
}

} // namespace engine::preview
