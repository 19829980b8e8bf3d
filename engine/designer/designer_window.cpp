/*
 * Builds the report designer's window and turns the user's actions into edits of one shared
 * document. Toolbars, menus and the canvas call methods here, these change the template through
 * m_document.edit(), and the document's signals then refresh the tabs, script, data tree, title
 * and action states. Objects are looked up by name inside an edit, because it works on a copy of
 * the model. Typed script text stays in its editor until commitScript() moves it over, so saving,
 * previewing and closing call that first. designTemplate() runs the window modally and reports
 * whether anything was saved.
 */
#include "engine/designer/designer_window.h"

#include "engine/designer/data_tree.h"
#include "engine/designer/page_canvas.h"
#include "engine/designer/property_grid.h"
#include "engine/designer/template_edits.h"
#include "engine/designer/text_editor.h"
#include "engine/graphics/objects.h"
#include "engine/preview/preview_window.h"
#include "engine/report.h"
#include "engine/template/reader.h"
#include "engine/template/values.h"
#include "engine/template/writer.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyle>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>
#include <QUndoStack>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace engine::designer {
namespace {

// A 20 px icon for the alignment tools: the anchor's line and two boxes put against it.
QIcon alignIcon(Align how) {
    QPixmap pixmap(20, 20);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(QPen(QColor(200, 40, 40), 1.5));
    const QColor box(60, 110, 190);
    auto boxes = [&](QRectF a, QRectF b) {
        p.fillRect(a, box);
        p.fillRect(b, box.lighter(130));
    };
    switch (how) {
    case Align::Left:
        p.drawLine(QPointF(3, 2), QPointF(3, 18));
        boxes({4, 4, 12, 4}, {4, 11, 7, 4});
        break;
    case Align::Right:
        p.drawLine(QPointF(17, 2), QPointF(17, 18));
        boxes({4, 4, 12, 4}, {9, 11, 7, 4});
        break;
    case Align::Top:
        p.drawLine(QPointF(2, 3), QPointF(18, 3));
        boxes({4, 4, 4, 12}, {11, 4, 4, 7});
        break;
    case Align::Bottom:
        p.drawLine(QPointF(2, 17), QPointF(18, 17));
        boxes({4, 4, 4, 12}, {11, 9, 4, 7});
        break;
    case Align::HCenter:
        p.drawLine(QPointF(10, 2), QPointF(10, 18));
        // Both boxes share the centre line at 10: the first spans 4 to 16, the second 6.5 to 13.5.
        boxes({4, 4, 12, 4}, {6.5, 11, 7, 4});
        break;
    case Align::VCenter:
        p.drawLine(QPointF(2, 10), QPointF(18, 10));
        boxes({4, 4, 4, 12}, {11, 6.5, 4, 7});
        break;
    case Align::SameWidth:
        boxes({3, 4, 14, 4}, {3, 12, 14, 4});
        break;
    case Align::SameHeight:
        boxes({4, 3, 4, 14}, {12, 3, 4, 14});
        break;
    case Align::SameSize:
        boxes({3, 3, 6, 6}, {11, 11, 6, 6});
        break;
    }
    return QIcon(pixmap);
}

// One alignment tool. The name becomes the action's object name, by which updateActions() finds it
// again, so it must stay unique in the window.
struct AlignTool {
    Align how;
    const char* name;
    QString text;
};

const QList<AlignTool>& alignTools() {
    static const QList<AlignTool> tools = {
        {Align::Left, "alignLeft", u"Zarovnat vlevo"_s},
        {Align::HCenter, "alignHCenter", u"Zarovnat na střed vodorovně"_s},
        {Align::Right, "alignRight", u"Zarovnat vpravo"_s},
        {Align::Top, "alignTop", u"Zarovnat nahoru"_s},
        {Align::VCenter, "alignVCenter", u"Zarovnat na střed svisle"_s},
        {Align::Bottom, "alignBottom", u"Zarovnat dolů"_s},
        {Align::SameWidth, "sameWidth", u"Stejná šířka"_s},
        {Align::SameHeight, "sameHeight", u"Stejná výška"_s},
        {Align::SameSize, "sameSize", u"Stejná velikost"_s},
    };
    return tools;
}

QString bandKindKey(BandKind kind) {
    return bandClassName(kind).mid(4);
}

QString objectKindKey(NewObject kind) {
    switch (kind) {
    case NewObject::Memo:
        return u"Memo"_s;
    case NewObject::Line:
        return u"Line"_s;
    case NewObject::Shape:
        return u"Shape"_s;
    case NewObject::Picture:
        return u"Picture"_s;
    case NewObject::Barcode:
        return u"Barcode"_s;
    case NewObject::Chart:
        return u"Chart"_s;
    }
    return {};
}

} // namespace

