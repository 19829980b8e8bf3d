// Building bands: one band and the current rows of the data sources -> page items at y = 0,
// with the band's height after stretching; and cutting a built band where a page ends.
//
// Building reads the current row and runs the objects' OnBeforePrint and OnAfterData
// handlers, but never places anything on a page and never moves curY: where the band goes is
// pagination's business. A data source that a barcode or chart handler moves is put back on
// the row its running data band is at. Measuring (the first of two passes) runs the same
// handlers and computes the same heights, but builds no looks, pictures or payloads.
// ObjState::style caches the index of the object's last look in the current PreparedPages
// (stylesOwner says which); items refer to looks by that index.

#include "common/paths.h"
#include "engine/expr/error.h"
#include "engine/layout/layout_p.h"
#include "engine/pages/custom.h"
#include "engine/pages/text.h"
#include "engine/template/values.h"

#include "common/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace engine {

using expr::Value;
using layout_detail::BandState;
using layout_detail::BuiltBand;
using layout_detail::ObjState;
using layout_detail::PendingItem;

namespace {

// The height a stretching memo needs for `text` at `width`: its lines, gaps and frame.
double neededHeight(const ReportObject& o, double width, const QString& text,
                    const FontSpec& font) {
    const double inner = width - 2 * o.gapX;
    const double frame = o.frame.sides ? o.frame.width : 0;
    if (o.allowHtmlTags) {
        RichLines lines =
            breakRichText(parseHtmlTags(text, font), inner, o.wordWrap, o.lineSpacing);
        if (lines.lines.empty())
            return 0;
        return double(lines.lines.size()) * lines.lineHeight + o.gapY * 2 + frame;
    }
    TextLines lines = breakText(text, font, inner, o.wordWrap, o.lineSpacing);
    return memoTextHeight(lines, o.gapY, frame);
}

// The width an AutoWidth memo takes: its widest line unbroken, the gaps and the frame; at least
// a pixel, so that a memo saved with no width never disappears.
double textWidth(const ReportObject& o, const QString& text, const FontSpec& font) {
    double widest = 0;
    if (o.allowHtmlTags) {
        const RichText rich = parseHtmlTags(text, font);
        for (const RichLine& l : breakRichText(rich, 0, false, o.lineSpacing).lines)
            widest = std::max(widest, l.width);
    } else {
        for (double w : breakText(text, font, 0, false, o.lineSpacing).widths)
            widest = std::max(widest, w);
    }
    const double frame = o.frame.sides ? o.frame.width : 0;
    // A little room over the measured width, so that the same line never wraps when drawn.
    return std::max(1.0, std::ceil(widest + 2 * o.gapX + frame + 0.5));
}

// An AutoWidth memo's item takes the width of its text; it grows from its left edge, from its
// right edge when right-aligned, and from its middle when centred.
void fitWidth(const ReportObject& o, PageItem& it, const FontSpec& font) {
    const double w = textWidth(o, it.text, font);
    if (o.hAlign == HAlign::Right)
        it.x += it.w - w;
    else if (o.hAlign == HAlign::Center)
        it.x += (it.w - w) / 2;
    it.w = w;
}

} // namespace

int Layout::Impl::styleFor(ObjState& os, const FontSpec& font, const QColor& fill) {
    const ItemStyle s = itemStyleOf(*os.obj, font, fill);
    // The script may change any of these between rows: the whole look is compared.
    if (os.style >= 0 && stylesOwner == out && s == os.styleValue)
        return os.style;
    os.style = out->style(s);
    os.styleValue = s;
    stylesOwner = out;
    return os.style;
}

