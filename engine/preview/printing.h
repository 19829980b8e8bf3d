#pragma once
// Printing of prepared pages, and the printer a template names ("Předvolená" or "Default": the
// system's default printer).

#include "engine/pages/prepared.h"

#include <QList>
#include <QString>

#include <utility>

class QPrinter;

namespace engine::preview {

// Chooses the printer by the template's PrintOptions.Printer attribute.
void configurePrinter(QPrinter& printer,
                      const QList<std::pair<QString, QString>>& reportAttributes);
// True when the name means the system's default printer.
bool isDefaultPrinterName(const QString& name);

// Prints pages fromPage..toPage (from 1; 0 = all), each scaled from 96 dpi to the printer.
bool printPages(const PreparedPages& pages, QPrinter& printer, int fromPage = 0, int toPage = 0);

} // namespace engine::preview
