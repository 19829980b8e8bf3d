/*
 * Shows the properties of the selected objects, the selected band or the current page as a
 * two-column table and writes edits back to the document. Static descriptor lists say, for each
 * property, which targets have it and how to read and set it as text. refresh() turns them into
 * rows through appendRows, and editorFor gives each row a widget whose signal ends in apply().
 * apply() checks a new name and queues an edit of the document, whose signals lead back to
 * refresh(). Rows find their targets by name or page index at the time of the edit, not through
 * pointers kept from the refresh.
 */
#include "engine/designer/property_grid.h"

#include "engine/designer/template_edits.h"
#include "engine/template/values.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>

using namespace Qt::StringLiterals;

namespace engine::designer {
namespace {

// Picks the editor in editorFor: a check box for Bool, a combo box for Choice, a line edit for the
// rest.
enum class Type { Text, Number, Bool, Choice, Colour };

// Values travel through the grid as text, whatever their type; this is the form the Bool rows
// compare and pass on.
QString boolText(bool on) {
    return on ? u"True"_s : u"False"_s;
}

// An invalid colour stands for "none" and shows as an empty text; red shows as "#FF0000".
QString colourText(const QColor& c) {
    return c.isValid() ? c.name().toUpper() : QString();
}

// "#RRGGBB", a colour name, or the file's integer (BGR); empty: none.
QColor parseColour(const QString& text) {
    // The integer is tried before the names, so "255" is read as a BGR number: its low byte is
    // red, which gives #FF0000. Text that is neither a number nor a known colour ends as an
    // invalid colour, just like an empty one.
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    bool isInt = false;
    const qint64 n = t.toLongLong(&isInt);
    if (isInt)
        return colorFromInt(n);
    return QColor::fromString(t);
}

// One property of a kind of target. applies decides whether a target has it, get gives its value
// as text and set takes the text typed or chosen; set gets its target inside the template being
// edited.
template <class Target> struct Descriptor {
    QString key;
    Type type;
    QStringList choices;
    std::function<bool(const Target&)> applies;
    std::function<QString(const Target&)> get;
    std::function<void(Target&, const QString&)> set;
};

using ObjectProperty = Descriptor<ReportObject>;
using BandProperty = Descriptor<Band>;
using PageProperty = Descriptor<ReportPage>;

bool isMemo(const ReportObject& o) {
    return o.kind == ObjectKind::Memo || o.kind == ObjectKind::SysMemo;
}
bool any(const ReportObject&) {
    return true;
}
// Kinds that offer a fill colour. Lines are left out here but not in framed(), since a line still
// has a frame width and colour to set.
bool notLine(const ReportObject& o) {
    return o.kind != ObjectKind::Line && o.kind != ObjectKind::Custom &&
           o.kind != ObjectKind::Unsupported && o.kind != ObjectKind::Subreport;
}
bool framed(const ReportObject& o) {
    return o.kind != ObjectKind::Custom && o.kind != ObjectKind::Unsupported &&
           o.kind != ObjectKind::Subreport;
}
// Recognised by class name, not by kind, and without regard to case.
bool isBarcode(const ReportObject& o) {
    return o.className.compare(u"TfrxBarCodeView"_s, Qt::CaseInsensitive) == 0;
}

// Builds the descriptor of a plain number from a pointer to the member, so that one function
// serves Left, Top, Width and Height. The setter hands parseNumber the current value along with
// the text.
ObjectProperty number(const QString& key, double ReportObject::*field) {
    return {key,
            Type::Number,
            {},
            any,
            [field](const ReportObject& o) { return formatNumber(o.*field); },
            [field](ReportObject& o, const QString& v) { o.*field = parseNumber(v, o.*field); }};
}

// One side of the frame is one bit of frame.sides, and the setter leaves the other bits alone.
// With sides at 5, switching off bit 4 gives 5 & ~4 = 1.
ObjectProperty frameSide(const QString& key, int side) {
    return {key,
            Type::Bool,
            {},
            framed,
            [side](const ReportObject& o) { return boolText(o.frame.sides & side); },
            [side](ReportObject& o, const QString& v) {
                o.frame.sides = parseBool(v) ? o.frame.sides | side : o.frame.sides & ~side;
            }};
}

// Works on one bit of font.style as frameSide does on the sides: bold and underline together are 1
// + 4 = 5, and switching bold off leaves 4. Like the other font setters it also clears parentFont,
// which marks the font as the object's own.
ObjectProperty fontStyle(const QString& key, int bit) {
    return {key,
            Type::Bool,
            {},
            isMemo,
            [bit](const ReportObject& o) { return boolText(o.font.style & bit); },
            [bit](ReportObject& o, const QString& v) {
                o.font.style = parseBool(v) ? o.font.style | bit : o.font.style & ~bit;
                o.parentFont = false;
            }};
}

// Adds a highlight when the object has none: red text, no fill and an empty condition. Meant for
// setters only; the getters test for an empty list first, so that showing an object does not
// change it.
Highlight& firstHighlight(ReportObject& o) {
    if (o.highlights.empty())
        o.highlights.push_back(Highlight{{}, QColor(Qt::red), QColor(), -1});
    return o.highlights.front();
}

// The position of a text in these lists is the number of its enum value, because getters and
// setters cast between the two. The order must therefore follow the enums, and a new entry has to
// stand at its enum's number.
const QStringList hAligns = {u"haLeft"_s, u"haRight"_s, u"haCenter"_s, u"haBlock"_s};
const QStringList vAligns = {u"vaTop"_s, u"vaBottom"_s, u"vaCenter"_s};
const QStringList formatKinds = {u"fkText"_s, u"fkNumeric"_s, u"fkDateTime"_s, u"fkBoolean"_s};
const QStringList shapes = {u"skRectangle"_s, u"skRoundRectangle"_s, u"skEllipse"_s,
                            u"skTriangle"_s,  u"skDiamond"_s,        u"skDiagonal1"_s,
                            u"skDiagonal2"_s};

// Built once, on the first call; the order here is the order of the rows. The keys are also what
// value() and setValue() look for, and "Name" and "DataSet" get special handling in appendRows and
// apply, so renaming a key changes more than its label.
const std::vector<ObjectProperty>& objectProperties() {
    static const std::vector<ObjectProperty> list = {
        {u"Name"_s,
         Type::Text,
         {},
         any,
         [](const ReportObject& o) { return o.name; },
         [](ReportObject& o, const QString& v) { o.name = v.trimmed(); }},
        number(u"Left"_s, &ReportObject::left),
        number(u"Top"_s, &ReportObject::top),
        number(u"Width"_s, &ReportObject::width),
        number(u"Height"_s, &ReportObject::height),
        {u"Text"_s,
         Type::Text,
         {},
         isMemo,
         [](const ReportObject& o) { return o.text; },
         [](ReportObject& o, const QString& v) { o.text = v; }},
        {u"Font.Name"_s,
         Type::Text,
         {},
         isMemo,
         [](const ReportObject& o) { return o.font.name; },
         [](ReportObject& o, const QString& v) {
             o.font.name = v.trimmed();
             o.parentFont = false;
         }},
        {u"Font.Size"_s,
         Type::Number,
         {},
         isMemo,
         [](const ReportObject& o) { return formatNumber(o.font.pixelSize()); },
         [](ReportObject& o, const QString& v) {
             // The size is shown in pixels and stored as a negative whole height: 13.5 becomes
             // -14, 13.4 becomes -13. Zero or less leaves the height as it was.
             const double px = parseNumber(v, o.font.pixelSize());
             if (px > 0)
                 o.font.height = -int(px + 0.5);
             o.parentFont = false;
         }},
        fontStyle(u"Font.Bold"_s, 1),
        fontStyle(u"Font.Italic"_s, 2),
        fontStyle(u"Font.Underline"_s, 4),
        {u"Font.Color"_s,
         Type::Colour,
         {},
         isMemo,
         [](const ReportObject& o) { return colourText(o.font.color); },
         [](ReportObject& o, const QString& v) {
             // Text always needs a colour, so an empty or unreadable value falls back to black;
             // for the fill below, an invalid colour is a legal "none".
             const QColor c = parseColour(v);
             o.font.color = c.isValid() ? c : QColor(Qt::black);
             o.parentFont = false;
         }},
        {u"Color"_s,
         Type::Colour,
         {},
         notLine,
         [](const ReportObject& o) { return colourText(o.fill); },
         [](ReportObject& o, const QString& v) { o.fill = parseColour(v); }},
        frameSide(u"Frame.Left"_s, FrameLeft),
        frameSide(u"Frame.Right"_s, FrameRight),
        frameSide(u"Frame.Top"_s, FrameTop),
        frameSide(u"Frame.Bottom"_s, FrameBottom),
        {u"Frame.Width"_s,
         Type::Number,
         {},
         framed,
         [](const ReportObject& o) { return formatNumber(o.frame.width); },
         [](ReportObject& o, const QString& v) { o.frame.width = parseNumber(v, o.frame.width); }},
        {u"Frame.Color"_s,
         Type::Colour,
         {},
         framed,
         [](const ReportObject& o) { return colourText(o.frame.color); },
         [](ReportObject& o, const QString& v) {
             // The frame takes black in place of an invalid colour, as the font does.
             const QColor c = parseColour(v);
             o.frame.color = c.isValid() ? c : QColor(Qt::black);
         }},
        {u"HAlign"_s, Type::Choice, hAligns, isMemo,
         [](const ReportObject& o) { return hAligns.value(int(o.hAlign)); },
         [](ReportObject& o, const QString& v) {
             // indexOf gives -1 for a text outside the list and max turns that into 0, so an
             // unknown value selects the first entry, here haLeft. The other choices in this list
             // work the same way.
             o.hAlign = HAlign(std::max(0, int(hAligns.indexOf(v))));
         }},
        {u"VAlign"_s, Type::Choice, vAligns, isMemo,
         [](const ReportObject& o) { return vAligns.value(int(o.vAlign)); },
         [](ReportObject& o, const QString& v) {
             o.vAlign = VAlign(std::max(0, int(vAligns.indexOf(v))));
         }},
        {u"WordWrap"_s,
         Type::Bool,
         {},
         isMemo,
         [](const ReportObject& o) { return boolText(o.wordWrap); },
         [](ReportObject& o, const QString& v) { o.wordWrap = parseBool(v); }},
        {u"DisplayFormat.Kind"_s, Type::Choice, formatKinds, isMemo,
         [](const ReportObject& o) { return formatKinds.value(int(o.format.kind)); },
         [](ReportObject& o, const QString& v) {
             o.format.kind = FormatKind(std::max(0, int(formatKinds.indexOf(v))));
         }},
        {u"DisplayFormat.FormatStr"_s,
         Type::Text,
         {},
         isMemo,
         [](const ReportObject& o) { return o.format.formatStr; },
         [](ReportObject& o, const QString& v) { o.format.formatStr = v; }},
        {u"DisplayFormat.DecimalSeparator"_s,
         Type::Text,
         {},
         isMemo,
         [](const ReportObject& o) { return o.format.decimalSeparator; },
         [](ReportObject& o, const QString& v) { o.format.decimalSeparator = v; }},
        {u"DataSet"_s,
         Type::Choice,
         {},
         any,
         [](const ReportObject& o) { return o.dataSetName; },
         [](ReportObject& o, const QString& v) { setObjectDataSet(o, v); }},
        {u"DataField"_s,
         Type::Text,
         {},
         any,
         [](const ReportObject& o) { return o.dataField; },
         [](ReportObject& o, const QString& v) { o.dataField = v.trimmed(); }},
        {u"Highlight.Condition"_s,
         Type::Text,
         {},
         isMemo,
         [](const ReportObject& o) {
             // The grid shows and edits only the first highlight; any further ones stay untouched.
             return o.highlights.empty() ? QString() : o.highlights.front().condition;
         },
         [](ReportObject& o, const QString& v) {
             // Without this test, an empty condition on an object with no highlight would add one.
             if (v.isEmpty() && o.highlights.empty())
                 return;
             firstHighlight(o).condition = v;
         }},
        {u"Highlight.Font.Color"_s,
         Type::Colour,
         {},
         isMemo,
         [](const ReportObject& o) {
             return o.highlights.empty() ? QString() : colourText(o.highlights.front().fontColor);
         },
         [](ReportObject& o, const QString& v) {
             // Setting a colour on an object without highlights creates the first one, with an
             // empty condition. The attribute is updated only where it already exists; otherwise
             // the model alone carries the value.
             firstHighlight(o).fontColor = parseColour(v);
             // The file's own attribute wins over the model on writing: keep it in step.
             if (!objectAttribute(o, u"Highlight.Font.Color"_s).isEmpty())
                 setObjectAttribute(o, u"Highlight.Font.Color"_s,
                                    QString::number(colorToInt(parseColour(v))));
         }},
        {u"Highlight.Color"_s,
         Type::Colour,
         {},
         isMemo,
         [](const ReportObject& o) {
             return o.highlights.empty() ? QString() : colourText(o.highlights.front().fillColor);
         },
         [](ReportObject& o, const QString& v) {
             // Same pairing of model and attribute as for the font colour, except that an emptied
             // field goes into the attribute as an empty text, not as a number made from an
             // invalid colour.
             firstHighlight(o).fillColor = parseColour(v);
             if (!objectAttribute(o, u"Highlight.Color"_s).isEmpty())
                 setObjectAttribute(o, u"Highlight.Color"_s,
                                    v.isEmpty() ? QString()
                                                : QString::number(colorToInt(parseColour(v))));
         }},
        {u"Shape"_s, Type::Choice, shapes,
         [](const ReportObject& o) { return o.kind == ObjectKind::Shape; },
         [](const ReportObject& o) { return shapes.value(int(o.shape)); },
         [](ReportObject& o, const QString& v) {
             o.shape = ShapeKind(std::max(0, int(shapes.indexOf(v))));
         }},
        {u"BarType"_s,
         Type::Text,
         {},
         isBarcode,
         [](const ReportObject& o) { return objectAttribute(o, u"BarType"_s); },
         [](ReportObject& o, const QString& v) { setObjectAttribute(o, u"BarType"_s, v); }},
        {u"Expression"_s,
         Type::Text,
         {},
         isBarcode,
         [](const ReportObject& o) { return objectAttribute(o, u"Expression"_s); },
         [](ReportObject& o, const QString& v) { setObjectAttribute(o, u"Expression"_s, v); }},
        {u"Visible"_s,
         Type::Bool,
         {},
         any,
         [](const ReportObject& o) { return boolText(o.visible); },
         [](ReportObject& o, const QString& v) { o.visible = parseBool(v, true); }},
    };
    return list;
}

// Wraps the test of the band's kind in the signature that applies expects.
bool dataBand(const Band& b) {
    return isDataBand(b.kind);
}
bool anyBand(const Band&) {
    return true;
}

// The band's counterpart of objectProperties(). There is no row for the position: the edit built
// in refresh() calls stackBands after each change. A height below zero is raised to 0, and
// RowCount drops its fraction, so 2.9 becomes 2.
const std::vector<BandProperty>& bandProperties() {
    static const std::vector<BandProperty> list = {
        {u"Name"_s,
         Type::Text,
         {},
         anyBand,
         [](const Band& b) { return b.name; },
         [](Band& b, const QString& v) { b.name = v.trimmed(); }},
        {u"Height"_s,
         Type::Number,
         {},
         anyBand,
         [](const Band& b) { return formatNumber(b.height); },
         [](Band& b, const QString& v) { b.height = std::max(0.0, parseNumber(v, b.height)); }},
        {u"DataSet"_s,
         Type::Choice,
         {},
         dataBand,
         [](const Band& b) { return b.dataSetName; },
         [](Band& b, const QString& v) { b.dataSetName = v; }},
        {u"RowCount"_s,
         Type::Number,
         {},
         dataBand,
         [](const Band& b) { return QString::number(b.rowCount); },
         [](Band& b, const QString& v) { b.rowCount = int(parseNumber(v, b.rowCount)); }},
        {u"Filter"_s,
         Type::Text,
         {},
         dataBand,
         [](const Band& b) { return b.filter; },
         [](Band& b, const QString& v) { b.filter = v; }},
        {u"Condition"_s,
         Type::Text,
         {},
         [](const Band& b) { return b.kind == BandKind::GroupHeader; },
         [](const Band& b) { return b.condition; },
         [](Band& b, const QString& v) { b.condition = v; }},
        {u"StartNewPage"_s,
         Type::Bool,
         {},
         anyBand,
         [](const Band& b) { return boolText(b.startNewPage); },
         [](Band& b, const QString& v) { b.startNewPage = parseBool(v); }},
        {u"Stretched"_s,
         Type::Bool,
         {},
         anyBand,
         [](const Band& b) { return boolText(b.stretched); },
         [](Band& b, const QString& v) { b.stretched = parseBool(v); }},
        {u"KeepTogether"_s,
         Type::Bool,
         {},
         anyBand,
         [](const Band& b) { return boolText(b.keepTogether); },
         [](Band& b, const QString& v) { b.keepTogether = parseBool(v); }},
        {u"PrintOnFirstPage"_s,
         Type::Bool,
         {},
         [](const Band& b) {
             return b.kind == BandKind::PageHeader || b.kind == BandKind::PageFooter;
         },
         [](const Band& b) { return boolText(b.printOnFirstPage); },
         [](Band& b, const QString& v) { b.printOnFirstPage = parseBool(v, true); }},
        {u"Visible"_s,
         Type::Bool,
         {},
         anyBand,
         [](const Band& b) { return boolText(b.visible); },
         [](Band& b, const QString& v) { b.visible = parseBool(v, true); }},
    };
    return list;
}

// The page's version of number(). Paper sizes and margins are in millimetres, unlike the objects'
// positions and sizes, which are in pixels.
PageProperty pageNumber(const QString& key, double ReportPage::*field) {
    return {key,
            Type::Number,
            {},
            [](const ReportPage&) { return true; },
            [field](const ReportPage& p) { return formatNumber(p.*field); },
            [field](ReportPage& p, const QString& v) { p.*field = parseNumber(v, p.*field); }};
}

const std::vector<PageProperty>& pageProperties() {
    static const std::vector<PageProperty> list = {
        pageNumber(u"PaperWidth"_s, &ReportPage::paperWidth),
        pageNumber(u"PaperHeight"_s, &ReportPage::paperHeight),
        {u"Orientation"_s,
         Type::Choice,
         {u"poPortrait"_s, u"poLandscape"_s},
         [](const ReportPage&) { return true; },
         [](const ReportPage& p) { return p.landscape ? u"poLandscape"_s : u"poPortrait"_s; },
         [](ReportPage& p, const QString& v) {
             // A portrait page of 210 x 297 set to poLandscape becomes 297 x 210. When the sides
             // already suit the new orientation they stay, so a page typed in as 297 x 210 is not
             // turned back. Any text but "poLandscape" means portrait.
             const bool landscape = v == u"poLandscape"_s;
             // Turning the paper swaps its sides.
             if (landscape != p.landscape && (p.paperWidth > p.paperHeight) != landscape)
                 std::swap(p.paperWidth, p.paperHeight);
             p.landscape = landscape;
         }},
        pageNumber(u"LeftMargin"_s, &ReportPage::leftMargin),
        pageNumber(u"RightMargin"_s, &ReportPage::rightMargin),
        pageNumber(u"TopMargin"_s, &ReportPage::topMargin),
        pageNumber(u"BottomMargin"_s, &ReportPage::bottomMargin),
    };
    return list;
}

} // namespace

// One line of the grid as built by the last refresh. Rows are shared pointers because the editors'
// signal handlers hold them too and may outlive the list in m_rows.
struct PropertyGrid::Row {
    QString key;
    Type type = Type::Text;
    QStringList choices;
    QString value; // shared by every target; empty when they differ
    std::function<void(Template&, const QString&)> apply;
};

namespace {

// Rows of the descriptors that apply to every target, with the value they share. forEach
// runs an edit on every target inside a copy of the template.
template <class Target>
void appendRows(std::vector<std::shared_ptr<PropertyGrid::Row>>& rows,
                const std::vector<Descriptor<Target>>& descriptors,
                const QList<const Target*>& targets, const QStringList& dataSets,
                std::function<void(Template&, const std::function<void(Target&)>&)> forEach) {
    for (const auto& d : descriptors) {
        // A property gets a row only when every target has it: a memo and a line selected together
        // show Left and Frame.Width but not Text. No targets means no rows.
        bool applies = !targets.isEmpty();
        for (const Target* t : targets)
            applies = applies && d.applies(*t);
        // A name must be unique in the template, so it can't be set on several objects at once.
        if (!applies || (d.key == u"Name"_s && targets.size() > 1))
            continue;
        auto row = std::make_shared<PropertyGrid::Row>();
        row->key = d.key;
        row->type = d.type;
        // Starts with the first target's text and clears it as soon as one differs: widths of 100
        // and 120 show as empty. The comparison is between formatted texts, so an empty value can
        // mean either "different" or "empty in all".
        row->value = d.get(*targets.front());
        for (const Target* t : targets)
            if (d.get(*t) != row->value)
                row->value.clear();
        row->choices = d.choices;
        if (d.key == u"DataSet"_s) {
            // The leading empty entry lets the user unbind the target and also stands for
            // differing values. A name that isn't among the known data sets is added, so the combo
            // box can still show what the template holds.
            row->choices = QStringList{QString()} + dataSets;
            if (!row->choices.contains(row->value))
                row->choices << row->value;
        }
        // The row's function owns copies of set and forEach, so it stays usable after this call
        // returns. The inner lambda may capture by reference because forEach runs it before
        // returning.
        auto set = d.set;
        row->apply = [forEach, set](Template& t, const QString& v) {
            forEach(t, [&](Target& target) { set(target, v); });
        };
        rows.push_back(row);
    }
}

} // namespace

// The document is held by reference and must outlive the grid. Selection, content and page changes
// all lead to the same full rebuild; the direct call at the end fills the table before the first
// signal arrives.
PropertyGrid::PropertyGrid(DesignDocument& document, QWidget* parent)
    : QTableWidget(parent), m_document(document) {
    setObjectName(u"propertyGrid"_s);
    setColumnCount(2);
    setHorizontalHeaderLabels({u"Vlastnost"_s, u"Hodnota"_s});
    horizontalHeader()->setStretchLastSection(true);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(22);
    setSelectionMode(QAbstractItemView::NoSelection);
    setColumnWidth(0, 170);
    connect(&document, &DesignDocument::selectionChanged, this, &PropertyGrid::refresh);
    connect(&document, &DesignDocument::changed, this, &PropertyGrid::refresh);
    connect(&document, &DesignDocument::pageChanged, this, &PropertyGrid::refresh);
    refresh();
}

// The names go into the combo boxes when the rows are built, so a new list needs a rebuild to
// show.
void PropertyGrid::setDataSetNames(const QStringList& names) {
    m_dataSets = names;
    refresh();
}

// Selected objects come first, then a selected band, and with neither the page itself is shown.
// Everything is built anew, editors included, so a pointer to a row's widget must not be kept
// across a call.
void PropertyGrid::refresh() {
    m_rows.clear();
    const Template& report = m_document.report();
    const int pageIndex = m_document.currentPage();
    const QList<ObjectPlace> places = m_document.selectedPlaces();
    const int band = findBandIndex(m_document.page(), m_document.selectedBand());
    if (!places.isEmpty()) {
        QList<const ReportObject*> targets;
        // These pointers are only read while appendRows runs; the rows don't keep them.
        for (const ObjectPlace& place : places)
            targets << &objectAt(report, place);
        // Captured by value and looked up again in the template passed to the edit, which need not
        // be the one read here. A name that can't be found any more is skipped.
        const QStringList names = m_document.selectedObjects();
        appendRows<ReportObject>(
            m_rows, objectProperties(), targets, m_dataSets,
            [names](Template& t, const std::function<void(ReportObject&)>& edit) {
                for (const QString& name : names)
                    if (auto place = findObjectPlace(t, name))
                        edit(objectAt(t, *place));
            });
    } else if (band >= 0) {
        // A band is found again by page index and name, so an edit still hits it when its position
        // on the page has changed.
        const QString name = m_document.selectedBand();
        appendRows<Band>(m_rows, bandProperties(), {&m_document.page().bands[size_t(band)]},
                         m_dataSets,
                         [pageIndex, name](Template& t, const std::function<void(Band&)>& edit) {
                             ReportPage& page = t.pages[size_t(pageIndex)];
                             const int b = findBandIndex(page, name);
                             if (b < 0)
                                 return;
                             // The edit runs before the stacking because a new height moves the
                             // bands below. The band is reached by its index, so renaming it here
                             // does no harm to the steps that follow.
                             edit(page.bands[size_t(b)]);
                             stackBands(page);
                         });
    } else {
        appendRows<ReportPage>(
            m_rows, pageProperties(), {&m_document.page()}, m_dataSets,
            [pageIndex](Template& t, const std::function<void(ReportPage&)>& edit) {
                ReportPage& page = t.pages[size_t(pageIndex)];
                // The widths are taken after the edit, from the new paper and margins: 210 mm with
                // margins of 10 and 10 leaves 190 mm for each band.
                edit(page);
                // Bands span the printable width of the page they are on.
                for (Band& b : page.bands)
                    b.width = printableWidth(page);
            });
    }

    clearContents();
    setRowCount(int(m_rows.size()));
    for (int i = 0; i < int(m_rows.size()); ++i) {
        auto* name = new QTableWidgetItem(m_rows[size_t(i)]->key);
        // Enabled but neither selectable nor editable: the left column is only a label.
        name->setFlags(Qt::ItemIsEnabled);
        setItem(i, 0, name);
        // The table takes ownership of the item and the editor, so nothing has to be deleted here.
        setCellWidget(i, 1, editorFor(i));
    }
}

// Creates the widget for a row and connects it to apply(). The handlers capture the row's shared
// pointer, not its index, because m_rows may have been refilled by the time they run.
QWidget* PropertyGrid::editorFor(int index) {
    const std::shared_ptr<Row> row = m_rows[size_t(index)];
    switch (row->type) {
    case Type::Bool: {
        auto* box = new QCheckBox;
        // The state is set before connecting; the other way round, showing a checked value would
        // itself count as an edit.
        box->setChecked(parseBool(row->value));
        connect(box, &QCheckBox::toggled, this,
                [this, row](bool on) { apply(*row, boolText(on)); });
        return box;
    }
    case Type::Choice: {
        auto* box = new QComboBox;
        box->addItems(row->choices);
        // A value outside the list, such as the empty one of differing targets, gives index -1 and
        // a blank box.
        box->setCurrentIndex(int(row->choices.indexOf(row->value)));
        // activated comes from the user's choice only, not from setCurrentIndex, so filling the
        // box starts no edit.
        connect(box, &QComboBox::activated, this,
                [this, row, box](int) { apply(*row, box->currentText()); });
        return box;
    }
    case Type::Text:
    case Type::Number:
    case Type::Colour: {
        auto* edit = new QLineEdit(row->value);
        edit->setFrame(false);
        if (row->type == Type::Colour)
            edit->setPlaceholderText(u"#RRGGBB"_s);
        // editingFinished also comes when the field merely loses focus. Comparing with the value
        // shown at the start keeps that from becoming an undo step, and leaves differing targets
        // alone when their empty field stays empty.
        connect(edit, &QLineEdit::editingFinished, this, [this, row, edit] {
            if (edit->text() != row->value)
                apply(*row, edit->text());
        });
        return edit;
    }
    }
    return nullptr;
}

// Carries an editor's value into the document: a new name is checked at once, the edit itself runs
// later from the event loop.
void PropertyGrid::apply(const Row& row, const QString& value) {
    // The rows are rebuilt by the change: work on copies.
    const auto applyRow = row.apply;
    const QString key = row.key;
    QStringList selection = m_document.selectedObjects();
    QString band = m_document.selectedBand();
    // The one selected object, or else the band. With several objects selected this may be empty,
    // which doesn't matter, as they have no Name row.
    QString oldName = selection.size() == 1 ? selection.front() : band;
    if (key == u"Name"_s) {
        // A name names one object of the whole template.
        const QString name = value.trimmed();
        // Objects and bands share one set of names, compared without case. A match with the old
        // name is let through, so "memo1" can become "Memo1". On refusal the refresh puts the old
        // name back in the field.
        if (name.isEmpty() || (name.compare(oldName, Qt::CaseInsensitive) != 0 &&
                               (findObjectPlace(m_document.report(), name) ||
                                const_cast<Template&>(m_document.report()).findBand(name)))) {
            refresh();
            return;
        }
    }
    // Queued because the call comes from a signal of an editor that the edit's refresh replaces;
    // run directly, it would pull the widget away from under its own handler. All captures are by
    // value for the same reason, and the call is dropped if the grid is destroyed first.
    QMetaObject::invokeMethod(
        this,
        [this, applyRow, key, value, selection, band, oldName] {
            m_document.edit(u"Vlastnost "_s + key, [&](Template& t) { applyRow(t, value); });
            // The selection goes by name, so after a rename it has to be set to the new one;
            // otherwise it would still hold a name that is gone from the template.
            if (key == u"Name"_s) {
                if (!selection.isEmpty())
                    m_document.selectObjects({value.trimmed()});
                else if (!band.isEmpty())
                    m_document.selectBand(value.trimmed());
            }
        },
        Qt::QueuedConnection);
}

QStringList PropertyGrid::keys() const {
    QStringList out;
    for (const auto& r : m_rows)
        out << r->key;
    return out;
}

// An empty result can mean a missing row, an empty property or targets that differ; keys() tells
// whether the row is there.
QString PropertyGrid::value(const QString& key) const {
    for (const auto& r : m_rows)
        if (r->key == key)
            return r->value;
    return {};
}

// Works through the row's editor, so the value takes the same path as one entered by the user.
// False means there is no such row or the combo box lacks the text. True only says that the editor
// took the value: the edit is still queued, and a name may have been refused.
bool PropertyGrid::setValue(const QString& key, const QString& value) {
    for (int i = 0; i < int(m_rows.size()); ++i) {
        if (m_rows[size_t(i)]->key != key)
            continue;
        QWidget* editor = cellWidget(i, 1);
        if (auto* box = qobject_cast<QCheckBox*>(editor)) {
            // toggled fires only on a change, so setting the state already shown makes no edit.
            box->setChecked(parseBool(value));
        } else if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            const int at = combo->findText(value);
            if (at < 0)
                return false;
            combo->setCurrentIndex(at);
            // Setting the index from code doesn't emit activated, the signal the row listens to,
            // so it is sent by hand.
            emit combo->activated(at);
        } else if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
            edit->setText(value);
            // setText doesn't emit editingFinished either. The handler still compares the texts,
            // so an unchanged value makes no edit.
            emit edit->editingFinished();
        }
        return true;
    }
    return false;
}

} // namespace engine::designer