// The memo's text with its expressions evaluated. An expression that fails (or did not
// compile) prints as nothing, with a warning; the rest of the text prints.
QString Layout::Impl::memoText(ObjState& s, bool& ok) {
    ReportObject& o = *s.obj;
    ok = true;
    currentMemo = &o;
    currentValue = Value();
    if (!o.allowExpressions)
        return o.text;
    if (!s.compiled) {
        // Compiled again keeping the parts that do not compile: they print as nothing.
        const QStringList delims = o.exprDelimiters.split(QLatin1Char(','));
        const bool own = delims.size() == 2 && !delims[0].isEmpty() && !delims[1].isEmpty();
        s.memo = expr::MemoText::compile(o.text, own ? delims[0] : u"["_s, own ? delims[1] : u"]"_s,
                                         expr::MemoText::BadExpressions::Keep);
        s.singleExpr = false;
        s.compiled = true;
    }
    const expr::DisplayFormat* fmt = s.format.isPlain() ? nullptr : &s.format;
    if (s.singleExpr) {
        try {
            currentValue = s.memo.expression(0).evaluate(evalContext());
            if (o.hideZeros && currentValue.isNumeric() && currentValue.toDouble() == 0)
                return QString();
            const expr::DisplayFormat* own = s.memo.inlineFormat(0);
            return expr::formatValue(currentValue, own ? own : fmt, formatSettings());
        } catch (const expr::Error& e) {
            ok = false;
            warn(u"%1: %2"_s.arg(o.name, e.text()));
            return QString();
        }
    }
    const QString text =
        s.memo.evaluate(evalContext(), std::span<const expr::DisplayFormat* const>(&fmt, 1),
                        [&](const expr::Error& e) {
                            ok = false;
                            warn(u"%1: %2"_s.arg(o.name, e.text()));
                        });
    currentValue = Value(text);
    return text;
}

namespace {

// Is the file (its links followed) in one of the folders or below it.
bool insideFolders(const QString& path, const QStringList& folders) {
    const QFileInfo file(path);
    const QString target =
        file.exists() ? file.canonicalFilePath() : QDir::cleanPath(file.absoluteFilePath());
    for (const QString& folder : folders) {
        const QFileInfo info(folder);
        QString root = info.exists() ? info.canonicalFilePath() : info.absoluteFilePath();
        root = QDir::cleanPath(root);
        if (!root.endsWith(QLatin1Char('/')))
            root += QLatin1Char('/');
        if (target.startsWith(root))
            return true;
    }
    return false;
}

// Why a picture is not taken: it has more pixels than the limit; empty when it is taken.
QString tooManyPixels(const QByteArray& image) {
    const qint64 pixels = picturePixels(image);
    if (pixels <= picturePixelLimit())
        return {};
    return u"has %1 million pixels, more than the limit of %2 million"_s.arg(pixels / 1000000)
        .arg(picturePixelLimit() / 1000000);
}

} // namespace

// The picture a picture object takes from a blob field of the current row; its own
// picture when the field is NULL or holds no image.
QByteArray Layout::Impl::fieldPicture(const ReportObject& o) {
    DataSource* src = resolveSource(o.dataSetName);
    const int field = src ? src->fieldIndex(o.dataField) : -1;
    if (field < 0) {
        warn(u"%1: field %2.%3 is not available"_s.arg(o.name, o.dataSetName, o.dataField));
        return o.imageData;
    }
    const QVariant value = src->value(field);
    if (value.isNull())
        return o.imageData;
    const QByteArray image = imageBytes(value.toByteArray());
    if (image.isEmpty())
        warn(u"%1: field %2 holds no picture in a known format"_s.arg(o.name, o.dataField));
    else if (const QString why = tooManyPixels(image); !why.isEmpty())
        warn(u"%1: the picture of field %2 %3"_s.arg(o.name, o.dataField, why));
    else
        return image;
    return o.imageData;
}

// The picture of the file a picture object links (FileLink, relative to the template's folder,
// [expressions] evaluated in the current row); its own picture, with a warning, when the file
// is missing or holds no image. Files are read once per preparation.
QByteArray Layout::Impl::filePicture(const ReportObject& o) {
    QString name = o.fileLink;
    if (name.contains(QLatin1Char('['))) {
        try {
            name = expr::MemoText::compile(name).evaluate(evalContext());
        } catch (const expr::Error& e) {
            warn(u"%1: FileLink: %2"_s.arg(o.name, e.text()));
            return o.imageData;
        }
    }
    name = name.trimmed();
    if (name.isEmpty())
        return o.imageData;
    // Written on Windows: '\' or '/', any letter case (common/paths.h).
    const QString folder = tpl.folder.isEmpty() ? QDir::currentPath() : tpl.folder;
    QStringList ambiguous;
    const QString path = common::resolveName(name, folder, &ambiguous);
    for (const QString& w : ambiguous)
        warn(u"%1: %2"_s.arg(o.name, w));
    auto cached = linkedPictures.constFind(path);
    if (cached == linkedPictures.cend()) {
        QFile file(path);
        QByteArray image;
        // A name from the data must not make the report embed any file the program can read.
        if (!insideFolders(path, {folder, common::programFolder()}))
            warn(u"%1: picture file %2 lies outside the template's folder and the program folder"_s
                     .arg(o.name, path));
        else if (!file.open(QIODevice::ReadOnly))
            warn(u"%1: picture file %2 is missing"_s.arg(o.name, path));
        else if ((image = imageBytes(file.readAll())).isEmpty())
            warn(u"%1: picture file %2 holds no picture in a known format"_s.arg(o.name, path));
        else if (const QString why = tooManyPixels(image); !why.isEmpty()) {
            warn(u"%1: picture file %2 %3"_s.arg(o.name, path, why));
            image.clear();
        }
        cached = linkedPictures.insert(path, image);
    }
    return cached->isEmpty() ? o.imageData : *cached;
}

