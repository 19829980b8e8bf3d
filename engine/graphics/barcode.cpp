/*
 * Maps a barcode name to a kind and paints a barcode as vector shapes. drawBarcode picks the zint
 * symbology, fixes the length of EAN numbers, lets zint encode the bytes into lists of shapes,
 * then paints those lists under a scale from symbol units to the box. Each check that can fail
 * stands before the first painter call, so a false return leaves the painter as it was. No state
 * is kept between calls.
 */
#include "engine/graphics/barcode.h"

#include <QFont>
#include <QPainter>

#include <zint.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace engine::graphics {
namespace {

// Frees the symbol on each return path of drawBarcode. The vector lists belong to the symbol, so
// they may be read only while it lives.
struct SymbolDeleter {
    void operator()(zint_symbol* s) const { ZBarcode_Delete(s); }
};

// EAN-13 and EAN-8 share one zint symbology, which chooses by the number of digits; that is why
// drawBarcode must fix the length before encoding. Without a default case a compiler can warn when
// a new kind is not handled.
int symbology(BarcodeKind kind) {
    switch (kind) {
    case BarcodeKind::Code128:
        return BARCODE_CODE128;
    case BarcodeKind::Code39:
        return BARCODE_CODE39;
    case BarcodeKind::Ean13:
    case BarcodeKind::Ean8:
        return BARCODE_EANX;
    case BarcodeKind::Interleaved2of5:
        return BARCODE_C25INTER;
    case BarcodeKind::Qr:
        return BARCODE_QRCODE;
    case BarcodeKind::DataMatrix:
        return BARCODE_DATAMATRIX;
    case BarcodeKind::Pdf417:
        return BARCODE_PDF417;
    case BarcodeKind::Aztec:
        return BARCODE_AZTEC;
    case BarcodeKind::MaxiCode:
        return BARCODE_MAXICODE;
    case BarcodeKind::Unknown:
        break;
    }
    return 0;
}

} // namespace

bool isTwoDimensional(BarcodeKind kind) {
    return kind == BarcodeKind::Qr || kind == BarcodeKind::DataMatrix ||
           kind == BarcodeKind::Pdf417 || kind == BarcodeKind::Aztec ||
           kind == BarcodeKind::MaxiCode;
}

// Reduces the name before comparing: "bcCode_2_5_interleaved" becomes "bccode25interleaved", then
// "code25interleaved", then "25interleaved". "bc" has to go first, as "code" is looked for at the
// start only.
BarcodeKind barcodeKind(const QString& barType) {
    QString t = barType.toLower();
    t.remove(u'_');
    if (t.startsWith(u"bc"_s))
        t = t.mid(2);
    if (t.startsWith(u"code"_s))
        t = t.mid(4);
    // A prefix is enough here and for 39, so a name with a suffix such as "bcCode128A" still
    // matches. The names below must match whole.
    if (t.startsWith(u"128"_s))
        return BarcodeKind::Code128;
    if (t.startsWith(u"39"_s))
        return BarcodeKind::Code39;
    if (t == u"ean13"_s)
        return BarcodeKind::Ean13;
    if (t == u"ean8"_s)
        return BarcodeKind::Ean8;
    if (t == u"25interleaved"_s || t == u"2of5interleaved"_s || t == u"interleaved25"_s)
        return BarcodeKind::Interleaved2of5;
    if (t == u"qr"_s || t == u"qrcode"_s)
        return BarcodeKind::Qr;
    if (t == u"datamatrix"_s)
        return BarcodeKind::DataMatrix;
    if (t == u"pdf417"_s)
        return BarcodeKind::Pdf417;
    if (t == u"aztec"_s)
        return BarcodeKind::Aztec;
    if (t == u"maxicode"_s)
        return BarcodeKind::MaxiCode;
    return BarcodeKind::Unknown;
}

