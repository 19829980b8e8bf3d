/*
 * Turns a template model back into XML while changing as few stored attributes as it can. For the
 * root and for each page, band and object it builds a tiny document from the stored attributes,
 * has readTemplate parse it, and lets Sync write only the fields in which the model differs from
 * that reading. The elements are emitted from the root down through pages and bands to objects,
 * and inFileOrder puts children back in the order of kinds they were read in. The readings share a
 * thread-local code page, which writeTemplate has to set before the first of them.
 */
#include "engine/template/writer.h"

#include "common/files.h"
#include "engine/template/propstream.h"
#include "engine/template/reader.h"
#include "engine/template/values.h"

#include <QRegularExpression>
#include <QXmlStreamWriter>

#include <algorithm>
#include <cmath>
#include <functional>

using namespace Qt::StringLiterals;

namespace engine {

namespace {

using AttrList = QList<std::pair<QString, QString>>;

// ---- what the reader made of an element ---------------------------------------------------
//
// The writer changes an attribute only where the model now says something else than the
// reader made of the element as stored. That reading is repeated here on a small document
// holding just the element (and the page and band it sits on, whose fonts it inherits), so
// that a value the reader could not parse, a default left out or a second spelling of the same
// value stays in the file exactly as it was.

void writeRaw(QXmlStreamWriter& w, const RawNode& n) {
    // QXmlStreamWriter takes attributes only directly after the start tag, so they have to come
    // before the children.
    w.writeStartElement(n.tag);
    for (const auto& a : n.attributes)
        w.writeAttribute(a.first, a.second);
    for (const auto& c : n.children)
        writeRaw(w, c);
    w.writeEndElement();
}

// The template that `root` (a TfrxReport element) describes, as the reader sees it; an empty
// template when it cannot be read.
// The code page the template being written was read in: texts inside property data (lists of
// older files, cross-tab memos) are read back in it, as they were read.
thread_local int readBackCodePage = 0;

// A TemplateError becomes an empty template, so callers must cope with a result that has no pages.
// They then hand back a default model, and whatever differs from the defaults is written. Other
// exceptions pass through.
Template readBack(const RawNode& root) {
    QByteArray bytes;
    QXmlStreamWriter w(&bytes);
    writeRaw(w, root);
    try {
        return readTemplate(bytes, {}, readBackCodePage).report;
    } catch (const TemplateError&) {
        return {};
    }
}

RawNode node(const QString& tag, const AttrList& attributes = {}) {
    RawNode n;
    n.tag = tag;
    n.attributes = attributes;
    return n;
}

// The same tag serves the reading back and the final output, so an object without a class name is
// compared as the memo it will be written as.
QString objectTag(const ReportObject& o) {
    return o.className.isEmpty() ? u"TfrxMemoView"_s : o.className;
}

QString bandTag(const Band& b) {
    return b.className.isEmpty() ? bandClassName(b.kind) : b.className;
}

bool isBandTag(const QString& tag) {
    // This relies on the kinds running without gaps from 0 to Overlay. A kind added after Overlay
    // would not be recognised here, and writePage would sort its tag among the objects or raw
    // elements.
    for (int k = 0; k <= int(BandKind::Overlay); ++k)
        if (bandClassName(BandKind(k)) == tag)
            return true;
    return false;
}

// Where an object sits: the attributes of its page and of its band (nullptr: on the page).
struct Place {
    // Must be set, since storedObject dereferences it without a test; only `band` may be null.
    // Both pointers are borrowed and have to outlive the call.
    const AttrList* page = nullptr;
    const Band* band = nullptr;
};

// Wraps the object alone in its page and, where there is one, its band, without any siblings, so
// index 0 at each level of the result is the object asked for. Its raw children go along because
// highlights can be stored there.
ReportObject storedObject(const ReportObject& o, const Place& at) {
    RawNode obj = node(objectTag(o), o.attributes);
    obj.children = o.children;
    RawNode page = node(u"TfrxReportPage"_s, *at.page);
    if (at.band) {
        RawNode band = node(bandTag(*at.band), at.band->attributes);
        band.children.push_back(std::move(obj));
        page.children.push_back(std::move(band));
    } else {
        page.children.push_back(std::move(obj));
    }
    RawNode root = node(u"TfrxReport"_s);
    root.children.push_back(std::move(page));
    Template t = readBack(root);
    if (!t.pages.empty()) {
        // Each level is tested before it is indexed, because a failed reading leaves the lists
        // empty. The default object returned at the end then serves as the reading to compare
        // with.
        if (at.band && !t.pages[0].bands.empty() && !t.pages[0].bands[0].objects.empty())
            return t.pages[0].bands[0].objects[0];
        if (!at.band && !t.pages[0].objects.empty())
            return t.pages[0].objects[0];
    }
    return {};
}

// The band's raw children are read along with it, but its objects are not: writeObject compares
// those one by one.
Band storedBand(const Band& b, const AttrList& pageAttrs) {
    RawNode band = node(bandTag(b), b.attributes);
    band.children = b.children;
    RawNode page = node(u"TfrxReportPage"_s, pageAttrs);
    page.children.push_back(std::move(band));
    RawNode root = node(u"TfrxReport"_s);
    root.children.push_back(std::move(page));
    Template t = readBack(root);
    return !t.pages.empty() && !t.pages[0].bands.empty() ? t.pages[0].bands[0] : Band{};
}

ReportPage storedPage(const ReportPage& p) {
    RawNode root = node(u"TfrxReport"_s);
    root.children.push_back(node(u"TfrxReportPage"_s, p.attributes));
    Template t = readBack(root);
    return !t.pages.empty() ? t.pages[0] : ReportPage{};
}

Template storedRoot(const Template& report) {
    // Only the root's attributes are read, so any lists in the result come from PropData and not
    // from Datasets or Variables elements. writeTemplate depends on this to tell the two sources
    // apart.
    return readBack(node(u"TfrxReport"_s, report.attributes));
}

// ---- attributes -----------------------------------------------------------------------------

// An attribute list with values replaced in place and new ones added at the end.
class Attributes {
public:
    // The list is taken by value, so edits made while writing leave the attributes in the model as
    // they were.
    explicit Attributes(AttrList list) : list(std::move(list)) {}

