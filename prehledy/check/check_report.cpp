/*
 * Turns findings into the marks, captions and texts of the reports, and writes the JSON report. A
 * definition's findings are first reduced to one mark, the worst severity among them. That mark
 * then gives either a fixed name for programs or a caption in Czech or English. The JSON writer
 * uses the fixed names and puts the whole document together in memory before handing it over to be
 * written in one go, and a failed write ends in an exception naming the file.
 */
#include "prehledy/check/check_report.h"

#include "prehledy/check/report_texts.h"

#include "common/files.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

namespace check {
namespace report {

// Keeps the worst severity seen: an error ends the scan, a warning replaces anything milder, and
// an unchecked item replaces only Clean. Findings in the order not checked, warning, not checked
// thus give NotChecked, Warning and again Warning. No findings at all gives Clean.
Mark markOf(const DefinitionResult& definition) {
    Mark mark = Mark::Clean;
    for (const Finding& f : definition.findings) {
        if (f.severity == Severity::Error)
            return Mark::Error;
        if (f.severity == Severity::Warning)
            mark = Mark::Warning;
        else if (mark == Mark::Clean)
            mark = Mark::NotChecked;
    }
    return mark;
}

QString markName(Mark mark) {
    switch (mark) {
    case Mark::Error:
        return u"error"_s;
    case Mark::Warning:
        return u"warning"_s;
    case Mark::NotChecked:
        return u"not_checked"_s;
    // Leaves the switch for the common return below. With no default branch, a compiler that warns
    // about unhandled enumerators can point out a newly added mark here.
    case Mark::Clean:
        break;
    }
    return u"ok"_s;
}

QString markCaption(Mark mark, bool english) {
    switch (mark) {
    case Mark::Error:
        return english ? u"error"_s : u"chyba"_s;
    case Mark::Warning:
        return english ? u"warning"_s : u"upozornění"_s;
    case Mark::NotChecked:
        return english ? u"not checked"_s : u"neověřeno"_s;
    case Mark::Clean:
        break;
    }
    return english ? u"clean"_s : u"bez nálezů"_s;
}

// Goes through markCaption, so a finding and a definition of the same severity are worded alike.
QString severityCaption(Severity severity, bool english) {
    switch (severity) {
    case Severity::Error:
        return markCaption(Mark::Error, english);
    case Severity::Warning:
        return markCaption(Mark::Warning, english);
    case Severity::NotChecked:
        break;
    }
    return markCaption(Mark::NotChecked, english);
}

QString countsText(const DefinitionResult& definition, bool english) {
    QStringList parts;
    const auto add = [&](Severity severity, const Wording& caption) {
        // A severity with no findings adds no part, so the text lists just what occurred. When all
        // three counts are zero, the caption for a clean definition stands in for an empty string.
        if (const int n = definition.count(severity))
            parts << caption.pick(english).toLower() + u": "_s + QString::number(n);
    };
    add(Severity::Error, errors);
    add(Severity::Warning, warnings);
    add(Severity::NotChecked, notChecked);
    return parts.isEmpty() ? markCaption(Mark::Clean, english) : parts.join(u", "_s);
}

// Picks the unit by size: 850 gives "850 ms", and 12340 gives "12.3 s" in English or "12,3 s" in
// Czech, the locale choosing the decimal separator.
QString durationText(qint64 milliseconds, bool english) {
    const QLocale locale(english ? QLocale::English : QLocale::Czech);
    // A small catalogue is checked in less than a tenth of a second: no "0,0 s".
    if (milliseconds < 1000)
        return QString::number(milliseconds) + u" ms"_s;
    if (milliseconds < 60000)
        return locale.toString(double(milliseconds) / 1000.0, 'f', 1) + u" s"_s;
    // Rounded to whole seconds before the split into minutes. 119600 becomes 120 seconds and so "2
    // min 0 s"; rounding the remainder afterwards would give "1 min 60 s".
    const qint64 seconds = (milliseconds + 500) / 1000;
    return u"%1 min %2 s"_s.arg(seconds / 60).arg(seconds % 60);
}

// Builds the error and leaves throwing it to the caller. The two-argument arg() fills both places
// in one pass, so a file name that itself contains "%2" isn't altered.
common::Error cannotWrite(const QString& file, const QString& reason) {
    common::Error error(u"Nelze zapsat soubor %1: %2"_s.arg(file, reason),
                        common::Place::inFile(file));
    error.setEnglish(u"Cannot write the file %1: %2"_s.arg(file, reason));
    return error;
}

} // namespace report

namespace {

// "ok" unless the definition has an error or a warning: what was not checked is information.
QString statusName(const DefinitionResult& definition) {
    const report::Mark mark = report::markOf(definition);
    return mark == report::Mark::Error || mark == report::Mark::Warning ? report::markName(mark)
                                                                        : u"ok"_s;
}

} // namespace

// QJsonObject keeps its keys sorted, so the members appear in the file in key order, not in the
// order written here, and readers must go by key. The arrays do keep the order of the definitions
// and of their findings.
void writeJson(const CheckResult& result, const QString& path) {
    QJsonArray definitions;
    for (const DefinitionResult& d : result.definitions) {
        QJsonArray findings;
        for (const Finding& f : d.findings)
            findings.append(QJsonObject{{u"kind"_s, f.kind},
                                        {u"severity"_s, severityName(f.severity)},
                                        {u"where"_s, f.where},
                                        {u"text"_s, f.text}});
        definitions.append(QJsonObject{{u"id"_s, d.id},
                                       {u"title"_s, d.title},
                                       {u"status"_s, statusName(d)},
                                       {u"findings"_s, findings}});
    }
    const QJsonObject summary{{u"definitions"_s, int(result.definitions.size())},
                              {u"with_errors"_s, result.definitionsWithErrors()},
                              {u"errors"_s, result.count(Severity::Error)},
                              {u"warnings"_s, result.count(Severity::Warning)},
                              {u"not_checked"_s, result.count(Severity::NotChecked)}};
    const QJsonObject root{{u"database"_s, result.database},
                           {u"server"_s, result.server},
                           {u"checked_at"_s, result.checkedAt},
                           {u"milliseconds"_s, result.milliseconds},
                           {u"summary"_s, summary},
                           {u"definitions"_s, definitions}};
    // Filled by the write when it fails, and passed on as the last part of the error's text.
    QString reason;
    if (!common::writeFileAtomically(path, QJsonDocument(root).toJson(QJsonDocument::Indented),
                                     &reason))
        throw report::cannotWrite(path, reason);
}

} // namespace check