bool drawBarcode(QPainter& painter, const QRectF& box, const BarcodeSpec& spec, QString* error) {
    // Returns false so that a failing check can report and leave in one statement; a null error
    // pointer is allowed.
    auto fail = [error](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    if (spec.kind == BarcodeKind::Unknown)
        return fail(u"unknown barcode type"_s);
    std::unique_ptr<zint_symbol, SymbolDeleter> symbol(ZBarcode_Create());
    symbol->symbology = symbology(spec.kind);
    const bool square = isTwoDimensional(spec.kind);
    symbol->show_hrt = spec.showText && !square ? 1 : 0;
    // Raw bytes go in as they are; a text as UTF-8, which the encoder converts as the code
    // needs.
    symbol->input_mode = spec.data.isEmpty() ? UNICODE_MODE : DATA_MODE;
    // Sizes below are counted in bytes, which equals digits only for ASCII text.
    QByteArray data = spec.data.isEmpty() ? spec.text.toUtf8() : spec.data;
    // EAN-8 and EAN-13 are told apart by the number of digits (with or without check digit).
    if ((spec.kind == BarcodeKind::Ean8 && data.size() > 8) ||
        (spec.kind == BarcodeKind::Ean13 && data.size() > 13))
        return fail(u"too many digits for EAN"_s);
    // Shorter numbers get leading zeros: the encoder would read five digits or fewer as an
    // add-on symbol, and six to eight as EAN-8.
    if (spec.kind == BarcodeKind::Ean13 && data.size() < 12)
        data = QByteArray(12 - data.size(), '0') + data;
    else if (spec.kind == BarcodeKind::Ean8 && data.size() < 7)
        data = QByteArray(7 - data.size(), '0') + data;
    // The rotation is done by zint, so the width and height read below are those of the turned
    // symbol.
    const int rc = ZBarcode_Encode_and_Buffer_Vector(
        symbol.get(), reinterpret_cast<const unsigned char*>(data.constData()), int(data.size()),
        spec.rotation);
    // Codes below ZINT_ERROR are warnings: the symbol exists and is drawn.
    if (rc >= ZINT_ERROR)
        return fail(QString::fromLatin1(symbol->errtxt));
    const zint_vector* v = symbol->vector;
    // Width and height are divisors below, so zero must not get past this line.
    if (!v || v->width <= 0 || v->height <= 0)
        return fail(u"empty barcode"_s);

    painter.save();
    painter.translate(box.topLeft());
    double sx = box.width() / v->width, sy = box.height() / v->height;
    // The smaller scale wins: a 50 x 50 symbol in a 200 x 100 box gives 4 and 2, so it is drawn
    // 100 x 100 at the top left corner. Linear codes stretch each way on their own.
    if (square) {
        sx = sy = std::min(sx, sy);
    }
    painter.scale(sx, sy);
    // An outline would widen the bars, so shapes are filled without a pen; the texts below need
    // the pen again.
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    for (const zint_vector_rect* r = v->rectangles; r; r = r->next) {
        if (r->colour == 8) // white
            continue;
        painter.drawRect(QRectF(r->x, r->y, r->width, r->height));
    }
    for (const zint_vector_hexagon* h = v->hexagons; h; h = h->next)
        painter.drawEllipse(QPointF(h->x, h->y), h->diameter / 2, h->diameter / 2);
    for (const zint_vector_circle* c = v->circles; c; c = c->next)
        painter.drawEllipse(QPointF(c->x, c->y), c->diameter / 2, c->diameter / 2);
    painter.setPen(Qt::black);
    for (const zint_vector_string* s = v->strings; s; s = s->next) {
        QFont font(u"Liberation Sans"_s);
        // The size is in symbol units, as the painter is already scaled. Qt needs a pixel size
        // above zero, hence the minimum of 1.
        font.setPixelSize(std::max(1, int(s->fsize)));
        painter.setFont(font);
        const QString text = QString::fromUtf8(reinterpret_cast<const char*>(s->text), s->length);
        // The measured width wins when it is larger, so that the rectangle does not cut the text.
        const double w = std::max<double>(s->width, painter.fontMetrics().horizontalAdvance(text));
        // x is the centre (halign 0), the left (1) or the right end (2); y is the baseline. A
        // rotated symbol turns its text with it, around that point.
        painter.save();
        painter.translate(s->x, s->y);
        painter.rotate(s->rotation);
        const double left = s->halign == 1 ? 0 : s->halign == 2 ? -w : -w / 2;
        // With a font size of 10 the rectangle runs from 10 above the baseline to 2 below it.
        painter.drawText(QRectF(left, -s->fsize, w, s->fsize * 1.2),
                         Qt::AlignHCenter | Qt::AlignTop, text);
        painter.restore();
    }
    painter.restore();
    return true;
}

} // namespace engine::graphics
