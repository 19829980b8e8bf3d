#pragma once
// Emblems of our own, drawn in code: a rounded square in a vertical gradient with a white mark.
// They are the application icons of the program and of the sibling hosts, and the emblem of
// each host's start splash; no picture file is needed.

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

namespace prehledy::host_icons {

struct Emblem {
    QColor light; // top of the gradient
    QColor dark;  // bottom of the gradient and the edge
    // A letter or two drawn in white; empty draws the program's own mark, three rising bars.
    QString mark;
};

// The emblem as a square picture of size by size pixels, transparent outside the square.
QPixmap emblemPicture(const Emblem& emblem, int size);

// The emblem as an icon with the usual sizes from 16 to 256 pixels.
QIcon emblemIcon(const Emblem& emblem);

} // namespace prehledy::host_icons