// The template is loaded before build(), because the widgets take their first contents from the
// document. A TemplateError from load() leaves the constructor before any widget is built, and
// designTemplate() catches it.
DesignerWindow::DesignerWindow(DesignInput input, QWidget* parent)
    : QDialog(parent), m_input(std::move(input)) {
    setObjectName(u"designer"_s);
    engine::graphics::registerObjects();
    m_document.load(m_input.templatePath);
    build();
    askPictureFile = [this] {
        return QFileDialog::getOpenFileName(this, u"Obrázek"_s, QString(),
                                            u"Obrázky (*.png *.jpg *.jpeg *.bmp *.gif)"_s);
    };
}

DesignerWindow::~DesignerWindow() = default;

void DesignerWindow::build() {
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    resize(1280, 860);

    // Makes an action owned by the window and adds it to the window as well as to the bar. Adding
    // it to the window lets shortcuts work for actions without a button, such as selectAll, and
    // the object name lets action() find them.
    auto act = [this](QToolBar* bar, const QString& name, const QString& text,
                      const QKeySequence& key, auto slot, const QIcon& icon = {}) {
        auto* a = new QAction(icon, text, this);
        a->setObjectName(name);
        a->setShortcut(key);
        a->setShortcutContext(Qt::WindowShortcut);
        a->setToolTip(key.isEmpty() ? text : text + u" ("_s + key.toString() + u")"_s);
        connect(a, &QAction::triggered, this, slot);
        addAction(a);
        if (bar)
            bar->addAction(a);
        return a;
    };

    m_tools = new QToolBar;
    m_tools->setIconSize(QSize(20, 20));
    m_tools->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    QStyle* st = style();
    act(
        m_tools, u"newReport"_s, u"Nová sestava"_s, QKeySequence::New, [this] { newReport(); },
        st->standardIcon(QStyle::SP_FileIcon));
    act(
        m_tools, u"save"_s, u"Uložit"_s, QKeySequence::Save, [this] { save(); },
        st->standardIcon(QStyle::SP_DialogSaveButton));
    act(
        m_tools, u"preview"_s, u"Náhled"_s, QKeySequence(Qt::CTRL | Qt::Key_P),
        [this] { showPreview(); }, st->standardIcon(QStyle::SP_FileDialogContentsView));
    m_tools->addSeparator();
    // Fixed texts on the buttons; what would be undone or redone shows as their tool tips.
    QUndoStack& stack = m_document.undoStack();
    QAction* undo = act(
        nullptr, u"undo"_s, u"Zpět"_s, QKeySequence::Undo, [&stack] { stack.undo(); },
        st->standardIcon(QStyle::SP_ArrowBack));
    QAction* redo = act(
        nullptr, u"redo"_s, u"Znovu"_s, QKeySequence::Redo, [&stack] { stack.redo(); },
        st->standardIcon(QStyle::SP_ArrowForward));
    redo->setShortcuts({QKeySequence::Redo, QKeySequence(Qt::CTRL | Qt::Key_Y)});
    // The stack's signals report changes only, so the state of the empty stack is set by hand.
    undo->setEnabled(false);
    redo->setEnabled(false);
    connect(&stack, &QUndoStack::canUndoChanged, undo, &QAction::setEnabled);
    connect(&stack, &QUndoStack::canRedoChanged, redo, &QAction::setEnabled);
    connect(&stack, &QUndoStack::undoTextChanged, undo,
            [undo](const QString& text) { undo->setToolTip(u"Zpět: "_s + text); });
    connect(&stack, &QUndoStack::redoTextChanged, redo,
            [redo](const QString& text) { redo->setToolTip(u"Znovu: "_s + text); });
    m_tools->addAction(undo);
    m_tools->addAction(redo);
    m_tools->addSeparator();
    auto plain = [](QToolBar* bar) {
        bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
        return bar;
    };
    auto* edits = plain(new QToolBar);
    act(edits, u"cut"_s, u"Vyjmout"_s, QKeySequence::Cut, [this] { cutSelection(); });
    act(edits, u"copy"_s, u"Kopírovat"_s, QKeySequence::Copy, [this] { copySelection(); });
    act(edits, u"paste"_s, u"Vložit"_s, QKeySequence::Paste, [this] { paste(); });
    act(edits, u"delete"_s, u"Smazat"_s, QKeySequence::Delete, [this] { deleteSelection(); });
    act(nullptr, u"selectAll"_s, u"Vybrat vše"_s, QKeySequence::SelectAll, [this] { selectAll(); });
    act(nullptr, u"toFront"_s, u"Dopředu"_s, {}, [this] { bringToFront(true); });
    act(nullptr, u"toBack"_s, u"Dozadu"_s, {}, [this] { bringToFront(false); });

    auto* aligns = new QToolBar;
    aligns->setIconSize(QSize(20, 20));
    for (const AlignTool& t : alignTools()) {
        const Align how = t.how;
        act(
            aligns, QString::fromLatin1(t.name), t.text, {}, [this, how] { align(int(how)); },
            alignIcon(how));
    }

    m_insert = plain(new QToolBar);
    auto* bandMenu = new QMenu(this);
    for (BandKind kind : bandKinds()) {
        auto* a = bandMenu->addAction(bandKindCaption(kind), this, [this, kind] { addBand(kind); });
        a->setObjectName(u"insertBand_"_s + bandKindKey(kind));
        addAction(a);
    }
    auto* bandButton = new QToolButton;
    bandButton->setText(u"Vložit pás"_s);
    bandButton->setObjectName(u"insertBand"_s);
    bandButton->setMenu(bandMenu);
    bandButton->setPopupMode(QToolButton::InstantPopup);
    m_insert->addWidget(bandButton);
    // A tool puts its object where the person then clicks (Escape gives up).
    for (NewObject kind : newObjectKinds())
        act(m_insert, u"insertObject_"_s + objectKindKey(kind), newObjectCaption(kind), {},
            [this, kind] { armObject(int(kind)); });
    act(m_insert, u"insertPage"_s, u"Nová stránka"_s, {}, [this] {
        m_document.edit(u"Nová stránka"_s,
                        [](Template& t) { t.pages.push_back(newPage(uniqueName(t, u"Page"_s))); });
        m_document.setCurrentPage(int(m_document.report().pages.size()) - 1);
    });
    m_insert->addSeparator();
    m_zoom = new QComboBox;
    m_zoom->setObjectName(u"zoom"_s);
    // Each item carries its factor as data, 75 % as 0.75; the page width entry carries 0.0, which
    // the handler below replaces with a computed zoom.
    for (int z : {50, 75, 100, 125, 150, 200})
        m_zoom->addItem(QString::number(z) + u" %"_s, z / 100.0);
    m_zoom->addItem(u"Šířka stránky"_s, 0.0);
    // Selects 100 %. The handler that passes the zoom to the canvas is connected only after the
    // canvas is made, so this choice does not reach it.
    m_zoom->setCurrentIndex(2);
    m_insert->addWidget(new QLabel(u" Lupa "_s));
    m_insert->addWidget(m_zoom);

    // Centre: the page tabs over the page or the script.
    m_document.undoStack().setUndoLimit(500);
    m_canvas = new PageCanvas(m_document);
    m_scroll = new QScrollArea;
    m_scroll->setWidget(m_canvas);
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setBackgroundRole(QPalette::Dark);
    QPalette grey = m_scroll->palette();
    grey.setColor(QPalette::Dark, QColor(128, 128, 128)); // as the canvas around the paper
    m_scroll->setPalette(grey);
    m_script = new QPlainTextEdit;
    m_script->setObjectName(u"scriptEditor"_s);
    m_script->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_script->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_stack = new QStackedWidget;
    m_stack->addWidget(m_scroll);
    m_stack->addWidget(m_script);
    m_tabs = new QTabBar;
    m_tabs->setObjectName(u"pageTabs"_s);
    m_tabs->setShape(QTabBar::RoundedSouth);
    m_tabs->setExpanding(false);
    auto* centre = new QWidget;
    auto* centreLayout = new QVBoxLayout(centre);
    centreLayout->setContentsMargins(0, 0, 0, 0);
    centreLayout->setSpacing(0);
    centreLayout->addWidget(m_stack, 1);
    centreLayout->addWidget(m_tabs);

    m_data = new DataTree;
    m_data->setData(m_input.sources, m_document.report());
    m_properties = new PropertyGrid(m_document);
    QStringList dataSets;
    for (const NamedSource& s : m_input.sources)
        dataSets << s.name;
    m_properties->setDataSetNames(dataSets);

    // The grid under the choice of the unit of positions and sizes.
    auto* propertySide = new QWidget;
    auto* sideLayout = new QVBoxLayout(propertySide);
    sideLayout->setContentsMargins(0, 0, 0, 0);
    auto* unitRow = new QHBoxLayout;
    unitRow->addWidget(new QLabel(u"Jednotky:"_s));
    m_unit = new QComboBox;
    m_unit->setObjectName(u"unit"_s);
    m_unit->addItem(u"milimetry"_s, int(PropertyGrid::Unit::Millimetres));
    m_unit->addItem(u"pixely"_s, int(PropertyGrid::Unit::Pixels));
    connect(m_unit, &QComboBox::currentIndexChanged, this,
            [this] { m_properties->setUnit(PropertyGrid::Unit(m_unit->currentData().toInt())); });
    unitRow->addWidget(m_unit, 1);
    sideLayout->addLayout(unitRow);
    sideLayout->addWidget(m_properties, 1);

    auto* split = new QSplitter;
    split->addWidget(m_data);
    split->addWidget(centre);
    split->addWidget(propertySide);
    split->setStretchFactor(0, 0);
    split->setStretchFactor(1, 1);
    split->setStretchFactor(2, 0);
    split->setSizes({200, 780, 300});

    m_status = new QLabel;
    m_status->setObjectName(u"designerStatus"_s);
    m_status->setContentsMargins(6, 2, 6, 2);

    auto* bars = new QHBoxLayout;
    bars->setSpacing(2);
    for (QToolBar* bar : {m_tools, edits, aligns})
        bars->addWidget(bar);
    bars->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 2);
    layout->setSpacing(2);
    layout->addLayout(bars);
    layout->addWidget(m_insert);
    layout->addWidget(split, 1);
    layout->addWidget(m_status);

    connect(m_zoom, &QComboBox::currentIndexChanged, this, [this](int) {
        double zoom = m_zoom->currentData().toDouble();
        if (zoom <= 0) // the page's width fills the view
            zoom = m_canvas->zoomToFit(m_scroll->viewport()->width() - 2);
        m_canvas->setZoom(zoom);
    });
    connect(m_tabs, &QTabBar::currentChanged, this, &DesignerWindow::showTab);
    connect(m_canvas, &PageCanvas::editTextRequested, this, &DesignerWindow::editText);
    connect(m_canvas, &PageCanvas::pictureRequested, this, &DesignerWindow::choosePicture);
    connect(m_canvas, &PageCanvas::contextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu(this);
        // The menu shows the window's own actions, so their enabled state from updateActions()
        // holds here too. An empty name stands for a separator.
        for (const char* name :
             {"cut", "copy", "paste", "delete", "", "toFront", "toBack", "", "selectAll"}) {
            if (*name)
                menu.addAction(action(QString::fromLatin1(name)));
            else
                menu.addSeparator();
        }
        menu.exec(at);
    });
    connect(&m_document, &DesignDocument::changed, this, [this] {
        syncTabs();
        // Setting the same text again would reset the cursor and the editor's own undo history,
        // and after commitScript() the two texts are already equal.
        if (m_script->toPlainText() != m_document.report().scriptText)
            m_script->setPlainText(m_document.report().scriptText);
        m_data->setData(m_input.sources, m_document.report());
        updateTitle();
        updateActions();
    });
    connect(&m_document, &DesignDocument::pageChanged, this, [this] { syncTabs(); });
    connect(&m_document, &DesignDocument::selectionChanged, this, &DesignerWindow::updateActions);
    connect(&m_document.undoStack(), &QUndoStack::cleanChanged, this, &DesignerWindow::updateTitle);

    // The document was loaded before these connections were made, so its first contents are shown
    // by hand.
    m_script->setPlainText(m_document.report().scriptText);
    syncTabs();
    updateTitle();
    updateActions();
    m_canvas->setFocus();
}