// The payload of a barcode or chart. A source that a running data band iterates is put
// back on its row afterwards, since the handler may read it from the first row.
QByteArray Layout::Impl::prepareCustom(const CustomObjectHandler& handler, const ReportObject& o) {
    std::vector<DataSource*> handedOut;
    CustomObjectContext ctx;
    ctx.source = [&](const QString& name) {
        DataSource* src = resolveSource(name);
        if (src)
            handedOut.push_back(src);
        return src;
    };
    ctx.evaluate = [&](const QString& text) {
        try {
            return expr::Expression::compile(text)
                .evaluate(evalContext())
                .toString(formatSettings());
        } catch (const expr::Error& e) {
            warn(u"%1: %2"_s.arg(o.name, e.text()));
            return QString();
        }
    };
    ctx.field = [&](const QString& dataSet, const QString& name) {
        expr::FieldRef ref;
        ref.dataset = dataSet;
        ref.field = name;
        try {
            return field(ref).toString(formatSettings());
        } catch (const expr::Error& e) {
            warn(u"%1: %2"_s.arg(o.name, e.text()));
            return QString();
        }
    };
    ctx.warn = [&](const QString& text) { warn(o.name + u": "_s + text); };
    QByteArray payload = handler.prepare ? handler.prepare(o, ctx) : QByteArray();
    reposition(handedOut);
    return payload;
}

// Puts the sources among `moved` that running data bands iterate back on their rows.
void Layout::Impl::reposition(const std::vector<DataSource*>& moved) {
    for (BandState* b : running) {
        if (!b->source || std::find(moved.begin(), moved.end(), b->source) == moved.end())
            continue;
        b->source->first();
        for (int i = 0; i < b->cursor && !b->source->eof(); ++i)
            b->source->next();
    }
}

// Items of a band at y = 0, with the band's height after stretching.
BuiltBand Layout::Impl::buildBand(BandState& bs, bool measureOnly) {
    Band& b = *bs.band;
    BuiltBand built;
    built.height = b.height;
    // A cross-tab grows its band whether the band stretches or not.
    const bool hasCross = std::any_of(bs.objs.begin(), bs.objs.end(), [](const ObjState& s) {
        return s.obj->cross && s.obj->visible;
    });
    if (measureOnly && !b.stretched && !hasCross) {
        // Only the height counts here; handlers still run, they may change what follows.
        for (ObjState& s : bs.objs) {
            runHandler(s.obj->onBeforePrint, s.obj->name);
            runHandler(s.obj->onAfterData, s.obj->name);
        }
        return built;
    }
    std::vector<PendingItem> pending;
    pending.reserve(bs.objs.size());
    // Objects in the columns of a vertical data band print once for each of its rows.
    std::vector<std::pair<const Band*, std::vector<ObjState*>>> across;
    if (ps)
        for (const Band* v : ps->verticalBands) {
            std::vector<ObjState*> inside;
            for (ObjState& s : bs.objs)
                if (s.obj->left >= v->left - 0.5 && s.obj->left < v->left + v->width - 0.5)
                    inside.push_back(&s);
            if (!inside.empty())
                across.push_back({v, std::move(inside)});
        }
    const auto isAcross = [&](const ObjState* s) {
        return std::any_of(across.begin(), across.end(), [&](const auto& a) {
            return std::find(a.second.begin(), a.second.end(), s) != a.second.end();
        });
    };
    for (ObjState& s : bs.objs) {
        ReportObject& o = *s.obj;
        if (isAcross(&s))
            continue;
        runHandler(o.onBeforePrint, o.name);
        if (!o.visible || o.kind == ObjectKind::Unsupported || o.kind == ObjectKind::Subreport)
            continue;
        if (o.cross) {
            buildCross(s, b, measureOnly, pending);
            continue;
        }
        PendingItem p{&s, PageItem(), o.top + o.height};
        if (buildItem(s, b, measureOnly, p))
            pending.push_back(std::move(p));
    }
    for (const auto& [v, objects] : across)
        buildAcross(*v, objects, b, measureOnly, pending);
    // Gradients are backgrounds: they go under the band's other objects, whatever their order
    // in the file, so that text placed on them stays visible.
    std::stable_partition(pending.begin(), pending.end(), [](const PendingItem& p) {
        return p.s->obj->className.compare(u"TfrxGradientView"_s, Qt::CaseInsensitive) == 0;
    });
    if (b.stretched || hasCross)
        stretchBand(b, pending, built);
    built.items.reserve(pending.size());
    for (auto& p : pending)
        built.items.push_back(std::move(p.item));
    return built;
}

