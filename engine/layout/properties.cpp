// The published properties of report objects and bands as scripts and expressions see them:
// one table per kind, each property readable and, where the template format lets it change
// while the report runs, writable. A path is the property's name, upper-cased, after the
// sub-object it belongs to ("TEXT", "FONT.COLOR", "DISPLAYFORMAT.KIND"); a sub-object itself
// ("FONT", "PICTURE") reads as an object that its own properties and methods are found on.
//
// Setting a property changes the template copy (layout.cpp restores it before the final pass)
// and what the layout keeps of it: a text is compiled again (setText), a display format is taken
// again, a child band is linked at once.

#include "engine/expr/error.h"
#include "engine/layout/layout_p.h"
#include "engine/template/values.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace engine {

using expr::Value;
using layout_detail::BandState;
using layout_detail::ObjState;

// One row of the object table. The functions are plain pointers, so the lambdas in the table
// capture nothing and get the running layout as their first argument; this lets one static table
// serve several layouts at once.
struct Layout::Impl::ObjectProperty {
    const char16_t* path;
    Value (*get)(Impl&, ReportObject&);
    void (*set)(Impl&, ReportObject&, const Value&); // nullptr: read-only
};

// Band rows take the BandState and not the Band, because the child link that printing follows
// lives in the state while the other properties are read through b.band.
struct Layout::Impl::BandProperty {
    const char16_t* path;
    Value (*get)(Impl&, BandState&);
    void (*set)(Impl&, BandState&, const Value&); // nullptr: read-only
};

namespace {

// A sub-object of an object ("Memo1.Font"): read as an object name, never set.
#define SUB_OBJECT(NAME, WRITTEN)                                                                  \
    {                                                                                              \
        NAME,                                                                                      \
            [](Impl&, ReportObject& o) {                                                           \
                return Value::object(QString(o.name).append(u'.').append(QStringView(WRITTEN)));   \
            },                                                                                     \
            nullptr                                                                                \
    }

// What names an object: the object ("Child1", "DataSet:ORDERS") or a text; Null names none.
QString nameOf(const Value& v) {
    // The empty string is what setChildBand() takes as "no band", so Null and '' from a script end
    // up the same.
    if (v.isNull())
        return {};
    // Objects and strings give their stored text unchanged; a value of another type is converted
    // with toString() and then looked up like a name.
    return v.type() == expr::ValueType::Object || v.isString() ? v.stringValue() : v.toString();
}

// The text a DataSet property is given: a data set object ("DataSet:ORDERS") or its name.
QString dataSetName(const Value& v) {
    // "DataSet:ORDERS" gives "ORDERS", the 8 being the length of the prefix, and plain "ORDERS"
    // stays as it is. The prefix is matched with its exact case, so a name written
    // "dataset:ORDERS" is kept whole.
    const QString s = nameOf(v);
    return s.startsWith(u"DataSet:") ? s.mid(8) : s;
}

// Scans the table from the top and compares exactly, so the caller must pass an upper-cased path
// and the first of two equal rows would win. The pointer returned leads into the caller's table,
// which therefore has to outlive it; both tables here are static.
template <typename P, size_t N> const P* find(const P (&table)[N], QStringView path) {
    for (const P& p : table)
        if (path == QStringView(p.path))
            return &p;
    return nullptr;
}

// Builds the key of the property table: "FONT" and "COLOR" give "FONT.COLOR", while an empty
// sub-object leaves "TEXT" without a leading dot.
QString pathOf(const QString& sub, const QString& n) {
    return sub.isEmpty() ? n : sub + u'.' + n;
}

} // namespace

// The object's state holds its own format, derived from o.format, and does not follow later
// changes to it. Each DISPLAYFORMAT setter therefore calls this after writing its field; without
// it the state would keep the earlier format. An object that has no state under its upper-cased
// name is passed over.
void Layout::Impl::refreshFormat(ReportObject& o) {
    if (ObjState* s = objStates.value(o.name.toUpper()))
        s->format = layout_detail::displayFormatOf(o);
}