// Searches all descendants and gives null for an unknown name. The callers use the result
// directly, so a name passed here must match one given to an action in build().
QAction* DesignerWindow::action(const QString& objectName) const {
    return findChild<QAction*>(objectName);
}

// Keeps one tab for each page and a last one for the script: two pages make three tabs with the
// script at index 2. Tabs are added or removed at the end and then all renamed, so a page removed
// by undo leaves no stale caption.
void DesignerWindow::syncTabs() {
    // Adding, removing and selecting tabs can emit currentChanged, and showTab() would then commit
    // the script or switch the page in the middle of a refresh.
    const QSignalBlocker block(m_tabs);
    const auto& pages = m_document.report().pages;
    // Asked of the stack and not of the tab index, because the script's index moves when the page
    // count changes.
    const bool onScript = m_stack->currentWidget() == m_script;
    while (m_tabs->count() > int(pages.size()) + 1)
        m_tabs->removeTab(m_tabs->count() - 1);
    while (m_tabs->count() < int(pages.size()) + 1)
        m_tabs->addTab(QString());
    for (int i = 0; i < int(pages.size()); ++i)
        m_tabs->setTabText(i, pages[size_t(i)].name);
    m_tabs->setTabText(int(pages.size()), u"Skript"_s);
    m_tabs->setCurrentIndex(onScript ? int(pages.size()) : m_document.currentPage());
}