    // Keys are compared exactly, including case, and the first match counts; -1 means absent.
    int find(const QString& key) const {
        for (int i = 0; i < list.size(); ++i)
            if (list[i].first == key)
                return i;
        return -1;
    }
    bool has(const QString& key) const { return find(key) >= 0; }
    void set(const QString& key, const QString& value) {
        const int i = find(key);
        if (i >= 0)
            list[i].second = value;
        else
            list.append({key, value});
    }
    void remove(const QString& key) {
        const int i = find(key);
        if (i >= 0)
            list.removeAt(i);
    }
    // A number takes the decimal separator the element's numbers are written with.
    void setNumber(const QString& key, double value) {
        // With a stored "3,75" among the attributes, 12.5 is written as "12,5"; a whole number has
        // no separator and comes out the same either way.
        QString text = formatNumber(value);
        if (decimalComma())
            text.replace(QLatin1Char('.'), QLatin1Char(','));
        set(key, text);
    }

    AttrList list;

private:
    bool decimalComma() const {
        static const QRegularExpression comma(u"^-?[0-9]+,[0-9]+$"_s);
        static const QRegularExpression point(u"^-?[0-9]+\\.[0-9]+$"_s);
        // The first value that is wholly a decimal number decides, whichever key it has. With "10"
        // followed by "3,5" the whole number is passed over and the comma is chosen. The anchored
        // patterns keep lists such as "1,2,3" from counting, and a point is used when nothing
        // decides.
        for (const auto& kv : list) {
            if (comma.match(kv.second).hasMatch())
                return true;
            if (point.match(kv.second).hasMatch())
                return false;
        }
        return false;
    }
};

bool same(double a, double b) {
    // NaN is not equal to itself, so without the second test a NaN on both sides would count as a
    // change and be written.
    return a == b || (std::isnan(a) && std::isnan(b));
}

QString colorText(const QColor& c) {
    return QString::number(colorToInt(c));
}

QString flagText(bool on) {
    return on ? u"True"_s : u"False"_s;
}

// Writes the fields that differ between the model (`now`) and the stored reading (`was`).
class Sync {
public:
    explicit Sync(Attributes& a) : a(a) {}

