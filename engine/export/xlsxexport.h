#pragma once
// XLSX export of prepared pages (libxlsxwriter, constant memory): one cell per memo, placed by
// position. The memos' left positions over all pages give the columns, their top positions the
// rows; the pages follow one another down the sheet. A memo that does not start at a column
// (a caption aligned to the right of its column, a title over several) goes into the column it
// covers most, or the first of those it spans, rather than into a narrow column of its own.
// A memo whose display format is numeric gives a number however its text is grouped
// ("157 605,50"), one with a date format a date ("01.01.2026"), each with the format as the
// cell's number format. Otherwise a text that is one plain number as a whole ("12", "-3,50",
// "0.25") becomes a number; codes with leading zeros ("007"), space-grouped numbers and anything
// else stay text. Lines, shapes and pictures are left out.

#include "engine/pages/prepared.h"

#include <QString>

#include <functional>
#include <optional>

namespace engine {

// Rows of one sheet; more rows go on to "Sheet2", "Sheet3", ...
constexpr int xlsxSheetRows = 1048576;

struct XlsxOptions {
    int sheetRows = xlsxSheetRows; // tests use fewer
    // The display format of the template object of a memo, by its name; unset or no value:
    // the memo's text decides.
    std::function<std::optional<DisplayFormat>(const QString& objectName)> formatOf;
};

// The value a display format gives the text it printed: a number for a numeric format, days
// since 30.12.1899 (with the time as the fraction) for a date format; none when the text
// does not read so. `excelFormat` is set to the cell's number format.
std::optional<double> typedValue(const QString& text, const DisplayFormat& format,
                                 QString* excelFormat = nullptr);

// Writes the workbook under a temporary name beside path and renames it over path when
// complete. A file that cannot be written throws WriteError (engine/write_error.h).
void exportXlsx(const PreparedPages& pages, const QString& path, const XlsxOptions& options = {});

} // namespace engine