void DesignerWindow::showTab(int index) {
    const int pages = int(m_document.report().pages.size());
    // The tab after the last page is the script. Going there leaves the document's current page as
    // it was, so inserting and syncTabs() still have a page to use.
    if (index >= pages) {
        m_stack->setCurrentWidget(m_script);
        return;
    }
    commitScript();
    m_stack->setCurrentWidget(m_scroll);
    m_document.setCurrentPage(index);
}

// Takes the typed script into the document as one undo step, however much was typed since the last
// time. Equal text returns early, so calling this again adds no empty step.
void DesignerWindow::commitScript() {
    const QString text = m_script->toPlainText();
    if (text == m_document.report().scriptText)
        return;
    m_document.edit(u"Úprava skriptu"_s, [&](Template& t) { t.scriptText = text; });
}

void DesignerWindow::updateTitle() {
    const QString name =
        m_input.caption.isEmpty() ? QFileInfo(m_document.path()).fileName() : m_input.caption;
    setWindowTitle(u"Návrhář sestavy - "_s + name + (m_document.isModified() ? u" *"_s : u""_s));
}

// Runs after a change of the document, the selection or the clipboard. Aligning needs two objects,
// the anchor and one to move; delete also takes a selected band; paste depends on the window's own
// clipboard, which no document signal covers, so copySelection() calls this itself.
void DesignerWindow::updateActions() {
    const bool objects = !m_document.selectedObjects().isEmpty();
    const bool several = m_document.selectedObjects().size() > 1;
    for (const AlignTool& t : alignTools())
        action(QString::fromLatin1(t.name))->setEnabled(several);
    action(u"cut"_s)->setEnabled(objects);
    action(u"copy"_s)->setEnabled(objects);
    action(u"delete"_s)->setEnabled(objects || !m_document.selectedBand().isEmpty());
    action(u"paste"_s)->setEnabled(!m_clipboard.empty());
    action(u"toFront"_s)->setEnabled(objects);
    action(u"toBack"_s)->setEnabled(objects);

    QString text;
    if (objects) {
        const QList<ObjectPlace> places = m_document.selectedPlaces();
        if (places.size() == 1) {
            const ReportObject& o = objectAt(m_document.report(), places.front());
            text = u"%1 (%2): %3; %4  %5 × %6 px"_s.arg(o.name, o.className, formatNumber(o.left),
                                                        formatNumber(o.top), formatNumber(o.width),
                                                        formatNumber(o.height));
        } else {
            text = u"Vybráno objektů: %1"_s.arg(places.size());
        }
    } else if (!m_document.selectedBand().isEmpty()) {
        text = u"Pás "_s + m_document.selectedBand();
    } else {
        text = m_document.path();
    }
    m_status->setText(text);
}

