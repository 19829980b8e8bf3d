/*
 * Shows the report catalogue as tabs with one button per report and passes the number of a clicked
 * report to the startRun callback. The constructor makes a fixed set of pages, buildTabs uncovers
 * as many as the listing has entries, and fillTab queries the reports whenever the current page
 * changes. Only the current tab has live entries in buttons_, so the search, the focus frame and
 * the run mark depend on fillTab having run. Progress arrives through signals of the session,
 * which also carries the pointer position and the originator's place to other code.
 */
#include "prehledy/catalogue/catalogue_window.h"

#include "prehledy/ui/elided_label.h"

#include "prehledy/base/host_skins.h"
#include "prehledy/base/program_settings.h"
#include "prehledy/base/session.h"
#include "prehledy/ui/skins.h"
#include "prehledy/ui/texts.h"

#include "common/inifile.h"
#include "db/error.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QKeySequence>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QShortcut>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace prehledy {
namespace {

// Geometry of the designed window and its report buttons.
constexpr int clientWidth = 483;
constexpr int buttonLeft = 10;
constexpr int buttonTop = 10;
// Distance between the tops of two buttons. With a height of 30 it leaves a gap of 5, enough for
// the 3 pixels by which the focus frame sticks out.
constexpr int buttonStep = 35;
constexpr int buttonWidth = 440;
constexpr int buttonHeight = 30;
// Added to the top of the last button this is the wanted window height: 18 buttons give 10 + 17 *
// 35 = 605, and 605 + 135 = 740.
constexpr int heightBelowLastButton = 135;
constexpr int statusPanelWidth = 300;
constexpr int progressWidth = 253;
constexpr int progressHeight = 12;
// Where the search puts the pointer, from the button's place.
constexpr QPoint pointerOffset{60, 60};

const QString settingsSection = u"TForm4"_s;
const QString keyLeft = u"Vlevop"_s;
const QString keyTop = u"Hornip"_s;

// Captions are data: an "&" is shown, not taken as a shortcut mark.
QString shownText(QString text) {
    return text.replace(u'&', u"&&"_s);
}

// Evaluated once, when the window is constructed. The listing keeps its own copy, so later changes
// of the session's options do not reach its queries.
catalogue::ListingOptions listingOptions(const Session& session) {
    catalogue::ListingOptions o;
    o.table = session.tableNames().definitions;
    o.pcNumber = session.host().pc_number;
    o.ignorePc = session.options().ignore_pc;
    o.groupIndex = session.options().group_index;
    return o;
}

// A frame in the highlight colour around the focused report button; clicks go through it.
class FocusMark : public QWidget {
public:
    explicit FocusMark(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // The mark must not take the focus away from the button it surrounds.
        setFocusPolicy(Qt::NoFocus);
        hide();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QPen pen(palette().color(QPalette::Highlight), 2, Qt::SolidLine);
        p.setPen(pen);
        p.setRenderHint(QPainter::Antialiasing);
        // The pen is 2 wide and centred on its path; moving the path in by 1 keeps the whole
        // stroke inside the widget.
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 3, 3);
    }
};

} // namespace

