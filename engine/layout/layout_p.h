#pragma once
// The inside of Layout, shared by the files that implement it. Internal to the layout module:
// nothing outside engine/layout includes this header.
//
// Who does what:
//   setup.cpp         template -> band states: pairing of bands, compiled texts, aggregates, script
//   scriptobjects.cpp the names and members that expressions and the script see (expr::Context)
//   properties.cpp    the published properties of objects and bands; events of the preview
//   bands.cpp         one band -> items at y = 0: texts, stretching, splitting a band at a cut
//   pagination.cpp    placing bands on pages: page and column breaks, kept blocks, page bands
//   databands.cpp     data bands over their rows: headers, groups, details, footers, totals
//   layout.cpp        the passes over the whole report and the public Layout
//
// Ownership: Impl owns its copy of the template; every Band, ReportObject and ReportPage pointer
// below points into that copy, which never changes shape (only properties) after set-up, so the
// pointers stay valid for the life of Impl. Band states are owned by their PageState, page
// states by Impl. Data sources belong to the caller (LayoutEnvironment::sources).

#include "engine/expr/context.h"
#include "engine/expr/error.h"
#include "engine/expr/expression.h"
#include "engine/expr/format.h"
#include "engine/layout/layout.h"
#include "engine/pages/prepared.h"
#include "engine/script/script.h"

#include <QSet>

#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace engine {

struct CustomObjectHandler;

namespace layout_detail {

using expr::Value;

struct ObjState {
    ReportObject* obj = nullptr;
    expr::MemoText memo;
    bool compiled = false;
    bool singleExpr = false; // the text is one [expression] and nothing else
    // The text as compiled from the template: its aggregates are counted, so it stays alive
    // while the script sets other texts, and a new pass goes back to it.
    expr::MemoText original;
    bool originalCompiled = false;
    QString originalText; // the text `original` was compiled from
    expr::DisplayFormat format;
    std::vector<expr::Expression> highlightConditions;
    expr::Expression checkExpression;
    // the style of the last item, reused while the look stays the same
    int style = -1;
    ItemStyle styleValue;
};

struct BandState;

struct Group {
    BandState* header = nullptr;
    BandState* footer = nullptr;
    expr::Expression condition;
    Value value;
};

struct BandState {
    Band* band = nullptr;
    std::vector<ObjState> objs;
    BandState* child = nullptr;
    // data bands
    BandState* header = nullptr;
    BandState* footer = nullptr;
    std::vector<Group> groups; // outermost first
    std::vector<BandState*> details;
    DataSource* source = nullptr;
    expr::Expression filter;
    int line = 0;
    int cursor = 0; // rows the source has moved past since first()
    // band columns: the next cell of the current line, its top, height and page
    int column = 0;
    double lineTop = 0, lineHeight = 0;
    int linePage = 0;
    BandState* owner = nullptr; // for headers, footers and group bands: their data band
};

struct Accumulator {
    const expr::AggregateCall* call = nullptr;
    BandState* dataBand = nullptr;
    BandState* owner = nullptr;
    double sum = 0;
    qint64 count = 0;
    Value min, max;
    bool any = false;
    bool integral = true;