// Escape and the close button count as storno: whatever is not one of the two named buttons ends
// as Cancel, which loses nothing.
DesignerWindow::Unsaved DesignerWindow::askUnsavedInBox() {
    QMessageBox box(QMessageBox::Question, windowTitle(), u"Uložit změny šablony?"_s,
                    QMessageBox::NoButton, this);
    box.setObjectName(u"unsavedQuestion"_s);
    QPushButton* keep = box.addButton(u"uložit"_s, QMessageBox::AcceptRole);
    QPushButton* drop = box.addButton(u"neukládat"_s, QMessageBox::DestructiveRole);
    box.addButton(u"storno"_s, QMessageBox::RejectRole);
    box.setDefaultButton(keep);
    box.exec();
    if (box.clickedButton() == keep)
        return Unsaved::Save;
    if (box.clickedButton() == drop)
        return Unsaved::Discard;
    return Unsaved::Cancel;
}

// Tells whether the window may close. The script is committed first, because isModified() looks at
// the undo stack and would miss text still in the editor. Without an askUnsaved callback the
// answer is Cancel, so changes are not dropped unasked.
bool DesignerWindow::settleChanges() {
    commitScript();
    if (!m_document.isModified())
        return true;
    switch (askUnsaved ? askUnsaved() : Unsaved::Cancel) {
    case Unsaved::Save:
        return save(); // a file that cannot be written keeps the window open
    case Unsaved::Discard:
        return true;
    case Unsaved::Cancel:
        break;
    }
    return false;
}

