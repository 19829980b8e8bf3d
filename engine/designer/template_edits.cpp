/*
 * Builds and changes a template model in memory: pages, bands, objects, names, data set entries
 * and selection rectangles. The functions work on the references they get and keep no state
 * besides two constant lists. Adding a band is the longest path: it takes a free name, lists the
 * data set, finds the place by print rank and then pushes the later bands down. Objects are only
 * built here and handed back, so the caller has to place and insert them. A name counts as taken
 * once its owner is in the template, so insert one object before making the next of the same kind.
 */
#include "engine/designer/template_edits.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace engine::designer {
namespace {

// Where a band prints among the others; the designer shows them in this order.
int printRank(BandKind kind) {
    // Only the order of these numbers matters: addBand compares them to find the place of a new
    // band. Data bands are ranked by level, and a level has to stay below 7 for them to come
    // before Child at 12.
    switch (kind) {
    case BandKind::ReportTitle:
        return 0;
    case BandKind::PageHeader:
        return 1;
    case BandKind::ColumnHeader:
        return 2;
    case BandKind::Header:
        return 3;
    case BandKind::GroupHeader:
        return 4;
    case BandKind::MasterData:
    case BandKind::DetailData:
    case BandKind::SubdetailData:
    case BandKind::DataBand4:
    case BandKind::DataBand5:
    case BandKind::DataBand6:
        return 5 + dataBandLevel(kind);
    case BandKind::Child:
        return 12;
    case BandKind::GroupFooter:
        return 13;
    case BandKind::Footer:
        return 14;
    case BandKind::ColumnFooter:
        return 15;
    case BandKind::ReportSummary:
        return 16;
    case BandKind::PageFooter:
        return 17;
    case BandKind::Overlay:
        return 18;
    }
    // Reached only by a value outside the enumeration, which then ranks last, like Overlay.
    return 18;
}

// The stem for names of new bands: "TfrxMasterData" gives "MasterData", so the first one becomes
// "MasterData1".
QString bandPrefix(BandKind kind) {
    QString name = bandClassName(kind).mid(4); // without "Tfrx"
    return name;
}

// Checks all four places that hold names: pages, objects directly on a page, bands and objects in
// bands. Case is ignored, so an existing "memo1" also blocks "Memo1".
bool nameUsed(const Template& report, const QString& name) {
    for (const auto& p : report.pages) {
        if (p.name.compare(name, Qt::CaseInsensitive) == 0)
            return true;
        for (const auto& o : p.objects)
            if (o.name.compare(name, Qt::CaseInsensitive) == 0)
                return true;
        for (const auto& b : p.bands) {
            if (b.name.compare(name, Qt::CaseInsensitive) == 0)
                return true;
            for (const auto& o : b.objects)
                if (o.name.compare(name, Qt::CaseInsensitive) == 0)
                    return true;
        }
    }
    return false;
}

// Changes the first entry that matches in place, keeping its position and the spelling of its
// name; a new entry goes to the end of the list.
void setAttribute(QList<std::pair<QString, QString>>& list, const QString& name,
                  const QString& value) {
    for (auto& a : list)
        if (a.first.compare(name, Qt::CaseInsensitive) == 0) {
            a.second = value;
            return;
        }
    list.append({name, value});
}

// Removes every match, whereas setAttribute changes only the first; an absent name is no error.
void removeAttribute(QList<std::pair<QString, QString>>& list, const QString& name) {
    list.removeIf([&](const auto& a) { return a.first.compare(name, Qt::CaseInsensitive) == 0; });
}

} // namespace

// 96 pixels to an inch of 25.4 mm: 190 mm gives about 718.11 px.
double mmToPixels(double mm) {
    return mm * 96.0 / 25.4;
}

FontSpec defaultFont() {
    FontSpec f;
    f.name = u"Tahoma"_s;
    f.height = DefaultFontHeight;
    f.charset = DefaultCharset;
    return f;
}

// Paper and margins are in millimetres, while bands and objects are in pixels. Width, height and
// size code describe the same A4 sheet, so they have to change together.
ReportPage newPage(const QString& name) {
    ReportPage p;
    p.name = name;
    p.paperWidth = 210;
    p.paperHeight = 297;
    p.paperSize = 9;
    p.landscape = false;
    p.leftMargin = p.rightMargin = p.topMargin = p.bottomMargin = 10;
    return p;
}

