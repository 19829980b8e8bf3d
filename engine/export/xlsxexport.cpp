#include "engine/export/xlsxexport.h"

#include "engine/pages/text.h"
#include "engine/write_error.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QRegularExpression>

#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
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

// The columns of the whole report. The memos' left positions make groups; the groups with
// the most memos become columns first, and a later group whose memos lie mostly inside a
// column, or that starts within one and spans further, joins it instead of making a spacer.
struct Columns {
    std::vector<double> groupStarts; // every left position group
    std::vector<int> columnOfGroup;  // its column
    std::vector<double> starts;      // of the columns, ascending
    std::vector<double> widths;      // widest memo of each column, pixels

    explicit Columns(const PreparedPages& pages) {
        std::vector<double> lefts;
        for (int p = 0; p < pages.count(); ++p)
            for (const PageItem& item : pages.page(p)->items)
                if (exported(item))
                    lefts.push_back(item.x);
        groupStarts = engine::groupStarts(std::move(lefts));
        const size_t groups = groupStarts.size();
        std::vector<int> count(groups, 0);
        std::vector<double> widest(groups, 0);
        std::vector<std::vector<double>> memoWidths(groups);
        for (int p = 0; p < pages.count(); ++p)
            for (const PageItem& item : pages.page(p)->items)
                if (exported(item)) {
                    const auto g = static_cast<size_t>(groupOf(groupStarts, item.x));
                    ++count[g];
                    widest[g] = std::max(widest[g], item.w);
                    memoWidths[g].push_back(item.w);
                }
        // A group spans what most of its memos span: one title over the page does not make
        // the first column as wide as the page.
        std::vector<double> typical(groups, 0);
        for (size_t g = 0; g < groups; ++g) {
            std::vector<double>& w = memoWidths[g];
            std::nth_element(w.begin(), w.begin() + std::ptrdiff_t(w.size() / 2), w.end());
            typical[g] = w[w.size() / 2];
        }
        std::vector<size_t> order(groups);
        for (size_t g = 0; g < groups; ++g)
            order[g] = g;
        std::stable_sort(order.begin(), order.end(),
                         [&](size_t a, size_t b) { return count[a] > count[b]; });

        struct Accepted {
            double start, width;
        };
        std::vector<Accepted> accepted;
        std::vector<int> acceptedOf(groups, -1);
        for (size_t g : order) {
            const double left = groupStarts[g], right = left + typical[g];
            int best = -1, first = -1;
            double bestOverlap = 0;
            for (size_t c = 0; c < accepted.size(); ++c) {
                const double overlap = std::min(right, accepted[c].start + accepted[c].width) -
                                       std::max(left, accepted[c].start);
                if (overlap <= positionTolerance)
                    continue;
                if (overlap > bestOverlap) {
                    bestOverlap = overlap;
                    best = static_cast<int>(c);
                }
                if (left >= accepted[c].start && left < accepted[c].start + accepted[c].width &&
                    (first < 0 || accepted[c].start < accepted[size_t(first)].start))
                    first = static_cast<int>(c);
            }
            if (best >= 0 && bestOverlap * 2 > typical[g] && typical[g] > 0) {
                acceptedOf[g] = best; // mostly inside a column
            } else if (first >= 0 && right > accepted[size_t(first)].start +
                                                 accepted[size_t(first)].width +
                                                 positionTolerance) {
                acceptedOf[g] = first; // starts inside a column and spans further
            } else {
                acceptedOf[g] = static_cast<int>(accepted.size());
                accepted.push_back({left, typical[g]});
            }
        }
        std::vector<size_t> byStart(accepted.size());
        for (size_t c = 0; c < accepted.size(); ++c)
            byStart[c] = c;
        std::sort(byStart.begin(), byStart.end(),
                  [&](size_t a, size_t b) { return accepted[a].start < accepted[b].start; });
        std::vector<int> rank(accepted.size());
        for (size_t i = 0; i < byStart.size(); ++i) {
            rank[byStart[i]] = static_cast<int>(i);
            starts.push_back(accepted[byStart[i]].start);
            widths.push_back(0);
        }
        columnOfGroup.resize(groups);
        for (size_t g = 0; g < groups; ++g) {
            columnOfGroup[g] = rank[size_t(acceptedOf[g])];
            double& w = widths[size_t(columnOfGroup[g])];
            w = std::max(w, widest[g]);
        }
    }

