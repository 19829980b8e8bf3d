#pragma once
// The command line of the generator: a document switch or "/ES", the value of the document's
// field, and a third argument (the title of "/SEST1"; "pdf" after "/DL" suppresses the
// preview). Every argument is optional.

#include "Tdranel/documents.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace tdranel {

struct CommandLine {
    // The document of an automatic run: the program makes it and ends. None: the window
    // stays open for manual use.
    std::optional<DocumentKind> document;
    bool editMode = false; // "/ES": the buttons open their templates in the designer
    QString value;         // argument 2
    QString third;         // argument 3

    // "/DL n pdf": the delivery note is stored without a preview.
    bool noPreview() const { return third == u"pdf"; }
    // No window and no preview is shown: the run needs no display (a web server's start).
    bool needsDisplay() const;
};

// The tests of the common program options (common/program_options.h): the first argument
// beginning with '/' is a document switch or "/ES" (exact case), and after one of them every
// argument is its value, whatever it begins with.
bool isGeneratorSwitch(qsizetype position, const QString& argument);
bool isSwitchValue(const QStringList& before);

// arguments: without the program's name.
// Whether a window can be shown: a platform chosen by QT_QPA_PLATFORM, or an X or Wayland
// display to connect to.
bool displayAvailable();

CommandLine parseCommandLine(const QStringList& arguments);

} // namespace tdranel
