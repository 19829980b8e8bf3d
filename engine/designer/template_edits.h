#pragma once
// Edits of a template model that the designer makes: new templates, bands and objects with
// the designer's defaults, unique names, the stacking of bands, alignment of a selection.
// No widgets: the designer's window calls these inside undoable steps.

#include "engine/template/model.h"

#include <QRectF>
#include <QString>
#include <QStringList>

namespace engine::designer {

// The designer's defaults for new templates and objects.
inline constexpr int DefaultFontHeight = -13; // 13 px
inline constexpr int DefaultCharset = 238;    // East European
inline constexpr double BandGap = 20;         // room for a band's caption above it, px
inline constexpr double GridStep = 4;         // px (about 1 mm)

double mmToPixels(double mm);
FontSpec defaultFont(); // Tahoma, 13 px, East European

// An empty template: one A4 portrait page with 10 mm margins, PascalScript.
Template newTemplate();
ReportPage newPage(const QString& name);

// The width of a page's printable area, px.
double printableWidth(const ReportPage& page);

// A name not yet used by any page, band or object of the template: prefix + the lowest free
// number from 1 ("Memo3").
QString uniqueName(const Template& report, const QString& prefix);

// Band kinds in the order they are offered, with their captions.
const QList<BandKind>& bandKinds();
QString bandKindCaption(BandKind kind);
// What a band shows above itself: name and, for data bands, the data set.
QString bandCaption(const Band& band);

// Adds a band of the kind to the page where it prints among the others (titles first,
// footers last) and stacks the bands again; returns its index.
int addBand(Template& report, ReportPage& page, BandKind kind);
// Moves bands down that overlap the band above them (with room for the caption); keeps the
// order of their Top values.
void stackBands(ReportPage& page);
// Band indexes of the page in the order of their Top.
QList<int> bandsByTop(const ReportPage& page);

// The kinds of object the designer can add.
enum class NewObject { Memo, Line, Shape, Picture, Barcode, Chart };
const QList<NewObject>& newObjectKinds();
QString newObjectCaption(NewObject kind);
ReportObject makeObject(const Template& report, NewObject kind);
// A memo bound to a field: text [ds."field"], DataSet and DataField set.
ReportObject makeFieldMemo(const Template& report, const QString& dataSet, const QString& field);
// Sets an object's data set, also in the attributes the file keeps it in.
void setObjectDataSet(ReportObject& object, const QString& dataSet);
// Lists the data set in the template's data sets when it is not there yet.
void useDataSet(Template& report, const QString& dataSet);

double snap(double value, double step = GridStep);

// Aligning a selection to its first object (the anchor) or giving it the anchor's size.
enum class Align { Left, Right, Top, Bottom, HCenter, VCenter, SameWidth, SameHeight, SameSize };
// Rectangles of the selection in one coordinate system; the result keeps the order.
QList<QRectF> aligned(const QList<QRectF>& rects, Align how);

} // namespace engine::designer

namespace engine::designer {

// An attribute of an object as the file keeps it (ignoring letter case); empty when absent.
QString objectAttribute(const ReportObject& object, const QString& name);
// Sets it (an empty value removes it).
void setObjectAttribute(ReportObject& object, const QString& name, const QString& value);

} // namespace engine::designer