// The objects of a band that lie in the columns of a vertical data band, once for each of its
// rows, each row one band width further right; rows beyond the page's width are left out. A
// band that iterates the same data set is put back on its row afterwards.
void Layout::Impl::buildAcross(const Band& v, const std::vector<ObjState*>& objects, const Band& b,
                               bool measureOnly, std::vector<PendingItem>& pending) {
    DataSource* source = resolveSource(v.dataSetName);
    const double printable = ps ? ps->width - ps->left - ps->right : 0;
    int running = 0;
    if (source && ps)
        for (const auto& other : ps->bands)
            if (other->source == source)
                running = std::max(running, other->cursor);
    if (source)
        source->first();
    for (int row = 0; !source || !source->eof(); ++row) {
        const double shift = row * v.width;
        if (row > 0 && v.left + shift + v.width > printable + 0.5) {
            warn(u"%1: rows of the vertical band beyond the page's width are left out"_s.arg(
                v.name));
            break;
        }
        for (ObjState* s : objects) {
            runHandler(s->obj->onBeforePrint, s->obj->name);
            if (!s->obj->visible || s->obj->kind == ObjectKind::Unsupported ||
                s->obj->kind == ObjectKind::Subreport)
                continue;
            PendingItem p{s, PageItem(), s->obj->top + s->obj->height};
            if (buildItem(*s, b, measureOnly, p)) {
                p.item.x += shift;
                pending.push_back(std::move(p));
            }
        }
        if (!source)
            break;
        source->next();
    }
    if (source) {
        source->first();
        for (int i = 0; i < running && !source->eof(); ++i)
            source->next();
    }
}

// The item of a visible object at its design place in the band; false when the object is not
// rendered (a custom object nobody registered).
bool Layout::Impl::buildItem(ObjState& s, const Band& b, bool measureOnly, PendingItem& p) {
    const ReportObject& o = *s.obj;
    PageItem& it = p.item;
    it.name = o.name;
    it.tag = o.tag;
    it.cursor = o.cursor;
    it.x = b.left + o.left;
    it.y = o.top;
    it.w = o.width;
    it.h = o.height;
    switch (o.kind) {
    case ObjectKind::Memo:
    case ObjectKind::SysMemo:
        buildMemo(s, b, measureOnly, p);
        break;
    case ObjectKind::Line:
        it.kind = ItemKind::Line;
        if (!measureOnly)
            it.style = styleFor(s, o.font, QColor());
        break;
    case ObjectKind::Shape:
        it.kind = ItemKind::Shape;
        if (!measureOnly)
            it.style = styleFor(s, o.font, o.fill);
        break;
    case ObjectKind::Picture:
        it.kind = ItemKind::Picture;
        it.image = !o.dataField.isEmpty()  ? fieldPicture(o)
                   : !o.fileLink.isEmpty() ? filePicture(o)
                                           : o.imageData;
        if (!measureOnly)
            it.style = styleFor(s, o.font, o.fill);
        break;
    case ObjectKind::CheckBox:
        it.kind = ItemKind::CheckBox;
        if (measureOnly) {
            it.checked = o.checked;
            break;
        }
        it.checked = checkBoxValue(s);
        it.style = styleFor(s, o.font, o.fill);
        break;
    case ObjectKind::Custom: {
        const CustomObjectHandler* handler = customObject(o.className);
        if (!handler) {
            warn(u"%1 %2 is not rendered"_s.arg(o.className, o.name));
            return false;
        }
        it.kind = ItemKind::Custom;
        it.customClass = o.className;
        if (!measureOnly) {
            it.image = prepareCustom(*handler, o);
            it.style = styleFor(s, o.font, o.fill);
        }
        break;
    }
    case ObjectKind::Subreport:
    case ObjectKind::Unsupported:
        break;
    }
    return true;
}

