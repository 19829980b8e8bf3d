/*
 * Chooses a printer from a template's attributes and paints prepared pages on it as one print job.
 * A single QPainter spans the job. Each page gets its paper first, is then opened, and is drawn
 * under its own scale.
 */
#include "engine/preview/printing.h"

#include "engine/export/painter.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace engine::preview {

bool isDefaultPrinterName(const QString& name) {
    const QString n = name.trimmed();
    return n.isEmpty() || n.compare(u"Předvolená"_s, Qt::CaseInsensitive) == 0 ||
           n.compare(u"Default"_s, Qt::CaseInsensitive) == 0;
}

// A named printer that the system does not know leaves `printer` as the caller set it.
void configurePrinter(QPrinter& printer, const QList<std::pair<QString, QString>>& attributes) {
    QString name;
    // The loop does not stop at a match, so the last PrintOptions.Printer entry wins; without one
    // the name stays empty and means the default.
    for (const auto& [key, value] : attributes)
        if (key.compare(u"PrintOptions.Printer"_s, Qt::CaseInsensitive) == 0)
            name = value;
    if (isDefaultPrinterName(name)) {
        const QPrinterInfo info = QPrinterInfo::defaultPrinter();
        if (!info.isNull())
            printer.setPrinterName(info.printerName());
    } else if (!QPrinterInfo::printerInfo(name).isNull()) {
        printer.setPrinterName(name);
    }
}

bool printPages(const PreparedPages& pages, QPrinter& printer, int fromPage, int toPage) {
    if (pages.count() == 0)
        return false;
    const int first = fromPage > 0 ? fromPage - 1 : 0;
    // Pages 2 to 3 become indexes 1 to 2; a toPage past the end is cut to the count.
    const int last = toPage > 0 ? std::min(toPage, pages.count()) - 1 : pages.count() - 1;
    printer.setFullPage(true);
    QPainter painter;
    for (int i = first; i <= last; ++i) {
        auto page = pages.page(i);
        // Landscape pages go on paper of the same size turned.
        const bool landscape = page->width > page->height;
        // 794 pixels at 96 dpi give 210 mm. The shorter side is the width here, because Landscape
        // turns the sheet itself.
        const double w = std::min(page->width, page->height) * 25.4 / 96;
        const double h = std::max(page->width, page->height) * 25.4 / 96;
        // Must come before begin() or newPage(), as a page already started keeps its paper.
        printer.setPageLayout(
            QPageLayout(QPageSize(QSizeF(w, h), QPageSize::Millimeter),
                        landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF()));
        if (i == first) {
            if (!painter.begin(&printer))
                return false;
        } else if (!printer.newPage()) {
            return false;
        }
        const double scale = printer.resolution() / 96.0;
        painter.save();
        painter.scale(scale, scale);
        paintPage(painter, *page, pages);
        painter.restore();
    }
    return painter.end();
}

} // namespace engine::preview
