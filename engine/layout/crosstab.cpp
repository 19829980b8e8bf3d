// Cross-tabs: the values of a TfrxDBCrossView (its data set, from the first row) or of a
// TfrxCrossView (what the script added with AddValue since it last printed) summarised by row
// and column keys, then laid out as text items in the looks of the cross-tab's own memos:
//
//   corner          | column headers (one row per column field)  | total header
//   row headers     | cells                                      | row totals
//   total header    | column totals                              | grand total
//
// Keys sort per level (ascending, descending or as they came); equal headers of an outer
// level are drawn once across the keys they span. Columns are as wide as their memo or their
// widest text. The cross-tab grows its band; objects below it move down.

#include "engine/expr/format.h"
#include "engine/layout/layout_p.h"
#include "engine/pages/text.h"

#include <QHash>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace engine {

using expr::Value;
using layout_detail::CrossValues;
using layout_detail::ObjState;
using layout_detail::PendingItem;

namespace layout_detail {

// Nulls are dropped before anything is counted, so count holds the non-null values and a cell that
// got only nulls still gives a null result.
void CrossValues::Cell::add(const Value& v) {
    if (v.isNull())
        return;
    if (count == 0)
        first = v;
    ++count;
    if (v.isNumeric() || v.type() == expr::ValueType::DateTime) {
        const double d = v.type() == expr::ValueType::DateTime ? v.floatValue() : v.toDouble();
        sum += d;
        // One number or date that is not an Int clears this for good; from then on results stay
        // doubles. Texts do not touch it.
        integral = integral && v.type() == expr::ValueType::Int;
        // min and max mean nothing until numbers is set, so the first number replaces them instead
        // of being compared with them.
        min = numbers ? std::min(min, d) : d;
        max = numbers ? std::max(max, d) : d;
        numbers = true;
    }
}

// Joins two cells as if all their values had been added to one, which is what makes totals right
// for every function. Averages show why: a cell with 10 and 20 merged with a cell holding 60 gives
// sum 90 and count 3, so 30, not 37.5, the mean of the two averages.
void CrossValues::Cell::merge(const Cell& c) {
    if (c.count == 0)
        return;
    if (count == 0)
        first = c.first;
    count += c.count;
    sum += c.sum;
    integral = integral && c.integral;
    if (c.numbers) {
        min = numbers ? std::min(min, c.min) : c.min;
        max = numbers ? std::max(max, c.max) : c.max;
        numbers = true;
    }
}

Value CrossValues::Cell::result(int function) const {
    if (count == 0)
        return {};
    auto number = [&](double d) {
        // Whole-number input prints as an Int again. The bound stays just under 2^53 (about
        // 9.007e15), up to which a double holds every integer exactly; larger sums stay doubles.
        return integral && std::abs(d) < 9e15 ? Value(qint64(std::llround(d))) : Value(d);
    };
    switch (function) {
    case 0:
        return first;
    case 2:
        return numbers ? number(min) : first;
    case 3:
        return numbers ? number(max) : first;
    case 4:
        return numbers ? Value(sum / double(count)) : first;
    case 5:
        return Value(count);
    // Function 1 and any unknown number sum up; a cell that holds only texts shows its first one.
    default:
        return numbers ? number(sum) : first;
    }
}

// Each distinct key gets the next free index in order of arrival, and the cell is stored under its
// pair of indexes. Keys are registered even when the value is null, so their headers still appear.
void CrossValues::add(const std::vector<Value>& row, const std::vector<Value>& column,
                      const Value& value) {
    auto index = [](std::vector<std::vector<Value>>& keys, QHash<QString, int>& byId,
                    const std::vector<Value>& key) {
        QString id;
        // Keys are equal when their texts are equal. The separator after each level keeps ("ab",
        // "c") and ("a", "bc") apart.
        for (const Value& v : key)
            id += v.toString() + QChar(0x1F);
        auto it = byId.constFind(id);
        if (it != byId.cend())
            return *it;
        keys.push_back(key);
        return *byId.insert(id, int(keys.size() - 1));
    };
    const int r = index(rows, rowIds, row), c = index(columns, columnIds, column);
    // The row index goes into the high 32 bits and the column into the low ones: row 2, column 3
    // gives 2 * 4294967296 + 3 = 8589934595. cellAt in buildCross must pack the pair the same way.
    cells[qint64(r) << 32 | quint32(c)].add(value);
}

} // namespace layout_detail

