#pragma once
// The process-wide start settings, parsed once from the command line.

#include <QPoint>
#include <QString>
#include <QStringList>

#include <optional>

namespace prehledy {

struct StartOptions {
    bool english = false;             // an argument equal to "/aj" (any case)
    QString report_id;                // "/id=": a whole decimal number or empty
    int group_index = 0;              // "/idsk=": 0 when none or not an integer
    bool web_mode = false;            // any argument containing "/php="
    QString web_format;               // value of "/php=" ("pdf" selects PDF, anything else HTML)
    QString web_pc;                   // value of "/pc="
    QString company_id;               // value of "/ico="
    QString output_name;              // value of "/idfile="
    bool param_mode = false;          // "/param"
    bool preview_mode = false;        // "/fr3"
    bool select_records = false;      // "/vyber"
    bool ignore_pc = false;           // "/ignpc"
    bool hotkey_enabled = true;       // "/hotkey=ne" clears it
    bool unattended = false;          // derived: report_id given and param_mode off
    std::optional<QPoint> cursor_pos; // mouse position saved at start-up in param_mode
    bool folder_mode = false;         // derived at start-up: no def_prehledy table

    // True when the web output is PDF, else HTML.
    bool webPdf() const { return web_format == u"pdf"; }
};

// Parses the arguments (without the program name). Every argument is lower-cased first; a
// switch other than "/aj" is recognised anywhere inside an argument and its value is the
// argument with every occurrence of the switch removed; for a switch given twice the last
// one wins. cursor_pos and folder_mode are left for start-up.
StartOptions parseStartOptions(const QStringList& arguments);

// True when an argument beginning with '/' holds one of the switches above (or is "/aj"):
// the test of the common program options (common/program_options.h).
bool isStartSwitch(qsizetype position, const QString& argument);

// True when any argument contains "/php=" (any case): the process runs for a web front end.
bool isWebModeCommandLine(const QStringList& arguments);

} // namespace prehledy