// The template starts without bands and data sets, so addBand has to supply a data set name for
// its first data band.
Template newTemplate() {
    Template t;
    t.version = u"4.11.4"_s;
    t.scriptLanguage = u"PascalScript"_s;
    t.scriptText = u"begin\n\nend."_s;
    t.pages.push_back(newPage(u"Page1"_s));
    return t;
}

// Takes paperWidth as it stands and does not look at the landscape flag, so a landscape page must
// already hold its longer side there: 297 mm with margins of 10 leaves 277 mm, about 1046.93 px.
double printableWidth(const ReportPage& page) {
    return mmToPixels(page.paperWidth - page.leftMargin - page.rightMargin);
}

// Counts up from 1 and so fills gaps: with Memo1 and Memo3 present it returns Memo2. The prefix is
// not shortened, so "MemoNazev" leads to "MemoNazev1". Nothing is reserved; a second call before
// the insert returns the same name.
QString uniqueName(const Template& report, const QString& prefix) {
    for (int i = 1;; ++i) {
        const QString name = prefix + QString::number(i);
        if (!nameUsed(report, name))
            return name;
    }
}

// Built on the first call and shared afterwards, so the reference stays valid. This order is for
// offering the kinds; the place on the page comes from printRank.
const QList<BandKind>& bandKinds() {
    static const QList<BandKind> kinds = {
        BandKind::ReportTitle, BandKind::ReportSummary, BandKind::PageHeader,
        BandKind::PageFooter,  BandKind::ColumnHeader,  BandKind::ColumnFooter,
        BandKind::Header,      BandKind::Footer,        BandKind::MasterData,
        BandKind::DetailData,  BandKind::SubdetailData, BandKind::DataBand4,
        BandKind::DataBand5,   BandKind::DataBand6,     BandKind::GroupHeader,
        BandKind::GroupFooter, BandKind::Child,         BandKind::Overlay};
    return kinds;
}

QString bandKindCaption(BandKind kind) {
    switch (kind) {
    case BandKind::ReportTitle:
        return u"Titulek sestavy"_s;
    case BandKind::ReportSummary:
        return u"Souhrn sestavy"_s;
    case BandKind::PageHeader:
        return u"Záhlaví stránky"_s;
    case BandKind::PageFooter:
        return u"Zápatí stránky"_s;
    case BandKind::ColumnHeader:
        return u"Záhlaví sloupce"_s;
    case BandKind::ColumnFooter:
        return u"Zápatí sloupce"_s;
    case BandKind::Header:
        return u"Záhlaví dat"_s;
    case BandKind::Footer:
        return u"Zápatí dat"_s;
    case BandKind::MasterData:
        return u"Hlavní data"_s;
    case BandKind::DetailData:
        return u"Detailní data"_s;
    case BandKind::SubdetailData:
        return u"Poddetailní data"_s;
    case BandKind::DataBand4:
        return u"Data 4. úrovně"_s;
    case BandKind::DataBand5:
        return u"Data 5. úrovně"_s;
    case BandKind::DataBand6:
        return u"Data 6. úrovně"_s;
    case BandKind::GroupHeader:
        return u"Záhlaví skupiny"_s;
    case BandKind::GroupFooter:
        return u"Zápatí skupiny"_s;
    case BandKind::Child:
        return u"Podřízený pás"_s;
    case BandKind::Overlay:
        return u"Překryv"_s;
    }
    return {};
}

// A group header shows its condition in the place where a data band shows its data set, for
// example "MasterData1: frxDBDataset1". With neither set, the name stands alone.
QString bandCaption(const Band& band) {
    QString text = band.name;
    if (isDataBand(band.kind) && !band.dataSetName.isEmpty())
        text += u": "_s + band.dataSetName;
    else if (band.kind == BandKind::GroupHeader && !band.condition.isEmpty())
        text += u": "_s + band.condition;
    return text;
}

// Sorts indexes, not the bands, so storage order and indexes held by callers stay valid. The sort
// is stable: tops of 100, 20 and 100 give 1, 0, 2, with equal tops in storage order.
QList<int> bandsByTop(const ReportPage& page) {
    QList<int> order;
    for (int i = 0; i < int(page.bands.size()); ++i)
        order << i;
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return page.bands[size_t(a)].top < page.bands[size_t(b)].top;
    });
    return order;
}