namespace {

// Keys in order: level by level, numbers and dates by value, texts as the locale sorts them.
std::vector<int> sortedKeys(const std::vector<std::vector<Value>>& keys,
                            const std::vector<int>& orders) {
    // Only indexes are sorted. The keys must stay where they are, because the cells are addressed
    // by key index.
    std::vector<int> order(keys.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = int(i);
    auto compare = [](const Value& a, const Value& b) {
        const bool na = a.isNumeric() || a.type() == expr::ValueType::DateTime;
        const bool nb = b.isNumeric() || b.type() == expr::ValueType::DateTime;
        // By value only when both sides are numbers or dates, so 9 comes before 10; as texts "10"
        // would come first.
        if (na && nb) {
            const double x = a.type() == expr::ValueType::DateTime ? a.floatValue() : a.toDouble();
            const double y = b.type() == expr::ValueType::DateTime ? b.floatValue() : b.toDouble();
            return x < y ? -1 : x > y ? 1 : 0;
        }
        return QString::localeAwareCompare(a.toString(), b.toString());
    };
    // The sort has to be stable: keys that compare equal on the levels looked at keep their order
    // of arrival.
    std::stable_sort(order.begin(), order.end(), [&](int x, int y) {
        const auto& a = keys[size_t(x)];
        const auto& b = keys[size_t(y)];
        for (size_t l = 0; l < std::min(a.size(), b.size()); ++l) {
            // A level without an order of its own sorts ascending; 1 reverses it, and 2 leaves the
            // level out of the comparison.
            const int sort = l < orders.size() ? orders[l] : 0;
            if (sort == 2)
                continue;
            const int c = compare(a[l], b[l]);
            if (c != 0)
                return sort == 1 ? c > 0 : c < 0;
        }
        return false;
    });
    return order;
}

const ReportObject& memoAt(const std::vector<ReportObject>& memos, size_t i,
                           const ReportObject& fallback) {
    // A missing memo borrows the look of the first one in its list, and only an empty list uses
    // the fallback. The result is a reference that the grid keeps as a pointer, so the list and
    // the fallback must outlive the grid.
    return i < memos.size() ? memos[i] : memos.empty() ? fallback : memos.front();
}

// The width a text takes in a memo: its widest line, its gaps and a pixel of room.
double textWidthIn(const ReportObject& memo, const QString& text) {
    double widest = 0;
    for (double w : breakText(text, memo.font, 0, false, memo.lineSpacing).widths)
        widest = std::max(widest, w);
    // For example, a widest line of 40.2 with gaps of 2 gives 40.2 + 4 + 1 = 45.2, rounded up to
    // 46.
    return std::ceil(widest + 2 * memo.gapX + 1);
}

} // namespace

void Layout::Impl::collectCross(const ReportObject& o, CrossValues& values) {
    if (o.className.compare(u"TfrxDBCrossView"_s, Qt::CaseInsensitive) != 0) {
        // Taking the values out empties the store, so the next print starts afresh. The name is
        // upper-cased just as callCrossMethod does when it stores them.
        values = crossValues.take(o.name.toUpper());
        return;
    }
    const CrossTabSpec& spec = *o.cross;
    DataSource* src = resolveSource(o.dataSetName);
    if (!src) {
        warn(u"%1: no data set %2 for the cross-tab"_s.arg(o.name, o.dataSetName));
        return;
    }
    auto fields = [&](const QStringList& names) {
        std::vector<int> out;
        for (const QString& n : names) {
            // An unknown field stays in the list as -1 and reads as null, so the levels after it
            // keep their places.
            out.push_back(src->fieldIndex(n));
            if (out.back() < 0)
                warn(u"%1: data set %2 has no field %3"_s.arg(o.name, o.dataSetName, n));
        }
        return out;
    };
    const std::vector<int> rowFields = fields(spec.rowFields),
                           columnFields = fields(spec.columnFields),
                           cellFields = fields(spec.cellFields.mid(0, 1));
    if (spec.cellFields.size() > 1)
        warn(u"%1: only the first cell field of the cross-tab is shown"_s.arg(o.name));
    auto read = [&](const std::vector<int>& idx) {
        std::vector<Value> out;
        for (int i : idx)
            out.push_back(i >= 0 ? Value::fromVariant(src->value(i)) : Value());
        return out;
    };
    for (src->first(); !src->eof(); src->next()) {
        checkCancel();
        const std::vector<Value> cell = read(cellFields);
        values.add(read(rowFields), read(columnFields), cell.empty() ? Value() : cell[0]);
    }
    // The loop leaves the source at its end; a band that is running over the same source needs its
    // row back.
    reposition({src});
}

// Works in three steps: fill a grid with texts and memos, derive column widths and row heights
// from it, then turn each visible grid cell into a text item. Sizes must wait for the whole grid,
// since one long text in the last row can widen its column.
void Layout::Impl::buildCross(ObjState& s, const Band& b, bool measureOnly,
                              std::vector<PendingItem>& pending) {
    const ReportObject& o = *s.obj;
    const CrossTabSpec& spec = *o.cross;
    CrossValues values;
    collectCross(o, values);

    ReportObject plain; // the look of a part whose memo the file does not give
    plain.font = o.font;
    plain.frame.sides = 15;
    plain.width = 60;
    plain.height = 18;
    // Without fields there is still one level, so the grid always has a header row and a header
    // column.
    const size_t rowLevels = std::max<qsizetype>(1, spec.rowFields.size());
    const size_t columnLevels = std::max<qsizetype>(1, spec.columnFields.size());
    const int function = spec.cellFunctions.empty() ? 1 : spec.cellFunctions[0];
    // cell memos: per column level (0 the cells, the last the total column), per row level
    auto cellMemo = [&](bool totalColumn, bool totalRow) -> const ReportObject& {
        // The list is read as rows of rowLevels + 1 memos. With two row levels and one column
        // level, the cells use memo 0, the total row 2, the total column 1 * 3 = 3 and the grand
        // total 3 + 2 = 5.
        return memoAt(
            spec.cellMemos,
            (totalColumn ? columnLevels : 0) * (rowLevels + 1) + (totalRow ? rowLevels : 0), plain);
    };
    const std::vector<int> rowOrder = sortedKeys(values.rows, spec.rowSort);
    const std::vector<int> columnOrder = sortedKeys(values.columns, spec.columnSort);
    const bool totalColumn = spec.showColumnTotal && !columnOrder.empty();
    const bool totalRow = spec.showRowTotal && !rowOrder.empty();

    const expr::DisplayFormat format = layout_detail::displayFormatOf(cellMemo(false, false));
    const expr::DisplayFormat* fmt = format.isPlain() ? nullptr : &format;
    auto cellText = [&](const CrossValues::Cell& c) {
        return expr::formatValue(c.result(function), fmt, formatSettings());
    };
    // Keys added by a script may have fewer levels than the cross-tab; the missing ones print
    // empty.
    auto keyText = [](const std::vector<Value>& key, size_t level) {
        return level < key.size() ? key[level].toString() : QString();
    };
    // A row and column that never met give an empty cell, which merges into totals without effect.
    auto cellAt = [&](int r, int c) {
        auto it = values.cells.constFind(qint64(r) << 32 | quint32(c));
        return it == values.cells.cend() ? CrossValues::Cell() : *it;
    };

    // the grid: texts and looks of every cell, row by row; a cell that spans others leaves
    // them without a memo
    struct GridCell {
        QString text;
        const ReportObject* memo = nullptr;
        int colSpan = 1, rowSpan = 1;
    };
    const size_t columns = rowLevels + columnOrder.size() + (totalColumn ? 1 : 0);
    std::vector<std::vector<GridCell>> grid;
    auto addRow = [&] { grid.emplace_back(columns); };
    // The outer levels are compared too, so a "Q1" under 2023 does not join a "Q1" under 2024.
    auto sameUpTo = [&](const std::vector<Value>& a, const std::vector<Value>& b, size_t level) {
        for (size_t k = 0; k <= level; ++k)
            if (keyText(a, k) != keyText(b, k))
                return false;
        return true;
    };
    for (size_t l = 0; l < columnLevels; ++l) {
        addRow();
        auto& row = grid.back();
        if (l == 0 && spec.showCorner) {
            const ReportObject& corner = memoAt(spec.cornerMemos, 3, plain);
            row[0] = {spec.cornerMemos.size() > 3 ? corner.text : spec.rowFields.join(u", "_s),
                      &corner, int(rowLevels), int(columnLevels)};
        }
        const ReportObject& header = memoAt(spec.columnMemos, l, plain);
        size_t open = 0; // the header cell that the next equal key joins
        for (size_t i = 0; i < columnOrder.size(); ++i) {
            const auto& key = values.columns[size_t(columnOrder[i])];
            // The innermost level never joins, as each key needs its own column. Keys (2023, Q1),
            // (2023, Q2), (2024, Q1) give a 2023 header spanning two columns, a 2024 header
            // spanning one, and three headers below.
            if (i > 0 && l + 1 < columnLevels &&
                sameUpTo(key, values.columns[size_t(columnOrder[i - 1])], l)) {
                ++row[rowLevels + open].colSpan;
                continue;
            }
            open = i;
            row[rowLevels + i] = {keyText(key, l), &header};
        }
        if (totalColumn && l == 0) {
            const ReportObject& total = memoAt(spec.columnTotalMemos, 0, plain);
            row[columns - 1] = {spec.columnTotalMemos.empty() ? u"Celkem"_s : total.text, &total, 1,
                                int(columnLevels)};
        }
    }
    std::vector<size_t> openRow(rowLevels, 0); // per level: the row header cell to join
    for (size_t j = 0; j < rowOrder.size(); ++j) {
        addRow();
        const int r = rowOrder[j];
        const auto& key = values.rows[size_t(r)];
        for (size_t l = 0; l < rowLevels; ++l) {
            if (j > 0 && l + 1 < rowLevels &&
                sameUpTo(key, values.rows[size_t(rowOrder[j - 1])], l)) {
                ++grid[openRow[l]][l].rowSpan;
                continue;
            }
            // Kept as a grid index, header rows included, because adding rows can move the grid's
            // storage and would break a reference.
            openRow[l] = grid.size() - 1;
            grid.back()[l] = {keyText(key, l), &memoAt(spec.rowMemos, l, plain)};
        }
        // Totals merge the cells themselves, not their results, so averages, minimums and counts
        // cover the underlying values.
        CrossValues::Cell total;
        for (size_t i = 0; i < columnOrder.size(); ++i) {
            const CrossValues::Cell c = cellAt(r, columnOrder[i]);
            total.merge(c);
            grid.back()[rowLevels + i] = {cellText(c), &cellMemo(false, false)};
        }
        if (totalColumn)
            grid.back()[columns - 1] = {cellText(total), &cellMemo(true, false)};
    }
    if (totalRow) {
        addRow();
        auto& row = grid.back();
        const ReportObject& header = memoAt(spec.rowTotalMemos, 0, plain);
        row[0] = {spec.rowTotalMemos.empty() ? u"Celkem"_s : header.text, &header, int(rowLevels)};
        CrossValues::Cell grand;
        for (size_t i = 0; i < columnOrder.size(); ++i) {
            CrossValues::Cell column;
            // Columns are merged over all rows here, and the grand total is then built from these
            // column cells.
            for (int r : rowOrder)
                column.merge(cellAt(r, columnOrder[i]));
            grand.merge(column);
            row[rowLevels + i] = {cellText(column), &cellMemo(false, true)};
        }
        if (totalColumn)
            row[columns - 1] = {cellText(grand), &cellMemo(true, true)};
    }

    // sizes: a column as wide as its widest memo or text, a row as high as its highest memo
    // (cells that span several take what those give)
    std::vector<double> widths(columns, 0), heights(grid.size(), 0);
    for (size_t y = 0; y < grid.size(); ++y)
        for (size_t x = 0; x < columns; ++x) {
            const GridCell& g = grid[y][x];
            // Positions covered by a spanning cell have no memo and must not affect sizes.
            if (!g.memo)
                continue;
            if (g.rowSpan == 1)
                heights[y] = std::max(heights[y], g.memo->height);
            // A header that spans columns does not widen them; its width is the sum of what the
            // other cells gave.
            if (g.colSpan == 1)
                widths[x] = std::max({widths[x], g.memo->width, textWidthIn(*g.memo, g.text)});
        }
    for (double& h : heights)
        h = std::max(h, 1.0);
    double height = 0;
    for (double h : heights)
        height += h;

    double top = 0;
    bool first = true;
    for (size_t y = 0; y < grid.size(); ++y) {
        double left = 0;
        for (size_t x = 0; x < columns; ++x) {
            const GridCell& g = grid[y][x];
            if (g.memo && g.memo->visible) {
                PendingItem p{&s, PageItem(), o.top + o.height};
                PageItem& it = p.item;
                it.kind = ItemKind::Text;
                it.name = o.name;
                it.tag = o.tag;
                // x includes the band's left edge, while y counts from the top of the band.
                it.x = b.left + o.left + left;
                it.y = o.top + top;
                for (size_t k = x; k < std::min(columns, x + size_t(g.colSpan)); ++k)
                    it.w += widths[k];
                for (size_t k = y; k < std::min(grid.size(), y + size_t(g.rowSpan)); ++k)
                    it.h += heights[k];
                it.text = g.text;
                if (!measureOnly) {
                    ObjState look;
                    look.obj = const_cast<ReportObject*>(g.memo);
                    it.style = styleFor(look, g.memo->font, g.memo->fill);
                }
                // Only the first visible item carries the growth, so it is stated once: six rows
                // of 18 make 108, which in a cross-tab designed 60 high is a growth of 48.
                if (first) // the cross-tab grows from its designed height
                    p.grow = height - o.height;
                first = false;
                pending.push_back(std::move(p));
            }
            // Moves on for hidden and covered cells too, so the later columns stay in line.
            left += widths[x];
        }
        top += heights[y];
    }
}

// Handles a script's AddValue(row, column, cell) and returns false for anything else. The method
// name must arrive in upper case; the object name may be in any case.
bool Layout::Impl::callCrossMethod(const QString& object, const QString& n,
                                   std::span<const Value> args) {
    ReportObject* o = objectsByName.value(object.toUpper());
    if (!o || !o->cross || n != u"ADDVALUE" || args.size() != 3)
        return false;
    auto list = [](const Value& v) {
        // A single value counts as a key of one level; an array gives one level per item.
        return v.type() == expr::ValueType::Array ? v.items() : std::vector<Value>{v};
    };
    const std::vector<Value> cells = list(args[2]);
    // The first call since the last print creates the entry, and later calls add to it until
    // collectCross takes it.
    crossValues[o->name.toUpper()].add(list(args[0]), list(args[1]),
                                       cells.empty() ? Value() : cells[0]);
    return true;
}

} // namespace engine
