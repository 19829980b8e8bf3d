#include "engine/export/xlsxexport.h"

#include "engine/pages/text.h"
#include "engine/write_error.h"

#include <QFile>
#include <QRegularExpression>

#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

namespace engine {
namespace {

// Positions closer than this (pixels) share a column or a row: memos of one band that are
// meant to line up may differ by a rounding.
constexpr double positionTolerance = 2;
// Digits a double holds exactly; longer numbers (account numbers, codes) stay text.
constexpr int exactDigits = 15;
constexpr qsizetype maxCellText = 32767;

// The number a whole text stands for, when it is one plain number.
std::optional<double> numberOf(const QString& text) {
    static const QRegularExpression plainNumber(u"^-?(?:0|[1-9][0-9]*)(?:[.,][0-9]+)?$"_s);
    const QString t = text.trimmed();
    if (!plainNumber.match(t).hasMatch())
        return std::nullopt;
    const qsizetype digits =
        std::count_if(t.cbegin(), t.cend(), [](QChar c) { return c.isDigit(); });
    if (digits > exactDigits)
        return std::nullopt;
    bool ok = false;
    const double value = QString(t).replace(u',', u'.').toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

// What a memo shows, without its tags.
QString shownText(const PageItem& item, const PreparedPages& pages) {
    const ItemStyle& style = pages.styleAt(item.style);
    return style.htmlTags ? parseHtmlTags(item.text, style.font).text : item.text;
}

bool exported(const PageItem& item) {
    return item.kind == ItemKind::Text && !item.text.isEmpty();
}

// Starts of groups of positions that lie within the tolerance of the group's first one.
std::vector<double> groupStarts(std::vector<double> positions) {
    std::sort(positions.begin(), positions.end());
    std::vector<double> starts;
    for (double p : positions)
        if (starts.empty() || p - starts.back() > positionTolerance)
            starts.push_back(p);
    return starts;
}

// Index of the group a position falls in.
int groupOf(const std::vector<double>& starts, double position) {
    const auto after = std::upper_bound(starts.begin(), starts.end(), position);
    return std::max(0, static_cast<int>(after - starts.begin()) - 1);
}

// The columns of the whole report: the memos' left positions and, per column, the widest memo.
struct Columns {
    std::vector<double> starts;
    std::vector<double> widths; // pixels

    explicit Columns(const PreparedPages& pages) {
        std::vector<double> lefts;
        for (int p = 0; p < pages.count(); ++p)
            for (const PageItem& item : pages.page(p)->items)
                if (exported(item))
                    lefts.push_back(item.x);
        starts = groupStarts(std::move(lefts));
        widths.assign(starts.size(), 0);
        for (int p = 0; p < pages.count(); ++p)
            for (const PageItem& item : pages.page(p)->items)
                if (exported(item)) {
                    double& w = widths[static_cast<size_t>(groupOf(starts, item.x))];
                    w = std::max(w, item.w);
                }
    }

    // A column is as wide as the way to the next one; the last as its widest memo.
    double pixels(size_t column) const {
        return column + 1 < starts.size() ? starts[column + 1] - starts[column] : widths[column];
    }
};

struct WorkbookCloser {
    void operator()(lxw_workbook* workbook) const { workbook_close(workbook); }
};

class SheetWriter {
public:
    SheetWriter(lxw_workbook* workbook, const Columns& columns, int sheetRows)
        : workbook_(workbook), columns_(columns), sheetRows_(sheetRows) {
        wrapped_ = workbook_add_format(workbook);
        format_set_text_wrap(wrapped_);
        format_set_align(wrapped_, LXW_ALIGN_VERTICAL_TOP);
    }

    // The cells of one page, row by row, below the rows written so far.
    void writePage(const PreparedPage& page, const PreparedPages& pages) {
        struct Cell {
            double y;
            int column;
            QString text;
        };
        std::vector<Cell> cells;
        for (const PageItem& item : page.items)
            if (exported(item))
                cells.push_back({item.y, groupOf(columns_.starts, item.x), shownText(item, pages)});
        std::vector<double> tops;
        for (const Cell& c : cells)
            tops.push_back(c.y);
        const std::vector<double> rowStarts = groupStarts(std::move(tops));
        std::stable_sort(cells.begin(), cells.end(), [&](const Cell& a, const Cell& b) {
            const int ra = groupOf(rowStarts, a.y), rb = groupOf(rowStarts, b.y);
            return ra != rb ? ra < rb : a.column < b.column;
        });

        // Memos that land on one cell share it, one line each.
        int pageRow = -1, column = -1;
        QString text;
        for (const Cell& c : cells) {
            const int r = groupOf(rowStarts, c.y);
            if (r == pageRow && c.column == column) {
                text += u'\n' + c.text;
                continue;
            }
            if (pageRow >= 0)
                writeCell(column, text);
            if (r != pageRow)
                nextRow();
            pageRow = r;
            column = c.column;
            text = c.text;
        }
        if (pageRow >= 0)
            writeCell(column, text);
    }

    void finish() { setWidths(); }
    bool wroteSheet() const { return sheet_ != nullptr; }

private:
    void nextRow() {
        ++row_;
        if (sheet_ == nullptr || row_ >= sheetRows_) {
            setWidths();
            const QByteArray name = u"Sheet%1"_s.arg(++sheets_).toUtf8();
            sheet_ = workbook_add_worksheet(workbook_, name.constData());
            row_ = 0;
        }
    }

    void writeCell(int column, const QString& text) {
        if (sheet_ == nullptr || column >= LXW_COL_MAX || text.isEmpty())
            return; // a memo of tags alone shows nothing
        const auto r = static_cast<lxw_row_t>(row_);
        const auto c = static_cast<lxw_col_t>(column);
        if (const std::optional<double> number = numberOf(text)) {
            worksheet_write_number(sheet_, r, c, *number, nullptr);
            return;
        }
        const QByteArray utf8 = text.left(maxCellText).toUtf8();
        worksheet_write_string(sheet_, r, c, utf8.constData(),
                               text.contains(u'\n') ? wrapped_ : nullptr);
    }

    void setWidths() {
        if (sheet_ == nullptr)
            return;
        const size_t count = std::min<size_t>(columns_.starts.size(), LXW_COL_MAX);
        for (size_t c = 0; c < count; ++c) {
            const auto column = static_cast<lxw_col_t>(c);
            worksheet_set_column_pixels(sheet_, column, column,
                                        static_cast<uint32_t>(std::max(1.0, columns_.pixels(c))),
                                        nullptr);
        }
    }

    lxw_workbook* workbook_;
    const Columns& columns_;
    int sheetRows_;
    lxw_worksheet* sheet_ = nullptr;
    lxw_format* wrapped_ = nullptr;
    int sheets_ = 0;
    int row_ = -1; // the row written last on the current sheet
};

// Removes the temporary file unless the export completed.
class TemporaryFile {
public:
    explicit TemporaryFile(const QString& path) : path_(path) {}
    ~TemporaryFile() {
        if (!kept_)
            QFile::remove(path_);
    }
    void keep() { kept_ = true; }

private:
    QString path_;
    bool kept_ = false;
};

} // namespace

void exportXlsx(const PreparedPages& pages, const QString& path, const XlsxOptions& options) {
    const QString temporaryPath = path + u".part"_s;
    const QByteArray name = QFile::encodeName(temporaryPath);
    TemporaryFile temporary(temporaryPath);

    const Columns columns(pages);
    lxw_workbook_options workbookOptions{};
    workbookOptions.constant_memory = LXW_TRUE;
    workbookOptions.use_zip64 = LXW_TRUE;
    lxw_workbook* workbook = workbook_new_opt(name.constData(), &workbookOptions);
    if (workbook == nullptr)
        throw WriteError(path, u"the workbook cannot be created"_s);
    {
        // An error on the way (a page that cannot be read back) still frees the workbook.
        std::unique_ptr<lxw_workbook, WorkbookCloser> guard(workbook);
        SheetWriter writer(workbook, columns, std::max(1, options.sheetRows));
        for (int p = 0; p < pages.count(); ++p)
            writer.writePage(*pages.page(p), pages);
        if (!writer.wroteSheet())
            workbook_add_worksheet(workbook, "Sheet1"); // a workbook needs a sheet
        writer.finish();
        guard.release();
    }
    // Closing writes the file.
    const lxw_error error = workbook_close(workbook);
    if (error != LXW_NO_ERROR)
        throw WriteError(path, QString::fromUtf8(lxw_strerror(error)));
    if (std::rename(name.constData(), QFile::encodeName(path).constData()) != 0)
        throw WriteError(path, QString::fromLocal8Bit(std::strerror(errno)));
    temporary.keep();
}

} // namespace engine
