#pragma once
// Objects the engine core does not draw itself (barcodes, charts): a registry of handlers by
// template class name. At layout time a handler turns the object and the current data into a
// payload that the page item keeps; at paint time it draws the payload. The window parts
// (engine_graphics) register their handlers, so the core does not depend on them.

#include "engine/layout/datasource.h"
#include "engine/pages/prepared.h"
#include "engine/template/model.h"

#include <QByteArray>
#include <QString>

#include <functional>

class QPainter;

namespace engine {

// What a handler may use while an object is printed.
struct CustomObjectContext {
    // A data source by the name the template uses; null when there is none. The handler may
    // move it: the layout puts a source that a running band iterates back where it was.
    std::function<DataSource*(const QString& name)> source;
    // An expression (without brackets) evaluated in the current row, as text.
    std::function<QString(const QString& expression)> evaluate;
    // A field of the current row of a data source, as text.
    std::function<QString(const QString& dataSet, const QString& field)> field;
    // Reports a problem of this object (listed with the layout's warnings).
    std::function<void(const QString& text)> warn;
};

struct CustomObjectHandler {
    std::function<QByteArray(const ReportObject& object, const CustomObjectContext& context)>
        prepare;
    // Draws the item at its place (item rectangle in page pixels).
    std::function<void(QPainter& painter, const PageItem& item)> paint;
};

// Registers (or replaces) the handler of a template class, e.g. "TfrxBarCodeView".
void registerCustomObject(const QString& className, CustomObjectHandler handler);
// The handler of a class ignoring letter case; null when none is registered.
const CustomObjectHandler* customObject(const QString& className);

} // namespace engine