// Sets the band that prints after this one ("MasterData1.Child := Child2"; Null or '' for
// none). A band attached while the report runs prints from then on, as the file's own children.
void Layout::Impl::setChildBand(BandState& b, const Value& v) {
    // All checks come before the first assignment, so a call that throws leaves the old child in
    // place.
    const QString name = nameOf(v);
    BandState* child = name.isEmpty() ? nullptr : bandsByName.value(name.toUpper());
    // A name that finds nothing is an error and does not count as removing the child; only an
    // empty name does that.
    if (!name.isEmpty() && !child)
        throw expr::Error(u"%1.Child: no band %2"_s.arg(b.band->name, name));
    // Only the direct loop is refused here. A longer one, A to B and back to A, can be linked, and
    // printChain() ends it with a warning once it has followed more links than there are named
    // bands plus one.
    if (child == &b)
        throw expr::Error(u"%1.Child: a band cannot be its own child"_s.arg(b.band->name));
    // The link in the state and the name in the template band change together. printChain() reads
    // the link after the band's OnBeforePrint has run, so a child set in that handler already
    // prints in the same chain.
    b.child = child;
    b.band->childName = child ? child->band->name : QString();
}

// Looks up a full path and gives nullptr for an unknown one. Some fields can be reached by more
// than one path: TEXT, MEMO.TEXT and LINES.TEXT are one text, COLOR and FILL.BACKCOLOR one fill,
// DATASET and DATASETNAME one name. A change to how such a field is set has to be made in each of
// its rows.
const Layout::Impl::ObjectProperty* Layout::Impl::objectProperty(QStringView path) {
    static const ObjectProperty objectProperties[] = {
        {u"TEXT", [](Impl&, ReportObject& o) { return Value(o.text); },
         [](Impl& d, ReportObject& o, const Value& v) { d.setText(&o, v.toString()); }},
        SUB_OBJECT(u"MEMO", u"Memo"),
        SUB_OBJECT(u"LINES", u"Lines"),
        SUB_OBJECT(u"FONT", u"Font"),
        SUB_OBJECT(u"FRAME", u"Frame"),
        SUB_OBJECT(u"FILL", u"Fill"),
        SUB_OBJECT(u"DISPLAYFORMAT", u"DisplayFormat"),
        SUB_OBJECT(u"PICTURE", u"Picture"),
        {u"NAME", [](Impl&, ReportObject& o) { return Value(o.name); }, nullptr},
        {u"VALUE", [](Impl& d, ReportObject&) { return d.currentValue; }, nullptr},
        {u"VISIBLE", [](Impl&, ReportObject& o) { return Value(o.visible); },
         [](Impl&, ReportObject& o, const Value& v) { o.visible = v.toBool(); }},
        {u"TAG", [](Impl&, ReportObject& o) { return Value(o.tag); },
         [](Impl&, ReportObject& o, const Value& v) { o.tag = int(v.toInt()); }},
        {u"CURSOR", [](Impl&, ReportObject& o) { return Value(o.cursor); },
         [](Impl&, ReportObject& o, const Value& v) { o.cursor = int(v.toInt()); }},
        {u"COLOR", [](Impl&, ReportObject& o) { return Value(colorToInt(o.fill)); },
         [](Impl&, ReportObject& o, const Value& v) { o.fill = colorFromInt(v.toInt()); }},
        {u"LEFT", [](Impl&, ReportObject& o) { return Value(o.left); },
         [](Impl&, ReportObject& o, const Value& v) { o.left = v.toDouble(); }},
        {u"TOP", [](Impl&, ReportObject& o) { return Value(o.top); },
         [](Impl&, ReportObject& o, const Value& v) { o.top = v.toDouble(); }},
        {u"WIDTH", [](Impl&, ReportObject& o) { return Value(o.width); },
         [](Impl&, ReportObject& o, const Value& v) { o.width = v.toDouble(); }},
        {u"HEIGHT", [](Impl&, ReportObject& o) { return Value(o.height); },
         [](Impl&, ReportObject& o, const Value& v) { o.height = v.toDouble(); }},
        {u"CHECKED", [](Impl&, ReportObject& o) { return Value(o.checked); },
         [](Impl&, ReportObject& o, const Value& v) { o.checked = v.toBool(); }},
        {u"DATAFIELD", [](Impl&, ReportObject& o) { return Value(o.dataField); },
         [](Impl&, ReportObject& o, const Value& v) { o.dataField = v.toString(); }},
        {u"DATASET", [](Impl&, ReportObject& o) { return Value(o.dataSetName); },
         [](Impl&, ReportObject& o, const Value& v) { o.dataSetName = dataSetName(v); }},
        {u"DATASETNAME", [](Impl&, ReportObject& o) { return Value(o.dataSetName); },
         [](Impl&, ReportObject& o, const Value& v) { o.dataSetName = dataSetName(v); }},
        {u"FILELINK", [](Impl&, ReportObject& o) { return Value(o.fileLink); },
         [](Impl&, ReportObject& o, const Value& v) { o.fileLink = v.toString(); }},
        {u"HALIGN", [](Impl&, ReportObject& o) { return Value(int(o.hAlign)); },
         [](Impl&, ReportObject& o, const Value& v) {
             // Limits the number to the ordinals that objectConstant() knows for haLeft to haBlock
             // before the cast: 7 becomes 3 and -1 becomes 0, so the enumeration never holds a
             // value outside them.
             o.hAlign = HAlign(std::clamp<int>(int(v.toInt()), 0, 3));
         }},
        {u"VALIGN", [](Impl&, ReportObject& o) { return Value(int(o.vAlign)); },
         [](Impl&, ReportObject& o, const Value& v) {
             // The vertical alignments have three ordinals, not four, so the upper limit is 2
             // (vaCenter) and a 3 meant for haBlock ends as 2.
             o.vAlign = VAlign(std::clamp<int>(int(v.toInt()), 0, 2));
         }},
        {u"WORDWRAP", [](Impl&, ReportObject& o) { return Value(o.wordWrap); },
         [](Impl&, ReportObject& o, const Value& v) { o.wordWrap = v.toBool(); }},
        {u"ROTATION", [](Impl&, ReportObject& o) { return Value(o.rotation); },
         [](Impl&, ReportObject& o, const Value& v) { o.rotation = int(v.toInt()); }},
        {u"HIDEZEROS", [](Impl&, ReportObject& o) { return Value(o.hideZeros); },
         [](Impl&, ReportObject& o, const Value& v) { o.hideZeros = v.toBool(); }},
        {u"AUTOWIDTH", [](Impl&, ReportObject& o) { return Value(o.autoWidth); },
         [](Impl&, ReportObject& o, const Value& v) { o.autoWidth = v.toBool(); }},
        {u"GAPX", [](Impl&, ReportObject& o) { return Value(o.gapX); },
         [](Impl&, ReportObject& o, const Value& v) { o.gapX = v.toDouble(); }},
        {u"GAPY", [](Impl&, ReportObject& o) { return Value(o.gapY); },
         [](Impl&, ReportObject& o, const Value& v) { o.gapY = v.toDouble(); }},
        {u"EXPRESSION", [](Impl&, ReportObject& o) { return Value(o.expression); }, nullptr},
        // Font
        {u"FONT.COLOR", [](Impl&, ReportObject& o) { return Value(colorToInt(o.font.color)); },
         [](Impl&, ReportObject& o, const Value& v) { o.font.color = colorFromInt(v.toInt()); }},
        {u"FONT.STYLE", [](Impl&, ReportObject& o) { return Value(o.font.style); },
         [](Impl&, ReportObject& o, const Value& v) { o.font.style = int(v.toSetMask()); }},
        {u"FONT.HEIGHT", [](Impl&, ReportObject& o) { return Value(o.font.height); },
         [](Impl&, ReportObject& o, const Value& v) { o.font.height = int(v.toInt()); }},
        {u"FONT.SIZE",
         [](Impl&, ReportObject& o) {
             // Size is in points and the font is kept in pixels, at 96 pixels and 72 points to the
             // inch: 16 pixels read as 12 points. The result is rounded to a whole point, so 15
             // pixels (11.25) read as 11.
             return Value(int(std::lround(o.font.pixelSize() * 72.0 / 96.0)));
         },
         [](Impl&, ReportObject& o, const Value& v) {
             // The inverse of the getter, stored as a negative height: 12 points become -16, and
             // 10 points (13.33 pixels) become -13. The value is rounded only after the
             // conversion, so a fractional size such as 7.5 gives exactly -10.
             o.font.height = -int(std::lround(v.toDouble() * 96.0 / 72.0));
         }},
        {u"FONT.NAME", [](Impl&, ReportObject& o) { return Value(o.font.name); },
         [](Impl&, ReportObject& o, const Value& v) { o.font.name = v.toString(); }},
        {u"FONT.CHARSET", [](Impl&, ReportObject& o) { return Value(o.font.charset); },
         [](Impl&, ReportObject& o, const Value& v) { o.font.charset = int(v.toInt()); }},
        // Memo / Lines (the text as a list of lines)
        {u"MEMO.TEXT", [](Impl&, ReportObject& o) { return Value(o.text); },
         [](Impl& d, ReportObject& o, const Value& v) { d.setText(&o, v.toString()); }},
        {u"MEMO.COUNT",
         [](Impl&, ReportObject& o) { return Value(int(o.text.split(QLatin1Char('\n')).size())); },
         nullptr},
        {u"LINES.TEXT", [](Impl&, ReportObject& o) { return Value(o.text); },
         [](Impl& d, ReportObject& o, const Value& v) { d.setText(&o, v.toString()); }},
        {u"LINES.COUNT",
         [](Impl&, ReportObject& o) { return Value(int(o.text.split(QLatin1Char('\n')).size())); },
         nullptr},
        // Frame and fill
        {u"FRAME.TYP", [](Impl&, ReportObject& o) { return Value(o.frame.sides); },
         [](Impl&, ReportObject& o, const Value& v) { o.frame.sides = int(v.toSetMask()); }},
        {u"FRAME.WIDTH", [](Impl&, ReportObject& o) { return Value(o.frame.width); },
         [](Impl&, ReportObject& o, const Value& v) { o.frame.width = v.toDouble(); }},
        {u"FRAME.COLOR", [](Impl&, ReportObject& o) { return Value(colorToInt(o.frame.color)); },
         [](Impl&, ReportObject& o, const Value& v) { o.frame.color = colorFromInt(v.toInt()); }},
        {u"FILL.BACKCOLOR", [](Impl&, ReportObject& o) { return Value(colorToInt(o.fill)); },
         [](Impl&, ReportObject& o, const Value& v) { o.fill = colorFromInt(v.toInt()); }},
        // Display format: kind (fkNumeric... or its ordinal), format string, decimal separator
        {u"DISPLAYFORMAT.KIND", [](Impl&, ReportObject& o) { return Value(int(o.format.kind)); },
         [](Impl& d, ReportObject& o, const Value& v) {
             // The value goes through text, so that one call takes both a quoted name and the
             // ordinal that objectConstant() puts in place of a bare fkNumeric.
             o.format.kind = FormatKind(int(expr::DisplayFormat::kindFromName(v.toString())));
             d.refreshFormat(o);
         }},
        {u"DISPLAYFORMAT.FORMATSTR",
         [](Impl&, ReportObject& o) { return Value(o.format.formatStr); },
         [](Impl& d, ReportObject& o, const Value& v) {
             o.format.formatStr = v.toString();
             d.refreshFormat(o);
         }},
        {u"DISPLAYFORMAT.DECIMALSEPARATOR",
         [](Impl&, ReportObject& o) { return Value(o.format.decimalSeparator); },
         [](Impl& d, ReportObject& o, const Value& v) {
             o.format.decimalSeparator = v.toString();
             d.refreshFormat(o);
         }},
    };
    return find(objectProperties, path);
}

