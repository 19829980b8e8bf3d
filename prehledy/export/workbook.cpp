/*
 * Writes the rows of an open query to an XLSX file through libxlsxwriter. writeWorkbook() walks
 * the query and counts rows, while SheetWriter places the cells, measures the texts and starts a
 * new sheet when one is full. The library builds the file when the workbook is closed, so the
 * result of closing decides whether the export succeeded. Rows must be written in ascending order,
 * and the widths of a sheet must be applied before the next one begins.
 */
#include "prehledy/export/workbook.h"

#include "prehledy/export/export_error.h"

#include <QDateTime>
#include <QFile>

#include <xlsxwriter.h>

#include <algorithm>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace prehledy::exports {
namespace {

// The longest text a cell holds.
constexpr qsizetype maxCellText = 32767;
// Columns widened to their content: A to Z.
constexpr int fittedColumns = 26;
// The widest column that Excel accepts.
constexpr double maxColumnWidth = 255;

// Used when an exception leaves the writing block; the result of closing is dropped there because
// the exception already reports the failure.
struct WorkbookCloser {
    void operator()(lxw_workbook* workbook) const { workbook_close(workbook); }
};

// An invalid part stays zero, so a time without a date becomes a pure time of day. Milliseconds go
// into the fraction: 5 s and 250 ms give 5.25.
lxw_datetime dateTimeOf(const QDate& date, const QTime& time) {
    lxw_datetime out{};
    if (date.isValid()) {
        out.year = date.year();
        out.month = date.month();
        out.day = date.day();
    }
    if (time.isValid()) {
        out.hour = time.hour();
        out.min = time.minute();
        out.sec = time.second() + time.msec() / 1000.0;
    }
    return out;
}

// Field f goes to column f - 1, because field 0 is left out. The query is held by reference and
// must outlive the writer; sheets and formats belong to the workbook and are freed with it.
class SheetWriter {
public:
    SheetWriter(lxw_workbook* workbook, const db::Query& query)
        : workbook_(workbook), query_(query) {
        dateFormat_ = format(workbook, "d.m.yyyy");
        dateTimeFormat_ = format(workbook, "d.m.yyyy h:mm:ss");
        timeFormat_ = format(workbook, "h:mm:ss");
    }

    void startSheet(int number) {
        // Must come first: it applies the widths of the previous sheet, which are reset below.
        finishSheet();
        const QByteArray name = u"Sheet%1"_s.arg(number).toUtf8();
        sheet_ = workbook_add_worksheet(workbook_, name.constData());
        if (sheet_ == nullptr)
            throw ExportError({u"List %1 nelze přidat do sešitu"_s.arg(QString::fromUtf8(name)),
                               u"Cannot add the sheet %1"_s.arg(QString::fromUtf8(name))});
        // The lower bound keeps a query without fields from turning -1 into a huge size.
        widths_.assign(static_cast<size_t>(std::max(0, query_.fieldCount() - 1)), 0);
        worksheet_freeze_panes(sheet_, 1, 0);
        for (int f = 1; f < query_.fieldCount(); ++f)
            writeText(0, f, query_.field(f).name);
    }

    void writeRow(lxw_row_t row) {
        for (int f = 1; f < query_.fieldCount(); ++f)
            if (!query_.isNull(f))
                writeValue(row, f);
    }

    // Sets the widths measured on the sheet being written.
    void finishSheet() {
        if (sheet_ == nullptr)
            return;
        // For example, 27 characters give a width of 28, and 300 are capped at 255. Columns after
        // the 26th keep the default width.
        const int count = std::min(static_cast<int>(widths_.size()), fittedColumns);
        for (int c = 0; c < count; ++c)
            if (widths_[c] > 0)
                worksheet_set_column(sheet_, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c),
                                     std::min(maxColumnWidth, widths_[c] + 1.0), nullptr);
        sheet_ = nullptr;
    }

private:
    static lxw_format* format(lxw_workbook* workbook, const char* numberFormat) {
        lxw_format* f = workbook_add_format(workbook);
        format_set_num_format(f, numberFormat);
        return f;
    }

    void measure(int field, qsizetype characters) {
        double& width = widths_[static_cast<size_t>(field - 1)];
        width = std::max(width, static_cast<double>(characters));
    }

    void writeText(lxw_row_t row, int field, const QString& text) {
        // The longest line counts for the width (counted in place: this runs for every cell).
        qsizetype longest = 0, start = 0;
        for (qsizetype end; (end = text.indexOf(u'\n', start)) >= 0; start = end + 1)
            longest = std::max(longest, end - start);
        // Covers the text after the last line break, or all of it if there is none: "ab\ncdef"
        // gives 2 in the loop and 4 here.
        longest = std::max(longest, text.size() - start);
        measure(field, longest);
        // The library rejects longer strings, so the text is cut and its beginning kept.
        const QByteArray utf8 = text.left(maxCellText).toUtf8();
        worksheet_write_string(sheet_, row, static_cast<lxw_col_t>(field - 1), utf8.constData(),
                               nullptr);
    }

    void writeDateTime(lxw_row_t row, int field, lxw_datetime value, lxw_format* format,
                       qsizetype shownLength) {
        measure(field, shownLength);
        worksheet_write_datetime(sheet_, row, static_cast<lxw_col_t>(field - 1), &value, format);
    }

