#pragma once
// The XLS stage of a run: the rows of the XLS query written as a workbook.

#include "prehledy/base/run_context.h"

namespace prehledy {

class Session;

namespace exports {

// The format version of the workbook writer, in the place of the spreadsheet program's version:
// 12 and above write ".xlsx".
constexpr double writerVersion = 16;

// The workbook's file name: xlsPath, or without it the program folder, the report folder's name
// and ".xlsx". A name without ".xlsx" (letter case counts) gets an "x": "prodej.xls" becomes
// "prodej.xlsx".
QString xlsTargetName(const QString& xlsPath, const QString& programFolder,
                      const QString& reportFolderName);

// Writes the rows of the XLS query ("dotaz_xls.sql" of the report folder, else the main
// query's SQL) to the workbook and tells the person where it is (not with /id). A target in use
// is left alone and the person is told it was not saved. The query's SQL errors throw.
void exportXls(Session& session, RunContext& context);

} // namespace exports
} // namespace prehledy
