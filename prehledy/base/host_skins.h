#pragma once
// Which named skin each kind of window takes for the host beside the program.

#include "prehledy/base/host.h"

#include <QString>

namespace prehledy {

struct HostSkins {
    // Message boxes, dialogs and the report buttons: the host's skin; with siblings the one of
    // the last found in the order Lomira, Brovex, Ternio, DRANEL; with no host the default look
    // (empty).
    QString messages;
    // The catalogue window: the host's skin; with siblings the last found in the order Brovex,
    // Lomira, Ternio, DRANEL; with no host "SportsCyan".
    QString catalogue;
    // Whether any host is present: only then is the running report's button marked.
    bool hostPresent = false;
};

// The skin a sibling host brings.
QString siblingSkin(Host host);

HostSkins hostSkins(const HostProfile& host);

} // namespace prehledy
