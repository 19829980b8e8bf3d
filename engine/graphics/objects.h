#pragma once
// Registers the barcode (TfrxBarCodeView) and chart (TfrxChartView) objects of templates with
// the engine, so that layout prints them and every painter (PDF, preview, print, HTML) draws
// them. The host calls this once before preparing reports.

namespace engine::graphics {

void registerObjects();

} // namespace engine::graphics