// For flags that are plain fields of the band and need nothing done besides the assignment. A
// property with a limit or a side effect, as HEIGHT and CHILD have, needs a written-out row.
#define BAND_FLAG(NAME, FIELD)                                                                     \
    {                                                                                              \
        NAME, [](Impl&, BandState& b) { return Value(b.band->FIELD); },                            \
            [](Impl&, BandState& b, const Value& v) { b.band->FIELD = v.toBool(); }                \
    }

// Paths here have no sub-object part, so the member's upper-cased name is the whole key. TOP, LEFT
// and WIDTH have no setter and can only be read.
const Layout::Impl::BandProperty* Layout::Impl::bandProperty(QStringView path) {
    static const BandProperty bandProperties[] = {
        {u"NAME", [](Impl&, BandState& b) { return Value(b.band->name); }, nullptr},
        {u"VISIBLE", [](Impl&, BandState& b) { return Value(b.band->visible); },
         [](Impl&, BandState& b, const Value& v) { b.band->visible = v.toBool(); }},
        {u"HEIGHT", [](Impl&, BandState& b) { return Value(b.band->height); },
         [](Impl&, BandState& b, const Value& v) {
             // A negative height would work backwards in the page arithmetic: startPage() takes
             // the footers' heights off bottomLimit, so -5 would add room where it should keep
             // some free. It becomes 0 instead, and anything above MaxLength becomes MaxLength.
             b.band->height = std::clamp(v.toDouble(), 0.0, MaxLength);
         }},
        {u"TOP", [](Impl&, BandState& b) { return Value(b.band->top); }, nullptr},
        {u"LEFT", [](Impl&, BandState& b) { return Value(b.band->left); }, nullptr},
        {u"WIDTH", [](Impl&, BandState& b) { return Value(b.band->width); }, nullptr},
        {u"CHILD",
         [](Impl&, BandState& b) { return b.child ? Value::object(b.child->band->name) : Value(); },
         [](Impl& d, BandState& b, const Value& v) { d.setChildBand(b, v); }},
        {u"COLOR", [](Impl&, BandState& b) { return Value(colorToInt(b.band->fill)); },
         [](Impl&, BandState& b, const Value& v) { b.band->fill = colorFromInt(v.toInt()); }},
        {u"ROWCOUNT", [](Impl&, BandState& b) { return Value(b.band->rowCount); },
         [](Impl&, BandState& b, const Value& v) { b.band->rowCount = int(v.toInt()); }},
        BAND_FLAG(u"STARTNEWPAGE", startNewPage),
        BAND_FLAG(u"STRETCHED", stretched),
        BAND_FLAG(u"KEEPCHILD", keepChild),
        BAND_FLAG(u"PRINTCHILDIFINVISIBLE", printChildIfInvisible),
        BAND_FLAG(u"KEEPTOGETHER", keepTogether),
        BAND_FLAG(u"ALLOWSPLIT", allowSplit),
        BAND_FLAG(u"PRINTONFIRSTPAGE", printOnFirstPage),
        BAND_FLAG(u"PRINTONLASTPAGE", printOnLastPage),
        BAND_FLAG(u"PRINTIFDETAILEMPTY", printIfDetailEmpty),
    };
    return find(bandProperties, path);
}

