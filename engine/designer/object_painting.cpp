/*
 * Draws a template page by turning its objects into the items of a temporary prepared page and
 * handing that to paintPage, so the design view and real output share one painter. The bands'
 * objects are collected first, then those lying on the page itself. An object that cannot be shown
 * without data becomes a labelled box instead of an item. The boxes are painted first, the items
 * over them and the dotted outlines last; nothing is kept between calls.
 */
#include "engine/designer/object_painting.h"

#include "engine/designer/page_geometry.h"
#include "engine/export/painter.h"
#include "engine/pages/custom.h"
#include "engine/pages/prepared.h"

#include <QPainter>

using namespace Qt::StringLiterals;

namespace engine::designer {
namespace {

// Barcodes show a sample code: the designer has no row to take the real one from.
const QString sampleCode = u"0123456789"_s;

// A line gets an invalid colour as its fill; other kinds keep their own.
ItemStyle styleOf(const ReportObject& o) {
    return itemStyleOf(o, o.font, o.kind == ObjectKind::Line ? QColor() : o.fill);
}

// The handler runs against stub callbacks: expressions and fields give the sample code, no data
// source is found and warnings are dropped. A handler without prepare yields an empty payload.
QByteArray designPayload(const CustomObjectHandler& handler, const ReportObject& o) {
    CustomObjectContext ctx;
    ctx.source = [](const QString&) -> DataSource* { return nullptr; };
    ctx.evaluate = [](const QString&) { return sampleCode; };
    ctx.field = [](const QString&, const QString&) { return sampleCode; };
    ctx.warn = [](const QString&) {};
    return handler.prepare ? handler.prepare(o, ctx) : QByteArray();
}

// A box with the object's kind written in it.
void paintPlaceholder(QPainter& p, const QRectF& r, const QString& label) {
    p.save();
    p.fillRect(r, QColor(235, 240, 250));
    // Width 0 is a cosmetic pen, one device pixel wide whatever the zoom.
    p.setPen(QPen(QColor(120, 130, 160), 0));
    p.drawRect(r);
    QFont font(u"DejaVu Sans"_s);
    font.setPixelSize(11);
    p.setFont(font);
    p.drawText(r, Qt::AlignCenter | Qt::TextWordWrap, label);
    p.restore();
}

QString placeholderLabel(const ReportObject& o) {
    if (o.className.compare(u"TfrxChartView"_s, Qt::CaseInsensitive) == 0)
        return u"Graf "_s + o.name;
    return o.className + u" "_s + o.name;
}

} // namespace

void paintObjects(QPainter& painter, const ReportPage& page) {
    PreparedPages styles;
    PreparedPage drawn;
    struct Placeholder {
        QRectF rect;
        QString label;
    };
    QList<Placeholder> placeholders;
    QList<QRectF> outlines;

    auto add = [&](int band, const ReportObject& o) {
        const QRectF r = objectRect(page, band, o);
        if (o.kind != ObjectKind::Line)
            outlines << r.normalized();
        PageItem it;
        it.name = o.name;
        // The rectangle is passed on without normalizing, so a negative width or height, which
        // gives a line its direction, survives.
        it.x = r.x();
        it.y = r.y();
        it.w = r.width();
        it.h = r.height();
        switch (o.kind) {
        case ObjectKind::Memo:
        case ObjectKind::SysMemo:
            it.kind = ItemKind::Text;
            it.text = o.text;
            break;
        case ObjectKind::Line:
            it.kind = ItemKind::Line;
            break;
        case ObjectKind::Shape:
            it.kind = ItemKind::Shape;
            break;
        case ObjectKind::Picture:
            it.kind = ItemKind::Picture;
            it.image = o.imageData;
            // An empty picture gets a box and still goes on as an item, so its style is applied
            // over the box.
            if (o.imageData.isEmpty())
                placeholders << Placeholder{r, u"Obrázek "_s + o.name};
            break;
        case ObjectKind::CheckBox:
            it.kind = ItemKind::CheckBox;
            it.checked = o.checked;
            break;
        case ObjectKind::Custom: {
            const CustomObjectHandler* handler = customObject(o.className);
            const bool chart = o.className.compare(u"TfrxChartView"_s, Qt::CaseInsensitive) == 0;
            // Charts get a box even when a handler is registered; the return keeps them out of the
            // items.
            if (!handler || chart) {
                placeholders << Placeholder{r, placeholderLabel(o)};
                return;
            }
            it.kind = ItemKind::Custom;
            it.customClass = o.className;
            it.image = designPayload(*handler, o);
            break;
        }
        case ObjectKind::Subreport:
        case ObjectKind::Unsupported:
            placeholders << Placeholder{r, placeholderLabel(o)};
            return;
        }
        it.style = styles.style(styleOf(o));
        drawn.items.push_back(std::move(it));
    };
    // PageCanvas::objectUnder searches in the reverse of this order, so a change here needs the
    // same change there.
    for (int b = 0; b < int(page.bands.size()); ++b)
        for (const ReportObject& o : page.bands[size_t(b)].objects)
            add(b, o);
    for (const ReportObject& o : page.objects)
        add(-1, o);

    for (const Placeholder& ph : placeholders)
        paintPlaceholder(painter, ph.rect, ph.label);
    painter.save();
    paintPage(painter, drawn, styles);
    painter.restore();
    painter.save();
    QPen dotted(QColor(150, 150, 150), 0, Qt::DotLine);
    painter.setPen(dotted);
    painter.setBrush(Qt::NoBrush);
    for (const QRectF& r : outlines)
        painter.drawRect(r);
    painter.restore();
}

} // namespace engine::designer