    void str(const QString& key, const QString& now, const QString& was) {
        if (now != was)
            a.set(key, now);
    }
    void num(const QString& key, double now, double was) {
        if (!same(now, was))
            a.setNumber(key, now);
    }
    void flag(const QString& key, bool now, bool was) {
        if (now != was)
            a.set(key, flagText(now));
    }
    void color(const QString& key, const QColor& now, const QColor& was) {
        if (now != was)
            a.set(key, colorText(now));
    }
    void enumeration(const QString& key, int now, int was, const QStringList& names) {
        // `names` is indexed by the enumerator's value, so its order must follow the enum. A value
        // without a name is written as a number: 9 with three names gives "9".
        if (now != was)
            a.set(key, names.value(now, QString::number(now)));
    }
    // A dataset goes to DataSetName; a DataSet naming the old component would contradict it.
    void dataSet(const QString& now, const QString& was) {
        // This early return keeps the DataSet attribute of an element whose dataset was not
        // changed.
        if (now == was)
            return;
        a.remove(u"DataSet"_s);
        a.set(u"DataSetName"_s, now);
    }
    // The fill is Fill.BackColor where the element has it, else Color.
    void fill(const QColor& now, const QColor& was) {
        if (now != was)
            a.set(a.has(u"Fill.BackColor"_s) ? u"Fill.BackColor"_s : u"Color"_s, colorText(now));
    }
    void font(const FontSpec& now, const FontSpec& was) {
        str(u"Font.Name"_s, now.name, was.name);
        // Font.Size would still state the old size next to the new height, so it goes as soon as
        // the height changes. While the height is unchanged, both attributes stay as stored.
        if (now.height != was.height) {
            a.set(u"Font.Height"_s, QString::number(now.height));
            a.remove(u"Font.Size"_s);
        }
        num(u"Font.Style"_s, now.style, was.style);
        color(u"Font.Color"_s, now.color, was.color);
        num(u"Font.Charset"_s, now.charset, was.charset);
    }
    void frame(const FrameSpec& now, const FrameSpec& was) {
        num(u"Frame.Typ"_s, now.sides, was.sides);
        num(u"Frame.Width"_s, now.width, was.width);
        color(u"Frame.Color"_s, now.color, was.color);
        enumeration(u"Frame.Style"_s, int(now.style), int(was.style),
                    {u"fsSolid"_s, u"fsDash"_s, u"fsDot"_s, u"fsDashDot"_s, u"fsDashDotDot"_s,
                     u"fsDouble"_s});
    }
    void geometry(double left, double top, double width, double height, double wasLeft,
                  double wasTop, double wasWidth, double wasHeight) {
        num(u"Left"_s, left, wasLeft);
        num(u"Top"_s, top, wasTop);
        num(u"Width"_s, width, wasWidth);
        num(u"Height"_s, height, wasHeight);
    }

private:
    // Held by reference, so the Attributes object must outlive the Sync. Edits made directly on it
    // between two calls are seen by the next call, as in writeObject.
    Attributes& a;
};

// ---- highlights -----------------------------------------------------------------------------

// The keys of a highlight item; `prefix` is "Highlight." for the single highlight that older
// files keep among the memo's attributes, empty for an item of a collection. A new fill goes to
// `fillKey` unless the item has the other spelling.
void syncHighlight(Attributes& a, const QString& prefix, const Highlight& now, const Highlight& was,
                   const QString& fillKey) {
    Sync s(a);
    s.str(prefix + u"Condition"_s, now.condition, was.condition);
    s.color(prefix + u"Font.Color"_s, now.fontColor, was.fontColor);
    if (now.fillColor != was.fillColor) {
        QString key = prefix + fillKey;
        // With the prefix "Highlight." and the fill key "Color" a new fill goes to
        // Highlight.Color, unless the item already has Highlight.Fill.BackColor. If it has both
        // spellings, Color is used, as it is tested last.
        for (const QString& other : {u"Fill.BackColor"_s, u"Color"_s})
            if (a.has(prefix + other))
                key = prefix + other;
        a.set(key, colorText(now.fillColor));
    }
    if (now.fontStyle != was.fontStyle) {
        // A negative style means the highlight sets none, which is expressed by leaving the
        // attribute out.
        if (now.fontStyle < 0)
            a.remove(prefix + u"Font.Style"_s);
        else
            a.set(prefix + u"Font.Style"_s, QString::number(now.fontStyle));
    }
}

// What the reader makes of a highlight with no attributes.
Highlight emptyHighlight() {
    // This is the baseline for new highlights: one with a red font gets no Font.Color attribute,
    // while one with a black font does.
    Highlight h;
    h.fontColor = QColor(Qt::red);
    return h;
}

bool isHighlightNode(const RawNode& n) {
    return n.tag == u"Highlights" || n.tag == u"TfrxHighlight";
}

// Writes the model's highlights where the object had its own: in the single form of older
// files while there is at most one, else as a collection. Items keep the attributes the model
// does not know.
void rewriteHighlights(Attributes& a, std::vector<RawNode>& children, const ReportObject& o,
                       const ReportObject& stored) {
    // The stored items in the order the reader takes them: the single form first.
    std::vector<AttrList> items;
    const bool single = a.has(u"Highlight.Condition"_s);
    // The matching below pairs `items` with stored.highlights by index. Entries with an empty
    // condition are therefore skipped here and in the loop over the children, or the two lists
    // would drift apart.
    if (single && !a.list[a.find(u"Highlight.Condition"_s)].second.isEmpty()) {
        AttrList item;
        // "Highlight." is ten characters long, so Highlight.Font.Color becomes Font.Color, the
        // unprefixed key an item of a collection uses.
        for (const auto& [key, value] : a.list)
            if (key.startsWith(u"Highlight."_s))
                item.append({key.mid(10), value});
        items.push_back(item);
    }
    int at = -1; // where the collection goes among the children
    RawNode collection = node(u"Highlights"_s);
    for (size_t i = 0; i < children.size(); ++i) {
        if (!isHighlightNode(children[i]))
            continue;
        if (at < 0)
            at = int(i);
        if (children[i].tag == u"Highlights")
            collection.attributes = children[i].attributes;
        // A Highlights element contributes its children; a TfrxHighlight stands for itself and is
        // wrapped in a vector of one so that the same loop serves both.
        for (const auto& item :
             children[i].tag == u"Highlights" ? children[i].children : std::vector{children[i]})
            if (!item.attribute(u"Condition"_s).isEmpty())
                items.push_back(item.attributes);
    }
    // The first highlight child decides the form in which all of them are written back.
    const bool direct = at >= 0 && children[size_t(at)].tag == u"TfrxHighlight";
    // This has to follow the loop that copies the attributes out. `at` stays a valid position,
    // because it is the index of the first child removed and nothing before it goes.
    std::erase_if(children, isHighlightNode);

    // A single form with no or one highlight stays single, and an object that had neither form
    // gets the single one for its first highlight. Two highlights, or children that already held
    // them, lead on to the code for child elements.
    if (o.highlights.size() <= 1 && (single || (at < 0 && o.highlights.size() == 1))) {
        if (o.highlights.empty()) {
            // All prefixed keys go, not just the condition, so that no fonts or fills of a deleted
            // highlight stay behind.
            a.list.removeIf([](const auto& kv) { return kv.first.startsWith(u"Highlight."_s); });
            return;
        }
        const Highlight was = stored.highlights.empty() ? emptyHighlight() : stored.highlights[0];
        syncHighlight(a, u"Highlight."_s, o.highlights[0], was, u"Color"_s);
        return;
    }
    // From here on the highlights live in child elements. Prefixed keys left among the attributes
    // could be read as one more highlight.
    a.list.removeIf([](const auto& kv) { return kv.first.startsWith(u"Highlight."_s); });
    // A highlight the model still has unchanged keeps its item; the rest are new.
    const size_t known = std::min(items.size(), stored.highlights.size());
    // `source` gives the stored index for each highlight of the model, or -1 for a new one. `used`
    // keeps two equal highlights from claiming the same stored item.
    std::vector<int> source(o.highlights.size(), -1);
    std::vector<bool> used(known, false);
    // Exact matches are settled for the whole list first. Otherwise a changed highlight could take
    // the item of an unchanged one further down, and the attributes the model does not know would
    // move to the wrong highlight.
    for (size_t i = 0; i < o.highlights.size(); ++i)
        for (size_t j = 0; j < known; ++j)
            if (!used[j] && stored.highlights[j] == o.highlights[i]) {
                source[i] = int(j);
                used[j] = true;
                break;
            }
    // A changed one: the unused item that agrees in the most fields, the nearest on a tie.
    auto agree = [](const Highlight& x, const Highlight& y) {
        return int(x.condition == y.condition) + int(x.fontColor == y.fontColor) +
               int(x.fillColor == y.fillColor) + int(x.fontStyle == y.fontStyle);
    };
    for (size_t i = 0; i < o.highlights.size(); ++i) {
        if (source[i] >= 0)
            continue;
        // Any unused item will do, even one that agrees in no field. Say the highlight at index 2
        // finds items 0 and 1 unused and agreeing in two fields each: item 0 is taken first, then
        // item 1 replaces it because its distance is 1 and not 2. At equal distance the lower
        // index stays.
        int best = -1;
        for (size_t j = 0; j < known; ++j) {
            if (used[j])
                continue;
            // While `best` is -1 this wraps round to a huge value, but the test for `best < 0`
            // comes first, so it is not used as an index then.
            const auto b = size_t(best);
            if (best < 0 || agree(stored.highlights[j], o.highlights[i]) >
                                agree(stored.highlights[b], o.highlights[i]))
                best = int(j);
            else if (agree(stored.highlights[j], o.highlights[i]) ==
                         agree(stored.highlights[b], o.highlights[i]) &&
                     std::abs(qint64(j) - qint64(i)) < std::abs(qint64(b) - qint64(i)))
                best = int(j);
        }
        if (best >= 0) {
            source[i] = best;
            used[size_t(best)] = true;
        }
    }
    std::vector<RawNode> made;
    for (size_t i = 0; i < o.highlights.size(); ++i) {
        const int j = source[i];
        // Starting from the stored attributes carries over those the model does not know. A new
        // highlight starts from an empty list and is compared with emptyHighlight, so only what
        // differs from that is written.
        Attributes item(j >= 0 ? items[size_t(j)] : AttrList{});
        syncHighlight(item, QString(), o.highlights[i],
                      j >= 0 ? stored.highlights[size_t(j)] : emptyHighlight(),
                      u"Fill.BackColor"_s);
        made.push_back(node(direct ? u"TfrxHighlight"_s : u"item"_s, item.list));
    }
    // Without highlights the surrounding collection is not written either; its old element was
    // erased above.
    if (made.empty())
        return;
    // An object that had no highlight children gets the new element after its other children.
    const auto pos = children.begin() + (at < 0 ? qsizetype(children.size()) : at);
    if (direct) {
        children.insert(pos, made.begin(), made.end());
    } else {
        collection.children = std::move(made);
        children.insert(pos, std::move(collection));
    }
}

// ---- elements -------------------------------------------------------------------------------

const QStringList hAlignNames = {u"haLeft"_s, u"haRight"_s, u"haCenter"_s, u"haBlock"_s};
// Both lists follow the numeric order of their enums, since Sync::enumeration indexes them by
// value; here bottom comes before centre.
const QStringList vAlignNames = {u"vaTop"_s, u"vaBottom"_s, u"vaCenter"_s};

// Memo text goes back to the attribute it was read from.
void syncText(Attributes& a, const QString& now, const QString& was) {
    if (now == was)
        return;
    // The comparison above uses the model's form, where lines end in \n. Only the text that is
    // stored gets CR LF.
    QString text = now;
    text.replace(u"\n"_s, u"\r\n"_s);
    // Only the first of these attributes that exists is changed. In Memo.UTF8 each UTF-8 byte is
    // kept as one Latin-1 character, so an e with an acute accent is stored as the two characters
    // 0xC3 and 0xA9. A memo with none of them gets Text.
    if (a.has(u"Text"_s))
        a.set(u"Text"_s, text);
    else if (a.has(u"Memo.UTF8W"_s))
        a.set(u"Memo.UTF8W"_s, text);
    else if (a.has(u"Memo.UTF8"_s))
        a.set(u"Memo.UTF8"_s, QString::fromLatin1(text.toUtf8()));
    else if (a.has(u"Memo.Text"_s))
        a.set(u"Memo.Text"_s, text);
    else
        a.set(u"Text"_s, text);
}

// One routine serves all object classes: a field that still equals its stored reading adds no
// attribute, so those that mean nothing to a class leave no trace. Attributes and children are
// settled completely before the start tag is written, because the stream cannot go back to them.
void writeObject(QXmlStreamWriter& w, const ReportObject& o, const Place& at) {
    const ReportObject was = storedObject(o, at);
    Attributes a(o.attributes);
    Sync s(a);
    s.str(u"Name"_s, o.name, was.name);
    s.geometry(o.left, o.top, o.width, o.height, was.left, was.top, was.width, was.height);
    s.flag(u"Visible"_s, o.visible, was.visible);
    s.enumeration(u"ShiftMode"_s, int(o.shiftMode), int(was.shiftMode),
                  {u"smDontShift"_s, u"smAlways"_s, u"smWhenOverlapped"_s});
    s.num(u"Tag"_s, o.tag, was.tag);
    // Only -21 is written by name; other cursors are written as numbers.
    if (o.cursor != was.cursor)
        a.set(u"Cursor"_s, o.cursor == -21 ? u"crHandPoint"_s : QString::number(o.cursor));
    s.str(u"OnBeforePrint"_s, o.onBeforePrint, was.onBeforePrint);
    s.str(u"OnAfterPrint"_s, o.onAfterPrint, was.onAfterPrint);
    s.str(u"OnAfterData"_s, o.onAfterData, was.onAfterData);
    s.dataSet(o.dataSetName, was.dataSetName);
    s.str(u"DataField"_s, o.dataField, was.dataField);
    s.font(o.font, was.font);
    s.flag(u"ParentFont"_s, o.parentFont, was.parentFont);
    s.frame(o.frame, was.frame);
    s.fill(o.fill, was.fill);
    // memo
    syncText(a, o.text, was.text);
    s.enumeration(u"HAlign"_s, int(o.hAlign), int(was.hAlign), hAlignNames);
    s.enumeration(u"VAlign"_s, int(o.vAlign), int(was.vAlign), vAlignNames);
    s.flag(u"WordWrap"_s, o.wordWrap, was.wordWrap);
    s.enumeration(u"StretchMode"_s, int(o.stretchMode), int(was.stretchMode),
                  {u"smDontStretch"_s, u"smActualHeight"_s, u"smMaxHeight"_s});
    s.flag(u"AllowExpressions"_s, o.allowExpressions, was.allowExpressions);
    s.flag(u"AllowHTMLTags"_s, o.allowHtmlTags, was.allowHtmlTags);
    s.flag(u"HideZeros"_s, o.hideZeros, was.hideZeros);
    s.flag(u"AutoWidth"_s, o.autoWidth, was.autoWidth);
    s.flag(u"Clipped"_s, o.clipped, was.clipped);
    s.str(u"ExpressionDelimiters"_s, o.exprDelimiters, was.exprDelimiters);
    s.num(u"GapX"_s, o.gapX, was.gapX);
    s.num(u"GapY"_s, o.gapY, was.gapY);
    s.num(u"LineSpacing"_s, o.lineSpacing, was.lineSpacing);
    s.num(u"Rotation"_s, o.rotation, was.rotation);
    s.enumeration(u"DisplayFormat.Kind"_s, int(o.format.kind), int(was.format.kind),
                  {u"fkText"_s, u"fkNumeric"_s, u"fkDateTime"_s, u"fkBoolean"_s});
    s.str(u"DisplayFormat.FormatStr"_s, o.format.formatStr, was.format.formatStr);
    s.str(u"DisplayFormat.DecimalSeparator"_s, o.format.decimalSeparator,
          was.format.decimalSeparator);
    // A copy, because the highlights may be rewritten in it while the object itself is const.
    std::vector<RawNode> children = o.children;
    // The lists are compared as a whole. If they are equal, the stored highlight elements are
    // written back untouched, in whatever form they had.
    if (o.highlights != was.highlights)
        rewriteHighlights(a, children, o, was);
    // line, shape, picture, check box, subreport
    s.flag(u"Diagonal"_s, o.diagonal, was.diagonal);
    s.enumeration(u"Shape"_s, int(o.shape), int(was.shape),
                  {u"skRectangle"_s, u"skRoundRectangle"_s, u"skEllipse"_s, u"skTriangle"_s,
                   u"skDiamond"_s, u"skDiagonal1"_s, u"skDiagonal2"_s});
    // The picture is stored as upper-case hexadecimal, two digits a byte, so the bytes "BM" become
    // "424D". A picture that was removed leaves an empty attribute.
    if (o.imageData != was.imageData)
        a.set(u"Picture.PropData"_s, QString::fromLatin1(o.imageData.toHex().toUpper()));
    s.flag(u"Center"_s, o.center, was.center);
    s.flag(u"Stretched"_s, o.stretched, was.stretched);
    s.flag(u"KeepAspectRatio"_s, o.keepAspectRatio, was.keepAspectRatio);
    s.str(u"FileLink"_s, o.fileLink, was.fileLink);
    s.enumeration(u"CheckStyle"_s, int(o.checkStyle), int(was.checkStyle),
                  {u"csCross"_s, u"csCheck"_s, u"csLineCross"_s, u"csPlus"_s});
    s.str(u"Expression"_s, o.expression, was.expression);
    s.flag(u"Checked"_s, o.checked, was.checked);
    s.color(u"CheckColor"_s, o.checkColor, was.checkColor);
    s.str(u"Page"_s, o.subPage, was.subPage);

    w.writeStartElement(objectTag(o));
    for (const auto& [key, value] : a.list)
        w.writeAttribute(key, value);
    for (const auto& c : children)
        writeRaw(w, c);
    w.writeEndElement();
}

// Writes parts of an element in the order their kinds had among the children as read:
// `kinds` holds the kind of each child as read; the parts of a kind are taken in turn, those
// beyond the kinds of their kind follow its last slot, and kinds without a slot come last.
void inFileOrder(const std::vector<int>& kinds, const std::vector<size_t>& counts,
                 const std::function<void(int kind, size_t index)>& write) {
    // Take kinds {0, 1, 0} and counts {2, 3}. The first slot writes part 0 of kind 0. The second
    // is the only slot of kind 1, so it writes parts 0, 1 and 2 of it. The third writes part 1 of
    // kind 0. Parts added to a kind thus stay next to their fellows.
    std::vector<size_t> next(counts.size(), 0);
    std::vector<int> last(counts.size(), -1);
    // Each entry of `kinds` must be a valid index into `counts`, because both vectors are indexed
    // without a check.
    for (size_t i = 0; i < kinds.size(); ++i)
        last[size_t(kinds[i])] = int(i);
    auto rest = [&](size_t k) {
        while (next[k] < counts[k])
            write(int(k), next[k]++);
    };
    for (size_t i = 0; i < kinds.size(); ++i) {
        const auto k = size_t(kinds[i]);
        // When parts were deleted, a kind runs out before its slots do, and the slots left over
        // write nothing.
        if (next[k] < counts[k])
            write(int(k), next[k]++);
        if (last[k] == int(i))
            rest(k);
    }
    // Kinds with a slot were used up at their last one, so this only writes kinds that had none,
    // in the order of `counts`.
    for (size_t k = 0; k < counts.size(); ++k)
        rest(k);
}

// `pageAttrs` is used for the band's own reading and passed on to that of its objects. It must be
// the list of the page being written, since it decides the values they inherit.
void writeBand(QXmlStreamWriter& w, const Band& b, const AttrList& pageAttrs) {
    const Band was = storedBand(b, pageAttrs);
    Attributes a(b.attributes);
    Sync s(a);
    s.str(u"Name"_s, b.name, was.name);
    s.geometry(b.left, b.top, b.width, b.height, was.left, was.top, was.width, was.height);
    s.flag(u"Visible"_s, b.visible, was.visible);
    s.flag(u"Stretched"_s, b.stretched, was.stretched);
    s.flag(u"StartNewPage"_s, b.startNewPage, was.startNewPage);
    s.flag(u"KeepTogether"_s, b.keepTogether, was.keepTogether);
    s.flag(u"KeepChild"_s, b.keepChild, was.keepChild);
    s.flag(u"PrintIfDetailEmpty"_s, b.printIfDetailEmpty, was.printIfDetailEmpty);
    s.flag(u"KeepFooter"_s, b.keepFooter, was.keepFooter);
    s.flag(u"KeepHeader"_s, b.keepHeader, was.keepHeader);
    s.flag(u"PrintOnFirstPage"_s, b.printOnFirstPage, was.printOnFirstPage);
    s.flag(u"PrintOnLastPage"_s, b.printOnLastPage, was.printOnLastPage);
    s.flag(u"ReprintOnNewPage"_s, b.reprintOnNewPage, was.reprintOnNewPage);
    s.flag(u"PrintChildIfInvisible"_s, b.printChildIfInvisible, was.printChildIfInvisible);
    s.flag(u"AllowSplit"_s, b.allowSplit, was.allowSplit);
    s.str(u"Condition"_s, b.condition, was.condition);
    s.str(u"Child"_s, b.childName, was.childName);
    s.dataSet(b.dataSetName, was.dataSetName);
    s.str(u"Filter"_s, b.filter, was.filter);
    s.num(u"RowCount"_s, b.rowCount, was.rowCount);
    s.num(u"Columns"_s, b.columns, was.columns);
    s.num(u"ColumnWidth"_s, b.columnWidth, was.columnWidth);
    s.num(u"ColumnGap"_s, b.columnGap, was.columnGap);
    s.str(u"OutlineText"_s, b.outlineText, was.outlineText);
    s.str(u"OnBeforePrint"_s, b.onBeforePrint, was.onBeforePrint);
    s.str(u"OnAfterPrint"_s, b.onAfterPrint, was.onAfterPrint);
    s.str(u"OnAfterData"_s, b.onAfterData, was.onAfterData);
    s.fill(b.fill, was.fill);
    s.frame(b.frame, was.frame);

    w.writeStartElement(bandTag(b));
    for (const auto& [key, value] : a.list)
        w.writeAttribute(key, value);
    // The values index the list of counts passed to inFileOrder, so the two must keep the same
    // order.
    enum { Raw, Object };
    std::vector<int> kinds;
    // The recorded tags only supply the sequence of kinds. The parts themselves are taken from the
    // vectors by index, so reordering the objects in the model changes which one fills a slot.
    for (const QString& tag : b.elementOrder)
        kinds.push_back(tag.startsWith(u"Tfrx") ? Object : Raw);
    inFileOrder(kinds, {b.children.size(), b.objects.size()}, [&](int kind, size_t i) {
        if (kind == Raw)
            writeRaw(w, b.children[i]);
        else
            writeObject(w, b.objects[i], {&pageAttrs, &b});
    });
    w.writeEndElement();
}

// Bands and objects are left out of the page's own comparison; they are compared in writeBand and
// writeObject once the page's attributes are settled.
void writePage(QXmlStreamWriter& w, const ReportPage& p) {
    const ReportPage was = storedPage(p);
    Attributes a(p.attributes);
    Sync s(a);
    s.str(u"Name"_s, p.name, was.name);
    s.num(u"PaperWidth"_s, p.paperWidth, was.paperWidth);
    s.num(u"PaperHeight"_s, p.paperHeight, was.paperHeight);
    s.num(u"PaperSize"_s, p.paperSize, was.paperSize);
    // The Boolean is mapped to ordinals so that the orientation can go through the name list: true
    // gives poLandscape.
    s.enumeration(u"Orientation"_s, p.landscape ? 1 : 0, was.landscape ? 1 : 0,
                  {u"poPortrait"_s, u"poLandscape"_s});
    s.num(u"LeftMargin"_s, p.leftMargin, was.leftMargin);
    s.num(u"RightMargin"_s, p.rightMargin, was.rightMargin);
    s.num(u"TopMargin"_s, p.topMargin, was.topMargin);
    s.num(u"BottomMargin"_s, p.bottomMargin, was.bottomMargin);
    s.num(u"Columns"_s, p.columns, was.columns);
    s.num(u"ColumnWidth"_s, p.columnWidth, was.columnWidth);
    s.flag(u"TitleBeforeHeader"_s, p.titleBeforeHeader, was.titleBeforeHeader);
    s.flag(u"PrintOnPreviousPage"_s, p.printOnPreviousPage, was.printOnPreviousPage);
    s.flag(u"EndlessHeight"_s, p.endlessHeight, was.endlessHeight);
    s.flag(u"Visible"_s, p.visible, was.visible);
    s.flag(u"ResetPageNumbers"_s, p.resetPageNumbers, was.resetPageNumbers);
    s.dataSet(p.dataSetName, was.dataSetName);
    s.str(u"OnBeforePrint"_s, p.onBeforePrint, was.onBeforePrint);
    s.str(u"OnAfterPrint"_s, p.onAfterPrint, was.onAfterPrint);
    s.frame(p.frame, was.frame);
    s.fill(p.fill, was.fill);

    w.writeStartElement(p.dotMatrix ? u"TfrxDMPPage"_s : u"TfrxReportPage"_s);
    for (const auto& [key, value] : a.list)
        w.writeAttribute(key, value);
    enum { Raw, Bands, Object };
    std::vector<int> kinds;
    // The band test has to come before the prefix test, or a band tag that begins with Tfrx would
    // be counted as an object.
    for (const QString& tag : p.elementOrder)
        kinds.push_back(isBandTag(tag) ? Bands : tag.startsWith(u"Tfrx") ? Object : Raw);
    // Bands and objects receive a.list, which holds the page's attributes as just written and not
    // as they were read, so inherited values are judged against the new page.
    inFileOrder(kinds, {p.children.size(), p.bands.size(), p.objects.size()},
                [&](int kind, size_t i) {
                    if (kind == Raw)
                        writeRaw(w, p.children[i]);
                    else if (kind == Bands)
                        writeBand(w, p.bands[i], a.list);
                    else
                        writeObject(w, p.objects[i], {&a.list, nullptr});
                });
    w.writeEndElement();
}

// ---- the dataset and variable lists ---------------------------------------------------------

QString escapeItem(QString s) {
    // The ampersand must be replaced first, or those of the entities made below would be escaped
    // again and &quot; would end up as &amp;quot;.
    s.replace(u"&"_s, u"&amp;"_s);
    s.replace(u"\""_s, u"&quot;"_s);
    s.replace(u"<"_s, u"&lt;"_s);
    s.replace(u">"_s, u"&gt;"_s);
    // CR LF is folded to \n first, so that both kinds of line end give exactly one &#13;&#10;
    // pair.
    s.replace(u"\r\n"_s, u"\n"_s);
    s.replace(u"\n"_s, u"&#13;&#10;"_s);
    return s;
}

// A category is marked by a leading space in its name: "Totals" is written as " Totals".
QString variableName(const VariableDef& v) {
    return v.category ? u" "_s + v.name : v.name;
}

// The lists of an older file in its binary PropData, with the stream's other properties kept;
// false when the stream cannot be read (the lists are then written as elements).
bool updatePropData(Attributes& a, const Template& t) {
    // PropData must be present, because the index is used without a test. writeTemplate calls this
    // only after finding the attribute.
    const int i = a.find(u"PropData"_s);
    const QByteArray stream = QByteArray::fromHex(a.list[i].second.toLatin1());
    QStringList datasets, variables;
    // Each item is a run of attribute text that starts with a space, such as DataSetName="Orders".
    // An empty DataSet is left out here, whereas writeDatasets writes it as an empty attribute.
    for (const auto& d : t.datasets)
        datasets << (d.dataSet.isEmpty() ? QString()
                                         : u" DataSet=\"%1\""_s.arg(escapeItem(d.dataSet))) +
                        u" DataSetName=\"%1\""_s.arg(escapeItem(d.dataSetName));
    for (const auto& v : t.variables)
        variables << (v.category ? u" Name=\"%1\""_s.arg(escapeItem(variableName(v)))
                                 : u" Name=\"%1\" Value=\"%2\""_s.arg(escapeItem(v.name),
                                                                      escapeItem(v.value)));
    // The second replacement works on the result of the first, and the attribute is assigned only
    // after both succeed. A failure at either step therefore leaves the stored PropData unchanged.
    auto withDatasets = replaceStreamProperty(stream, u"Datasets"_s, encodeStringItems(datasets));
    if (!withDatasets)
        return false;
    auto withVariables =
        replaceStreamProperty(*withDatasets, u"Variables"_s, encodeStringItems(variables));
    if (!withVariables)
        return false;
    a.list[i].second = QString::fromLatin1(withVariables->toHex().toUpper());
    return true;
}

void writeDatasets(QXmlStreamWriter& w, const std::vector<DatasetRef>& datasets) {
    w.writeStartElement(u"Datasets"_s);
    for (const auto& d : datasets) {
        w.writeStartElement(u"item"_s);
        w.writeAttribute(u"DataSet"_s, d.dataSet);
        w.writeAttribute(u"DataSetName"_s, d.dataSetName);
        w.writeEndElement();
    }
    w.writeEndElement();
}

void writeVariables(QXmlStreamWriter& w, const std::vector<VariableDef>& variables) {
    w.writeStartElement(u"Variables"_s);
    for (const auto& v : variables) {
        w.writeStartElement(u"item"_s);
        w.writeAttribute(u"Name"_s, variableName(v));
        if (!v.category && !v.value.isEmpty()) // an empty value is left out, as it is read
            w.writeAttribute(u"Value"_s, v.value);
        w.writeEndElement();
    }
    w.writeEndElement();
}

} // namespace

QByteArray writeTemplate(const Template& t) {
    // This must be set up before storedRoot, which makes the first reading. The destructor puts
    // the earlier value back on every way out, exceptions included, so one call does not change
    // the code page for others on the same thread.
    struct CodePageScope {
        int saved = readBackCodePage;
        explicit CodePageScope(int codePage) { readBackCodePage = codePage; }
        ~CodePageScope() { readBackCodePage = saved; }
    } codePageScope(t.codePage);
    const Template was = storedRoot(t);
    Attributes a(t.attributes);
    Sync s(a);
    s.str(u"Version"_s, t.version, was.version);
    s.str(u"Name"_s, t.name, was.name);
    s.str(u"ScriptLanguage"_s, t.scriptLanguage, was.scriptLanguage);
    // As with memo text, the comparison is made on the model's \n form, and only the stored copy
    // gets CR LF.
    if (t.scriptText != was.scriptText) {
        QString script = t.scriptText;
        script.replace(u"\n"_s, u"\r\n"_s);
        a.set(u"ScriptText.Text"_s, script);
    }
    s.str(u"OnStartReport"_s, t.onStartReport, was.onStartReport);
    s.str(u"OnStopReport"_s, t.onStopReport, was.onStopReport);
    s.flag(u"EngineOptions.DoublePass"_s, t.doublePass, was.doublePass);
    // Older files keep the lists in PropData; they stay there, changed only when they changed.
    bool inStream = a.has(u"PropData"_s);
    // A file that keeps them in both forms (the root's PropData and the elements, read one
    // after the other) keeps what its PropData holds there; the rest goes to the elements.
    std::vector<DatasetRef> elementDatasets = t.datasets;
    std::vector<VariableDef> elementVariables = t.variables;
    // An empty prefix matches any list, so a PropData that holds no datasets or variables does not
    // rule out the case of both forms.
    const auto startsWith = [](const auto& list, const auto& prefix) {
        return list.size() >= prefix.size() &&
               std::equal(prefix.begin(), prefix.end(), list.begin());
    };
    // `was` holds only what PropData gave. If that is A and B and the model has A, B and C, then C
    // alone goes to the element. If the model no longer starts with A and B, this is false:
    // updatePropData puts the whole list into PropData, and the elements are no longer written.
    const bool bothForms =
        inStream &&
        (t.elementOrder.contains(u"Datasets"_s) || t.elementOrder.contains(u"Variables"_s)) &&
        startsWith(t.datasets, was.datasets) && startsWith(t.variables, was.variables);
    if (bothForms) {
        elementDatasets.erase(elementDatasets.begin(),
                              elementDatasets.begin() + qsizetype(was.datasets.size()));
        elementVariables.erase(elementVariables.begin(),
                               elementVariables.begin() + qsizetype(was.variables.size()));
    } else if (inStream && (t.datasets != was.datasets || t.variables != was.variables) &&
               !updatePropData(a, t)) {
        // The stream could not be updated, so it is dropped; kept, it would still hold the old
        // lists beside the new elements.
        a.remove(u"PropData"_s);
        inStream = false;
    }

    QByteArray out;
    QXmlStreamWriter w(&out);
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(2);
    w.writeStartDocument(u"1.0"_s, false);
    w.writeStartElement(u"TfrxReport"_s);
    for (const auto& [key, value] : a.list)
        w.writeAttribute(key, value);

    // These values index the counts given to inFileOrder below and must keep the same order.
    enum { Datasets, Variables, Other, Page };
    std::vector<int> kinds;
    for (const QString& tag : t.elementOrder)
        kinds.push_back(tag == u"Datasets"                                  ? Datasets
                        : tag == u"Variables"                               ? Variables
                        : tag == u"TfrxReportPage" || tag == u"TfrxDMPPage" ? Page
                                                                            : Other);
    // A template with no recorded order gets its other elements first and then its pages; the
    // lists are put in front of both below.
    if (t.elementOrder.isEmpty())
        kinds.insert(kinds.end(), {Other, Page});
    // `kinds` is captured by reference, so the slots inserted below are seen by the later calls.
    const auto hasSlot = [&](int kind) { return std::ranges::find(kinds, kind) != kinds.end(); };
    // Lists the file did not have go first.
    if (!inStream && !t.variables.empty() && !hasSlot(Variables))
        kinds.insert(kinds.begin(), Variables);
    // Both lists are inserted at the very front, so handling Variables first leaves Datasets ahead
    // of it in the file.
    if (!inStream && !t.datasets.empty() && !hasSlot(Datasets))
        kinds.insert(kinds.begin(), Datasets);
    // Each list is one element at most. The count is 0 while PropData holds the lists completely,
    // and any slots they had then stay empty.
    const size_t lists = inStream && !bothForms ? 0 : 1;
    // A list without a slot must count as 0, because the last loop of inFileOrder would otherwise
    // still write it, as an empty element.
    inFileOrder(kinds,
                {hasSlot(Datasets) ? lists : 0, hasSlot(Variables) ? lists : 0,
                 t.otherElements.size(), t.pages.size()},
                [&](int kind, size_t i) {
                    if (kind == Datasets)
                        writeDatasets(w, elementDatasets);
                    else if (kind == Variables)
                        writeVariables(w, elementVariables);
                    else if (kind == Other)
                        writeRaw(w, t.otherElements[i]);
                    else
                        writePage(w, t.pages[i]);
                });
    w.writeEndElement();
    // The writer produces UTF-8, and a change of encoding is applied to the finished document,
    // after the last element is closed.
    w.writeEndDocument();
    // A file written in code pages is written back in them.
    return t.writtenInCodePage ? encodeInCodePages(out, t.codePage) : out;
}

bool writeTemplateFile(const Template& t, const QString& path) {
    // The whole document is built in memory before the path is touched, so an exception from
    // writeTemplate leaves an existing file as it was.
    return common::writeFileAtomically(path, writeTemplate(t));
}

} // namespace engine
