/*
 * Turns prepared pages into one HTML string and writes it to disk as the last step. exportHtml
 * opens a block for each page, and itemHtml passes each item to the function for its kind, which
 * returns one absolutely placed element or an empty string when there is nothing to show. Those
 * elements rely on the "page" and "o" rules in the style sheet that exportHtml writes at the top.
 * Pictures take a second path: one PictureFiles lives for the whole export and writes the image
 * files while the string is still being built.
 */
#include "engine/export/htmlexport.h"

#include "engine/pages/custom.h"
#include "engine/pages/text.h"
#include "engine/write_error.h"

#include "common/text.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace engine {

namespace {

// HexRgb leaves out the alpha channel, so a half-transparent red still comes out as "#ff0000".
QString css(const QColor& c) {
    return c.name(QColor::HexRgb);
}

// A font name inside a quoted CSS value of an attribute: characters that could end either
// are left out (names come from templates and from data through scripts).
QString cssName(QString name) {
    // A quote would end the CSS string or the style attribute, and a backslash would start a CSS
    // escape. A name such as A"B;C becomes ABC.
    name.remove(QRegularExpression(u"[\"'<>;&\\\\{}\\x00-\\x1f]"_s));
    return name;
}

// Fixed notation with a point whatever the locale, as CSS requires: 12.345678 becomes "12.35px".
QString px(double v) {
    return QString::number(v, 'f', 2) + u"px"_s;
}

// Text of the data (memos, names) in the page; characters that XML forbids become U+FFFD.
QString htmlText(const QString& text) {
    return common::escapeXmlText(text);
}

// Memo text with tags as spans of their own look; the text is escaped, never passed through.
QString richHtml(const QString& markup, const FontSpec& base) {
    // The parser separates the markup into plain text and a font index for each run. Escaping
    // happens afterwards, run by run, so the tags are already gone and only the text itself is
    // escaped.
    const RichText rich = parseHtmlTags(markup, base);
    QString out;
    forEachRun(rich, 0, rich.text.size(), [&](quint16 font, const QString& text) {
        const QString run = htmlText(text);
        const FontSpec& f = rich.fonts[font];
        // Font 0 needs no span: the run inherits the look that textItem gave to the enclosing div.
        if (font == 0) {
            out += run;
        } else {
            QString style;
            // Style bits are 1 bold, 2 italic, 4 underline, 8 line-through. Bold and italic are
            // compared with the base in both directions, because a span inherits them and must be
            // able to switch them off: base 1 with run 2 gives
            // "font-weight:normal;font-style:italic;".
            if ((f.style & 1) != (base.style & 1))
                style += f.style & 1 ? u"font-weight:bold;"_s : u"font-weight:normal;"_s;
            if ((f.style & 2) != (base.style & 2))
                style += f.style & 2 ? u"font-style:italic;"_s : u"font-style:normal;"_s;
            if (f.style & 12)
                style +=
                    u"text-decoration:%1%2;"_s.arg(f.style & 4 ? u"underline "_s : QString(),
                                                   f.style & 8 ? u"line-through"_s : QString());
            if (f.color != base.color)
                style += u"color:"_s + css(f.color) + u";"_s;
            if (f.height != base.height)
                style += u"font-size:"_s + px(f.pixelSize()) + u";"_s;
            // A positive CSS length raises the run above the baseline and a negative one lowers
            // it.
            if (rich.rises[font] != 0)
                style += u"vertical-align:"_s + px(rich.rises[font]) + u";"_s;
            out += u"<span style=\""_s + style + u"\">"_s + run + u"</span>"_s;
        }
    });
    return out;
}

// Returns declarations only for the sides whose bits are set, and nothing for a frame without
// sides. Line styles that are not named here become solid, since CSS has no dash-dot border. A
// dashed frame 1.5 wide on the left gives "border-left:1.50px dashed #000000;" when it is black.
QString borderCss(const FrameSpec& f) {
    if (!f.sides)
        return {};
    const char16_t* style = f.style == LineStyle::Dot      ? u"dotted"
                            : f.style == LineStyle::Dash   ? u"dashed"
                            : f.style == LineStyle::Double ? u"double"
                                                           : u"solid";
    QString b = px(f.width) + u" "_s + QString::fromUtf16(style) + u" "_s + css(f.color);
    QString out;
    if (f.sides & FrameLeft)
        out += u"border-left:"_s + b + u";"_s;
    if (f.sides & FrameRight)
        out += u"border-right:"_s + b + u";"_s;
    if (f.sides & FrameTop)
        out += u"border-top:"_s + b + u";"_s;
    if (f.sides & FrameBottom)
        out += u"border-bottom:"_s + b + u";"_s;
    return out;
}

// Throws on a failed open or a short write. The exception leaves exportHtml before the page is
// written, though pictures already written stay on disk.
void writePicture(const QString& path, const QByteArray& data) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
        throw WriteError(path, file.errorString());
}

