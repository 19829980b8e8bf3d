#include "engine/designer/property_grid.h"

#include "engine/designer/template_edits.h"
#include "engine/template/values.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QIcon>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>

#include <cmath>

using namespace Qt::StringLiterals;

namespace engine::designer {
namespace {

// Picks the editor in editorFor: a check box for Bool, a combo box for Choice, a line edit for the
// rest.
enum class Type { Text, Number, Bool, Choice, Colour };

// The rows' captions, by the file's names.
const QHash<QString, QString>& captions() {
    static const QHash<QString, QString> c = {
        {u"Name"_s, u"Název"_s},
        {u"Left"_s, u"Vlevo"_s},
        {u"Top"_s, u"Nahoře"_s},
        {u"Width"_s, u"Šířka"_s},
        {u"Height"_s, u"Výška"_s},
        {u"Text"_s, u"Text"_s},
        {u"Font.Name"_s, u"Písmo"_s},
        {u"Font.Size"_s, u"Velikost písma (px)"_s},
        {u"Font.Bold"_s, u"Tučné"_s},
        {u"Font.Italic"_s, u"Kurzíva"_s},
        {u"Font.Underline"_s, u"Podtržené"_s},
        {u"Font.Color"_s, u"Barva písma"_s},
        {u"Color"_s, u"Barva výplně"_s},
        {u"Frame.Left"_s, u"Rámeček vlevo"_s},
        {u"Frame.Right"_s, u"Rámeček vpravo"_s},
        {u"Frame.Top"_s, u"Rámeček nahoře"_s},
        {u"Frame.Bottom"_s, u"Rámeček dole"_s},
        {u"Frame.Width"_s, u"Tloušťka rámečku"_s},
        {u"Frame.Color"_s, u"Barva rámečku"_s},
        {u"HAlign"_s, u"Zarovnání vodorovně"_s},
        {u"VAlign"_s, u"Zarovnání svisle"_s},
        {u"WordWrap"_s, u"Zalamovat řádky"_s},
        {u"StretchMode"_s, u"Roztažení"_s},
        {u"AllowHTMLTags"_s, u"Značky HTML"_s},
        {u"HideZeros"_s, u"Skrýt nuly"_s},
        {u"DisplayFormat.Kind"_s, u"Formát – druh"_s},
        {u"DisplayFormat.FormatStr"_s, u"Formát – maska"_s},
        {u"DisplayFormat.DecimalSeparator"_s, u"Formát – desetinná čárka"_s},
        {u"DataSet"_s, u"Datová sada"_s},
        {u"DataField"_s, u"Pole"_s},
        {u"Highlight.Condition"_s, u"Zvýraznění – podmínka"_s},
        {u"Highlight.Font.Color"_s, u"Zvýraznění – barva písma"_s},
        {u"Highlight.Color"_s, u"Zvýraznění – barva výplně"_s},
        {u"Shape"_s, u"Tvar"_s},
        {u"BarType"_s, u"Druh kódu"_s},
        {u"Expression"_s, u"Výraz"_s},
        {u"Visible"_s, u"Viditelný"_s},
        {u"RowCount"_s, u"Počet řádků"_s},
        {u"Filter"_s, u"Filtr"_s},
        {u"Condition"_s, u"Podmínka skupiny"_s},
        {u"Child"_s, u"Podřízený pás"_s},
        {u"ReprintOnNewPage"_s, u"Opakovat na nové stránce"_s},
        {u"PrintIfDetailEmpty"_s, u"Tisknout i bez detailu"_s},
        {u"StartNewPage"_s, u"Začít novou stránku"_s},
        {u"Stretched"_s, u"Roztahovat"_s},
        {u"KeepTogether"_s, u"Držet pohromadě"_s},
        {u"PrintOnFirstPage"_s, u"Tisknout na první stránce"_s},
        {u"PrintOnLastPage"_s, u"Tisknout na poslední stránce"_s},
        {u"PaperWidth"_s, u"Šířka papíru (mm)"_s},
        {u"PaperHeight"_s, u"Výška papíru (mm)"_s},
        {u"Orientation"_s, u"Orientace"_s},
        {u"LeftMargin"_s, u"Levý okraj (mm)"_s},
        {u"RightMargin"_s, u"Pravý okraj (mm)"_s},
        {u"TopMargin"_s, u"Horní okraj (mm)"_s},
        {u"BottomMargin"_s, u"Dolní okraj (mm)"_s},
    };
    return c;
}

// The choices' words, by the file's values.
const QHash<QString, QString>& choiceWords() {
    static const QHash<QString, QString> w = {
        {u"haLeft"_s, u"vlevo"_s},
        {u"haRight"_s, u"vpravo"_s},
        {u"haCenter"_s, u"na střed"_s},
        {u"haBlock"_s, u"do bloku"_s},
        {u"vaTop"_s, u"nahoru"_s},
        {u"vaBottom"_s, u"dolů"_s},
        {u"vaCenter"_s, u"na střed"_s},
        {u"smDontStretch"_s, u"neroztahovat"_s},
        {u"smActualHeight"_s, u"podle obsahu"_s},
        {u"smMaxHeight"_s, u"do výšky pásu"_s},
        {u"fkText"_s, u"text"_s},
        {u"fkNumeric"_s, u"číslo"_s},
        {u"fkDateTime"_s, u"datum a čas"_s},
        {u"fkBoolean"_s, u"ano / ne"_s},
        {u"skRectangle"_s, u"obdélník"_s},
        {u"skRoundRectangle"_s, u"zaoblený obdélník"_s},
        {u"skEllipse"_s, u"elipsa"_s},
        {u"skTriangle"_s, u"trojúhelník"_s},
        {u"skDiamond"_s, u"kosočtverec"_s},
        {u"skDiagonal1"_s, u"úhlopříčka \\"_s},
        {u"skDiagonal2"_s, u"úhlopříčka /"_s},
        {u"poPortrait"_s, u"na výšku"_s},
        {u"poLandscape"_s, u"na šířku"_s},
    };
    return w;
}

QString choiceWord(const QString& value) {
    return choiceWords().value(value, value);
}

// Positions and sizes of objects and bands, which the unit applies to.
bool isLength(const QString& key) {
    return key == u"Left" || key == u"Top" || key == u"Width" || key == u"Height";
}

constexpr double pixelsPerMm = 96 / 25.4;

// "12,7 mm" or "48 px": two decimals at most, in the Czech way.
QString lengthText(double pixels, PropertyGrid::Unit unit) {
    const bool mm = unit == PropertyGrid::Unit::Millimetres;
    const double value = std::round((mm ? pixels / pixelsPerMm : pixels) * 100) / 100;
    return QLocale(QLocale::Czech).toString(value, 'g', 12) + (mm ? u" mm"_s : u" px"_s);
}

QIcon swatch(const QColor& colour) {
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    QPainter painter(&p);
    painter.setPen(Qt::darkGray);
    painter.setBrush(colour.isValid() ? colour : QColor(Qt::white));
    painter.drawRect(0, 0, 15, 15);
    if (!colour.isValid()) {
        painter.setPen(QPen(Qt::red, 1.5)); // none
        painter.drawLine(2, 14, 14, 2);
    }
    painter.end();
    return QIcon(p);
}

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

const QStringList hAligns = {u"haLeft"_s, u"haRight"_s, u"haCenter"_s, u"haBlock"_s};
const QStringList vAligns = {u"vaTop"_s, u"vaBottom"_s, u"vaCenter"_s};
const QStringList stretchModes = {u"smDontStretch"_s, u"smActualHeight"_s, u"smMaxHeight"_s};
const QStringList formatKinds = {u"fkText"_s, u"fkNumeric"_s, u"fkDateTime"_s, u"fkBoolean"_s};
const QStringList shapes = {u"skRectangle"_s, u"skRoundRectangle"_s, u"skEllipse"_s,
                            u"skTriangle"_s,  u"skDiamond"_s,        u"skDiagonal1"_s,
                            u"skDiagonal2"_s};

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
             const QColor c = parseColour(v);
             o.frame.color = c.isValid() ? c : QColor(Qt::black);
         }},
        {u"HAlign"_s, Type::Choice, hAligns, isMemo,
         [](const ReportObject& o) { return hAligns.value(int(o.hAlign)); },
         [](ReportObject& o, const QString& v) {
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
        {u"StretchMode"_s, Type::Choice, stretchModes, isMemo,
         [](const ReportObject& o) { return stretchModes.value(int(o.stretchMode)); },
         [](ReportObject& o, const QString& v) {
             o.stretchMode = StretchMode(std::max(0, int(stretchModes.indexOf(v))));
         }},
        {u"AllowHTMLTags"_s,
         Type::Bool,
         {},
         isMemo,
         [](const ReportObject& o) { return boolText(o.allowHtmlTags); },
         [](ReportObject& o, const QString& v) { o.allowHtmlTags = parseBool(v); }},
        {u"HideZeros"_s,
         Type::Bool,
         {},
         isMemo,
         [](const ReportObject& o) { return boolText(o.hideZeros); },
         [](ReportObject& o, const QString& v) { o.hideZeros = parseBool(v); }},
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
             return o.highlights.empty() ? QString() : o.highlights.front().condition;
         },
         [](ReportObject& o, const QString& v) {
             if (v.trimmed().isEmpty()) {
                 // No condition: no highlight, neither in the model nor as read.
                 o.highlights.clear();
                 o.attributes.removeIf(
                     [](const auto& a) { return a.first.startsWith(u"Highlight."_s); });
                 return;
             }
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
        {u"Child"_s,
         Type::Text,
         {},
         anyBand,
         [](const Band& b) { return b.childName; },
         [](Band& b, const QString& v) { b.childName = v.trimmed(); }},
        {u"ReprintOnNewPage"_s,
         Type::Bool,
         {},
         [](const Band& b) {
             return b.kind == BandKind::Header || b.kind == BandKind::GroupHeader;
         },
         [](const Band& b) { return boolText(b.reprintOnNewPage); },
         [](Band& b, const QString& v) { b.reprintOnNewPage = parseBool(v); }},
        {u"PrintIfDetailEmpty"_s,
         Type::Bool,
         {},
         dataBand,
         [](const Band& b) { return boolText(b.printIfDetailEmpty); },
         [](Band& b, const QString& v) { b.printIfDetailEmpty = parseBool(v); }},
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
        {u"PrintOnLastPage"_s,
         Type::Bool,
         {},
         [](const Band& b) { return b.kind == BandKind::PageFooter; },
         [](const Band& b) { return boolText(b.printOnLastPage); },
         [](Band& b, const QString& v) { b.printOnLastPage = parseBool(v, true); }},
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

void PropertyGrid::refresh() {
    m_rows.clear();
    const Template& report = m_document.report();
    const int pageIndex = m_document.currentPage();
    const QList<ObjectPlace> places = m_document.selectedPlaces();
    const int band = findBandIndex(m_document.page(), m_document.selectedBand());
    if (!places.isEmpty()) {
        QList<const ReportObject*> targets;
        for (const ObjectPlace& place : places)
            targets << &objectAt(report, place);
        const QStringList names = m_document.selectedObjects();
        appendRows<ReportObject>(
            m_rows, objectProperties(), targets, m_dataSets,
            [names](Template& t, const std::function<void(ReportObject&)>& edit) {
                for (const QString& name : names)
                    if (auto place = findObjectPlace(t, name))
                        edit(objectAt(t, *place));
            });
    } else if (band >= 0) {
        const QString name = m_document.selectedBand();
        appendRows<Band>(m_rows, bandProperties(), {&m_document.page().bands[size_t(band)]},
                         m_dataSets,
                         [pageIndex, name](Template& t, const std::function<void(Band&)>& edit) {
                             ReportPage& page = t.pages[size_t(pageIndex)];
                             const int b = findBandIndex(page, name);
                             if (b < 0)
                                 return;
                             edit(page.bands[size_t(b)]);
                             stackBands(page);
                         });
    } else {
        appendRows<ReportPage>(
            m_rows, pageProperties(), {&m_document.page()}, m_dataSets,
            [pageIndex](Template& t, const std::function<void(ReportPage&)>& edit) {
                ReportPage& page = t.pages[size_t(pageIndex)];
                edit(page);
                // Bands span the printable width of the page they are on.
                for (Band& b : page.bands)
                    b.width = printableWidth(page);
            });
    }

    clearContents();
    setRowCount(int(m_rows.size()));
    for (int i = 0; i < int(m_rows.size()); ++i) {
        const QString& key = m_rows[size_t(i)]->key;
        auto* name = new QTableWidgetItem(caption(key));
        name->setFlags(Qt::ItemIsEnabled);
        name->setData(Qt::UserRole, key);
        name->setToolTip(key); // the name in the template file
        setItem(i, 0, name);
        setCellWidget(i, 1, editorFor(i));
    }
}

QString PropertyGrid::caption(const QString& key) {
    return captions().value(key, key);
}

void PropertyGrid::setUnit(Unit unit) {
    if (unit == m_unit)
        return;
    m_unit = unit;
    refresh();
}

QString PropertyGrid::shownValue(const QString& key) const {
    for (const auto& r : m_rows) {
        if (r->key != key)
            continue;
        switch (r->type) {
        case Type::Choice:
            return choiceWord(r->value);
        case Type::Bool:
            return parseBool(r->value) ? u"ano"_s : u"ne"_s;
        case Type::Number:
            if (isLength(key) && !r->value.isEmpty())
                return lengthText(parseNumber(r->value), m_unit);
            return r->value;
        default:
            return r->value;
        }
    }
    return {};
}

bool PropertyGrid::typeValue(const QString& key, const QString& shown) {
    for (int i = 0; i < int(m_rows.size()); ++i) {
        if (m_rows[size_t(i)]->key != key)
            continue;
        QWidget* editor = cellWidget(i, 1);
        auto* edit = qobject_cast<QLineEdit*>(editor);
        if (!edit)
            edit = editor->findChild<QLineEdit*>();
        if (!edit || edit->isReadOnly())
            return false;
        edit->setText(shown);
        emit edit->editingFinished();
        return true;
    }
    return false;
}

QWidget* PropertyGrid::editorFor(int index) {
    const std::shared_ptr<Row> row = m_rows[size_t(index)];
    switch (row->type) {
    case Type::Bool: {
        auto* box = new QCheckBox;
        box->setChecked(parseBool(row->value));
        connect(box, &QCheckBox::toggled, this,
                [this, row](bool on) { apply(*row, boolText(on)); });
        return box;
    }
    case Type::Choice: {
        // Czech words shown, the file's values kept as the items' data.
        auto* box = new QComboBox;
        for (const QString& choice : row->choices)
            box->addItem(choiceWord(choice), choice);
        box->setCurrentIndex(int(row->choices.indexOf(row->value)));
        connect(box, &QComboBox::activated, this,
                [this, row, box](int) { apply(*row, box->currentData().toString()); });
        return box;
    }
    case Type::Colour: {
        // A swatch that opens the colour dialog, beside the colour's text.
        auto* cell = new QWidget;
        auto* layout = new QHBoxLayout(cell);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(2);
        auto* pick = new QToolButton(cell);
        pick->setObjectName(u"swatch"_s);
        pick->setAutoRaise(true);
        pick->setIcon(swatch(parseColour(row->value)));
        pick->setToolTip(u"Vybrat barvu"_s);
        auto* edit = new QLineEdit(row->value, cell);
        edit->setFrame(false);
        edit->setPlaceholderText(u"žádná"_s);
        layout->addWidget(pick);
        layout->addWidget(edit, 1);
        connect(pick, &QToolButton::clicked, this, [this, row] {
            const QColor chosen =
                QColorDialog::getColor(parseColour(row->value), this, caption(row->key));
            if (chosen.isValid())
                apply(*row, colourText(chosen));
        });
        connect(edit, &QLineEdit::editingFinished, this, [this, row, edit] {
            if (edit->text() != row->value)
                apply(*row, edit->text());
        });
        return cell;
    }
    case Type::Number:
        if (isLength(row->key)) {
            // In the chosen unit; the file keeps its pixels, written only when changed.
            auto* edit = new QLineEdit(
                row->value.isEmpty() ? QString() : lengthText(parseNumber(row->value), m_unit));
            edit->setFrame(false);
            const QString shown = edit->text();
            connect(edit, &QLineEdit::editingFinished, this, [this, row, edit, shown] {
                if (edit->text() == shown)
                    return;
                QString t = edit->text().trimmed();
                bool mm = m_unit == Unit::Millimetres;
                if (t.endsWith(u"mm"_s)) {
                    mm = true;
                    t.chop(2);
                } else if (t.endsWith(u"px"_s)) {
                    mm = false;
                    t.chop(2);
                }
                t = t.trimmed().replace(u',', u'.');
                bool ok = false;
                const double n = t.toDouble(&ok);
                if (!ok) {
                    edit->setText(shown);
                    return;
                }
                apply(*row, formatNumber(mm ? n * pixelsPerMm : n));
            });
            return edit;
        }
        [[fallthrough]];
    case Type::Text: {
        auto* edit = new QLineEdit(row->value);

        edit->setFrame(false);
        if (row->value.contains(u'\n')) {
            // One line cannot show several: the text editor (double-click on the memo) can.
            edit->setReadOnly(true);
            edit->setToolTip(u"Víceřádkový text: upravte jej dvojklikem na objekt."_s);
            return edit;
        }
        connect(edit, &QLineEdit::editingFinished, this, [this, row, edit] {
            if (edit->text() != row->value)
                apply(*row, edit->text());
        });
        return edit;
    }
    }
    return nullptr;
}

void PropertyGrid::apply(const Row& row, const QString& value) {
    // The rows are rebuilt by the change: work on copies.
    const auto applyRow = row.apply;
    const QString key = row.key;
    QStringList selection = m_document.selectedObjects();
    QString band = m_document.selectedBand();
    QString oldName = selection.size() == 1 ? selection.front() : band;
    if (key == u"Name"_s) {
        // A name names one object of the whole template.
        const QString name = value.trimmed();
        if (name.isEmpty() || (name.compare(oldName, Qt::CaseInsensitive) != 0 &&
                               isNameUsed(m_document.report(), name))) {
            refresh();
            return;
        }
    }
    QMetaObject::invokeMethod(
        this,
        [this, applyRow, key, value, selection, band, oldName] {
            m_document.edit(u"Vlastnost "_s + key, [&](Template& t) { applyRow(t, value); });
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

bool PropertyGrid::setValue(const QString& key, const QString& value) {
    for (int i = 0; i < int(m_rows.size()); ++i) {
        if (m_rows[size_t(i)]->key != key)
            continue;
        QWidget* editor = cellWidget(i, 1);
        if (auto* box = qobject_cast<QCheckBox*>(editor)) {
            box->setChecked(parseBool(value));
        } else if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            const int at = combo->findData(value);
            if (at < 0)
                return false;
            combo->setCurrentIndex(at);
            emit combo->activated(at);
        } else if (QLineEdit* edit = qobject_cast<QLineEdit*>(editor)
                                         ? qobject_cast<QLineEdit*>(editor)
                                         : editor->findChild<QLineEdit*>()) {
            if (edit->isReadOnly())
                return false;
            if (isLength(key)) {
                apply(*m_rows[size_t(i)], value); // the file's pixels
                return true;
            }
            edit->setText(value);
            emit edit->editingFinished();
        }
        return true;
    }
    return false;
}

} // namespace engine::designer
