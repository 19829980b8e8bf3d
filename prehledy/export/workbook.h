#pragma once
// The rows of a query written as an XLSX workbook (libxlsxwriter, constant memory: every row is
// written once, in order). The first field is left out; row 1 holds the field titles, frozen;
// numbers are numbers, dates and date-times dates in a Czech display format, NULL an empty
// cell. The first 26 columns are widened to their content, measured while writing.

#include "db/query.h"

#include <QString>

namespace prehledy::exports {

// The rows of one sheet, its title row included.
constexpr qint64 rowsPerSheet = 1048576;

struct WorkbookSummary {
    int sheets = 0;
    qint64 rows = 0; // data rows written
};

// Writes every row of the open query (from the first) to path; more rows than a sheet holds go
// on to "Sheet2", "Sheet3", ... each with its title row. sheetRows: rows per sheet (tests use
// fewer). Throws ExportError when the file cannot be written.
WorkbookSummary writeWorkbook(db::Query& query, const QString& path,
                              qint64 sheetRows = rowsPerSheet);

} // namespace prehledy::exports
