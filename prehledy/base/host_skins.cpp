/*
 * Chooses skins from the host profile: kalvor05 decides alone, otherwise the siblings found are
 * run through siblingSkin in two different orders, one for each kind of window.
 */
#include "prehledy/base/host_skins.h"

#include "prehledy/ui/skins.h"

namespace prehledy {

QString siblingSkin(Host host) {
    switch (host) {
    case Host::Kalvor05:
        return skins::emeraldColor2;
    case Host::Brovex:
        return skins::sportsCyan;
    case Host::Lomira:
        return skins::diamondGreen;
    case Host::Ternio:
    case Host::Dranel:
        return skins::silverColor1;
    case Host::None:
        break;
    }
    return QString();
}

HostSkins hostSkins(const HostProfile& host) {
    HostSkins out;
    if (host.kalvor05) {
        out.messages = out.catalogue = skins::emeraldColor2;
        out.hostPresent = true;
        return out;
    }
    // Stays only when no sibling is found.
    out.catalogue = skins::sportsCyan;
    for (Host sibling : {Host::Brovex, Host::Lomira, Host::Ternio, Host::Dranel})
        if (host.siblings.contains(sibling))
            out.catalogue = siblingSkin(sibling);
    // No break, so a later match overwrites an earlier one. With Brovex and Lomira both found,
    // messages ends with Brovex's sportsCyan but catalogue with Lomira's diamondGreen.
    for (Host sibling : {Host::Lomira, Host::Brovex, Host::Ternio, Host::Dranel})
        if (host.siblings.contains(sibling))
            out.messages = siblingSkin(sibling);
    out.hostPresent = !host.siblings.isEmpty();
    return out;
}

} // namespace prehledy
