/*
 * Writes prepared pages as XML text and reads them back. Each item becomes one element that
 * carries its style written out in full, so the file has no style table; the reader builds the
 * table again as it meets the items. Text passes through escapeInto on the way out and unescape on
 * the way in, and the Scanner splits the input into elements. Writer and reader share the name
 * lists and depend on the order of attributes, because Color can occur twice in one element.
 * Changes to one side need the matching change on the other.
 */
#include "engine/pages/pagesfile.h"

#include "engine/pages/memolines.h"
#include "engine/template/values.h"
#include "engine/write_error.h"

#include <QFile>
#include <QHash>

using namespace Qt::StringLiterals;

namespace engine {

namespace {

// In these lists the position of a name is the numeric value of its enum: the writer indexes them
// by the enum and the reader casts the index back. The order must therefore follow the enum
// declarations, and a new enum value needs its name here, or the writer would index past the end.
const QStringList hNames = {u"haLeft"_s, u"haRight"_s, u"haCenter"_s, u"haBlock"_s};
const QStringList vNames = {u"vaTop"_s, u"vaBottom"_s, u"vaCenter"_s};
const QStringList shapeNames = {u"skRectangle"_s, u"skRoundRectangle"_s, u"skEllipse"_s,
                                u"skTriangle"_s,  u"skDiamond"_s,        u"skDiagonal1"_s,
                                u"skDiagonal2"_s};
const QStringList checkNames = {u"csCross"_s, u"csCheck"_s, u"csLineCross"_s, u"csPlus"_s};
const QStringList lineNames = {u"fsSolid"_s,   u"fsDash"_s,       u"fsDot"_s,
                               u"fsDashDot"_s, u"fsDashDotDot"_s, u"fsDouble"_s};
// These are the element tags of the items, in the order of ItemKind; the reader ignores a tag that
// isn't listed.
const QStringList kindNames = {u"Text"_s,    u"Line"_s,     u"Shape"_s,
                               u"Picture"_s, u"CheckBox"_s, u"Custom"_s};

// Line breaks and tabs are written as character references because a standard XML parser turns the
// raw characters in an attribute into spaces, and a memo's lines would run together.
void escapeInto(QString& out, const QString& s) {
    for (QChar c : s) {
        switch (c.unicode()) {
        case '&':
            out += u"&amp;";
            break;
        case '<':
            out += u"&lt;";
            break;
        case '>':
            out += u"&gt;";
            break;
        case '"':
            out += u"&quot;";
            break;
        case '\n':
            out += u"&#10;";
            break;
        case '\r':
            out += u"&#13;";
            break;
        case '\t':
            out += u"&#9;";
            break;
        default:
            out += c;
        }
    }
}

void attr(QString& out, const char16_t* name, const QString& value) {
    out += QLatin1Char(' ');
    out += QStringView(name);
    out += u"=\"";
    escapeInto(out, value);
    out += QLatin1Char('"');
}

// Whole numbers such as Frame.Typ or Rotation come through this overload too, while colours are
// turned to text by the caller.
void attr(QString& out, const char16_t* name, double value) {
    attr(out, name, formatNumber(value));
}

// Turns entities and character references back into characters, so "a&lt;b&#10;" gives "a<b" and a
// line break. Input that doesn't parse is kept as it stands instead of failing.
QString unescape(QStringView s) {
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        QChar c = s[i];
        if (c != u'&') {
            out += c;
            continue;
        }
        qsizetype end = s.indexOf(u';', i);
        // With no semicolon in the rest of the text the ampersand is an ordinary character, and
        // the loop goes on with the one after it.
        if (end < 0) {
            out += c;
            continue;
        }
        QStringView ent = s.mid(i + 1, end - i - 1);
        if (ent == u"amp")
            out += u'&';
        else if (ent == u"lt")
            out += u'<';
        else if (ent == u"gt")
            out += u'>';
        else if (ent == u"quot")
            out += u'"';
        else if (ent == u"apos")
            out += u'\'';
        else if (ent.startsWith(u"#x") || ent.startsWith(u"#X"))
            out += QChar(char16_t(ent.mid(2).toUInt(nullptr, 16)));
        else if (ent.startsWith(u'#'))
            out += QChar(char16_t(ent.mid(1).toUInt()));
        else {
            // Only the ampersand of an unknown entity is copied here; i stays on it, so the
            // following passes copy the name and the semicolon as plain text.
            out += c;
            continue;
        }
        // Puts i on the semicolon, which the loop's own step then passes.
        i = end;
    }
    return out;
}

// One tag as the Scanner returns it. The hash serves lookups by name; the ordered list is needed
// where position matters, as with the two Color attributes.
struct Element {
    QString tag;
    bool closing = false;
    QHash<QString, QString> attrs; // first occurrence of a name wins
    // Every attribute in the order written, repeated names included.
    std::vector<std::pair<QString, QString>> ordered;
    QString value(const QString& k, const QString& d = {}) const { return attrs.value(k, d); }
};

// A small reader for the pages file: elements and attributes only, duplicate attributes allowed.
class Scanner {
public:
    explicit Scanner(const QString& text) : t(text) {}
    // Moves to the next tag and fills e. Text between tags is skipped. False means that no further
    // tag was found or that the input broke off or lost its form inside one; e may then be partly
    // filled and must not be used.
    bool next(Element& e) {
        while (true) {
            qsizetype lt = t.indexOf(u'<', pos);
            if (lt < 0)
                return false;
            pos = lt + 1;
            // The XML declaration, comments and the like are passed over up to the first '>'.
            if (pos < t.size() && (t[pos] == u'?' || t[pos] == u'!')) {
                qsizetype gt = t.indexOf(u'>', pos);
                if (gt < 0)
                    return false;
                pos = gt + 1;
                continue;
            }
            // The caller passes the same Element again and again, so attributes of the previous
            // tag have to go first.
            e = Element();
            if (pos < t.size() && t[pos] == u'/') {
                e.closing = true;
                ++pos;
            }
            qsizetype start = pos;
            while (pos < t.size() && !t[pos].isSpace() && t[pos] != u'>' && t[pos] != u'/')
                ++pos;
            e.tag = t.mid(start, pos - start);
            while (pos < t.size()) {
                while (pos < t.size() && t[pos].isSpace())
                    ++pos;
                if (pos >= t.size())
                    return false;
                if (t[pos] == u'>') {
                    ++pos;
                    return true;
                }
                // The slash of a self-closing tag is only stepped over: such a tag comes back
                // once, with closing false, and no closing tag follows it.
                if (t[pos] == u'/') {
                    ++pos;
                    continue;
                }
                qsizetype eq = t.indexOf(u'=', pos);
                if (eq < 0)
                    return false;
                QString name = t.mid(pos, eq - pos).trimmed();
                qsizetype q1 = eq + 1;
                while (q1 < t.size() && t[q1].isSpace())
                    ++q1;
                if (q1 >= t.size() || (t[q1] != u'"' && t[q1] != u'\''))
                    return false;
                // The value ends at the same kind of quote that opened it, so the other kind may
                // stand inside, and so may '>' or '/'.
                qsizetype q2 = t.indexOf(t[q1], q1 + 1);
                if (q2 < 0)
                    return false;
                QString value = unescape(QStringView(t).mid(q1 + 1, q2 - q1 - 1));
                if (!e.attrs.contains(name))
                    e.attrs.insert(name, value);
                e.ordered.emplace_back(std::move(name), std::move(value));
                pos = q2 + 1;
            }
            return false;
        }
    }

private:
    // A reference and not a copy: the string given to the constructor must outlive the Scanner.
    const QString& t;
    qsizetype pos = 0;
};

} // namespace

