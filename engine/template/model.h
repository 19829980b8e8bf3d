#pragma once
// Report template model: what a template file describes, in the units the file uses.
// Positions and sizes are pixels at 96 dpi; paper sizes and margins are millimetres.

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <utility>
#include <vector>

namespace engine {

using namespace Qt::StringLiterals;

// The largest position or size (pixels) a template may give, about 26 m; larger values are
// taken as this.
inline constexpr double MaxLength = 100000;

// An element of the template file that the model does not interpret; kept so that the
// writer can give it back unchanged.
struct RawNode {
    QString tag;
    QList<std::pair<QString, QString>> attributes;
    std::vector<RawNode> children;

    QString attribute(const QString& name) const;
};

struct FontSpec {
    QString name = u"Arial"_s;
    int height = -13; // Windows font height: negative = character height in pixels
    int style = 0;    // bold 1, italic 2, underline 4, strikeout 8
    QColor color = Qt::black;
    int charset = 1;

    double pixelSize() const { return height < 0 ? -height : height * 0.8; }
    bool operator==(const FontSpec&) const = default;
};

enum FrameSide { FrameLeft = 1, FrameRight = 2, FrameTop = 4, FrameBottom = 8 };
enum class LineStyle { Solid, Dash, Dot, DashDot, DashDotDot, Double };

struct FrameSpec {
    int sides = 0; // FrameSide bits
    double width = 1;
    QColor color = Qt::black;
    LineStyle style = LineStyle::Solid;
    bool operator==(const FrameSpec&) const = default;
};

enum class HAlign { Left, Right, Center, Block };
enum class VAlign { Top, Bottom, Center };
enum class StretchMode { DontStretch, ActualHeight, MaxHeight };
enum class FormatKind { Text, Numeric, DateTime, Boolean };
enum class ShapeKind {
    Rectangle,
    RoundRectangle,
    Ellipse,
    Triangle,
    Diamond,
    Diagonal1,
    Diagonal2
};
enum class CheckStyle { Cross, Check, LineCross, Plus };
// How an object moves when objects above it in a stretched band grow: always below them, only
// when a grown object reaches into it, or never. In the file's order (smDontShift = 0).
enum class ShiftMode { DontShift, Always, WhenOverlapped };

struct DisplayFormat {
    FormatKind kind = FormatKind::Text;
    QString formatStr;
    QString decimalSeparator; // empty: the system's
    bool operator==(const DisplayFormat&) const = default;
};

struct Highlight {
    QString condition;
    QColor fontColor;   // invalid: unchanged
    QColor fillColor;   // invalid: unchanged
    int fontStyle = -1; // -1: unchanged
    bool operator==(const Highlight&) const = default;
};

enum class ObjectKind {
    Memo,
    SysMemo,
    Line,
    Shape,
    Picture,
    CheckBox,
    Custom,     // drawn by a registered handler (engine/pages/custom.h): barcodes, charts
    Subreport,  // prints the bands of another page (subPage) at its place
    Unsupported // kept in the model and reported; not rendered
};

struct ReportObject;

// A cross-tab (TfrxCrossView filled by the script, TfrxDBCrossView over a data set's fields):
// the fields of its rows, columns and cells and the memos that give each part its look, as
// the file keeps them (the memos in order of their levels; cell memos per column level, then
// per row level). Read-only once read.
struct CrossTabSpec {
    QStringList rowFields, columnFields, cellFields;
    bool showRowTotal = true, showColumnTotal = true, showCorner = true;
    std::vector<ReportObject> cellMemos, cellHeaderMemos, columnMemos, columnTotalMemos,
        cornerMemos, rowMemos, rowTotalMemos;
    std::vector<int> cellFunctions; // per cell field: 0 none, 1 sum, 2 min, 3 max, 4 avg, 5 count
    std::vector<int> columnSort, rowSort; // per level: 0 ascending, 1 descending, 2 as they come
};

// One object on a band or straight on a page.
struct ReportObject {
    ObjectKind kind = ObjectKind::Memo;
    QString className; // element name, e.g. TfrxMemoView
    QString name;
    double left = 0, top = 0, width = 0, height = 0;
    bool visible = true;
    int tag = 0;
    int cursor = 0; // Windows cursor id; -21 is the hand cursor
    QString onBeforePrint, onAfterPrint, onAfterData;
    QString dataSetName, dataField;
    ShiftMode shiftMode = ShiftMode::Always;

    // memo
    QString text;
    FontSpec font;
    bool parentFont = true;
    FrameSpec frame;
    QColor fill; // invalid = transparent
    HAlign hAlign = HAlign::Left;
    VAlign vAlign = VAlign::Top;
    bool wordWrap = true;
    StretchMode stretchMode = StretchMode::DontStretch;
    bool allowExpressions = true;
    bool allowHtmlTags = false;
    bool hideZeros = false;
    bool autoWidth = false;
    bool clipped = true;
    QString exprDelimiters = u"[,]"_s;
    double gapX = 2, gapY = 1;
    double lineSpacing = 2;
    int rotation = 0;
    DisplayFormat format;
    std::vector<Highlight> highlights;