    void reset() {
        sum = 0;
        count = 0;
        min = max = Value();
        any = false;
        integral = true;
    }
};

struct PageState {
    ReportPage* page = nullptr;
    std::vector<std::unique_ptr<BandState>> bands;
    std::vector<BandState*> masters; // top-level data bands in order
    BandState* title = nullptr;
    BandState* summary = nullptr;
    BandState* pageHeader = nullptr;
    BandState* pageFooter = nullptr;
    BandState* columnHeader = nullptr;
    BandState* columnFooter = nullptr;
    BandState* overlay = nullptr;
    std::vector<ObjState> pageObjects;
    // Vertical data bands: their rows repeat the objects of horizontal bands in their columns.
    std::vector<Band*> verticalBands;
    double width = 0, height = 0; // px
    double left = 0, top = 0, right = 0, bottom = 0;
};

struct BuiltBand {
    double height = 0;
    std::vector<PageItem> items; // y relative to the band top
};

// An item of a band being built, before the band's stretching moves and sizes it.
struct PendingItem {
    ObjState* s;
    PageItem item;
    double designBottom;
    double grow = 0;
};

// Bands of a page being paired up in their order on the page (see Impl::pairBands).
struct BandPairing {
    std::vector<BandState*> stack; // open data bands, outermost first
    std::vector<BandState*> pendingGroups;
    BandState* pendingHeader = nullptr;
};

struct RowCursor; // the rows of a running data band (databands.cpp)

// The values of a cross-tab by row key and column key (crosstab.cpp).
struct CrossValues {
    struct Cell {
        Value first;
        qint64 count = 0;
        double sum = 0, min = 0, max = 0;
        bool numbers = false, integral = true;
        void add(const Value& v);
        void merge(const Cell& c);
        Value result(int function) const; // the cross-tab's cell function (CrossTabSpec)
    };
    std::vector<std::vector<Value>> rows, columns; // keys in the order they came
    QHash<QString, int> rowIds, columnIds;
    QHash<qint64, Cell> cells; // row << 32 | column
    void add(const std::vector<Value>& row, const std::vector<Value>& column, const Value& value);
};

// The display format of a memo as the expressions apply it.
expr::DisplayFormat displayFormatOf(const ReportObject& o);

class Cancelled {};

} // namespace layout_detail

struct Layout::Impl : public expr::Context {
    using ObjState = layout_detail::ObjState;
    using Group = layout_detail::Group;
    using BandState = layout_detail::BandState;
    using Accumulator = layout_detail::Accumulator;
    using PageState = layout_detail::PageState;
    using BuiltBand = layout_detail::BuiltBand;
    using PendingItem = layout_detail::PendingItem;
    using BandPairing = layout_detail::BandPairing;
    using RowCursor = layout_detail::RowCursor;
    using CrossValues = layout_detail::CrossValues;
    using Value = expr::Value;

    Template tpl;
    LayoutEnvironment env;
    QStringList warningList;
    QSet<QString> warned;

    std::vector<std::unique_ptr<PageState>> pageStates;
    std::vector<DataSource*> sourceList;
    QHash<QString, int> sourceIndex;             // upper name -> index in sourceList
    QHash<QString, BandState*> bandsByName;      // upper
    QHash<QString, ReportObject*> objectsByName; // upper
    QHash<QString, ObjState*> objStates;         // upper
    std::vector<Accumulator> accumulators;
    std::vector<BandState*> running;          // data bands being iterated, outermost first
    QHash<QString, PageState*> subPageStates; // upper page name -> pages that subreports print
    double subX = 0;                          // left of the subreport being printed
    int subDepth = 0;
    // The block kept on one page (KeepTogether): who keeps it, its first item and top.
    struct Keep {
        const void* owner = nullptr;
        size_t item = 0;
        double y = 0;
        int page = 0;
        size_t headers = 0; // reprinted headers before the block; later ones move with it
        // page totals (page and column footer aggregates) as they were before the block
        std::vector<std::pair<size_t, Accumulator>> pageTotals;
    } keep;

    std::optional<script::Script> script;
    std::unique_ptr<script::ScriptScope> scope; // refers to *script and *this
    QSet<QString> missingHandlers;
    QHash<QString, QByteArray> linkedPictures; // picture files by path; empty: not a picture
    QHash<QString, CrossValues> crossValues;   // what the script added to cross-tabs (upper name)

    // run state
    PreparedPages* out = nullptr;
    bool finalPass = true;
    int totalPages = 0;
    int pageNo = 0;
    int pagesStarted = 0;
    int area = 0;       // counts pages and page columns begun: where a position belongs
    int pageColumn = 0; // page columns: the column being filled, and where columns begin
    double columnStart = 0;
    PageState* ps = nullptr;
    PreparedPage cur;
    bool pageOpen = false;
    double curY = 0;
    double contentTop = 0; // curY after page header and reprinted headers
    double keepTop = 0;    // the same without the report title: the top a new page gives
    double bottomLimit = 0;
    BandState* currentData = nullptr;
    std::vector<BandState*> reprintHeaders;
    const ReportObject* currentMemo = nullptr;
    Value currentValue;
    bool inPageBreak = false;
    bool inObjectEvent = false; // an event of the preview runs: no band prints
    bool titlePending = false;
    const PreparedPages* stylesOwner = nullptr; // the pages that ObjState::style indexes