// Judges the format by the first bytes of the data, as items carry no file name here. Data that
// matches none of the three signatures is named "bmp".
QString extensionOf(const QByteArray& data) {
    if (data.startsWith("\x89PNG"))
        return u"png"_s;
    if (data.startsWith("\xFF\xD8"))
        return u"jpg"_s;
    if (data.startsWith("GIF8"))
        return u"gif"_s;
    return u"bmp"_s;
}

// The pictures of one export, written beside the page once each; the same bytes share a file.
class PictureFiles {
public:
    explicit PictureFiles(const QString& htmlPath) : info_(htmlPath) {}

    // The file name (relative to the page) of the picture; written on first use.
    QString fileFor(const QByteArray& data, const QString& extension) {
        // operator[] inserts an empty name for new bytes, so files_.size() already counts this
        // picture and numbering starts at 1. For "report.v2.html" the first file is
        // "report.v2_1.png". The number runs on across extensions, so a JPEG that follows gets
        // "report.v2_2.jpg".
        QString& file = files_[data];
        if (file.isEmpty()) {
            file = info_.completeBaseName() + u"_"_s + QString::number(files_.size()) + u"."_s +
                   extension;
            writePicture(info_.dir().filePath(file), data);
        }
        return file;
    }

private:
    QFileInfo info_;
    // Keyed by the complete picture bytes, so only identical pictures share a file. The extension
    // given on first use is the one kept.
    QHash<QByteArray, QString> files_;
};

// The position and size of an item as CSS.
QString boxCss(const PageItem& it) {
    // A negative size is made positive but the corner is not moved; a caller with such an item
    // must shift x and y first, as lineItem does.
    return u"left:"_s + px(it.x) + u";top:"_s + px(it.y) + u";width:"_s + px(std::abs(it.w)) +
           u";height:"_s + px(std::abs(it.h)) + u";"_s;
}

// Builds the whole look of a memo as inline CSS. Border and padding lie inside the box, because
// the "o" class sets border-box, so the element keeps the item's width and height.
QString textItem(const PageItem& it, const ItemStyle& s) {
    QString style = boxCss(it) + borderCss(s.frame);
    if (s.fill.isValid())
        style += u"background:"_s + css(s.fill) + u";"_s;
    QString family = mapFontFamily(s.font.name);
    // The browser takes the first family it has: the template's own font, then the mapped one,
    // then a generic font. Both names stand in single quotes inside a double-quoted attribute,
    // hence cssName.
    style += u"font-family:'"_s + cssName(s.font.name) + u"','"_s + cssName(family) +
             u"',sans-serif;font-size:"_s + px(s.font.pixelSize()) + u";color:"_s +
             css(s.font.color) + u";"_s;
    if (s.font.style & 1)
        style += u"font-weight:bold;"_s;
    if (s.font.style & 2)
        style += u"font-style:italic;"_s;
    if (s.font.style & 12)
        style += u"text-decoration:%1%2;"_s.arg(s.font.style & 4 ? u"underline "_s : QString(),
                                                s.font.style & 8 ? u"line-through"_s : QString());
    // With two values CSS reads the vertical padding first, so gapY must come before gapX.
    style += u"padding:"_s + px(s.gapY) + u" "_s + px(s.gapX) + u";"_s;
    const char16_t* align = s.hAlign == HAlign::Right    ? u"right"
                            : s.hAlign == HAlign::Center ? u"center"
                            : s.hAlign == HAlign::Block  ? u"justify"
                                                         : u"left";
    style += u"text-align:"_s + QString::fromUtf16(align) + u";"_s;
    // Replaces the "pre" of the "o" class. Both keep spaces and line breaks, but only pre-wrap
    // also breaks lines at the box's width.
    if (s.wordWrap)
        style += u"white-space:pre-wrap;"_s;
    // The height is given in pixels, so spans inherit it unchanged even when their own font size
    // differs. A font height of 15 with a line spacing of 2 gives "17.00px".
    style += u"line-height:"_s + px(fontMetrics(s.font).height() + s.lineSpacing) + u";"_s;
    // In a column flexbox, justify-content moves the content vertically. The content is then
    // wrapped in an inner div below; without it each span would become a flex item of its own and
    // be stacked on a separate line.
    if (s.vAlign != VAlign::Top)
        style += u"display:flex;flex-direction:column;justify-content:%1;"_s.arg(
            s.vAlign == VAlign::Center ? u"center"_s : u"flex-end"_s);
    const QString content = s.htmlTags ? richHtml(it.text, s.font) : htmlText(it.text);
    return u"<div class=\"o\" style=\""_s + style + u"\">"_s +
           (s.vAlign != VAlign::Top ? u"<div>"_s + content + u"</div>"_s : content) + u"</div>\n"_s;
}