// An ordinary edit, so undo brings the old report back. The file path stays, and the next save
// writes the new report over the same file.
void DesignerWindow::newReport() {
    // What the run gives the template stays: its data sets and variables.
    m_document.edit(u"Nová sestava"_s, [](Template& t) {
        Template fresh = newTemplate();
        fresh.datasets = t.datasets;
        fresh.variables = t.variables;
        fresh.folder = t.folder;
        t = std::move(fresh);
    });
    m_document.setCurrentPage(0);
    m_document.clearSelection();
    syncTabs();
    // syncTabs() moves the tab with signals blocked, so the stack would stay on the script without
    // this direct call.
    showTab(0);
}

void DesignerWindow::reject() {
    // Escape, the close box and closing by the program all come here.
    if (settleChanges())
        QDialog::reject();
}

// Writes the document with the script text as it stands in the editor. On failure the user is told
// and false goes back to settleChanges(), which then refuses to close.
bool DesignerWindow::save() {
    commitScript();
    if (!m_document.save()) {
        QMessageBox::warning(this, windowTitle(),
                             u"Šablonu nelze uložit do souboru "_s + m_document.path() + u"."_s);
        return false;
    }
    // Later edits that are discarded do not undo this: the file has been written, and
    // designTemplate() tells its caller so.
    m_saved = true;
    updateTitle();
    return true;
}

// Builds a report from the template's written form, so the preview shows unsaved edits and the
// report works on its own model. Variables and data sources are set after loading and before
// prepare(), so that they are in place when it runs. Errors go up to the caller.
std::unique_ptr<Report> DesignerWindow::prepareReport() {
    commitScript();
    auto report = std::make_unique<Report>();
    report->loadFromData(writeTemplate(m_document.report()),
                         QFileInfo(m_document.path()).absolutePath());
    report->setFileName(m_document.path());
    for (const auto& [name, expression] : m_input.variables)
        report->setVariable(name, expression);
    for (const NamedSource& s : m_input.sources)
        report->setDataSource(s.name, s.source);
    report->prepare();
    return report;
}

void DesignerWindow::showPreview() {
    std::unique_ptr<Report> report;
    try {
        report = prepareReport();
    } catch (const common::Error& e) {
        QMessageBox::warning(this, windowTitle(), u"Náhled nelze připravit: "_s + e.message());
        return;
    }
    // The window refers to the report, which is declared earlier and so is destroyed after it.
    preview::PreviewWindow window(*report, this);
    window.setWindowTitle(u"Náhled - "_s + QFileInfo(m_document.path()).fileName());
    window.showPreview(true, false);
}

// Picks the band for new or pasted objects: the selected band, else the band of the first selected
// object, else the first data band, else the first band. A result of -1 means the page itself,
// either because it has no bands or because the selected object lies directly on it.
int DesignerWindow::targetBand() const {
    const ReportPage& page = m_document.page();
    if (const int b = findBandIndex(page, m_document.selectedBand()); b >= 0)
        return b;
    const QList<ObjectPlace> places = m_document.selectedPlaces();
    if (!places.isEmpty())
        return places.front().band;
    for (int b = 0; b < int(page.bands.size()); ++b)
        if (isDataBand(page.bands[size_t(b)].kind))
            return b;
    return page.bands.empty() ? -1 : 0;
}

// The name is taken from the new band inside the edit, where the page is part of a copy. Selecting
// happens afterwards, when the document itself has the band.
void DesignerWindow::addBand(BandKind kind) {
    const int pageIndex = m_document.currentPage();
    QString name;
    m_document.edit(u"Nový pás "_s + bandKindCaption(kind), [&](Template& t) {
        ReportPage& page = t.pages[size_t(pageIndex)];
        // Qualified, because the member function of the same name hides the free one.
        const int b = designer::addBand(t, page, kind);
        name = page.bands[size_t(b)].name;
    });
    m_document.selectBand(name);
}

void DesignerWindow::armObject(int kind) {
    // Nothing is added yet. The canvas gets a function that makes the object when called, so it is
    // made against the template as it is then, not as it was when the tool was pressed.
    m_canvas->arm([this, kind] { return makeObject(m_document.report(), NewObject(kind)); },
                  u"Nový objekt "_s + newObjectCaption(NewObject(kind)));
    m_canvas->setFocus();
    m_status->setText(u"%1: klepněte do pásu, kam objekt patří (Esc: zrušit)"_s.arg(
        newObjectCaption(NewObject(kind))));
}

