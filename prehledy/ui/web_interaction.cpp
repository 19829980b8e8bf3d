#include "prehledy/ui/web_interaction.h"

#include <cstdio>

using namespace Qt::StringLiterals;

namespace prehledy {
namespace {

void log(const QString& line) {
    std::fprintf(stderr, "prehledy: %s\n", line.toLocal8Bit().constData());
}

} // namespace

void WebInteraction::message(const QString& text, const QString& caption, MessageIcon,
                             const QString&) {
    QString line = caption + u": "_s + text;
    line.replace(u'\r', u' ');
    shown_ << line;
    log(line);
}

bool WebInteraction::question(const QuestionRequest& request) {
    const QString line =
        request.caption + u": "_s + request.text + u" -> "_s + request.rejectButton;
    shown_ << line;
    log(line);
    return false;
}

std::optional<QString> WebInteraction::input(const InputRequest& request) {
    const QString line =
        request.caption + u": "_s + request.prompt + u" -> "_s + request.cancelButton;
    shown_ << line;
    log(line);
    return std::nullopt;
}

bool WebInteraction::parameterDialog(params::ParameterEntries&,
                                     const params::ParameterDialogOptions&) {
    return true; // never shown in web mode: nobody cancels, the initial values stand
}

std::optional<QList<qint64>> WebInteraction::selectRecords(db::Query&) {
    // Never shown in web mode: nobody marks rows, so the report holds every row.
    return QList<qint64>();
}

std::optional<QString> WebInteraction::editValue(const ValueEditRequest&) {
    return std::nullopt; // there is no preview to click in
}

bool WebInteraction::openFile(const QString&) {
    return false;
}

bool WebInteraction::designTemplate(const DesignRequest& request) {
    const QString line = u"designer: "_s + request.templatePath + u" -> not changed"_s;
    shown_ << line;
    log(line);
    return false;
}

} // namespace prehledy
