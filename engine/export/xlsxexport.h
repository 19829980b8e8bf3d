#pragma once
// XLSX export of prepared pages (libxlsxwriter, constant memory): one cell per memo, placed by
// position. The memos' left positions over all pages give the columns, their top positions the
// rows; the pages follow one another down the sheet. A text that is one plain number as a whole
// ("12", "-3,50", "0.25") becomes a number; codes with leading zeros ("007"), space-grouped
// numbers ("1 234,50") and anything else stay text. Lines, shapes and pictures are left out.

#include "engine/pages/prepared.h"

#include <QString>

namespace engine {

// Rows of one sheet; more rows go on to "Sheet2", "Sheet3", ...
constexpr int xlsxSheetRows = 1048576;

struct XlsxOptions {
    int sheetRows = xlsxSheetRows; // tests use fewer
};

// Writes the workbook under a temporary name beside path and renames it over path when
// complete. A file that cannot be written throws WriteError (engine/write_error.h).
void exportXlsx(const PreparedPages& pages, const QString& path, const XlsxOptions& options = {});

} // namespace engine