namespace {

// The order must hold valid indexes; a band left out of it is neither moved nor taken into
// account.
void stackInOrder(ReportPage& page, const QList<int>& order) {
    double bottom = 0;
    for (int i : order) {
        Band& b = page.bands[size_t(i)];
        // Bands move down only, never up, so larger gaps stay. A title at 20 with height 90 ends
        // at 110, and a data band at 100 moves to 130; one at 200 would stay.
        b.top = std::max(b.top, bottom + BandGap);
        bottom = b.top + b.height;
    }
}

} // namespace

void stackBands(ReportPage& page) {
    stackInOrder(page, bandsByTop(page));
}

// Example: a title at 20 with height 40 and master data at 100, and a page header is added. It
// goes between them at 20 + 40 + 20 = 80, ends at 102 and pushes the master data to 122.
int addBand(Template& report, ReportPage& page, BandKind kind) {
    Band b;
    b.kind = kind;
    b.className = bandClassName(kind);
    // The name is chosen before the band is in the page, so the band cannot collide with itself.
    // The page should belong to the report, as only the report's pages are searched.
    b.name = uniqueName(report, bandPrefix(kind));
    b.width = printableWidth(page);
    b.height = kind == BandKind::ReportTitle ? 38 : 22;
    if (isDataBand(kind)) {
        // Takes the first listed data set, or a fixed name when none is listed; useDataSet then
        // adds that name to the list. This changes only the data sets, so the page reference stays
        // valid.
        b.dataSetName =
            report.datasets.empty() ? u"frxDBDataset1"_s : report.datasets.front().dataSetName;
        useDataSet(report, b.dataSetName);
    }
    QList<int> order = bandsByTop(page);
    int at = 0;
    // The <= puts the new band behind those of equal rank. The walk goes by Top and stops at the
    // first higher rank, even if lower ranks follow further down.
    while (at < order.size() && printRank(page.bands[size_t(order[at])].kind) <= printRank(kind))
        ++at;
    b.top = at == 0 ? BandGap
                    : page.bands[size_t(order[at - 1])].top +
                          page.bands[size_t(order[at - 1])].height + BandGap;
    // May move the bands in storage, so references into page.bands taken earlier must not be used
    // after it.
    page.bands.push_back(std::move(b));
    const int index = int(page.bands.size()) - 1;
    // The chosen place is inserted into the order instead of sorting again. If the band above ends
    // at 60 and the next starts at 70, the new one gets Top 80, and a sort by Top would put it
    // behind that next band.
    order.insert(at, index);
    stackInOrder(page, order);
    return index;
}

const QList<NewObject>& newObjectKinds() {
    static const QList<NewObject> kinds = {NewObject::Memo,    NewObject::Line,
                                           NewObject::Shape,   NewObject::Picture,
                                           NewObject::Barcode, NewObject::Chart};
    return kinds;
}

QString newObjectCaption(NewObject kind) {
    switch (kind) {
    case NewObject::Memo:
        return u"Text"_s;
    case NewObject::Line:
        return u"Čára"_s;
    case NewObject::Shape:
        return u"Tvar"_s;
    case NewObject::Picture:
        return u"Obrázek"_s;
    case NewObject::Barcode:
        return u"Čárový kód"_s;
    case NewObject::Chart:
        return u"Graf"_s;
    }
    return {};
}

// Only the size is set here; the position is left to the caller. The report is read just to find a
// free name.
ReportObject makeObject(const Template& report, NewObject kind) {
    ReportObject o;
    o.font = defaultFont();
    o.parentFont = false;
    switch (kind) {
    case NewObject::Memo:
        o.kind = ObjectKind::Memo;
        o.className = u"TfrxMemoView"_s;
        o.name = uniqueName(report, u"Memo"_s);
        o.width = 100;
        o.height = 18;
        break;
    case NewObject::Line:
        o.kind = ObjectKind::Line;
        o.className = u"TfrxLineView"_s;
        o.name = uniqueName(report, u"Line"_s);
        o.width = 100;
        // With no height and only the top side of the frame, the object is a horizontal line.
        o.height = 0;
        o.frame.sides = FrameTop;
        break;
    case NewObject::Shape:
        o.kind = ObjectKind::Shape;
        o.className = u"TfrxShapeView"_s;
        o.name = uniqueName(report, u"Shape"_s);
        o.width = 80;
        o.height = 40;
        break;
    case NewObject::Picture:
        o.kind = ObjectKind::Picture;
        o.className = u"TfrxPictureView"_s;
        o.name = uniqueName(report, u"Picture"_s);
        o.width = 80;
        o.height = 80;
        break;
    case NewObject::Barcode:
        // Barcodes and charts share the Custom kind, so the class name tells them apart and
        // settings such as BarType live in the attribute list.
        o.kind = ObjectKind::Custom;
        o.className = u"TfrxBarCodeView"_s;
        o.name = uniqueName(report, u"BarCode"_s);
        o.width = 120;
        o.height = 48;
        o.attributes = {{u"BarType"_s, u"bcCode39"_s}, {u"Text"_s, u"12345678"_s}};
        break;
    case NewObject::Chart:
        o.kind = ObjectKind::Custom;
        o.className = u"TfrxChartView"_s;
        o.name = uniqueName(report, u"Chart"_s);
        o.width = 300;
        o.height = 180;
        break;
    }
    return o;
}