    int columnOf(double left) const { return columnOfGroup[size_t(groupOf(groupStarts, left))]; }

    // A column is as wide as the way to the next one; the last as its widest memo.
    double pixels(size_t column) const {
        return column + 1 < starts.size() ? starts[column + 1] - starts[column] : widths[column];
    }
};

// A Delphi date picture ("dd.mm.yyyy hh:nn:ss") as Qt reads it: "m" after an hour is minutes,
// "n" is always minutes.
QString qtDateFormat(const QString& picture) {
    QString out;
    bool afterHour = false;
    for (qsizetype i = 0; i < picture.size(); ++i) {
        const QChar c = picture[i];
        const QChar lower = c.toLower();
        if (lower == u'h') {
            afterHour = true;
            out += u'h';
        } else if (lower == u'n') {
            out += u'm';
        } else if (lower == u'm') {
            out += afterHour ? u'm' : u'M';
        } else if (lower == u'd' || lower == u'y' || lower == u's') {
            if (lower != u's')
                afterHour = false;
            out += lower;
        } else if (lower == u'z') {
            out += u'z';
        } else if (c.isLetter()) {
            out += u'\'' + QString(c) + u'\'';
        } else {
            out += c;
        }
    }
    return out;
}

// The same picture as Excel's number format: minutes are "mm" after an hour there.
QString excelDateFormat(const QString& picture) {
    QString out = picture.toLower();
    out.replace(u"nn"_s, u"mm"_s);
    out.replace(u'n', u'm');
    return out;
}

// "%2.2n" and the like as Excel's number format; a picture of FormatFloat as written.
QString excelNumberFormat(const QString& format) {
    static const QRegularExpression printf(u"%[-0-9]*(?:\\.([0-9]+))?([dfgnem])"_s);
    const QRegularExpressionMatch m = printf.match(format);
    if (!format.contains(u'%'))
        return format.isEmpty() ? u"General"_s : format;
    if (!m.hasMatch())
        return u"General"_s;
    const int decimals = m.captured(1).isEmpty() ? 2 : m.captured(1).toInt();
    const QString fraction = decimals > 0 ? u"."_s + QString(decimals, u'0') : QString();
    switch (m.captured(2).at(0).unicode()) {
    case 'd':
        return u"0"_s;
    case 'f':
        return u"0"_s + fraction;
    case 'n':
    case 'm':
        return u"#,##0"_s + fraction;
    case 'e':
        return u"0"_s + fraction + u"E+00"_s;
    default:
        return u"General"_s;
    }
}

} // namespace