    // A case that returns has written a typed cell; one that breaks falls through to the text at
    // the end. NULL fields never get here, as writeRow() skips them.
    void writeValue(lxw_row_t row, int field) {
        const lxw_col_t column = static_cast<lxw_col_t>(field - 1);
        const QVariant value = query_.value(field);
        switch (query_.field(field).kind) {
        case db::FieldKind::Integer:
        case db::FieldKind::Float:
        case db::FieldKind::Decimal:
        case db::FieldKind::Bit:
            measure(field, query_.text(field).size());
            worksheet_write_number(sheet_, row, column, value.toDouble(), nullptr);
            return;
        case db::FieldKind::Date:
            if (value.isNull())
                break; // a zero date: its text
            // The lengths passed here and below fit the longest form of each format: 10 for
            // 31.12.2011, 19 with a time, 8 for 14:30:00.
            writeDateTime(row, field, dateTimeOf(value.toDate(), QTime()), dateFormat_, 10);
            return;
        case db::FieldKind::DateTime: {
            if (value.isNull())
                break;
            const QDateTime at = value.toDateTime();
            writeDateTime(row, field, dateTimeOf(at.date(), at.time()), dateTimeFormat_, 19);
            return;
        }
        case db::FieldKind::Time:
            if (!value.toTime().isValid())
                break; // outside a day: its text
            writeDateTime(row, field, dateTimeOf(QDate(), value.toTime()), timeFormat_, 8);
            return;
        default:
            break;
        }
        writeText(row, field, query_.text(field));
    }

    lxw_workbook* workbook_;
    const db::Query& query_;
    lxw_worksheet* sheet_ = nullptr;
    lxw_format* dateFormat_ = nullptr;
    lxw_format* dateTimeFormat_ = nullptr;
    lxw_format* timeFormat_ = nullptr;
    std::vector<double> widths_; // characters, per data column
};

// The writer's reason for a failed close in the run's language; the library has English texts
// only, so the Czech wording names the cases a person can mend and quotes the rest.
QString writerReason(lxw_error error, bool english) {
    const QString library = QString::fromUtf8(lxw_strerror(error));
    if (english)
        return library;
    switch (error) {
    case LXW_ERROR_MEMORY_MALLOC_FAILED:
        return u"nedostatek paměti"_s;
    case LXW_ERROR_CREATING_XLSX_FILE:
        return u"soubor nelze vytvořit (složka chybí nebo do ní nelze zapisovat)"_s;
    case LXW_ERROR_CREATING_TMPFILE:
    case LXW_ERROR_READING_TMPFILE:
        return u"pomocný soubor v dočasné složce nelze vytvořit nebo přečíst"_s;
    case LXW_ERROR_ZIP_FILE_OPERATION:
    case LXW_ERROR_ZIP_FILE_ADD:
    case LXW_ERROR_ZIP_CLOSE:
        return u"zápis do souboru selhal (plný disk?)"_s;
    default:
        return u"chyba zapisovače sešitů (%1)"_s.arg(library);
    }
}

} // namespace

WorkbookSummary writeWorkbook(db::Query& query, const QString& path, qint64 sheetRows) {
    lxw_workbook_options options{};
    // Just the current row is kept in memory, so an earlier row cannot be changed later. ZIP64
    // allows a file to pass 4 GB.
    options.constant_memory = LXW_TRUE;
    options.use_zip64 = LXW_TRUE;
    const QByteArray name = QFile::encodeName(path);
    lxw_workbook* workbook = workbook_new_opt(name.constData(), &options);
    if (workbook == nullptr)
        throw ExportError({u"Sešit %1 nelze vytvořit (nedostatek paměti)"_s.arg(path),
                           u"Cannot create the workbook %1 (out of memory)"_s.arg(path)},
                          common::Place::inFile(path));

    WorkbookSummary summary;
    {
        // Closing writes the file; an error on the way still closes (and frees) the workbook.
        std::unique_ptr<lxw_workbook, WorkbookCloser> guard(workbook);
        SheetWriter writer(workbook, query);
        writer.startSheet(++summary.sheets);
        qint64 row = 1;
        for (query.first(); !query.eof(); query.next()) {
            // Tested before writing, so a sheet that is exactly full is not followed by an empty
            // one. With sheetRows 3, rows 1 and 2 are written and the next opens a sheet. An empty
            // query still gives one sheet with titles.
            if (row == sheetRows) {
                writer.startSheet(++summary.sheets);
                row = 1;
            }
            writer.writeRow(static_cast<lxw_row_t>(row++));
            ++summary.rows;
        }
        writer.finishSheet();
        // From here the close below is the only one; without the release the workbook would be
        // closed twice.
        guard.release();
    }
    const lxw_error error = workbook_close(workbook);
    if (error != LXW_NO_ERROR)
        throw ExportError(
            {u"Sešit %1 nelze zapsat: %2"_s.arg(path, writerReason(error, false)),
             u"Cannot write the workbook %1: %2"_s.arg(path, writerReason(error, true))},
            common::Place::inFile(path));
    return summary;
}

} // namespace prehledy::exports