#undef SUB_OBJECT
#undef BAND_FLAG

// Tries three sources in turn: chart members, the property table, then methods without arguments.
// "Lines.Count" is found in the table, while "Lines.Clear" is not and so reaches
// callObjectMethod(). Reading a member can therefore change the object.
bool Layout::Impl::objectMember(ReportObject* o, const QString& sub, const QString& n,
                                const QString& name, Value& out) {
    // Charts are asked first, so a chart member hides a table property of the same path.
    // setObjectMember() keeps the same order, which makes reading and writing meet the same
    // member.
    if (chartMember(o, sub, n, name, out))
        return true;
    if (const ObjectProperty* p = objectProperty(pathOf(sub, n))) {
        out = p->get(*this, *o);
        return true;
    }
    // A method without arguments, written without brackets ("Memo1.Lines.Clear;").
    return callObjectMethod(o, sub, n, {}, out);
}

// False means that nothing was set, and it does not tell an unknown property from a read-only one.
bool Layout::Impl::setObjectMember(ReportObject* o, const QString& sub, const QString& n,
                                   const QString& name, const Value& value) {
    if (setChartMember(o, sub, name, value))
        return true;
    const ObjectProperty* p = objectProperty(pathOf(sub, n));
    // Sub-objects such as FONT have a row without a setter, so assigning to one as a whole stops
    // here; the null test also guards the call below.
    if (!p || !p->set)
        return false;
    p->set(*this, *o, value);
    return true;
}

