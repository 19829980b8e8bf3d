#include "engine/preview/preview_window.h"

#include "engine/export/painter.h"
#include "engine/export/xlsxexport.h"
#include "engine/preview/page_view.h"
#include "engine/preview/printing.h"
#include "engine/preview/warnings_notice.h"
#include "engine/write_error.h"

#include <QAction>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace engine::preview {
namespace {

constexpr double thumbnailZoom = 0.15;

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
    setAttribute(Qt::WA_DeleteOnClose, false);
    build();
    refresh();
}

PreviewWindow::~PreviewWindow() = default;

QAction* PreviewWindow::action(const QString& objectName) const {
    return findChild<QAction*>(objectName);
}

void PreviewWindow::build() {
    m_toolBar = addToolBar(u"Náhled"_s);
    m_toolBar->setObjectName(u"previewToolBar"_s);
    m_toolBar->setMovable(false);
    auto add = [this](const QString& name, const QString& text, auto slot) {
        QAction* a = m_toolBar->addAction(text);
        a->setObjectName(name);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    add(u"actionPrint"_s, u"Tisk"_s, [this] { printWithDialog(); });
    add(u"actionLoad"_s, u"Otevřít"_s, [this] { loadWithDialog(); });
    add(u"actionSave"_s, u"Uložit"_s, [this] { saveWithDialog(); });
    add(u"actionExport"_s, u"Export"_s, [this] { exportWithDialog(); });
    m_toolBar->addSeparator();
    add(u"actionZoomIn"_s, u"+"_s, [this] { setZoom(m_zoom * 1.25); });
    add(u"actionZoomOut"_s, u"−"_s, [this] { setZoom(m_zoom / 1.25); });
    add(u"actionPageWidth"_s, u"Šířka"_s, [this] { zoomToPageWidth(); });
    add(u"actionWholePage"_s, u"Celá strana"_s, [this] { zoomWholePage(); });
    m_toolBar->addSeparator();
    m_findEdit = new QLineEdit(m_toolBar);
    m_findEdit->setObjectName(u"findEdit"_s);
    m_findEdit->setPlaceholderText(u"Hledat"_s);
    m_findEdit->setMaximumWidth(140);
    m_toolBar->addWidget(m_findEdit);
    connect(m_findEdit, &QLineEdit::returnPressed, this, [this] { find(m_findEdit->text()); });
    add(u"actionFind"_s, u"Najít"_s, [this] { find(m_findEdit->text()); });
    m_toolBar->addSeparator();
    add(u"actionFirst"_s, u"|<"_s, [this] { firstPage(); });
    add(u"actionPrior"_s, u"<"_s, [this] { priorPage(); });
    m_pageEdit = new QLineEdit(m_toolBar);
    m_pageEdit->setObjectName(u"pageEdit"_s);
    m_pageEdit->setMaximumWidth(50);
    m_pageEdit->setValidator(new QIntValidator(1, 1000000, m_pageEdit));
    m_toolBar->addWidget(m_pageEdit);
    connect(m_pageEdit, &QLineEdit::returnPressed, this,
            [this] { setCurrentPage(m_pageEdit->text().toInt() - 1); });
    m_pageLabel = new QLabel(m_toolBar);
    m_toolBar->addWidget(m_pageLabel);
    add(u"actionNext"_s, u">"_s, [this] { nextPage(); });
    add(u"actionLast"_s, u">|"_s, [this] { lastPage(); });
    m_toolBar->addSeparator();
    add(u"actionClose"_s, u"Zavřít"_s, [this] { close(); });

    m_thumbnails = new QListWidget;
    m_thumbnails->setObjectName(u"thumbnails"_s);
    m_thumbnails->setViewMode(QListView::ListMode);
    m_thumbnails->setIconSize(
        QSize(int(210 * 3.78 * thumbnailZoom), int(297 * 3.78 * thumbnailZoom)));
    m_thumbnails->setMaximumWidth(180);
    connect(m_thumbnails, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0)
            setCurrentPage(row);
    });

    m_view = new PageView(*this);
    m_scroll = new QScrollArea;
    m_scroll->setObjectName(u"pageScroll"_s);
    m_scroll->setWidget(m_view);
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setBackgroundRole(QPalette::Dark);

    auto* splitter = new QSplitter;
    splitter->addWidget(m_thumbnails);
    splitter->addWidget(m_scroll);
    splitter->setStretchFactor(1, 1);
    setCentralWidget(splitter);
    m_warningsNotice = new WarningsNotice(this);
    statusBar()->addPermanentWidget(m_warningsNotice);
    m_warningsNotice->setWarnings(m_report.warnings());
    resize(900, 700);
}

int PreviewWindow::pageCount() const {
    return m_report.pages().count();
}

void PreviewWindow::setZoom(double zoom) {
    m_zoom = std::clamp(zoom, 0.1, 8.0);
    m_view->updateSize();
    statusBar()->showMessage(QString::number(qRound(m_zoom * 100)) + u" %"_s);
}