// For frxDBDataset1 and CENA the text becomes [frxDBDataset1."CENA"]. The report is const here, so
// listing the data set in the template is a separate call of useDataSet.
ReportObject makeFieldMemo(const Template& report, const QString& dataSet, const QString& field) {
    ReportObject o = makeObject(report, NewObject::Memo);
    o.text = u"["_s + dataSet + u".\""_s + field + u"\"]"_s;
    o.dataField = field;
    setObjectDataSet(o, dataSet);
    return o;
}

// Keeps the field and both attributes in step; assigning dataSetName alone would leave the
// attributes with the old name.
void setObjectDataSet(ReportObject& object, const QString& dataSet) {
    object.dataSetName = dataSet;
    // The writer keeps the object's data set only in the attributes it read.
    if (dataSet.isEmpty()) {
        removeAttribute(object.attributes, u"DataSet"_s);
        removeAttribute(object.attributes, u"DataSetName"_s);
    } else {
        setAttribute(object.attributes, u"DataSet"_s, dataSet);
        setAttribute(object.attributes, u"DataSetName"_s, dataSet);
    }
}

// An empty name is ignored, and one that differs only in case counts as listed and keeps its
// spelling. A new entry gets the same name in both of its fields.
void useDataSet(Template& report, const QString& dataSet) {
    if (dataSet.isEmpty())
        return;
    for (const auto& d : report.datasets)
        if (d.dataSetName.compare(dataSet, Qt::CaseInsensitive) == 0)
            return;
    report.datasets.push_back({dataSet, dataSet});
}

// An empty result means either an absent attribute or one with an empty value; the caller cannot
// tell them apart.
QString objectAttribute(const ReportObject& object, const QString& name) {
    for (const auto& a : object.attributes)
        if (a.first.compare(name, Qt::CaseInsensitive) == 0)
            return a.second;
    return {};
}

// Touches the attribute list only. For the data set use setObjectDataSet, which also updates the
// object's field.
void setObjectAttribute(ReportObject& object, const QString& name, const QString& value) {
    if (value.isEmpty())
        removeAttribute(object.attributes, name);
    else
        setAttribute(object.attributes, name, value);
}

// Halves round away from zero: with a step of 4, 302 is 75.5 steps and becomes 304, while 41 is
// 10.25 steps and becomes 40. The step must not be zero.
double snap(double value, double step) {
    return std::round(value / step) * step;
}

// The first rectangle is the anchor and comes out unchanged. The move calls keep the size of a
// rectangle; the set calls keep its top left corner.
QList<QRectF> aligned(const QList<QRectF>& rects, Align how) {
    if (rects.isEmpty())
        return rects;
    const QRectF a = rects.front();
    QList<QRectF> out;
    for (QRectF r : rects) {
        switch (how) {
        case Align::Left:
            r.moveLeft(a.left());
            break;
        case Align::Right:
            r.moveRight(a.right());
            break;
        case Align::Top:
            r.moveTop(a.top());
            break;
        case Align::Bottom:
            r.moveBottom(a.bottom());
            break;
        case Align::HCenter:
            // Matches the centres: an anchor from 0 to 200 has its centre at 100, so a rectangle
            // 100 wide gets its left edge at 50.
            r.moveLeft(a.center().x() - r.width() / 2);
            break;
        case Align::VCenter:
            r.moveTop(a.center().y() - r.height() / 2);
            break;
        case Align::SameWidth:
            r.setWidth(a.width());
            break;
        case Align::SameHeight:
            r.setHeight(a.height());
            break;
        case Align::SameSize:
            r.setSize(a.size());
            break;
        }
        out << r;
    }
    return out;
}

} // namespace engine::designer