CatalogueWindow::CatalogueWindow(Session& session, StartRun startRun, QWidget* parent)
    : QWidget(parent), session_(session), startRun_(std::move(startRun)),
      listing_(session.mainConnection(), listingOptions(session)) {
    setObjectName(u"TForm4"_s);
    setWindowTitle(session_.host().module_caption);

    const HostSkins hostSkin = hostSkins(session_.host());
    skins::apply(this, hostSkin.catalogue);
    // Kept as texts, because fillTab dresses each new button with the first and markRun switches
    // between the two.
    buttonSheet_ = skins::styleSheet(hostSkin.messages);
    markSheet_ = skins::styleSheet(skins::emeraldColor1);
    markRuns_ = hostSkin.hostPresent;

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    pages_ = new QTabWidget(this);
    pages_->setObjectName(u"suiPageControl1"_s);
    pages_->setUsesScrollButtons(true);
    pages_->setDocumentMode(false);
    // A sibling host's tabs take the skin of its message boxes.
    if (!session_.host().kalvor05 && !session_.host().siblings.isEmpty())
        pages_->tabBar()->setStyleSheet(buttonSheet_);
    // All pages are made here, and later only shown or hidden. Page k, sheets_[k] and tabs_[k]
    // therefore share one index.
    for (int k = 1; k <= catalogue::tabCount; ++k) {
        auto* sheet = new QScrollArea;
        sheet->setObjectName(u"suiTabSheet"_s + QString::number(k));
        sheet->setFrameShape(QFrame::NoFrame);
        sheet->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The content keeps the size fillTab gives it, and the area scrolls when that is higher
        // than the page.
        sheet->setWidgetResizable(false);
        auto* content = new QWidget;
        content->setObjectName(u"reports"_s);
        content->resize(buttonLeft + buttonWidth + buttonLeft, buttonTop);
        sheet->setWidget(content);
        sheets_.append(sheet);
        pages_->addTab(sheet, QString());
    }
    layout->addWidget(pages_, 1);

    auto* statusBar = new QStatusBar(this);
    statusBar->setObjectName(u"suiStatusBar1"_s);
    statusBar->setSizeGripEnabled(false);
    // The whole text when it fits; else cut with "…" and whole in the tool tip.
    status_ = new ElidedLabel(statusBar);
    status_->setObjectName(u"statusPanel"_s);
    statusBar->addWidget(status_, 1);
    progress_ = new QProgressBar(statusBar);
    progress_->setObjectName(u"suiProgressBar1"_s);
    progress_->setFixedSize(progressWidth, progressHeight);
    progress_->setTextVisible(false);
    progress_->setRange(0, 100);
    progress_->hide();
    statusBar->addPermanentWidget(progress_);
    // Stops the running report at its next page.
    stop_ = new QToolButton(statusBar);
    stop_->setObjectName(u"stopRun"_s);
    stop_->setText(texts::buttonStorno);
    stop_->setToolTip(u"Zastavit generaci sestavy"_s);
    stop_->hide();
    statusBar->addPermanentWidget(stop_);
    // This only asks the session to stop. The button goes dead so that one run is not cancelled
    // twice; showRunProgress enables it when it next appears.
    connect(stop_, &QToolButton::clicked, this, [this] {
        session_.requestCancel();
        stop_->setEnabled(false);
    });
    auto* searchButton = new QToolButton(statusBar);
    searchButton_ = searchButton;
    searchButton->setObjectName(u"search"_s);
    searchButton->setText(u"Hledat"_s);
    searchButton->setToolTip(u"Vyhledat přehled podle čísla (F1)"_s);
    searchButton->setAutoRaise(true);
    statusBar->addPermanentWidget(searchButton);
    layout->addWidget(statusBar);

    connect(searchButton, &QToolButton::clicked, this, &CatalogueWindow::search);
    auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(f1, &QShortcut::activated, this, &CatalogueWindow::search);
    connect(&session_, &Session::statusTextChanged, status_, &ElidedLabel::setText);
    connect(&session_, &Session::progressChanged, this, &CatalogueWindow::showProgress);
    connect(&session_, &Session::runProgressChanged, this, &CatalogueWindow::showRunProgress);

    // The report button with the keyboard's focus gets a frame over its skin.
    focusMark_ = new FocusMark(this);
    focusMark_->setObjectName(u"focusMark"_s);
    // The focus is watched for the whole application, so the frame also goes when the focus leaves
    // for another widget. With the window as context the connection ends with it.
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget*, QWidget* now) { followFocus(now); });
    connect(&session_, &Session::runStarting, this, &CatalogueWindow::markRun);

    resize(clientWidth, buttonTop + heightBelowLastButton);
    // The order matters. fillTab reads tabs_, so the tabs come first, and the position is restored
    // before fillTab so that fitHeight measures the right screen. currentChanged is connected
    // last: index changes during the set-up cannot start a query, and the first tab is filled
    // once.
    buildTabs();
    restorePosition();
    fillTab(0);
    pages_->setCurrentIndex(0);
    connect(pages_, &QTabWidget::currentChanged, this, &CatalogueWindow::fillTab);
}