std::optional<double> typedValue(const QString& text, const DisplayFormat& format,
                                 QString* excelFormat) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    if (format.kind == FormatKind::Numeric) {
        // Grouping blanks of every kind go; the decimal mark is the format's, else the last
        // of "," and "." (the other one groups).
        QString digits;
        for (QChar c : t)
            if (!c.isSpace() && c != QChar(0x00a0) && c != QChar(0x202f))
                digits += c;
        QChar decimal = format.decimalSeparator.isEmpty() ? QChar() : format.decimalSeparator[0];
        if (decimal.isNull()) {
            const qsizetype comma = digits.lastIndexOf(u','), point = digits.lastIndexOf(u'.');
            decimal = comma > point ? u',' : u'.';
        }
        const QChar group = decimal == u',' ? u'.' : u',';
        digits.remove(group);
        digits.replace(decimal, u'.');
        static const QRegularExpression number(u"^-?[0-9]+(?:\\.[0-9]+)?(?:[eE][-+]?[0-9]+)?$"_s);
        if (!number.match(digits).hasMatch())
            return std::nullopt;
        bool ok = false;
        const double value = digits.toDouble(&ok);
        if (!ok)
            return std::nullopt;
        if (excelFormat)
            *excelFormat = excelNumberFormat(format.formatStr);
        return value;
    }
    if (format.kind == FormatKind::DateTime) {
        const QString picture = format.formatStr.isEmpty() ? u"dd.mm.yyyy"_s : format.formatStr;
        QDateTime when = QDateTime::fromString(t, qtDateFormat(picture));
        if (!when.isValid()) {
            const QDate day = QDate::fromString(t, qtDateFormat(picture));
            if (day.isValid())
                when = QDateTime(day, QTime(0, 0));
        }
        if (!when.isValid())
            return std::nullopt;
        if (excelFormat)
            *excelFormat = excelDateFormat(picture);
        // Days since the spreadsheet's day zero, the time of day as the fraction.
        return double(QDate(1899, 12, 30).daysTo(when.date())) +
               when.time().msecsSinceStartOfDay() / 86400000.0;
    }
    return std::nullopt;
}

namespace {

struct WorkbookCloser {
    void operator()(lxw_workbook* workbook) const { workbook_close(workbook); }
};

class SheetWriter {
public:
    SheetWriter(lxw_workbook* workbook, const Columns& columns, const XlsxOptions& options)
        : workbook_(workbook), columns_(columns), sheetRows_(std::max(1, options.sheetRows)),
          formatOf_(options.formatOf) {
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
            std::optional<DisplayFormat> format;
        };
        std::vector<Cell> cells;
        for (const PageItem& item : page.items)
            if (exported(item))
                cells.push_back({item.y, columns_.columnOf(item.x), shownText(item, pages),
                                 formatOf_ ? formatOf_(item.name) : std::nullopt});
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
        std::optional<DisplayFormat> format;
        for (const Cell& c : cells) {
            const int r = groupOf(rowStarts, c.y);
            if (r == pageRow && c.column == column) {
                text += u'\n' + c.text;
                format.reset(); // several values in one cell are text
                continue;
            }
            if (pageRow >= 0)
                writeCell(column, text, format);
            if (r != pageRow)
                nextRow();
            pageRow = r;
            column = c.column;
            text = c.text;
            format = c.format;
        }
        if (pageRow >= 0)
            writeCell(column, text, format);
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

    void writeCell(int column, const QString& text, const std::optional<DisplayFormat>& format) {
        if (sheet_ == nullptr || column >= LXW_COL_MAX || text.isEmpty())
            return; // a memo of tags alone shows nothing
        const auto r = static_cast<lxw_row_t>(row_);
        const auto c = static_cast<lxw_col_t>(column);
        if (format) {
            QString excel;
            if (const std::optional<double> value = typedValue(text, *format, &excel)) {
                worksheet_write_number(sheet_, r, c, *value, numberFormat(excel));
                return;
            }
        }
        if (const std::optional<double> number = numberOf(text)) {
            worksheet_write_number(sheet_, r, c, *number, nullptr);
            return;
        }
        const QByteArray utf8 = text.left(maxCellText).toUtf8();
        worksheet_write_string(sheet_, r, c, utf8.constData(),
                               text.contains(u'\n') ? wrapped_ : nullptr);
    }

    // One format of the workbook per number format text.
    lxw_format* numberFormat(const QString& excel) {
        if (excel.isEmpty() || excel == u"General")
            return nullptr;
        auto it = numberFormats_.find(excel);
        if (it != numberFormats_.end())
            return it->second;
        lxw_format* f = workbook_add_format(workbook_);
        format_set_num_format(f, excel.toUtf8().constData());
        numberFormats_.emplace(excel, f);
        return f;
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
    std::function<std::optional<DisplayFormat>(const QString&)> formatOf_;
    std::map<QString, lxw_format*> numberFormats_;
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
        SheetWriter writer(workbook, columns, options);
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
