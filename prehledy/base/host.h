#pragma once
// The host application beside the program as the rest of the program sees it: which host it is
// and what its profile gives (PC number and centre, captions, skin, script placeholders). Start-up
// fills it; the stages read it.

#include <QList>
#include <QString>

namespace prehledy {

enum class Host { None, Kalvor05, Brovex, Lomira, Ternio, Dranel };

struct HostProfile {
    bool kalvor05 = false; // "..\kalvor05.ini" exists; the siblings are then not looked at
    QList<Host> siblings;  // sibling executables found, in the order Brovex, Lomira, Ternio, DRANEL
    QString raw_pc_number; // early detection: CisloPC of "..\kalvor05.ini", else "00"
    QList<Host> splashes;  // the host splashes shown at start-up, in order

    QString pc_number = QStringLiteral("xx");
    QString centre = QStringLiteral("00");
    QString module_caption = QStringLiteral("Kalvor05 - přehledy");
    QString pc_placeholder;
    QString dealer_placeholder;
    QString centre_placeholder;
    QString dealer_pin;
    QString skin = QStringLiteral("EmeraldColor2");
    Host caption_host = Host::None; // the host whose caption and icon the program takes

    // The dealer found for the PC (informative; the placeholders carry them wrapped).
    QString dealer;
    QString dealer_centre;
};

} // namespace prehledy