CatalogueWindow::~CatalogueWindow() = default;

void CatalogueWindow::buildTabs() {
    // Everything is hidden first, so that a failed query leaves no blank page to choose.
    for (int k = 0; k < catalogue::tabCount; ++k) {
        pages_->setTabVisible(k, false);
        pages_->setTabEnabled(k, false);
    }
    try {
        tabs_ = listing_.tabs();
    } catch (const db::Error& error) {
        // In folder mode there is no catalogue table: the window stays without tabs.
        buildError_ = error.text();
        // An empty list is enough for the other methods: fillTab returns early and the search has
        // no tab to walk.
        tabs_.clear();
        return;
    }
    // tabList never gives more than tabCount entries, so each index has a page.
    for (qsizetype k = 0; k < tabs_.size(); ++k) {
        const int index = static_cast<int>(k);
        pages_->setTabText(index, shownText(tabs_[k].caption));
        pages_->setTabVisible(index, true);
        pages_->setTabEnabled(index, true);
    }
}

void CatalogueWindow::fillTab(int index) {
    // The buttons of the tab shown before go; one of them may be inside its own click.
    for (QPushButton* old : std::as_const(buttons_)) {
        // Deletion waits for the event loop, which keeps a button valid until its own click
        // handler has returned; hiding takes it off the page at once.
        old->hide();
        old->deleteLater();
    }
    // Cleared before the query, so that after a database error the tab is empty and the search
    // finds nothing in it.
    buttons_.clear();
    if (index < 0 || index >= tabs_.size())
        return;

    QList<catalogue::ReportEntry> reports;
    try {
        // The catalogue may have stood open for long: a connection the server dropped
        // meanwhile (idle time-out, restart, KILL) is opened again first.
        session_.mainConnection().ensureOpen();
        reports = listing_.reports(tabs_[index]);
    } catch (const db::Error& error) {
        session_.showError(session_.databaseErrorText(error));
        return;
    }

    QWidget* content = sheets_[index]->widget();
    int top = buttonTop;
    for (const catalogue::ReportEntry& report : std::as_const(reports)) {
        auto* button = new QPushButton(
            shownText(catalogue::buttonCaption(report.title, QString::number(report.id))), content);
        button->setObjectName(u"report"_s + QString::number(report.id));
        // The number is kept as a property, from which clickReport, search and markRun read it
        // back; the caption is only for the eye.
        button->setProperty(reportIdProperty, report.id);
        button->setGeometry(buttonLeft, top, buttonWidth, buttonHeight);
        if (!report.description.isEmpty())
            button->setToolTip(report.description);
        button->setStyleSheet(buttonSheet_);
        button->show();
        connect(button, &QPushButton::clicked, this, [this, button] { clickReport(button); });
        buttons_.append(button);
        top += buttonStep;
    }
    // After the loop top is one step past the last button. Three buttons leave it at 115, and 115
    // - 35 + 30 + 10 = 120 is the last button's lower edge plus a margin.
    content->resize(buttonLeft + buttonWidth + buttonLeft,
                    buttons_.isEmpty() ? buttonTop : top - buttonStep + buttonHeight + buttonTop);
    fitHeight();
}