// Adds an object at once, without the click that armObject() waits for. It goes to targetBand(),
// or straight onto the page when that is -1.
void DesignerWindow::addObject(int kind) {
    const int pageIndex = m_document.currentPage();
    const int band = targetBand();
    ReportObject o = makeObject(m_document.report(), NewObject(kind));
    if (band >= 0) {
        const Band& b = m_document.page().bands[size_t(band)];
        // Fits the object into the band: 40 high in a band of 18 becomes 18, and in a band of
        // height 0 it becomes 1. A line gets height 0 and so lies flat.
        o.height = o.kind == ObjectKind::Line ? 0 : std::min(o.height, std::max(b.height, 1.0));
    }
    const QString name = o.name;
    m_document.edit(u"Nový objekt "_s + newObjectCaption(NewObject(kind)), [&](Template& t) {
        ReportPage& page = t.pages[size_t(pageIndex)];
        if (band >= 0)
            page.bands[size_t(band)].objects.push_back(o);
        else
            page.objects.push_back(o);
    });
    m_document.selectObjects({name});
    m_canvas->setFocus();
}

void DesignerWindow::align(int how) {
    const QList<ObjectPlace> places = m_document.selectedPlaces();
    if (places.size() < 2)
        return;
    const ReportPage& page = m_document.page();
    // Rectangles are taken on the page, so that objects in different bands can be compared; the
    // first one is the anchor.
    QList<QRectF> rects;
    for (const ObjectPlace& place : places)
        rects << objectRect(page, place.band, objectAt(m_document.report(), place));
    const QList<QRectF> target = aligned(rects, Align(how));
    const QStringList names = m_document.selectedObjects();
    m_document.edit(u"Zarovnání"_s, [&](Template& t) {
        for (int i = 0; i < names.size() && i < target.size(); ++i) {
            auto place = findObjectPlace(t, names[i]);
            if (!place)
                continue;
            ReportObject& o = objectAt(t, *place);
            // Each object stays in its band; only its place and size there change.
            const QRectF now = objectRect(t.pages[size_t(place->page)], place->band, o);
            // The shift is measured on the page and applied inside the band: with a target of 100,
            // a page position of 130 and o.left of 50, the object gets 50 + 100 - 130 = 20. The
            // band's offset cancels out.
            o.left += target[i].left() - now.left();
            o.top += target[i].top() - now.top();
            o.width = target[i].width();
            o.height = target[i].height();
        }
    });
}

// The clipboard holds copies of whole objects, so they outlast deletion, undo and page changes.
// Copying with nothing selected empties it, and updateActions() then disables paste.
void DesignerWindow::copySelection() {
    m_clipboard.clear();
    for (const ObjectPlace& place : m_document.selectedPlaces())
        m_clipboard.push_back(objectAt(m_document.report(), place));
    updateActions();
}

void DesignerWindow::cutSelection() {
    copySelection();
    deleteSelection();
}

void DesignerWindow::paste() {
    if (m_clipboard.empty())
        return;
    const int pageIndex = m_document.currentPage();
    const int band = targetBand();
    QStringList names;
    m_document.edit(u"Vložení"_s, [&](Template& t) {
        ReportPage& page = t.pages[size_t(pageIndex)];
        auto& into = band >= 0 ? page.bands[size_t(band)].objects : page.objects;
        for (ReportObject o : m_clipboard) {
            // After a cut the name is free again, and the object returns with its own name and
            // position. After a copy it is taken, and the object is renamed and shifted.
            const bool taken = findObjectPlace(t, o.name).has_value();
            if (taken) {
                QString prefix = o.name;
                // Trailing digits are cut so that a copy of Memo12 asks for a free name built on
                // Memo, not on Memo12. A name of digits alone leaves nothing, and Object is used.
                while (!prefix.isEmpty() && prefix.back().isDigit())
                    prefix.chop(1);
                o.name = uniqueName(t, prefix.isEmpty() ? u"Object"_s : prefix);
                // A copy beside its original, not on top of it.
                o.left += GridStep * 2;
                o.top += GridStep * 2;
            }
            names << o.name;
            // Added before the next turn of the loop, so that the search for a free name sees this
            // one as taken.
            into.push_back(std::move(o));
        }
    });
    m_document.selectObjects(names);
}

