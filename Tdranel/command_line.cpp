/*
 * Maps the arguments to a CommandLine by position and answers, before the application object
 * exists, whether the run needs a display and whether one is named.
 */
#include "Tdranel/command_line.h"

using namespace Qt::StringLiterals;

namespace tdranel {

bool CommandLine::needsDisplay() const {
    if (!document)
        return true; // the window
    if (*document == DocumentKind::Invoice)
        return false;
    return !(*document == DocumentKind::DeliveryNote && noPreview());
}

bool isGeneratorSwitch(qsizetype position, const QString& argument) {
    // Only the first argument is compared with the switches; any later one passes.
    if (position != 0 || argument == u"/ES"_s)
        return true;
    for (const Document& d : documents())
        if (argument == d.commandSwitch)
            return true;
    return false;
}

bool displayAvailable() {
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        if (!qEnvironmentVariable(name).isEmpty())
            return true;
    return false;
}

bool isSwitchValue(const QStringList& before) {
    return !before.isEmpty() && before.first().startsWith(u'/') &&
           isGeneratorSwitch(0, before.first());
}

CommandLine parseCommandLine(const QStringList& arguments) {
    CommandLine c;
    const QString first = arguments.value(0);
    for (const Document& d : documents())
        if (first == d.commandSwitch) {
            c.document = d.kind;
            break;
        }
    c.editMode = first == u"/ES";
    // QStringList::value gives an empty string past the end, so "/DL" alone leaves both value and
    // third empty.
    c.value = arguments.value(1);
    c.third = arguments.value(2);
    return c;
}

} // namespace tdranel