    Impl(const Template& t, LayoutEnvironment e) : tpl(t), env(std::move(e)) {}

    void warn(const QString& text) {
        if (!warned.contains(text)) {
            warned.insert(text);
            warningList << text;
        }
    }

    expr::Context& evalContext() { return scope ? static_cast<expr::Context&>(*scope) : *this; }

    // ---- set-up (setup.cpp) --------------------------------------------------------------------

    void buildAcross(const Band& v, const std::vector<ObjState*>& objects, const Band& b,
                     bool measureOnly, std::vector<PendingItem>& pending);
    DataSource* resolveSource(const QString& name);
    void setupSources();
    void compileObject(ObjState& s, const QString& where);
    void compileMemo(ObjState& s, const QString& where);
    void setupPage(ReportPage& page);
    void setPageGeometry(PageState& p);
    void createBandStates(PageState& p);
    QSet<BandState*> linkChildBands(PageState& p);
    void pairBands(PageState& p, const QSet<BandState*>& children);
    void attachFooter(PageState& p, BandPairing& pairing, BandState* bs);
    void attachGroupFooter(PageState& p, BandPairing& pairing, BandState* bs);
    void openDataBand(PageState& p, BandPairing& pairing, BandState* bs, int level);
    BandState* defaultAggregateBand(PageState& p, BandState* owner);
    void setupSubreports();
    void setupAggregates();
    void setupScript();

    // ---- the script's objects (scriptobjects.cpp) ----------------------------------------------

    // Runs an event handler of the script; most objects have none, so that case stays inline.
    void runHandler(const QString& handler, const QString& sender) {
        if (!handler.isEmpty())
            callHandler(handler, sender);
    }
    void callHandler(const QString& handler, const QString& sender);
    Value field(const expr::FieldRef& ref) override;
    Value systemVariable(expr::SystemVariable v) override;
    QDateTime now() const override;
    Value aggregate(const expr::AggregateCall& call) override;
    bool lookup(const expr::NameRef& name, Value& out) override;
    bool callFunction(const expr::FunctionRef& fn, std::span<const Value> args,
                      Value& out) override;
    void setVariable(const QString& name, const Value& value) override;
    Value getMember(const Value& object, const QString& name) override;
    void setMember(const Value& object, const QString& name, const Value& value) override;
    bool callMethod(const Value& object, const QString& name, std::span<const Value> args,
                    Value& out) override;
    Value getIndexed(const Value& object, std::span<const Value> index) override;
    void setIndexed(const Value& object, std::span<const Value> index, const Value& value) override;
    Value engineMember(const QString& n, const QString& name);
    Value dataSetMember(const QString& dataSet, const QString& n, const QString& name);
    bool objectMember(ReportObject* o, const QString& sub, const QString& n, const QString& name,
                      Value& out);
    bool setObjectMember(ReportObject* o, const QString& sub, const QString& n, const QString& name,
                         const Value& value);
    void setText(ReportObject* o, const QString& text);
    // the published properties of objects and bands (properties.cpp)
    struct ObjectProperty;
    struct BandProperty;
    static const ObjectProperty* objectProperty(QStringView path);
    static const BandProperty* bandProperty(QStringView path);
    void refreshFormat(ReportObject& o);
    void setChildBand(BandState& b, const Value& v);
    bool bandMember(BandState& b, const QString& n, Value& out);
    bool setBandMember(BandState& b, const QString& n, const Value& value);
    bool callObjectMethod(ReportObject* o, const QString& sub, const QString& n,
                          std::span<const Value> args, Value& out);
    bool objectConstant(const QString& upper, Value& out);
    // chart series built by the script (chartscript.cpp)
    bool chartConstant(const QString& upper, Value& out);
    bool chartMember(ReportObject* o, const QString& sub, const QString& n, const QString& name,
                     Value& out);
    bool setChartMember(ReportObject* o, const QString& sub, const QString& name,
                        const Value& value);
    bool callChartMethod(const QString& object, const QString& n, std::span<const Value> args);
    Value chartItem(const Value& object, std::span<const Value> index, bool& found);
    void runDialogs();
    int showDialog(dialog::DialogPage& page);
    // events of page objects in the preview (properties.cpp)
    QStringList eventHandlers(Layout::ObjectEvent event, const ReportObject& o) const;
    bool objectEvent(Layout::ObjectEvent event, PreparedPages& pages, PageItem& item);
    void detachSources();