void CatalogueWindow::fitHeight() {
    const int lastTop =
        buttons_.isEmpty() ? buttonTop : buttonTop + buttonStep * (int(buttons_.size()) - 1);
    int wanted = lastTop + heightBelowLastButton;

    // The centre of the window decides the screen. When it lies on none, the window's own screen
    // is taken, then the primary one.
    QScreen* screen = QGuiApplication::screenAt(frameGeometry().center());
    if (!screen)
        screen = this->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen) {
        resize(width(), wanted);
        return;
    }
    // Until the window is decorated its frame is not known: reckon with a title bar.
    int frame = frameGeometry().height() - geometry().height();
    if (frame <= 0)
        frame = style()->pixelMetric(QStyle::PM_TitleBarHeight);
    const QRect area = screen->availableGeometry();
    // Taller lists are cut to the work area; the tab's scroll area makes the remaining buttons
    // reachable.
    wanted = std::min(wanted, area.height() - frame);
    resize(width(), wanted);

    // A window placed low moves up so that it ends inside the work area.
    const QRect outer = frameGeometry();
    // Reckoned from the wanted height, not from the frame just read, which may not show the resize
    // yet. In a work area of 0 to 1039 a window of 740 with a frame of 30 is 770 high; placed at
    // 400 it would end at 1170, so it moves up to 1040 - 770 = 270.
    const int outerHeight = wanted + frame;
    if (outer.top() + outerHeight > area.bottom() + 1)
        move(x(), std::max(area.top(), area.bottom() + 1 - outerHeight));
}

void CatalogueWindow::restorePosition() {
    const common::IniFile ini(ownSettingsPath());
    // The present position is the default, so missing keys leave the window where it is.
    const int left = ini.intValue(settingsSection, keyLeft, x());
    const int top = ini.intValue(settingsSection, keyTop, y());
    // A position kept from a screen that is no longer there would hide the window.
    if (!QGuiApplication::screenAt(QPoint(left, top)))
        return;
    move(left, top);
}

void CatalogueWindow::savePosition() const {
    common::IniFile ini(ownSettingsPath());
    // x() and y() include the frame, as move() does, so the window does not creep by its title bar
    // from one start to the next.
    ini.setValue(settingsSection, keyLeft, QString::number(x()));
    ini.setValue(settingsSection, keyTop, QString::number(y()));
    ini.save();
}

// The result follows the scrolling: a button at 605 in a page scrolled down by 200 gives 405.
QPoint CatalogueWindow::buttonInPage(const QPushButton* button) const {
    const int index = pages_->currentIndex();
    if (index < 0 || index >= sheets_.size())
        return button->pos();
    return button->mapTo(sheets_[index], QPoint(0, 0));
}

void CatalogueWindow::clickReport(QPushButton* button) {
    Session::OriginatorPlace place;
    place.catalogue = frameGeometry();
    place.buttonTop = pages_->y() + buttonInPage(button).y();
    // Stored before the callback, so that the run can already read it.
    session_.originator_place = place;
    if (startRun_)
        startRun_(button->property(reportIdProperty).toInt());
}

// Searches by really opening the tabs from the first one on. Changing the current page runs
// fillTab before setCurrentIndex returns, so buttons_ already holds that tab's buttons when their
// numbers are collected. Each page change costs a query, and after a number that is not found the
// last tab stays open.
void CatalogueWindow::search() {
    const std::optional<int> number =
        catalogue::askReportNumber(session_.interaction(), session_.options().english);
    if (!number)
        return;
    const std::optional<catalogue::SearchHit> hit =
        catalogue::searchWalk(int(tabs_.size()), *number, [this](int tab) {
            if (pages_->currentIndex() != tab)
                pages_->setCurrentIndex(tab); // fills the tab
            QList<int> ids;
            for (const QPushButton* b : std::as_const(buttons_))
                ids.append(b->property(reportIdProperty).toInt());
            return ids;
        });
    if (!hit) {
        session_.interaction().message(u"Neznámý index přehledu!"_s, texts::captionReports,
                                       MessageIcon::Stop);
        return;
    }
    // The walk stopped at this tab, so buttons_ still belongs to it and the index fits.
    QPushButton* button = buttons_[hit->button];
    // Scrolling comes first, because buttonInPage below must see the final place.
    sheets_[hit->tab]->ensureWidgetVisible(button, 0, buttonTop);
    // The window's, the page control's and the button's places add up to the pointer's.
    const QPoint pointer =
        frameGeometry().topLeft() + pages_->pos() + buttonInPage(button) + pointerOffset;
    // With the frame at (100, 100), the page control at (0, 0) and the first button at (10, 10)
    // the pointer goes to (170, 170).
    QCursor::setPos(pointer);
    session_.options().cursor_pos = pointer;
    // Takes the same way as a mouse click, through clickReport, once the pointer position is
    // stored.
    button->click();
}

