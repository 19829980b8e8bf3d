/*
 * Ties together the connections, their trace and the script processor, and passes the status and
 * progress of long steps to listeners through signals. Each visible change runs the event loop, so
 * handlers, a cancel request among them, can run before the call returns. A long step learns of a
 * cancel from the result of runProgress, while messages for the person go through the Interaction.
 */
#include "prehledy/base/session.h"

#include "prehledy/ui/texts.h"

#include "common/paths.h"
#include "db/error.h"

#include <QCoreApplication>

namespace prehledy {

// Members are built in the order the header declares them, not the order of this list: trace_
// comes before the connections that take its address, and main_ before processor_ and mainQuery_.
// Keep that order when moving declarations.
Session::Session(const StartOptions& options, Interaction& interaction, const QString& tracePath,
                 QObject* parent)
    : QObject(parent), options_(options), interaction_(interaction), trace_(tracePath),
      main_(&trace_), second_(&trace_), processor_(main_), mainQuery_(main_) {
    // The processor's error event: a plain warning naming the statement's position.
    processor_.setErrorHandler([this](int position, const db::Error& error) {
        interaction_.message(QString::number(position) + u' ' + error.text(),
                             texts::captionPrehledy, MessageIcon::Warning);
    });
    // A name that matches several files in different letter case is noted in monitor.log.
    nameWarnings() = this;
    // The sink captures no session but looks up the latest one at each warning, so a newer session
    // takes over and a cleared pointer drops the text.
    common::setNameWarningSink([](const QString& text) {
        if (Session* s = nameWarnings())
            s->trace().record(db::StatementTrace::Kind::Error, text);
    });
}

// An older session that ends after a newer one was made leaves the newer one's sink in place.
Session::~Session() {
    if (nameWarnings() == this) {
        nameWarnings() = nullptr;
        common::setNameWarningSink({});
    }
}

Session*& Session::nameWarnings() {
    static Session* latest = nullptr; // the session whose log receives them
    return latest;
}

void Session::setStatusText(const QString& text) {
    // Stored before the signal, so a listener that asks for statusText() already gets the new
    // text.
    statusText_ = text;
    emit statusTextChanged(text);
    QCoreApplication::processEvents();
}

void Session::setProgress(int value, int maximum) {
    emit progressChanged(value, maximum, true);
    QCoreApplication::processEvents();
}

void Session::hideProgress() {
    // Makes the next runProgress show at once instead of waiting out the interval.
    progressShown_.invalidate();
    emit progressChanged(0, 100, false);
}

bool Session::runProgress(const QString& stage, qint64 records, qint64 total, int pages) {
    constexpr qint64 interval = 200; // ms
    // A report inside the interval is not shown, yet still returns the cancel state. With calls at
    // 0, 50 and 210 ms, the first and third are shown.
    if (progressShown_.isValid() && progressShown_.elapsed() < interval)
        return !cancelRequested_;
    progressShown_.start();
    statusText_ = texts::progressText(stage, records, total, pages, options_.english);
    emit statusTextChanged(statusText_);
    const auto clamp = [](qint64 n) { return int(std::min<qint64>(n, 1 << 30)); };
    // Keeps the bar's value within its maximum and the maximum at least 1: 120 of 100 shows as 100
    // of 100, and 5 of 0 as 0 of 1. The clamp keeps 64-bit counts inside int.
    emit progressChanged(clamp(std::min(records, total)), clamp(std::max<qint64>(total, 1)), true);
    emit runProgressChanged(stage, records, total, pages);
    QCoreApplication::processEvents();
    return !cancelRequested_;
}

void Session::announceRun(int originatorTag) {
    emit runStarting(originatorTag);
}

bool Session::openFile(const QString& path) {
    if (interaction_.openFile(path))
        return true;
    // With nobody attending, the false result is the only sign of the failure.
    if (interaction_.attended())
        interaction_.message(texts::cannotOpenFile.pick(options_.english) + path,
                             texts::captionPrehledy, MessageIcon::Stop);
    return false;
}

QString Session::databaseErrorText(const db::Error& error) const {
    if (!error.connectionFailed())
        return error.text();
    return texts::connectionError(main_.settings().database, error.text(), host_.settings_file,
                                  options_.english);
}

void Session::showError(const QString& text) {
    interaction_.message(text, texts::captionPrehledy, MessageIcon::Stop);
}

} // namespace prehledy
