/*
 * Breaks a text into lines for a box and places them as runs of one font, then works out where
 * those runs land on the page. Plain text gives one run for each line that isn't empty, text with
 * tags one for each stretch of a font. Vertical alignment and rotation stay out of the stored
 * runs; textPlacement and textTransform supply them separately from the box and the style.
 */
#include "engine/pages/memolines.h"

#include "engine/pages/text.h"

namespace engine {

double lineBoxWidth(const PageItem& it, const ItemStyle& s) {
    return s.rotation == 90 || s.rotation == 270 ? it.h : it.w;
}

std::shared_ptr<const MemoLines> makeMemoLines(const QString& text, const ItemStyle& s, int style,
                                               double boxWidth) {
    auto out = std::make_shared<MemoLines>();
    out->text = text;
    out->style = style;
    out->width = boxWidth;
    const double inner = boxWidth - 2 * s.gapX;
    const double tolerance = std::max(0.5, fitTolerance(inner));
    const double frame = s.frame.sides ? s.frame.width : 0;
    // In a box of 100 with gapX 2, a line of 30 starts at 68 when right aligned, at 35 when
    // centered and at 2 otherwise, block alignment included.
    auto alignedX = [&](double w) {
        if (s.hAlign == HAlign::Right)
            return boxWidth - s.gapX - w;
        if (s.hAlign == HAlign::Center)
            return (boxWidth - w) / 2;
        return s.gapX;
    };
    if (!s.htmlTags) {
        out->fonts.push_back(s.font);
        const TextLines lines = breakText(text, s.font, inner, s.wordWrap, s.lineSpacing);
        out->needed = memoTextHeight(lines, s.gapY, frame);
        out->total = lines.lines.size() * lines.lineHeight - s.lineSpacing;
        out->runs.reserve(size_t(lines.lines.size()));
        for (qsizetype i = 0; i < lines.lines.size(); ++i) {
            const double w = lines.widths[size_t(i)];
            out->tooWide = out->tooWide || w > inner + tolerance;
            if (lines.lines[i].isEmpty())
                continue;
            out->runs.push_back(
                {lines.lines[i], 0, alignedX(w), i * lines.lineHeight + lines.ascent});
        }
        return out;
    }
    const RichText rich = parseHtmlTags(text, s.font);
    const RichLines lines = breakRichText(rich, inner, s.wordWrap, s.lineSpacing);
    out->fonts = rich.fonts;
    out->needed = lines.lines.empty()
                      ? 0
                      : double(lines.lines.size()) * lines.lineHeight + s.gapY * 2 + frame;
    out->total = lines.lines.size() * lines.lineHeight - s.lineSpacing;
    for (size_t i = 0; i < lines.lines.size(); ++i) {
        const RichLine& line = lines.lines[i];
        out->tooWide = out->tooWide || line.width > inner + tolerance;
        double x = alignedX(line.width);
        const double base = double(i) * lines.lineHeight + lines.ascent;
        // Each run moves x on by its own width for the next one; a rise lifts only the baseline.
        forEachRun(rich, line.from, line.to, [&](quint16 font, const QString& run) {
            out->runs.push_back({run, font, x, base - rich.rises[font]});
            x += textWidth(rich.fonts[font], run);
        });
    }
    return out;
}

std::shared_ptr<const MemoLines> memoLines(const PageItem& it, const ItemStyle& s) {
    const double width = lineBoxWidth(it, s);
    if (it.lines && it.lines->width == width && it.lines->style == it.style &&
        it.lines->text == it.text)
        return it.lines;
    return makeMemoLines(it.text, s, it.style, width);
}

TextPlacement textPlacement(const MemoLines& lines, const ItemStyle& s, double boxHeight) {
    TextPlacement p;
    p.top = s.gapY;
    if (s.vAlign == VAlign::Bottom)
        p.top = boxHeight - s.gapY - lines.total;
    else if (s.vAlign == VAlign::Center)
        p.top = (boxHeight - lines.total) / 2;
    p.clip = lines.tooWide || lines.total > boxHeight + 0.5;
    return p;
}

QTransform textTransform(const PageItem& it, const ItemStyle& s) {
    QTransform t;
    t.translate(it.x, it.y);
    // The last call acts on a point first: the text is turned about its own corner, then moved. At
    // 90 that corner is the bottom left and lines run upwards; at 270 it is the top right and they
    // run down.
    if (s.rotation == 90) {
        t.translate(0, it.h);
        t.rotate(-90);
    } else if (s.rotation == 180) {
        t.translate(it.w, it.h);
        t.rotate(180);
    } else if (s.rotation == 270) {
        t.translate(it.w, 0);
        t.rotate(90);
    }
    return t;
}

} // namespace engine
