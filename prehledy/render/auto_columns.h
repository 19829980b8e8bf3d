#pragma once
// Columns of whatever the main query holds, for the delivered default templates. A template
// marks a header cell with a memo named "AutoHlavicka" and a value cell with a memo named
// "AutoHodnota"; before the report is prepared each marker is replaced, in its band, by one
// memo per column of the data set: the headers show the column names, the values the fields.
// Column widths come from what the header and the values need in the markers' fonts: numbers,
// dates, codes and other texts of up to 20 characters print whole on one line, longer texts
// share the rest of the markers' width and wrap. Numbers are aligned right. A portrait page too
// narrow for the columns is turned to landscape. Measuring needs a QGuiApplication.

#include "engine/template/model.h"

#include <QList>
#include <QString>

namespace prehledy::render {

struct AutoColumn {
    QString name;
    int characters = 10; // the most characters a value has (the column's declared length)
    bool numeric = false;
    bool binary = false; // blobs (PDF attachments, pictures): the header only, an empty cell
};

// Replaces the markers of `report`; false when it has none (the template is left as it is).
bool expandAutoColumns(engine::Template& report, const QString& dataSetName,
                       const QList<AutoColumn>& columns);

} // namespace prehledy::render
