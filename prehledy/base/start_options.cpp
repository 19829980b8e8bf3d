/*
 * Recognises the start switches and turns the command line into StartOptions. Apart from "/aj", a
 * switch is found anywhere inside an argument and in any letter case, and its value is what
 * remains of the lower-cased argument once the switch is removed. The two yes-or-no tests do not
 * use the parser, so a new or renamed switch must be changed in each place that lists it.
 */
#include "prehledy/base/start_options.h"

using namespace Qt::StringLiterals;

namespace prehledy {
namespace {

// Accepts ASCII digits only; an empty text, a sign or a space fails. Length is not limited, as the
// id stays text.
bool isWholeDecimal(const QString& text) {
    if (text.isEmpty())
        return false;
    for (QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

} // namespace

bool isStartSwitch(qsizetype, const QString& argument) {
    static const QStringList switches = {u"/id="_s,   u"/idsk="_s,   u"/php="_s,   u"/pc="_s,
                                         u"/ico="_s,  u"/idfile="_s, u"/param"_s,  u"/fr3"_s,
                                         u"/vyber"_s, u"/ignpc"_s,   u"/hotkey="_s};
    const QString lower = argument.toLower();
    // Compared whole, because so short a text could turn up inside a longer argument such as a
    // path.
    if (lower == u"/aj"_s)
        return true;
    for (const QString& s : switches)
        if (lower.contains(s))
            return true;
    return false;
}

bool isWebModeCommandLine(const QStringList& arguments) {
    for (const QString& argument : arguments)
        if (argument.contains(u"/php=", Qt::CaseInsensitive))
            return true;
    return false;
}

StartOptions parseStartOptions(const QStringList& arguments) {
    StartOptions options;
    for (const QString& raw : arguments) {
        const QString argument = raw.toLower();
        auto has = [&](const char16_t* name) {
            return argument.contains(QString::fromUtf16(name));
        };
        // Works on a copy, so later tests still see the full argument. Text around the switch
        // stays in the value: "/id=12" gives "12", but "/id=5/fr3" gives "5/fr3".
        auto valueOf = [&](const char16_t* name) {
            return QString(argument).remove(QString::fromUtf16(name));
        };

        // The tests in this order; one argument may satisfy several of them.
        if (has(u"/hotkey=") && valueOf(u"/hotkey=").trimmed() == u"ne")
            options.hotkey_enabled = false;
        if (has(u"/idsk=")) {
            bool ok = false;
            const int index = valueOf(u"/idsk=").toInt(&ok);
            // A value that is not a number selects group 0.
            options.group_index = ok ? index : 0;
        }
        // "/idsk=" and "/idfile=" do not contain "/id=", so they never reach this branch. A value
        // that is not all digits clears an id set by an earlier argument.
        if (has(u"/id=")) {
            const QString value = valueOf(u"/id=");
            options.report_id = isWholeDecimal(value) ? value : QString();
        }
        if (has(u"/php=")) {
            options.web_mode = true;
            options.web_format = valueOf(u"/php=");
        }
        if (has(u"/pc="))
            options.web_pc = valueOf(u"/pc=");
        if (has(u"/ico="))
            options.company_id = valueOf(u"/ico=");
        if (has(u"/idfile="))
            options.output_name = valueOf(u"/idfile=");
        if (has(u"/param"))
            options.param_mode = true;
        if (has(u"/fr3"))
            options.preview_mode = true;
        if (has(u"/vyber"))
            options.select_records = true;
        if (has(u"/ignpc"))
            options.ignore_pc = true;
        if (argument == u"/aj")
            options.english = true;
    }
    // Worked out after the loop, since "/param" may stand before or after "/id=": "/id=12" alone
    // runs unattended, with "/param" it does not.
    options.unattended = !options.report_id.isEmpty() && !options.param_mode;
    return options;
}

} // namespace prehledy