    // line
    bool diagonal = false;
    // shape
    ShapeKind shape = ShapeKind::Rectangle;
    // picture
    QByteArray imageData; // encoded image bytes (BMP, JPEG or PNG) as stored
    QString fileLink;     // picture file, relative to the template's folder; may hold [...]
    bool center = false, stretched = true, keepAspectRatio = true;
    // check box
    CheckStyle checkStyle = CheckStyle::Cross;
    QString expression;
    bool checked = true;
    QColor checkColor = Qt::black;
    // subreport
    QString subPage;
    // cross-tab (TfrxCrossView, TfrxDBCrossView); null for other objects
    std::shared_ptr<const CrossTabSpec> cross;
    // The cells of a table object (TfrxTableObject) as memos placed in the band; the table
    // itself prints nothing of its own.
    std::shared_ptr<std::vector<ReportObject>> tableCells;
    // chart: what the report's script did to its series while the report runs, in order:
    // ("AddSeries", kind) or ("<i>.<Property>", value) for SeriesData[i]. Never written.
    QList<std::pair<QString, QString>> chartScript;

    // every attribute as read, in file order, and the child elements as read (highlight
    // collections included; `highlights` is what they say)
    QList<std::pair<QString, QString>> attributes;
    std::vector<RawNode> children;
};

enum class BandKind {
    ReportTitle,
    ReportSummary,
    PageHeader,
    PageFooter,
    ColumnHeader,
    ColumnFooter,
    Header,
    Footer,
    MasterData,
    DetailData,
    SubdetailData,
    DataBand4,
    DataBand5,
    DataBand6,
    GroupHeader,
    GroupFooter,
    Child,
    Overlay
};

QString bandClassName(BandKind kind);
bool isDataBand(BandKind kind);
int dataBandLevel(BandKind kind); // 1 master, 2 detail, 3 subdetail...

struct Band {
    BandKind kind = BandKind::MasterData;
    QString className;
    QString name;
    double left = 0, top = 0, width = 0, height = 0;
    bool visible = true;
    bool stretched = false;
    // A vertical band (Vertical="True"): a data band's rows go across the horizontal bands,
    // each row repeating the objects of those bands that lie in its columns.
    bool vertical = false;
    bool startNewPage = false;
    bool keepTogether = false;
    bool keepChild = false;
    bool printIfDetailEmpty = false; // data bands: print a row whose details have no rows
    bool keepFooter = false;
    bool keepHeader = false;
    bool printOnFirstPage = true;
    bool printOnLastPage = true;
    bool reprintOnNewPage = false;
    bool printChildIfInvisible = false;
    bool allowSplit = false;
    QString condition; // group header
    QString childName; // band printed after this one
    QString dataSetName;
    QString filter;
    int rowCount = 0;
    int columns = 0;
    double columnWidth = 0, columnGap = 0;
    QString outlineText;
    QString onBeforePrint, onAfterPrint, onAfterData;
    QColor fill;
    FrameSpec frame;
    std::vector<ReportObject> objects;

    QList<std::pair<QString, QString>> attributes;
    std::vector<RawNode> children; // raw child elements that are not objects
    QStringList elementOrder;      // tags of the child elements as read, in file order
};

struct ReportPage {
    QString name;
    // A dot-matrix page (TfrxDMPPage): its memos print in a monospace grid of characters.
    bool dotMatrix = false;
    double paperWidth = 210, paperHeight = 297; // mm
    int paperSize = 9;
    bool landscape = false;
    double leftMargin = 10, rightMargin = 10, topMargin = 10, bottomMargin = 10; // mm
    int columns = 1;
    double columnWidth = 0; // mm
    bool titleBeforeHeader = true;
    bool printOnPreviousPage = false;
    // The sheet grows with what prints on it (a receipt roll): one page as tall as its bands,
    // at least the paper's height.
    bool endlessHeight = false;
    bool visible = true;
    bool resetPageNumbers = false;
    QString dataSetName;
    QString onBeforePrint, onAfterPrint;
    FrameSpec frame;
    QColor fill;
    std::vector<Band> bands;
    std::vector<ReportObject> objects; // placed straight on the page, outside any band

    QList<std::pair<QString, QString>> attributes;
    std::vector<RawNode> children;
    QStringList elementOrder; // tags of the child elements as read, in file order
};

struct DatasetRef {
    QString dataSet;     // component name
    QString dataSetName; // user name used in expressions
    bool operator==(const DatasetRef&) const = default;
};

struct VariableDef {
    QString name;
    QString value;         // an expression
    bool category = false; // a name with a leading space in the file
    bool operator==(const VariableDef&) const = default;
};

// A parsed template. Unknown pages (dialogs, data pages) are kept raw.
struct Template {
    QString version;
    QString name;
    QString scriptLanguage = u"PascalScript"_s;
    QString scriptText;
    QString onStartReport, onStopReport;
    bool doublePass = false;
    std::vector<DatasetRef> datasets;
    std::vector<VariableDef> variables;
    std::vector<ReportPage> pages;

    QList<std::pair<QString, QString>> attributes; // root attributes as read
    std::vector<RawNode> otherElements; // dialog pages, data page, styles... in file order
    QStringList elementOrder;           // tags of the root's child elements as read
    QString rootTag = u"TfrxReport"_s;
    // The code page of texts whose font names no character set (see readTemplate), and whether
    // the file was written in code pages rather than UTF-8 (it is written back so).
    int codePage = 1250;
    bool writtenInCodePage = false;
    // The folder of the template file (pictures linked by file name are found from it); empty
    // for a template read from memory: then the current folder.
    QString folder;

    // Objects by name, bands included, ignoring letter case; nullptr when absent.
    ReportObject* findObject(const QString& name);
    Band* findBand(const QString& name);
    const VariableDef* findVariable(const QString& name) const;
    void setVariable(const QString& name, const QString& expression);
};

} // namespace engine
