/*
 * Answers lookups on a template held in memory: linear searches by name through pages, bands and
 * table cells, and a mapping from band kind to class name and data level. Name searches ignore
 * letter case and return the first match in page order. The pointers they give out point into the
 * template's own vectors, so adding to or removing from those vectors can leave them dangling.
 */
#include "engine/template/model.h"

namespace engine {

QString bandClassName(BandKind kind) {
    // Indexed by the enum's numeric value, so the names must stay in the exact order of BandKind;
    // a new kind needs its entry at the same place.
    static const char16_t* names[] = {u"TfrxReportTitle", u"TfrxReportSummary", u"TfrxPageHeader",
                                      u"TfrxPageFooter",  u"TfrxColumnHeader",  u"TfrxColumnFooter",
                                      u"TfrxHeader",      u"TfrxFooter",        u"TfrxMasterData",
                                      u"TfrxDetailData",  u"TfrxSubdetailData", u"TfrxDataBand4",
                                      u"TfrxDataBand5",   u"TfrxDataBand6",     u"TfrxGroupHeader",
                                      u"TfrxGroupFooter", u"TfrxChild",         u"TfrxOverlay"};
    return QString::fromUtf16(names[int(kind)]);
}

bool isDataBand(BandKind kind) {
    return dataBandLevel(kind) > 0;
}

int dataBandLevel(BandKind kind) {
    switch (kind) {
    case BandKind::MasterData:
        return 1;
    case BandKind::DetailData:
        return 2;
    case BandKind::SubdetailData:
        return 3;
    case BandKind::DataBand4:
        return 4;
    case BandKind::DataBand5:
        return 5;
    case BandKind::DataBand6:
        return 6;
    default:
        return 0;
    }
}

namespace {

// The object or table cell of that name among `objects`.
ReportObject* findIn(std::vector<ReportObject>& objects, const QString& name) {
    for (auto& o : objects) {
        if (o.name.compare(name, Qt::CaseInsensitive) == 0)
            return &o;
        // An object is tested before its own cells, and its cells before the next object, so the
        // search is depth first.
        if (o.tableCells)
            if (ReportObject* cell = findIn(*o.tableCells, name))
                return cell;
    }
    return nullptr;
}

} // namespace

ReportObject* Template::findObject(const QString& name) {
    for (auto& p : pages) {
        // Objects straight on a page win over objects of the same name in that page's bands.
        if (ReportObject* o = findIn(p.objects, name))
            return o;
        for (auto& b : p.bands)
            if (ReportObject* o = findIn(b.objects, name))
                return o;
    }
    return nullptr;
}

Band* Template::findBand(const QString& name) {
    for (auto& p : pages)
        for (auto& b : p.bands)
            if (b.name.compare(name, Qt::CaseInsensitive) == 0)
                return &b;
    return nullptr;
}

const VariableDef* Template::findVariable(const QString& name) const {
    // Category entries are passed over, so a category never hides a variable of the same name.
    for (const auto& v : variables)
        if (!v.category && v.name.compare(name, Qt::CaseInsensitive) == 0)
            return &v;
    return nullptr;
}

void Template::setVariable(const QString& name, const QString& expression) {
    for (auto& v : variables)
        if (!v.category && v.name.compare(name, Qt::CaseInsensitive) == 0) {
            v.value = expression;
            return;
        }
    // Growing the vector may move its elements, so a pointer obtained earlier from findVariable
    // must not be used after this.
    variables.push_back({name, expression, false});
}

} // namespace engine