// A memo's text, look and, when it stretches, the height its text needs. Measuring computes
// the text only for memos that stretch; the OnAfterData handler runs either way.
void Layout::Impl::buildMemo(ObjState& s, const Band& b, bool measureOnly, PendingItem& p) {
    const ReportObject& o = *s.obj;
    PageItem& it = p.item;
    it.kind = ItemKind::Text;
    // A MaxHeight memo grows with its text too, and then reaches down to the band's bottom.
    const bool stretches =
        b.stretched && o.stretchMode != StretchMode::DontStretch && o.rotation == 0;
    const bool autoWidth = o.autoWidth && o.rotation == 0;
    if (measureOnly && !stretches) {
        runHandler(o.onAfterData, o.name);
        return;
    }
    bool ok = true;
    it.text = memoText(s, ok);
    runHandler(o.onAfterData, o.name);
    FontSpec font = o.font;
    QColor fill = o.fill;
    // Highlights count when measuring too: their font style changes the lines.
    applyHighlight(s, font, fill);
    it.style = styleFor(s, font, fill);
    if (autoWidth)
        fitWidth(o, it, font);
    if (stretches) {
        const double need = neededHeight(o, it.w, it.text, font);
        p.grow = need - o.height;
        it.h = std::max(0.0, need);
    }
}

// The first highlight whose condition holds sets its font colour, fill and font style.
void Layout::Impl::applyHighlight(ObjState& s, FontSpec& font, QColor& fill) {
    const ReportObject& o = *s.obj;
    for (size_t i = 0; i < s.highlightConditions.size(); ++i) {
        if (s.highlightConditions[i].isEmpty())
            continue;
        bool on = false;
        try {
            on = s.highlightConditions[i].evaluateBool(evalContext());
        } catch (const expr::Error& e) {
            warn(u"%1: highlight: %2"_s.arg(o.name, e.text()));
        }
        if (on) {
            const Highlight& h = o.highlights[i];
            if (h.fontColor.isValid())
                font.color = h.fontColor;
            if (h.fillColor.isValid())
                fill = h.fillColor;
            if (h.fontStyle >= 0)
                font.style = h.fontStyle;
            return;
        }
    }
}

// A check box is checked by its expression, else by its field, else as designed.
bool Layout::Impl::checkBoxValue(ObjState& s) {
    const ReportObject& o = *s.obj;
    bool checked = o.checked;
    try {
        if (!s.checkExpression.isEmpty())
            checked = s.checkExpression.evaluateBool(evalContext());
        else if (!o.dataField.isEmpty() && !o.dataSetName.isEmpty()) {
            expr::FieldRef ref;
            ref.dataset = o.dataSetName;
            ref.field = o.dataField;
            checked = field(ref).toBool();
        }
    } catch (const expr::Error& e) {
        warn(u"%1: %2"_s.arg(o.name, e.text()));
    }
    return checked;
}

