#pragma once
// The pages file: prepared pages as XML text, one element per object. An object with a cursor
// carries it as `Cursor="-21" ` followed by further attributes, and its own colour, when it has
// one, as `Color="..."` after its `Tag`; when an element has two `Color` attributes the first
// one counts, so that a colour put right after the cursor overrides the object's own.

#include "engine/pages/prepared.h"

#include <QByteArray>
#include <QString>

namespace engine {

QByteArray writePagesText(const PreparedPages& pages);
// Throws WriteError (engine/write_error.h) naming the file and the reason.
void savePagesFile(const PreparedPages& pages, const QString& path);

// Replaces the content of pages. False (pages unchanged) when the text is not a pages file;
// loadPagesFile also gives false for a missing file.
bool readPagesText(const QByteArray& text, PreparedPages& pages);
bool loadPagesFile(const QString& path, PreparedPages& pages);

} // namespace engine
