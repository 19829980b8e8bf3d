#pragma once
// A paint device over a page of the PDF writer: what is drawn on it with QPainter (charts,
// barcodes, what custom objects paint) goes into the same page's content. Text drawn with
// QPainter stays text, with the document's fonts; gradients become shadings.

#include "engine/export/pdf/document.h"

#include <QPaintDevice>

#include <memory>

namespace engine::pdf {

class PaintEngine;

class PaintDevice : public QPaintDevice {
public:
    // Painting on page, at 96 dpi; the page must outlive every painter on the device.
    PaintDevice(Document& doc, Page& page);
    ~PaintDevice() override;
    QPaintEngine* paintEngine() const override;

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    Page& m_page;
    std::unique_ptr<PaintEngine> m_engine;
};

} // namespace engine::pdf
