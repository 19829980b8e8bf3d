#pragma once
// The program with windows: start-up with its splash and hot key (or indicator window), the
// catalogue window, the show sequence with the version check and the two timers (catalogue
// after 500 ms, the one-report run after 2000 ms), and the end of the process when the
// catalogue closes or a one-report run ends. Stands where the original design had its
// invisible main window; no window is created for it.

#include "prehledy/base/start_options.h"
#include "prehledy/startup/controller.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

namespace prehledy {

class CatalogueWindow;
class DesignHotKey;
class IndicatorWindow;
class StartSplash;

class DesktopProgram : public QObject {
    Q_OBJECT
public:
    // What the show sequence asks of the version check: true when an update was handed over and
    // the program must end. The default is the check against the update server.
    using VersionCheck = std::function<bool(DesktopProgram& program)>;

    // person: the interaction of the desktop (or of a test); not owned.
    DesktopProgram(const StartOptions& options, Interaction& person,
                   const QString& tracePath = u"monitor.log"_s, QObject* parent = nullptr);
    ~DesktopProgram() override;

    void setVersionCheck(VersionCheck check) { versionCheck_ = std::move(check); }

    // Start-up: hot key or indicator, splash, the controller's sequence, the skins, the
    // catalogue window. False when the program ends at once (a failed connection).
    bool start();

    // The show sequence: status text, version check, splashes closed, then one of the timers.
    void showSequence();

    // start(), showSequence() and the event loop; the process's exit code.
    int exec();

    Controller& controller() { return *controller_; }
    CatalogueWindow* catalogue() const { return catalogue_.get(); }
    IndicatorWindow* indicator() const { return indicator_.get(); }
    DesignHotKey* hotKey() const { return hotKey_.get(); }
    const std::vector<std::unique_ptr<StartSplash>>& splashes() const { return splashes_; }
    const QTimer& catalogueTimer() const { return catalogueTimer_; }
    const QTimer& generationTimer() const { return generationTimer_; }
    // The exit code once the program has ended.
    int exitCode() const { return exitCode_; }

signals:
    // The program ends with this exit code (under exec() the event loop stops).
    void finished(int exitCode);

private:
    bool checkVersion();
    void showSplashes();
    void closeSplashes();
    void hideSplashes();
    void applySkins();
    void runReport(int originatorTag);
    void generate();
    void end(int exitCode);
    bool normalWindowState() const;

    Interaction& person_;
    std::unique_ptr<Controller> controller_;
    std::unique_ptr<DesignHotKey> hotKey_;
    std::unique_ptr<IndicatorWindow> indicator_;
    std::vector<std::unique_ptr<StartSplash>> splashes_;
    std::unique_ptr<CatalogueWindow> catalogue_;
    QTimer catalogueTimer_;
    QTimer generationTimer_;
    VersionCheck versionCheck_;
    bool ended_ = false;
    int exitCode_ = 0;
};

} // namespace prehledy
