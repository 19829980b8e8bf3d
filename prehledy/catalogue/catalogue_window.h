#pragma once
// The catalogue window: one tab per entry of the tab list (40 tab pages "suiTabSheet1" to
// "suiTabSheet40", those beyond the list hidden and disabled) and one button per report of the
// open tab, made each time a tab becomes active. A click on a report button places the run's
// originator in the session and starts the run through the callback; the search (the status
// bar's search button or F1) finds a report by number, points at its button and clicks it.
// The status panel and the progress bar follow the session; the button of the running report is
// marked. The position is kept in the program's settings file (section "TForm4").
//
// What is listed and how is decided by catalogue_listing.h; this is the view.

#include "prehledy/catalogue/catalogue_listing.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

class QProgressBar;
class QToolButton;
class QPushButton;
class QScrollArea;
class QTabWidget;

namespace prehledy {

class ElidedLabel;
class Session;

class CatalogueWindow : public QWidget {
    Q_OBJECT
public:
    // Starts the report run of a report button (its report number); called inside the click.
    using StartRun = std::function<void(int tag)>;

    // The property of a report button that holds its report number.
    static constexpr const char* reportIdProperty = "reportId";

    // Builds the tabs from the catalogue on the session's main connection, restores the position
    // and fills the first tab. session: not owned, outlives the window.
    CatalogueWindow(Session& session, StartRun startRun, QWidget* parent = nullptr);
    ~CatalogueWindow() override;

    // The database's text when building the tabs failed (the window then has no tabs); empty
    // when it did not. The window does not show it: start-up does.
    const QString& buildError() const { return buildError_; }

    // The tab list and the report buttons of the open tab, in order.
    const QList<catalogue::TabEntry>& tabEntries() const { return tabs_; }
    const QList<QPushButton*>& reportButtons() const { return buttons_; }
    QTabWidget* pageControl() const { return pages_; }
    // The status panel, the progress bar and its "Storno" (shown with the progress of a run).
    ElidedLabel* statusPanel() const { return status_; }
    QProgressBar* progressBar() const { return progress_; }
    QToolButton* stopButton() const { return stop_; }
    // The frame drawn around the report button that has the keyboard's focus.
    QWidget* focusMark() const { return focusMark_; }

public slots:
    // Asks for a report number and starts the report of the first button that has it.
    void search();

signals:
    // The window was closed (its position saved): the program ends.
    void closed();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildTabs();
    void fillTab(int index);
    void clickReport(QPushButton* button);
    void markRun(int tag);
    void showProgress(int value, int maximum, bool visible);
    void showRunProgress(const QString& stage, qint64 records, qint64 total, int pages);
    void followFocus(QWidget* now);
    // Height for the buttons of the open tab, kept inside the screen's work area.
    void fitHeight();
    void restorePosition();
    void savePosition() const;
    // The page control's top left and the button's top left within its tab page.
    QPoint buttonInPage(const QPushButton* button) const;

    Session& session_;
    StartRun startRun_;
    catalogue::CatalogueListing listing_;
    QList<catalogue::TabEntry> tabs_;
    QList<QPushButton*> buttons_;
    QString buildError_;
    QString buttonSheet_; // the host's skin of message boxes and report buttons
    QString markSheet_;   // the skin of the running report's button
    bool markRuns_ = false;

    QTabWidget* pages_ = nullptr;
    QList<QScrollArea*> sheets_;
    ElidedLabel* status_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QToolButton* stop_ = nullptr;
    QToolButton* searchButton_ = nullptr;
    QWidget* focusMark_ = nullptr;
};

} // namespace prehledy