// Builds the whole document in memory as a string and converts it to UTF-8 at the end, as the
// declaration states. Attributes left out for an item are those whose absence the reader takes as
// the default, such as Cursor 0.
QByteArray writePagesText(const PreparedPages& pages) {
    QString out;
    out += u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<preparedpages Version=\"1\">\n";
    for (int i = 0; i < pages.count(); ++i) {
        auto page = pages.page(i);
        out += u"<page";
        attr(out, u"Width", page->width);
        attr(out, u"Height", page->height);
        out += u">\n";
        for (const PageItem& it : page->items) {
            const ItemStyle& s = pages.styleAt(it.style);
            out += u'<';
            out += kindNames[int(it.kind)];
            attr(out, u"Name", it.name);
            if (it.cursor != 0)
                attr(out, u"Cursor", QString::number(it.cursor));
            // The mark must be written before Tag and the fill after it, since both are called
            // Color and the reader tells them apart by that place alone.
            if (it.mark.isValid())
                attr(out, u"Color", QString::number(colorToInt(it.mark)));
            // Written even when it is 0, because it separates the two colours.
            attr(out, u"Tag", QString::number(it.tag));
            if (s.fill.isValid())
                attr(out, u"Color", QString::number(colorToInt(s.fill)));
            attr(out, u"X", it.x);
            attr(out, u"Y", it.y);
            attr(out, u"W", it.w);
            attr(out, u"H", it.h);
            // Lines and shapes keep their frame settings even with no sides set, so that width,
            // colour and line style survive; for other items without sides they are left out.
            if (s.frame.sides || it.kind == ItemKind::Line || it.kind == ItemKind::Shape) {
                attr(out, u"Frame.Typ", s.frame.sides);
                attr(out, u"Frame.Width", s.frame.width);
                attr(out, u"Frame.Color", QString::number(colorToInt(s.frame.color)));
                attr(out, u"Frame.Style", lineNames[int(s.frame.style)]);
            }
            switch (it.kind) {
            case ItemKind::Text:
                attr(out, u"Font.Name", s.font.name);
                attr(out, u"Font.Height", s.font.height);
                attr(out, u"Font.Style", s.font.style);
                attr(out, u"Font.Color", QString::number(colorToInt(s.font.color)));
                attr(out, u"Font.Charset", s.font.charset);
                attr(out, u"HAlign", hNames[int(s.hAlign)]);
                attr(out, u"VAlign", vNames[int(s.vAlign)]);
                attr(out, u"WordWrap", s.wordWrap ? u"True"_s : u"False"_s);
                attr(out, u"Rotation", s.rotation);
                attr(out, u"GapX", s.gapX);
                attr(out, u"GapY", s.gapY);
                attr(out, u"LineSpacing", s.lineSpacing);
                if (s.htmlTags)
                    attr(out, u"AllowHTMLTags", u"True"_s);
                attr(out, u"Text", it.text);
                break;
            case ItemKind::Shape:
                attr(out, u"Shape", shapeNames[int(s.shape)]);
                break;
            case ItemKind::CheckBox:
                attr(out, u"CheckStyle", checkNames[int(s.checkStyle)]);
                attr(out, u"CheckColor", QString::number(colorToInt(s.checkColor)));
                attr(out, u"Checked", it.checked ? u"True"_s : u"False"_s);
                break;
            case ItemKind::Picture:
                attr(out, u"Center", s.center ? u"True"_s : u"False"_s);
                attr(out, u"Stretched", s.stretched ? u"True"_s : u"False"_s);
                attr(out, u"KeepAspectRatio", s.keepAspectRatio ? u"True"_s : u"False"_s);
                // Base64 is plain ASCII, so the bytes pass through Latin-1 unchanged and need no
                // escaping.
                attr(out, u"Picture", QString::fromLatin1(it.image.toBase64()));
                break;
            case ItemKind::Custom:
                attr(out, u"Class", it.customClass);
                // The handler's payload sits in the image field, as picture bytes do, but goes
                // under its own attribute name.
                attr(out, u"Data", QString::fromLatin1(it.image.toBase64()));
                break;
            case ItemKind::Line:
                break;
            }
            out += u"/>\n";
        }
        out += u"</page>\n";
    }
    out += u"</preparedpages>\n";
    return out.toUtf8();
}

