#pragma once
// The host application beside the program as the rest of the program sees it: which host it is
// and what its profile gives (PC number and centre, captions, skin, script placeholders). Start-up
// fills it; the stages read it.

#include <QList>
#include <QString>

namespace prehledy {

using namespace Qt::StringLiterals;

enum class Host { None, Kalvor05, Brovex, Lomira, Ternio, Dranel };

struct HostProfile {
    bool kalvor05 = false; // "..\kalvor05.ini" exists; the siblings are then not looked at
    QList<Host> siblings;  // sibling executables found, in the order Brovex, Lomira, Ternio, DRANEL
    QString raw_pc_number; // early detection: CisloPC of "..\kalvor05.ini", else "00"
    QList<Host> splashes;  // the host splashes shown at start-up, in order

    QString pc_number = u"xx"_s;
    QString centre = u"00"_s;
    QString module_caption = u"Kalvor05 - přehledy"_s;
    QString pc_placeholder;
    QString dealer_placeholder;
    QString centre_placeholder;
    QString dealer_pin;
    QString skin = u"EmeraldColor2"_s;
    Host caption_host = Host::None; // the host whose caption and icon the program takes
    QString settings_file;          // the settings file the connection was last read from

    // The dealer found for the PC (informative; the placeholders carry them wrapped).
    QString dealer;
    QString dealer_centre;
};

} // namespace prehledy