QString lineItem(const PageItem& it, const ItemStyle& s) {
    const QString border = px(s.frame.width) + u" solid "_s + css(s.frame.color);
    PageItem box = it;
    // A line may run left or up with a negative size. With x = 100 and w = -40 the box starts at
    // 60 and is 40 wide.
    box.x = std::min(it.x, it.x + it.w);
    box.y = std::min(it.y, it.y + it.h);
    const QString style =
        boxCss(box) + (it.h == 0 ? u"border-top:"_s + border : u"border-left:"_s + border);
    return u"<div class=\"o\" style=\""_s + style + u"\"></div>\n"_s;
}

// The outline is drawn on all sides whatever the item's frame says, so the sides are set on a copy
// of the frame.
QString shapeItem(const PageItem& it, const ItemStyle& s) {
    FrameSpec f = s.frame;
    f.sides = 15;
    QString style = boxCss(it) + borderCss(f);
    if (s.fill.isValid())
        style += u"background:"_s + css(s.fill) + u";"_s;
    // An ellipse is a box with 50% corners. A rounded rectangle uses a quarter of its shorter
    // side: 80 by 40 gives a radius of 10.
    if (s.shape == ShapeKind::Ellipse)
        style += u"border-radius:50%;"_s;
    else if (s.shape == ShapeKind::RoundRectangle)
        style += u"border-radius:"_s + px(std::min(it.w, it.h) / 4) + u";"_s;
    return u"<div class=\"o\" style=\""_s + style + u"\"></div>\n"_s;
}

// The stored bytes are written as they are, without decoding, and the browser fits them to the
// box: "contain" keeps the proportions, "fill" distorts to the box, "none" keeps the picture's own
// size.
QString pictureItem(const PageItem& it, const ItemStyle& s, PictureFiles& pictures) {
    if (it.image.isEmpty())
        return {};
    const QString file = pictures.fileFor(it.image, extensionOf(it.image));
    return u"<img class=\"o\" style=\""_s + boxCss(it) + u"object-fit:"_s +
           (s.stretched ? (s.keepAspectRatio ? u"contain"_s : u"fill"_s) : u"none"_s) +
           u"\" src=\""_s + htmlText(file) + u"\" alt=\"\">\n"_s;
}