void savePagesFile(const PreparedPages& pages, const QString& path) {
    writeWholeFile(path, writePagesText(pages));
}

// Collects everything in local objects and replaces the contents of pages only at the end. When
// the first element isn't preparedpages it returns false with pages untouched. Once past that
// check it returns true, and a tag that can't be read simply ends the reading with the items found
// so far.
bool readPagesText(const QByteArray& bytes, PreparedPages& pages) {
    QString text = QString::fromUtf8(bytes);
    Scanner sc(text);
    Element e;
    if (!sc.next(e) || e.tag != u"preparedpages")
        return false;
    std::vector<PreparedPage> result;
    std::vector<ItemStyle> styles;
    // Serves only as a style table while reading: it hands out the index that each item stores.
    PreparedPages fresh;
    bool inPage = false;
    while (sc.next(e)) {
        if (e.tag == u"page") {
            if (e.closing) {
                inPage = false;
                continue;
            }
            PreparedPage p;
            p.width = parseNumber(e.value(u"Width"_s));
            p.height = parseNumber(e.value(u"Height"_s));
            result.push_back(std::move(p));
            // Set only after a page was added to result, which is what makes result.back() valid
            // for the items below.
            inPage = true;
            continue;
        }
        if (e.tag == u"preparedpages" && e.closing)
            break;
        int kind = kindNames.indexOf(e.tag);
        // Unknown elements, closing tags and items outside a page are skipped, so extra elements
        // don't stop the reading.
        if (!inPage || kind < 0 || e.closing)
            continue;
        PageItem it;
        ItemStyle s;
        it.kind = ItemKind(kind);
        it.name = e.value(u"Name"_s);
        it.cursor = e.value(u"Cursor"_s).toInt();
        it.tag = e.value(u"Tag"_s).toInt();
        // A Color before Tag is the mark; the object's own colour follows Tag.
        bool tagSeen = false;
        QString mark, own;
        // Goes through the ordered list because the hash keeps only the first Color. For
        // Color="255" Tag="0" Color="65535" the mark becomes 255 and the fill 65535; with just
        // Tag="0" Color="65535" there is no mark. Further repeats on either side of Tag are
        // ignored.
        for (const auto& [name, value] : e.ordered) {
            if (name == u"Tag")
                tagSeen = true;
            else if (name == u"Color" && tagSeen && own.isNull())
                own = value;
            else if (name == u"Color" && !tagSeen && mark.isNull())
                mark = value;
        }
        s.fill = parseColor(own);
        // Without a mark in the file the item keeps the default one.
        if (!mark.isNull())
            it.mark = parseColor(mark);
        it.x = parseNumber(e.value(u"X"_s));
        it.y = parseNumber(e.value(u"Y"_s));
        it.w = parseNumber(e.value(u"W"_s));
        it.h = parseNumber(e.value(u"H"_s));
        s.frame.sides = e.value(u"Frame.Typ"_s).toInt();
        s.frame.width = parseNumber(e.value(u"Frame.Width"_s), 1);
        s.frame.color = parseColor(e.value(u"Frame.Color"_s), Qt::black);
        s.frame.style = LineStyle(parseEnum(e.value(u"Frame.Style"_s), lineNames, 0));
        if (it.kind == ItemKind::Text) {
            s.font.name = e.value(u"Font.Name"_s, s.font.name);
            // A missing height falls back to -13 and a missing charset to 1; an attribute that is
            // present but isn't a number gives 0 instead.
            s.font.height = e.value(u"Font.Height"_s, u"-13"_s).toInt();
            s.font.style = e.value(u"Font.Style"_s).toInt();
            s.font.color = parseColor(e.value(u"Font.Color"_s), Qt::black);
            s.font.charset = e.value(u"Font.Charset"_s, u"1"_s).toInt();
            s.hAlign = HAlign(parseEnum(e.value(u"HAlign"_s), hNames, 0));
            s.vAlign = VAlign(parseEnum(e.value(u"VAlign"_s), vNames, 0));
            s.wordWrap = parseBool(e.value(u"WordWrap"_s), true);
            s.rotation = e.value(u"Rotation"_s).toInt();
            s.gapX = parseNumber(e.value(u"GapX"_s), 2);
            s.gapY = parseNumber(e.value(u"GapY"_s), 1);
            s.lineSpacing = parseNumber(e.value(u"LineSpacing"_s), 2);
            s.htmlTags = parseBool(e.value(u"AllowHTMLTags"_s), false);
            it.text = e.value(u"Text"_s);
        } else if (it.kind == ItemKind::Shape) {
            s.shape = ShapeKind(parseEnum(e.value(u"Shape"_s), shapeNames, 0));
        } else if (it.kind == ItemKind::CheckBox) {
            s.checkStyle = CheckStyle(parseEnum(e.value(u"CheckStyle"_s), checkNames, 0));
            s.checkColor = parseColor(e.value(u"CheckColor"_s), Qt::black);
            it.checked = parseBool(e.value(u"Checked"_s), false);
        } else if (it.kind == ItemKind::Picture) {
            s.center = parseBool(e.value(u"Center"_s), false);
            s.stretched = parseBool(e.value(u"Stretched"_s), true);
            s.keepAspectRatio = parseBool(e.value(u"KeepAspectRatio"_s), true);
            it.image = QByteArray::fromBase64(e.value(u"Picture"_s).toLatin1());
        } else if (it.kind == ItemKind::Custom) {
            it.customClass = e.value(u"Class"_s);
            it.image = QByteArray::fromBase64(e.value(u"Data"_s).toLatin1());
        }
        // Must come before the lines are made: they record this index, and memoLines accepts them
        // later only if it equals the item's style, along with text and width.
        it.style = fresh.style(s);
        // The file keeps no broken lines: they are made once here, for every later drawing.
        if (it.kind == ItemKind::Text && !it.text.isEmpty())
            it.lines = makeMemoLines(it.text, s, it.style, lineBoxWidth(it, s));
        result.back().items.push_back(std::move(it));
    }
    // The old contents go only now that reading is over. The styles are then added in the order
    // fresh numbered them, so that the indexes already stored in the items and their lines still
    // point at the same styles.
    pages.clear();
    for (const auto& s : fresh.styles())
        pages.style(s);
    for (auto& p : result)
        pages.add(std::move(p));
    return true;
}

// False means that the file couldn't be opened or that its first element isn't preparedpages; in
// both cases pages keeps what it had.
bool loadPagesFile(const QString& path, PreparedPages& pages) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    return readPagesText(f.readAll(), pages);
}

} // namespace engine
