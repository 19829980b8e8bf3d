#pragma once
// Icons of the preview's tool bar: the desktop theme's icon of the name when the theme has one,
// else a small picture of our own, so that the bar never shows empty buttons.

#include <QIcon>
#include <QString>

namespace engine::preview {

// name: a freedesktop icon name ("document-print", "zoom-in", "go-next" ...).
QIcon toolIcon(const QString& name);

} // namespace engine::preview