void PreviewWindow::zoomToPageWidth() {
    if (pageCount() == 0)
        return;
    const double width = m_report.pages().page(currentPage())->width + 20;
    setZoom((m_scroll->viewport()->width() - 4) / width);
}

void PreviewWindow::zoomWholePage() {
    if (pageCount() == 0)
        return;
    auto page = m_report.pages().page(currentPage());
    setZoom(std::min((m_scroll->viewport()->width() - 4) / (page->width + 20),
                     (m_scroll->viewport()->height() - 4) / (page->height + 20)));
}

void PreviewWindow::setCurrentPage(int page) {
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
    m_pageEdit->setText(QString::number(pageCount() ? m_page + 1 : 0));
    m_pageLabel->setText(u" / "_s + QString::number(pageCount()) + u" "_s);
    if (m_thumbnails->currentRow() != m_page && m_page < m_thumbnails->count()) {
        const QSignalBlocker block(m_thumbnails);
        m_thumbnails->setCurrentRow(m_page);
    }
}

void PreviewWindow::rebuildThumbnails() {
    const QSignalBlocker block(m_thumbnails);
    m_thumbnails->clear();
    for (int i = 0; i < pageCount(); ++i) {
        auto* item = new QListWidgetItem(thumbnail(m_report.pages(), i), QString::number(i + 1));
        m_thumbnails->addItem(item);
    }
}

void PreviewWindow::refresh() {
    m_warningsNotice->setWarnings(m_report.warnings());
    rebuildThumbnails();
    m_foundPage = m_foundIndex = -1;
    setCurrentPage(m_page);
    m_view->updateSize();
}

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
        for (int i = p == startPage ? startIndex : 0; i < int(page->items.size()); ++i) {
            const PageItem& it = page->items[size_t(i)];
            if (it.kind == ItemKind::Text && it.text.contains(text, Qt::CaseInsensitive)) {
                m_foundPage = p;
                m_foundIndex = i;
                setCurrentPage(p);
                const double z = m_zoom;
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
    if (onClickObject && !doubleClick)
        onClickObject(e);
    if (!e.modified)
        return;
    // The page may have been replaced meanwhile (the handler may prepare anew): look again.
    if (e.page < pageCount()) {
        PreparedPage changed = *m_report.pages().page(e.page);
        if (e.index < int(changed.items.size())) {
            changed.items[size_t(e.index)] = e.item;
            m_report.pages().replace(e.page, std::move(changed));
        }
    }
    refresh();
}

void PreviewWindow::savePages(const QString& path) {
    m_report.savePreparedPages(path);
}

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
    engine::exportXlsx(m_report.pages(), path);
}

bool PreviewWindow::print(QPrinter& printer, int fromPage, int toPage) {
    return printPages(m_report.pages(), printer, fromPage, toPage);
}

void PreviewWindow::printWithDialog() {
    QPrinter printer(QPrinter::HighResolution);
    configurePrinter(printer, m_report.reportTemplate().attributes);
    QPrintDialog dialog(&printer, this);
    dialog.setMinMax(1, std::max(1, pageCount()));
    if (dialog.exec() != QDialog::Accepted)
        return;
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
    if (!path.isEmpty() && !loadPages(path))
        reportFailure(u"Soubor %1 se nepodařilo otevřít."_s.arg(path));
}

void PreviewWindow::exportWithDialog() {
    QString filter;
    const QString path = QFileDialog::getSaveFileName(
        this, u"Export"_s, QString(), u"PDF (*.pdf);;HTML (*.html);;XLSX (*.xlsx)"_s, &filter);
    if (path.isEmpty())
        return;
    const ExportTarget target = exportTarget(path, filter);
    try {
        switch (target.format) {
        case ExportTarget::Format::Html:
            exportHtml(target.path);
            break;
        case ExportTarget::Format::Xlsx:
            exportXlsx(target.path);
            break;
        case ExportTarget::Format::Pdf:
            exportPdf(target.path);
            break;
        }
    } catch (const WriteError& error) {
        reportFailure(u"Soubor %1 se nepodařilo uložit: %2"_s.arg(target.path, error.reason()));
    }
}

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

void PreviewWindow::reportFailure(const QString& text) {
    statusBar()->showMessage(text);
    QMessageBox::warning(this, windowTitle(), text);
}

void PreviewWindow::showPreview(bool modal, bool maximized) {
    if (!m_hooked) {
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
        QEventLoop loop;
        connect(this, &PreviewWindow::closed, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::DialogExec);
        m_modal = false;
        setWindowModality(Qt::NonModal);
    }
}

void PreviewWindow::closeEvent(QCloseEvent* event) {
    QMainWindow::closeEvent(event);
    if (event->isAccepted())
        emit closed();
}

} // namespace engine::preview