// Barcodes and charts go in as pictures drawn at twice the page resolution, at most
// HtmlPictureMaxSide pixels a side (a huge object is drawn coarser, not with gigabytes).
QString customItem(const PageItem& it, const ItemStyle& s, PictureFiles& pictures) {
    const CustomObjectHandler* handler = customObject(it.customClass);
    // Written as !(w > 0) so that NaN is refused along with zero and negative sizes; the product
    // test refuses infinite sizes.
    if (!handler || !handler->paint || !(it.w > 0) || !(it.h > 0) || !std::isfinite(it.w * it.h))
        return {};
    const double side = HtmlPictureMaxSide;
    // A 300 by 100 object is drawn at scale 2 as 600 by 200 pixels. At 8192 by 1024 the side limit
    // wins: 4096 / 8192 = 0.5, which gives 4096 by 512.
    const double scale = std::min({2.0, side / it.w, side / it.h});
    const QSize size(std::clamp(int(std::ceil(it.w * scale)), 1, HtmlPictureMaxSide),
                     std::clamp(int(std::ceil(it.h * scale)), 1, HtmlPictureMaxSide));
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    // The image is null when its memory could not be allocated; the object is then left out and
    // the export goes on.
    if (img.isNull())
        return {};
    img.fill(s.fill.isValid() ? s.fill : QColor(Qt::transparent));
    {
        // The inner block ends the painter before the image is encoded.
        QPainter painter(&img);
        painter.setRenderHint(QPainter::Antialiasing);
        // The handler paints in page coordinates. Points are first moved by the item's corner and
        // then scaled: with it.x = 50 and scale 2, page x 60 lands on pixel 20.
        painter.scale(scale, scale);
        painter.translate(-it.x, -it.y);
        handler->paint(painter, it);
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "PNG");
    const QString file = pictures.fileFor(png, u"png"_s);
    return u"<img class=\"o\" style=\""_s + boxCss(it) + borderCss(s.frame) + u"\" src=\""_s +
           htmlText(file) + u"\" alt=\"\">\n"_s;
}

// The mark is a character at 0.8 of the shorter side, and a line height equal to the box centres
// it vertically. It is an entity, so it must not go through htmlText, which would escape its
// ampersand. An unchecked box still gets its frame.
QString checkBoxItem(const PageItem& it, const ItemStyle& s) {
    const QString style = boxCss(it) + borderCss(s.frame) +
                          u"text-align:center;font-family:sans-serif;font-size:"_s +
                          px(std::min(it.w, it.h) * 0.8) + u";line-height:"_s + px(it.h) + u";"_s;
    const QString mark = !it.checked                         ? QString()
                         : s.checkStyle == CheckStyle::Check ? u"&#10003;"_s
                                                             : u"&#10005;"_s;
    return u"<div class=\"o\" style=\""_s + style + u"\">"_s + mark + u"</div>\n"_s;
}

QString itemHtml(const PageItem& it, const ItemStyle& s, PictureFiles& pictures) {
    switch (it.kind) {
    case ItemKind::Text:
        return textItem(it, s);
    case ItemKind::Line:
        return lineItem(it, s);
    case ItemKind::Shape:
        return shapeItem(it, s);
    case ItemKind::Picture:
        return pictureItem(it, s, pictures);
    case ItemKind::Custom:
        return customItem(it, s, pictures);
    case ItemKind::CheckBox:
        return checkBoxItem(it, s);
    }
    return {};
}

} // namespace

void exportHtml(const PreparedPages& pages, const QString& path, const HtmlOptions& options) {
    // Must outlive the loop over the pages, so that a logo repeated on each page is written once.
    PictureFiles pictures(path);
    QString h;
    // "position:relative" on the page makes the item coordinates count from that page's corner;
    // without it they would count from the document. Items that reach beyond the page are cut off.
    h += u"<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>"_s +
         htmlText(options.title) +
         u"</title>\n<style>\n.page{position:relative;overflow:hidden;background:#fff;margin:0 0 "
         u"8px 0;"
         "border:1px solid #ccc}\n.o{position:absolute;box-sizing:border-box;overflow:hidden;"
         "white-space:pre}\n</style></head>\n<body>\n"_s;
    for (int i = 0; i < pages.count(); ++i) {
        auto page = pages.page(i);
        h += u"<div class=\"page\" style=\"width:"_s + px(page->width) + u";height:"_s +
             px(page->height) +
             (options.centered ? u";margin-left:auto;margin-right:auto"_s : QString()) + u"\">\n"_s;
        for (const PageItem& it : page->items)
            h += itemHtml(it, pages.styleAt(it.style), pictures);
        h += u"</div>\n"_s;
    }
    h += u"</body></html>\n"_s;
    // Comes last, so a picture that fails to be written leaves an existing page file untouched.
    writeWholeFile(path, h.toUtf8());
}

} // namespace engine