void CatalogueWindow::markRun(int tag) {
    // A report number given at the start switches the marking off; every button then keeps the
    // normal sheet.
    const bool mark = markRuns_ && session_.options().report_id.isEmpty();
    for (QPushButton* button : std::as_const(buttons_)) {
        const bool started = mark && button->property(reportIdProperty).toInt() == tag;
        button->setStyleSheet(started ? markSheet_ : buttonSheet_);
    }
}

void CatalogueWindow::showProgress(int value, int maximum, bool visible) {
    // The range is set first, since a value outside it would be ignored. A maximum of 0 makes Qt
    // show a busy bar.
    progress_->setRange(0, maximum);
    progress_->setValue(value);
    progress_->setVisible(visible);
    // Takes back what showRunProgress changed, so the next plain progress starts with a thin bar
    // without text.
    if (!visible) {
        progress_->setTextVisible(false);
        progress_->setFixedHeight(progressHeight);
        progress_->setToolTip(QString());
        stop_->hide();
        searchButton_->show();
    }
}

void CatalogueWindow::showRunProgress(const QString& stage, qint64 records, qint64 total,
                                      int pages) {
    // The stage in the panel, the records and pages on the bar, which grows to hold them;
    // the search gives its place to "Storno" while the run goes on.
    status_->setText(stage);
    const QLocale czech(QLocale::Czech);
    // A total of 0 leaves the records out and a negative page count the pages: 5 of 20 records on
    // page 2 give "5 / 20, str. 2", without a total just "str. 2".
    QString shown =
        total > 0 ? czech.toString(records) + u" / "_s + czech.toString(total) : QString();
    if (pages >= 0)
        shown += (shown.isEmpty() ? u""_s : u", "_s) + u"str. "_s + czech.toString(pages);
    progress_->setFormat(shown);
    progress_->setTextVisible(true);
    progress_->setFixedHeight(std::max(progressHeight, fontMetrics().height() + 2));
    progress_->setToolTip(
        texts::progressText(stage, records, total, pages, session_.options().english));
    searchButton_->hide();
    // Enabled only when it appears. Later progress signals of the same run must not revive a
    // button that was already clicked.
    if (!stop_->isVisible()) {
        stop_->setEnabled(true);
        stop_->show();
    }
}

void CatalogueWindow::followFocus(QWidget* now) {
    auto* button = qobject_cast<QPushButton*>(now);
    // A button of the previous tab can live on until its delayed deletion, but it is no longer in
    // buttons_ and gets no frame.
    if (!button || !buttons_.contains(button) || !button->isVisible()) {
        focusMark_->hide();
        return;
    }
    QWidget* content = button->parentWidget();
    // Inside the content the frame shares the button's coordinates and scrolls with it. setParent
    // hides a widget, so show() has to follow.
    focusMark_->setParent(content);
    focusMark_->setGeometry(button->geometry().adjusted(-3, -3, 3, 3));
    focusMark_->show();
    focusMark_->raise();
    button->raise(); // the frame lies around the button, not over its text
}

void CatalogueWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    setWindowTitle(session_.host().module_caption);
    session_.catalogue_shown = true;
    // Measured again, because the frame height may not have been known in the constructor.
    fitHeight();
}

void CatalogueWindow::closeEvent(QCloseEvent* event) {
    savePosition();
    QWidget::closeEvent(event);
    // Sent last, when the position is already saved.
    emit closed();
}

} // namespace prehledy
