#include "prehledy/base/session.h"

#include "prehledy/ui/texts.h"

#include "db/error.h"

#include <QCoreApplication>

namespace prehledy {

Session::Session(const StartOptions& options, Interaction& interaction, const QString& tracePath,
                 QObject* parent)
    : QObject(parent), options_(options), interaction_(interaction), trace_(tracePath),
      main_(&trace_), second_(&trace_), processor_(main_), mainQuery_(main_) {
    // The processor's error event: a plain warning naming the statement's position.
    processor_.setErrorHandler([this](int position, const db::Error& error) {
        interaction_.message(QString::number(position) + u' ' + error.text(),
                             texts::captionPrehledy, MessageIcon::Warning);
    });
}

Session::~Session() = default;

void Session::setStatusText(const QString& text) {
    statusText_ = text;
    emit statusTextChanged(text);
    QCoreApplication::processEvents();
}

void Session::setProgress(int value, int maximum) {
    emit progressChanged(value, maximum, true);
    QCoreApplication::processEvents();
}

void Session::hideProgress() {
    emit progressChanged(0, 100, false);
}

void Session::announceRun(int originatorTag) {
    emit runStarting(originatorTag);
}

bool Session::openFile(const QString& path) {
    if (interaction_.openFile(path))
        return true;
    if (interaction_.attended())
        interaction_.message(texts::cannotOpenFile.pick(options_.english) + path,
                             texts::captionPrehledy, MessageIcon::Stop);
    return false;
}

QString Session::databaseErrorText(const db::Error& error) const {
    if (!error.connectionFailed())
        return error.text();
    return texts::connectionError(main_.settings().database) + u'\r' + error.text();
}

void Session::showError(const QString& text) {
    interaction_.message(text, texts::captionPrehledy, MessageIcon::Stop);
}

} // namespace prehledy
