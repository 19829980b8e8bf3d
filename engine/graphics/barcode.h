#pragma once
// Barcodes drawn as vector shapes (libzint encodes): Code 128, Code 39, EAN-13, EAN-8,
// 2 of 5 interleaved, and the two-dimensional QR, Data Matrix, PDF417, Aztec and MaxiCode. Drawn
// with QPainter rectangles, so a PDF keeps them as vectors.

#include <QRectF>
#include <QString>

class QPainter;

namespace engine::graphics {

enum class BarcodeKind {
    Unknown,
    Code128,
    Code39,
    Ean13,
    Ean8,
    Interleaved2of5,
    Qr,
    DataMatrix,
    Pdf417,
    Aztec,
    MaxiCode
};

// Two-dimensional codes keep their proportions and print no text line.
bool isTwoDimensional(BarcodeKind kind);

// The kind a template's BarType names ("bcCode128", "bcCode39", "bcCodeEAN13", "bcCodeEAN8",
// "bcCode_2_5_interleaved", "bcCodeQR", "bcCodeDataMatrix", "bcCodePDF417" ...), ignoring
// letter case.
BarcodeKind barcodeKind(const QString& barType);

struct BarcodeSpec {
    BarcodeKind kind = BarcodeKind::Code128;
    QString text;
    bool showText = true; // the human-readable text under linear codes
    int rotation = 0;     // 0, 90, 180, 270
    QByteArray data;      // raw bytes to encode instead of the text; empty: the text
};

// Draws the barcode filling `box` (page units). False, with `error` set, when the text cannot
// be encoded (nothing is drawn then).
bool drawBarcode(QPainter& painter, const QRectF& box, const BarcodeSpec& spec,
                 QString* error = nullptr);

} // namespace engine::graphics
