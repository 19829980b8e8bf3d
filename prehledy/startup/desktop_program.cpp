#include "prehledy/startup/desktop_program.h"

#include "prehledy/base/host_skins.h"
#include "prehledy/catalogue/catalogue_window.h"
#include "prehledy/startup/design_hot_key.h"
#include "prehledy/startup/indicator_window.h"
#include "prehledy/startup/start_splash.h"
#include "prehledy/startup/version_check.h"
#include "prehledy/ui/texts.h"
#include "prehledy/ui/wait_with_messages.h"

#include "common/paths.h"

#include <QApplication>
#include <QCursor>

using namespace Qt::StringLiterals;

namespace prehledy {

DesktopProgram::DesktopProgram(const StartOptions& options, Interaction& person,
                               const QString& tracePath, QObject* parent)
    : QObject(parent), person_(person),
      controller_(std::make_unique<Controller>(options, person, tracePath)) {
    catalogueTimer_.setSingleShot(true);
    catalogueTimer_.setInterval(500);
    generationTimer_.setSingleShot(true);
    generationTimer_.setInterval(2000);
    connect(&catalogueTimer_, &QTimer::timeout, this, [this] {
        if (catalogue_) {
            catalogue_->show();
            catalogue_->raise();
            catalogue_->activateWindow();
        }
    });
    connect(&generationTimer_, &QTimer::timeout, this, &DesktopProgram::generate);
    connect(controller_.get(), &Controller::hostDetected, this, &DesktopProgram::showSplashes);
    connect(controller_.get(), &Controller::connectionFailed, this, &DesktopProgram::hideSplashes);
}

DesktopProgram::~DesktopProgram() {
    // The windows go before the controller whose session they show.
    catalogue_.reset();
    splashes_.clear();
}

bool DesktopProgram::start() {
    StartOptions& o = controller_->options();
    // The hot key of the design request, or the indicator window in its place.
    if (o.hotkey_enabled) {
        hotKey_ = std::make_unique<DesignHotKey>(controller_->design_request,
                                                 [this] { return normalWindowState(); });
        hotKey_->activate(); // without it the program runs on
        // The key has no other sign: the status bar says what the next runs will do.
        connect(hotKey_.get(), &DesignHotKey::toggled, this, [this](bool design) {
            const bool english = controller_->options().english;
            controller_->setStatusText((design ? texts::designOn : texts::designOff).pick(english));
        });
    } else {
        indicator_ = std::make_unique<IndicatorWindow>();
        indicator_->showIndicator();
    }
    if (o.param_mode && !o.cursor_pos)
        o.cursor_pos = QCursor::pos();

    const Ending started = controller_->startUp();
    if (started.endProgram) {
        end(started.exitCode);
        return false;
    }
    applySkins();

    // The catalogue is built also when it will not be shown (one-report runs); after an SQL
    // error of start-up it stays without tabs and does not report the error a second time.
    catalogue_ =
        std::make_unique<CatalogueWindow>(*controller_, [this](int tag) { runReport(tag); });
    if (!catalogue_->buildError().isEmpty() && !controller_->startUpFailed())
        controller_->showError(catalogue_->buildError());
    connect(catalogue_.get(), &CatalogueWindow::closed, this, [this] { end(0); });
    return true;
}

void DesktopProgram::showSequence() {
    const bool oneReport = !controller_->options().report_id.isEmpty();
    if (versionCheck_ ? versionCheck_(*this) : checkVersion()) {
        end(0); // the installer takes over
        return;
    }
    // The splash closes before the catalogue and before a one-report run: it stays on top and
    // would cover the run's dialogs and preview.
    closeSplashes();
    if (!oneReport)
        catalogueTimer_.start();
    else
        generationTimer_.start();
}

int DesktopProgram::exec() {
    // The program ends when the catalogue closes or a one-report run ends, not when the last
    // window closes (a message box before the preview may be that window).
    QApplication::setQuitOnLastWindowClosed(false);
    connect(this, &DesktopProgram::finished, qApp, [](int code) { QCoreApplication::exit(code); });
    if (!start())
        return exitCode_;
    showSequence();
    if (ended_)
        return exitCode_;
    const int code = QApplication::exec();
    return ended_ ? exitCode_ : code;
}

bool DesktopProgram::checkVersion() {
    const StartOptions& o = controller_->options();
    Controller& c = *controller_;
    VersionCheckRequest request{
        .programFolder = common::programFolder(),
        .english = o.english,
        .interaction = person_,
        .progress = [&c](int value, int maximum) { c.setProgress(value, maximum); },
        .splashLine = {},
        .hideProgress = [&c] { c.hideProgress(); },
        .statusText = [&c](const QString& text) { c.setStatusText(text); },
        .pause = {},
        .executable = {},
    };
    // The splash's message line only when the splashes close after the check.
    if (o.report_id.isEmpty())
        request.splashLine = [this](const QString& text) {
            for (const auto& splash : splashes_)
                splash->setStatus(text);
        };
    if (o.hotkey_enabled)
        request.pause = [](int milliseconds) { waitWithMessages(milliseconds); };
    return runVersionCheck(request).endProgram;
}

void DesktopProgram::showSplashes() {
    for (Host host : controller_->host().splashes) {
        splashes_.push_back(hostSplash(host));
        splashes_.back()->show();
    }
}

void DesktopProgram::closeSplashes() {
    for (const auto& splash : splashes_)
        splash->close();
}

void DesktopProgram::hideSplashes() {
    for (const auto& splash : splashes_)
        splash->hide();
}

void DesktopProgram::applySkins() {
    const HostProfile& host = controller_->host();
    person_.setSkin(hostSkins(host).messages);
    QApplication::setWindowIcon(hostIcon(host.caption_host));
}

void DesktopProgram::runReport(int originatorTag) {
    const Ending ended = controller_->runReport(originatorTag);
    indicator_.reset(); // the run closes the indicator window
    if (ended.endProgram)
        end(ended.exitCode);
}

void DesktopProgram::generate() {
    runReport(0);
    // A one-report run always ends the program, also when the run could not say so.
    if (!ended_)
        end(0);
}

void DesktopProgram::end(int exitCode) {
    if (ended_)
        return;
    ended_ = true;
    exitCode_ = exitCode;
    emit finished(exitCode);
}

bool DesktopProgram::normalWindowState() const {
    // The catalogue is the window the person works in; before it shows, the program is in its
    // normal state.
    if (!catalogue_ || !catalogue_->isVisible())
        return true;
    return !(catalogue_->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized));
}

} // namespace prehledy