    // ---- building bands (bands.cpp) -----------------------------------------------------------

    int styleFor(ObjState& os, const FontSpec& font, const QColor& fill);
    QString memoText(ObjState& s, bool& ok);
    QByteArray fieldPicture(const ReportObject& o);
    QByteArray filePicture(const ReportObject& o);
    QByteArray prepareCustom(const CustomObjectHandler& handler, const ReportObject& o);
    void reposition(const std::vector<DataSource*>& moved);
    BuiltBand buildBand(BandState& bs, bool measureOnly);
    bool buildItem(ObjState& s, const Band& b, bool measureOnly, PendingItem& p);
    void buildMemo(ObjState& s, const Band& b, bool measureOnly, PendingItem& p);
    void applyHighlight(ObjState& s, FontSpec& font, QColor& fill);
    bool checkBoxValue(ObjState& s);
    void stretchBand(const Band& b, std::vector<PendingItem>& pending, BuiltBand& built);
    // cross-tabs (crosstab.cpp)
    void collectCross(const ReportObject& o, CrossValues& values);
    void buildCross(ObjState& s, const Band& b, bool measureOnly,
                    std::vector<PendingItem>& pending);
    bool callCrossMethod(const QString& object, const QString& n, std::span<const Value> args);
    BuiltBand splitBand(BuiltBand& built, double limit);

    // ---- pages and breaks (pagination.cpp) ----------------------------------------------------

    void place(BuiltBand& built, double y, double dx = 0);
    void afterPrint(BandState& bs);
    bool isPageBand(const BandState& bs) const;
    bool printChain(BandState* bs);
    bool printCell(BandState& bs, BuiltBand& built);
    void checkCancel() {
        if (env.cancel && env.cancel->load())
            throw layout_detail::Cancelled();
    }
    void startPage();
    void continueSheet();
    bool nextColumn();
    double columnX() const;
    void finishPage(bool last);
    void printPageObjects();
    void newPage(bool orColumn = false);
    Keep keepHere(const void* owner);
    bool startKeeping(const void* owner);
    void stopKeeping(const void* owner);
    void scriptNewPage() {
        if (inObjectEvent)
            throw expr::Error(u"Engine.NewPage: the pages are prepared already"_s);
        newPage();
    }

    // ---- data bands and groups (databands.cpp) -----------------------------------------------

    bool detailHasRows(BandState& d);
    bool rowPrints(BandState& d);
    bool rowPasses(BandState& d);
    Value evalCondition(Group& g);
    void printGroupHeader(Group& g);
    void printGroupFooter(Group& g);
    void runDataBand(BandState& d);
    void printRow(BandState& d, bool first, bool keepingHeader, Keep& lastRow);
    void breakGroups(BandState& d, RowCursor& rows);
    void closeDataBand(BandState& d, RowCursor& rows, const Keep& lastRow);
    void printSubreports(BandState& bs, double bandTop);
    void accumulate(BandState* dataBand);
    void resetAccumulators(BandState* owner);

    // ---- passes (layout.cpp) ------------------------------------------------------------------

    bool run(PreparedPages& pages);
    void runMain();
    void runPass();
    bool usesTotalPages() const;
    void restoreTemplate(const Template& pristine);
    void restoreObject(ReportObject& o, const ReportObject& s);
};

} // namespace engine