// Objects go before a band: the band is deleted only when no object is selected, and it takes the
// objects in it along.
void DesignerWindow::deleteSelection() {
    const QStringList names = m_document.selectedObjects();
    const QString band = m_document.selectedBand();
    const int pageIndex = m_document.currentPage();
    if (!names.isEmpty()) {
        m_document.edit(u"Smazání"_s, [&](Template& t) {
            // Each place is looked up again, because an erase shifts the rest: with the objects at
            // 1 and 2 selected, the second sits at 1 once the first is gone.
            for (const QString& name : names)
                if (auto place = findObjectPlace(t, name)) {
                    ReportPage& page = t.pages[size_t(place->page)];
                    auto& list =
                        place->band < 0 ? page.objects : page.bands[size_t(place->band)].objects;
                    list.erase(list.begin() + place->index);
                }
        });
    } else if (!band.isEmpty()) {
        m_document.edit(u"Smazání pásu "_s + band, [&](Template& t) {
            ReportPage& page = t.pages[size_t(pageIndex)];
            const int b = findBandIndex(page, band);
            if (b >= 0)
                page.bands.erase(page.bands.begin() + b);
        });
    }
    m_document.clearSelection();
}

void DesignerWindow::editText(const QString& objectName) {
    const auto place = findObjectPlace(m_document.report(), objectName);
    if (!place)
        return;
    TextEditor editor(objectAt(m_document.report(), *place).text, m_input.sources,
                      m_document.report(), this);
    editor.setWindowTitle(u"Text - "_s + objectName);
    if (editor.exec() != QDialog::Accepted)
        return;
    const QString text = editor.text();
    m_document.edit(u"Text "_s + objectName, [&](Template& t) {
        if (auto p = findObjectPlace(t, objectName))
            objectAt(t, *p).text = text;
    });
}

void DesignerWindow::choosePicture(const QString& objectName) {
    const QString file = askPictureFile ? askPictureFile() : QString();
    if (file.isEmpty())
        return;
    QFile in(file);
    QByteArray bytes;
    if (in.open(QIODevice::ReadOnly))
        bytes = in.readAll();
    // Decoding is only a test: the bytes are stored as read, so the file's format and quality are
    // kept. A file that cannot be opened leaves bytes empty and gets the same message.
    if (QImage::fromData(bytes).isNull()) {
        QMessageBox::warning(this, windowTitle(), u"Soubor "_s + file + u" není obrázek."_s);
        return;
    }
    m_document.edit(u"Obrázek "_s + objectName, [&](Template& t) {
        if (auto p = findObjectPlace(t, objectName)) {
            ReportObject& o = objectAt(t, *p);
            o.imageData = bytes;
            // The writer keeps a picture it read as it was: the new one replaces it.
            setObjectAttribute(o, u"Picture.PropData"_s, QString());
        }
    });
}

// Covers the current page alone, band by band and then the objects lying on the page itself. The
// first name collected becomes the anchor for aligning.
void DesignerWindow::selectAll() {
    QStringList names;
    const ReportPage& page = m_document.page();
    for (const Band& b : page.bands)
        for (const ReportObject& o : b.objects)
            names << o.name;
    for (const ReportObject& o : page.objects)
        names << o.name;
    m_document.selectObjects(names);
}

// Moves objects to the end or the start of the list they are in, without leaving their band. They
// are handled one by one: A and B moved to the front end as A, B at the tail, while to the back
// they end as B, A at the head.
void DesignerWindow::bringToFront(bool front) {
    const QStringList names = m_document.selectedObjects();
    if (names.isEmpty())
        return;
    m_document.edit(front ? u"Dopředu"_s : u"Dozadu"_s, [&](Template& t) {
        for (const QString& name : names) {
            auto place = findObjectPlace(t, name);
            if (!place)
                continue;
            ReportPage& page = t.pages[size_t(place->page)];
            auto& list = place->band < 0 ? page.objects : page.bands[size_t(place->band)].objects;
            ReportObject o = std::move(list[size_t(place->index)]);
            list.erase(list.begin() + place->index);
            if (front)
                list.push_back(std::move(o));
            else
                list.insert(list.begin(), std::move(o));
        }
    });
}

// The constructor reads the template, so a file that is not one is reported here and gives false
// before a window appears. Otherwise this blocks until the window closes, and the sources in input
// must stay alive that long.
bool designTemplate(const DesignInput& input, QWidget* parent) {
    std::unique_ptr<DesignerWindow> window;
    try {
        window = std::make_unique<DesignerWindow>(input, parent);
    } catch (const TemplateError& e) {
        QMessageBox::critical(parent, u"Návrhář sestavy"_s,
                              u"Šablonu "_s + input.templatePath + u" nelze otevřít: "_s +
                                  e.message());
        return false;
    }
    window->setWindowModality(Qt::ApplicationModal);
    // The dialog's own result is ignored, since the window closes through reject() even after a
    // save; saved() tells what the host needs.
    window->exec();
    return window->saved();
}

} // namespace engine::designer