// A stretched band: objects below a grown object move down as their ShiftMode says (always by
// what the objects above them moved and grew, or only as far as a grown object reaches into
// them), the band ends below its lowest item, and MaxHeight objects reach down to the band's
// bottom. Objects are taken top down, so that a shifted object passes its move on.
void Layout::Impl::stretchBand(const Band& b, std::vector<PendingItem>& pending, BuiltBand& built) {
    std::vector<PendingItem*> order;
    order.reserve(pending.size());
    for (auto& p : pending)
        order.push_back(&p);
    std::stable_sort(order.begin(), order.end(), [](const PendingItem* x, const PendingItem* y) {
        return x->s->obj->top < y->s->obj->top;
    });
    std::vector<double> shifts(order.size(), 0);
    for (size_t i = 0; i < order.size(); ++i) {
        const ReportObject& o = *order[i]->s->obj;
        if (o.shiftMode == ShiftMode::DontShift)
            continue;
        double shift = 0;
        for (size_t k = 0; k < i; ++k) {
            const PendingItem& q = *order[k];
            const ReportObject& above = *q.s->obj;
            if (above.top >= o.top - 0.01)
                continue;
            const double moved = shifts[k] + std::max(0.0, q.grow);
            if (o.shiftMode == ShiftMode::Always) {
                if (moved > 0 && o.top >= q.designBottom - 0.01)
                    shift = std::max(shift, moved);
                continue;
            }
            const bool beside =
                above.left + above.width <= o.left + 0.01 || o.left + o.width <= above.left + 0.01;
            const double reach = q.designBottom + moved - o.top;
            if (!beside && moved > 0 && reach > 0.01)
                shift = std::max(shift, reach);
        }
        shifts[i] = shift;
        order[i]->item.y += shift;
    }
    double bottom = b.height;
    for (auto& p : pending)
        if (p.s->obj->stretchMode == StretchMode::ActualHeight || p.grow != 0)
            bottom = std::max(bottom, p.item.y + p.item.h);
        else
            bottom = std::max(bottom, std::min(p.item.y + p.item.h, p.item.y + p.item.h));
    built.height = bottom;
    for (auto& p : pending)
        if (p.s->obj->stretchMode == StretchMode::MaxHeight)
            p.item.h = std::max(p.item.h, built.height - p.item.y);
}

// Cuts a band at `limit` (from its top): items above stay, items below go to the returned
// rest (from its top), memo texts across the cut keep the lines that fit and pass the others
// on; other items across it go on whole.
BuiltBand Layout::Impl::splitBand(BuiltBand& built, double limit) {
    BuiltBand rest;
    std::vector<PageItem> stay;
    // A split text needs its gap again on the next page: what lies below it moves down.
    std::vector<std::pair<double, double>> grown; // (bottom in the rest, growth)
    for (PageItem& it : built.items) {
        const double bottom = it.y + it.h;
        if (bottom <= limit + 0.01) {
            stay.push_back(std::move(it));
            continue;
        }
        if (it.y >= limit - 0.01) {
            it.y -= limit;
            rest.items.push_back(std::move(it));
            continue;
        }
        const ItemStyle& st = out->styleAt(it.style);
        if (it.kind == ItemKind::Text && !st.htmlTags && st.rotation == 0 && !it.text.isEmpty()) {
            TextLines lines =
                breakText(it.text, st.font, it.w - 2 * st.gapX, st.wordWrap, st.lineSpacing);
            const qsizetype fit =
                qsizetype(std::floor((limit - it.y - st.gapY + 0.01) / lines.lineHeight));
            if (fit >= lines.lines.size()) {
                it.h = limit - it.y; // only the space under the text is cut
                stay.push_back(std::move(it));
                continue;
            }
            if (fit > 0) {
                PageItem next = it;
                it.text = lines.lines.mid(0, fit).join(QLatin1Char('\n'));
                it.h = limit - it.y;
                next.text = lines.lines.mid(fit).join(QLatin1Char('\n'));
                next.y = 0;
                next.h =
                    std::max(bottom - limit,
                             double(lines.lines.size() - fit) * lines.lineHeight + 2 * st.gapY);
                if (next.h > bottom - limit + 0.01)
                    grown.emplace_back(bottom - limit, next.h - (bottom - limit));
                stay.push_back(std::move(it));
                rest.items.push_back(std::move(next));
                continue;
            }
        }
        if (it.y <= 0.01) {
            // Already at the top of the piece: moving it on would never end.
            stay.push_back(std::move(it));
            continue;
        }
        it.y = 0;
        rest.items.push_back(std::move(it));
    }
    built.items = std::move(stay);
    double growth = 0;
    for (const auto& g : grown)
        growth = std::max(growth, g.second);
    for (PageItem& it : rest.items) {
        double shift = 0;
        for (const auto& [at, by] : grown)
            if (it.y >= at - 0.01)
                shift = std::max(shift, by);
        it.y += shift;
    }
    rest.height = built.height - limit + growth;
    for (const PageItem& it : rest.items)
        rest.height = std::max(rest.height, it.y + it.h);
    built.height = limit;
    return rest;
}

} // namespace engine
