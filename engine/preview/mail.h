#pragma once
// The hand-over of a file to the desktop's mail program: its compose window opens with the
// subject and the file attached, and the person chooses the addressee and sends.

#include <QString>

namespace engine::preview {

// `xdg-email --subject S --attach F`, started without a shell, waited for. Its exit code; -1
// when xdg-email is missing or does not start.
int sendWithMailClient(const QString& subject, const QString& attachment);

} // namespace engine::preview