// Bands have neither sub-objects nor methods here, so the table is the only source. When the name
// is unknown, `out` is left as the caller passed it.
bool Layout::Impl::bandMember(BandState& b, const QString& n, Value& out) {
    const BandProperty* p = bandProperty(n);
    if (!p)
        return false;
    out = p->get(*this, b);
    return true;
}

bool Layout::Impl::setBandMember(BandState& b, const QString& n, const Value& value) {
    const BandProperty* p = bandProperty(n);
    if (!p || !p->set)
        return false;
    // The setter of CHILD may throw expr::Error for an unknown band or for the band itself. It is
    // not caught here and passes on to the caller, with the band unchanged.
    p->set(*this, b, value);
    return true;
}

// Methods of objects and their sub-objects: Memo.Add / Lines.Add, Memo.Clear / Lines.Clear,
// Picture.LoadFromFile (and LoadFromFile on the picture object itself: the file is found as
// FileLink finds it, beside the template; a missing file prints the object's own picture).
bool Layout::Impl::callObjectMethod(ReportObject* o, const QString& sub, const QString& n,
                                    std::span<const Value> args, Value& out) {
    // Memo and Lines are two names for the same text, so their methods are handled together.
    const bool lines = sub == u"MEMO" || sub == u"LINES";
    // The methods below give no value, so the result is Null. It is cleared before any name is
    // compared, so `out` is overwritten even when the call returns false.
    out = Value();
    if (lines && n == u"ADD" && args.size() == 1) {
        const QString line = args[0].toString();
        // The size is checked before the longer string is built. The 1 stands for the line break:
        // a text of 10 characters and a line of 5 are checked as 16.
        expr::checkTextSize(o->text.size() + 1 + line.size());
        // The first line goes in without a break: adding "A" and then "B" to an empty text gives
        // "A", then "A\nB". Adding an empty line to an empty text thus leaves it empty. Going
        // through setText() keeps the compiled text in step.
        setText(o, o->text.isEmpty() ? line : o->text + u"\n"_s + line);
        return true;
    }
    // Clear also works on the object itself, whatever its kind, whereas Add needs Memo or Lines
    // before it.
    if ((lines || sub.isEmpty()) && n == u"CLEAR" && args.empty()) {
        setText(o, QString());
        return true;
    }
    // Written after Picture, the method is accepted for an object of any kind; written directly on
    // the object, only for a picture.
    if ((sub == u"PICTURE" || (sub.isEmpty() && o->kind == ObjectKind::Picture)) &&
        n == u"LOADFROMFILE" && args.size() == 1) {
        // Only the name is stored and no file is opened in this call, so the true returned below
        // does not say that the file exists.
        o->fileLink = args[0].toString();
        o->dataField.clear(); // the file now, not the field
        return true;
    }
    return false;
}

// Names of the enumerations that the object properties take (fkNumeric, haRight, vaCenter):
// their ordinals.
bool Layout::Impl::objectConstant(const QString& upper, Value& out) {
    // Keys are upper-case, so the caller has to upper-case the name first. The alignments do not
    // run from side to side: right is 1 and center is 2, and likewise bottom comes before center.
    // The HALIGN and VALIGN setters cast these numbers straight to the enumerations, so the two
    // must agree.
    static const QHash<QString, int> names = {
        {u"FKTEXT"_s, 0}, {u"FKNUMERIC"_s, 1}, {u"FKDATETIME"_s, 2}, {u"FKBOOLEAN"_s, 3},
        {u"HALEFT"_s, 0}, {u"HARIGHT"_s, 1},   {u"HACENTER"_s, 2},   {u"HABLOCK"_s, 3},
        {u"VATOP"_s, 0},  {u"VABOTTOM"_s, 1},  {u"VACENTER"_s, 2},
    };
    auto it = names.constFind(upper);
    if (it == names.cend())
        return false;
    out = Value(*it);
    return true;
}

} // namespace engine

namespace engine {

// The handlers of an object for a preview event, as the file names them.
QStringList Layout::Impl::eventHandlers(Layout::ObjectEvent event, const ReportObject& o) const {
    // The order matters: the handlers under the first key come first in the result and so run
    // first.
    static const QStringList click = {u"OnPreviewClick"_s, u"OnClick"_s};
    static const QStringList doubleClick = {u"OnPreviewDblClick"_s, u"OnDblClick"_s};
    QStringList out;
    // Looping over the keys outside and the attributes inside gives the order of the keys, however
    // the attributes are stored. Blank values are skipped, and a routine named under both keys,
    // even in different case, is listed once, so one click does not run it twice.
    for (const QString& key : event == Layout::ObjectEvent::Click ? click : doubleClick)
        for (const auto& [name, value] : o.attributes)
            if (name.compare(key, Qt::CaseInsensitive) == 0 && !value.trimmed().isEmpty() &&
                !out.contains(value.trimmed(), Qt::CaseInsensitive))
                out << value.trimmed();
    return out;
}

// After the final pass the data sources belong to the host again: a later event of the preview
// must not read one the host has closed or freed.
void Layout::Impl::detachSources() {
    // The list, the index and the environment each refer to the sources, so all three are emptied
    // together.
    env.sources.clear();
    sourceList.clear();
    sourceIndex.clear();
    env.dialogHost = nullptr;
    // finishPage() tests this callback before calling it, so a null one simply ends the reports of
    // progress.
    env.progress = nullptr;
    // Each band state has its own link to its source, which emptying the lists above does not
    // reach.
    for (auto& p : pageStates)
        for (auto& b : p->bands)
            b->source = nullptr;
    renewId();
}

// Lends the template object to the script: it takes on the look of the printed item, the handlers
// run on it, what they changed is copied to the item, and the object is put back. True means that
// the item was changed. Without an object of that name, a script or a handler, nothing is touched.
bool Layout::Impl::objectEvent(Layout::ObjectEvent event, PreparedPages& pages, PageItem& item) {
    ReportObject* o = objectsByName.value(item.name.toUpper());
    if (!o || !script)
        return false;
    const QStringList handlers = eventHandlers(event, *o);
    if (handlers.isEmpty())
        return false;
    // The object as the page shows it; the template copy is itself again afterwards.
    const ReportObject printed = *o;
    // The handler sees the text as printed, with its expressions already replaced by values, and
    // not the template's text.
    o->text = item.text;
    // Kept as a copy, because it is needed after the handlers have run: to find what they changed
    // and as the base of a new style.
    const ItemStyle look = pages.styleAt(item.style);
    o->font = look.font;
    o->fill = look.fill;
    currentMemo = o;
    // The VALUE property reads currentValue, so in a handler it gives the printed text too.
    currentValue = Value(item.text);
    out = &pages;
    inObjectEvent = true;
    for (const QString& handler : handlers) {
        // A missing routine costs a warning only; the other handlers of the event still run.
        if (!script->hasRoutine(handler)) {
            warn(u"%1: event handler %2 is not defined in the script"_s.arg(o->name, handler));
            continue;
        }
        // (Sender; Button, Shift and the var Modified of the longer forms)
        const Value args[] = {Value::object(o->name), Value(0), Value(0), Value(false)};
        // Passes as many values as the routine declares, within the four prepared: a handler with
        // Sender alone gets one, a routine without parameters none. The array is not read after
        // the call, so whether something changed is found by comparing the object below, not from
        // Modified.
        const int count = std::clamp(script->parameterCount(handler), 0, 4);
        try {
            script->call(handler, std::span<const Value>(args, size_t(count)), *scope);
        } catch (const expr::Error& e) {
            // An error ends this handler only. What it changed before failing stays on the object
            // and is still compared and copied below.
            warn(u"%1: script error in %2: %3"_s.arg(o->name, handler, e.text()));
        }
    }
    inObjectEvent = false;
    bool changed = false;
    // The comparison is with the printed text, so a handler that assigns the same text again
    // counts as no change.
    if (o->text != item.text) {
        // A text with [expressions] shows their values.
        QString text = o->text;
        if (o->allowExpressions && text.contains(QLatin1Char('['))) {
            try {
                text = expr::MemoText::compile(text).evaluate(evalContext());
            } catch (const expr::Error& e) {
                // When compiling or evaluating throws, `text` has not been assigned, so the item
                // shows the handler's text with its brackets.
                warn(u"%1: %2"_s.arg(o->name, e.text()));
            }
        }
        item.text = text;
        changed = true;
    }
    // Items refer to their style by a key, so the change goes into a style of its own and the old
    // one stays as it is for others that use it. Starting from `look` carries over everything
    // except font and fill.
    if (o->font != look.font || o->fill != look.fill) {
        ItemStyle s = look;
        s.font = o->font;
        s.fill = o->fill;
        item.style = pages.style(s);
        changed = true;
    }
    // The object was not given the item's cursor and tag before the handlers ran, so these two are
    // compared with the template's values.
    if (o->cursor != printed.cursor || o->tag != printed.tag) {
        item.cursor = o->cursor;
        item.tag = o->tag;
        changed = true;
    }
    *o = printed;
    // Restoring the object comes after the last copy to the item; any earlier, and the handler's
    // changes would be lost. Changes to its other properties, such as its width or frame, end with
    // that restore and do not reach the page.
    return changed;
}

} // namespace engine
