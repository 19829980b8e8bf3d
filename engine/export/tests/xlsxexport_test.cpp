/*
 * Exports small reports built in memory to xlsx and reads the workbooks back with openpyxl in a
 * separate Python process, so the result is judged by another reader. Most tests take the same
 * way: a template made of bands, a data source, prepare(), exportXlsx() into a temporary folder,
 * then a comparison of the printed cells. They cover the typing of cells, column positions and
 * widths, the split into sheets and a target that cannot be written. The last test calls
 * typedValue() directly, without a workbook.
 */
#include "engine/export/xlsxexport.h"
#include "engine/report.h"
#include "engine/tests/helpers.h"
#include "engine/write_error.h"

#include <QDate>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

using namespace engine;
using namespace enginetest;

namespace {

// Runs a script of the system's Python (where the distribution's openpyxl is); its output and
// error output.
QString python(const QString& script, const QString& argument) {
    QProcess process;
    const QString system = u"/usr/bin/python3"_s;
    // After -c the script finds the argument as sys.argv[1]. A Python error is printed to the
    // error output and so becomes part of the returned text, where the comparison shows it.
    process.start(QFile::exists(system) ? system : u"python3"_s, {u"-c"_s, script, argument});
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
}

// The workbook as openpyxl reads it: per sheet its name, then per row the cells as type:value
// (None for an empty cell).
QString readWorkbook(const QString& path) {
    // Each row is printed over the sheet's full width, so a cell that was not written still
    // appears as None and a shifted column is noticed.
    return python(u"import sys, openpyxl\n"
                  u"wb = openpyxl.load_workbook(sys.argv[1])\n"
                  u"for ws in wb.worksheets:\n"
                  u"  print('sheet', ws.title)\n"
                  u"  for row in ws.iter_rows(values_only=True):\n"
                  u"    print(' | '.join('None' if v is None else type(v).__name__ + ':' + str(v) "
                  u"for v in row))\n"_s,
                  path);
}

// The widths of columns A to C.
QString columnWidths(const QString& path) {
    return python(u"import sys, openpyxl\n"
                  u"d = openpyxl.load_workbook(sys.argv[1]).active.column_dimensions\n"
                  u"print(d['A'].width, d['B'].width, d['C'].width)\n"_s,
                  path);
}

// A list of code, name and amount under a title and column captions, the page number in the
// page footer.
void prepareList(Report& report, MemoryDataSource& data) {
    // The memos start at 0, 100 and 400 and are 100, 300 and 100 wide, the same in captions and
    // data, which gives three columns. The title spans all three but belongs to the first, where
    // it starts.
    const QString bands =
        band(u"ReportTitle"_s, u"T"_s, 30, memo(u"Titul"_s, u"Přehled dodávek"_s, 0, 0, 500, 30)) +
        band(u"PageHeader"_s, u"PH"_s, 20,
             memo(u"H1"_s, u"Kód"_s, 0, 0, 100, 20) + memo(u"H2"_s, u"Název"_s, 0, 100, 300, 20) +
                 memo(u"H3"_s, u"Částka"_s, 0, 400, 100, 20),
             {}, 40) +
        band(u"MasterData"_s, u"MD"_s, 20,
             memo(u"Kod"_s, u"[ds.\"kod\"]"_s, 0, 0, 100, 20) +
                 memo(u"Nazev"_s, u"[ds.\"nazev\"]"_s, 0, 100, 300, 20) +
                 memo(u"Castka"_s, u"[ds.\"castka\"]"_s, 0, 400, 100, 20),
             u"DataSetName=\"ds\""_s, 80) +
        band(u"PageFooter"_s, u"PF"_s, 20, memo(u"Pg"_s, u"Strana [Page#]"_s, 0, 0, 200, 20), {},
             120);
    report.loadFromData(templateXml(bands));
    // The report is given the address of data, so data has to stay alive while the report is
    // prepared.
    report.setDataSource(u"ds"_s, &data);
    ASSERT_TRUE(report.prepare());
}

TEST(ExportXlsx, OneCellPerMemoByPositionWithPlainNumbersAsNumbers) {
    // The amounts go in as text and have no display format, so the exporter can judge only by how
    // they look. shown is the memo's text and cell what openpyxl must report: a comma or a point
    // may separate decimals, while a plus sign, an exponent or a unit keeps the cell text.
    const struct {
        const char16_t* shown;
        const char16_t* cell;
    } cases[] = {
        {u"12", u"int:12"},
        {u"-3,50", u"float:-3.5"},
        {u"0.25", u"float:0.25"},
        {u"0", u"int:0"},
        {u"007", u"str:007"},                               // a code keeps its zeros
        {u"1 234,50", u"str:1 234,50"},                     // space-grouped
        {u"123456789012345678", u"str:123456789012345678"}, // more digits than a double holds
        {u"1e5", u"str:1e5"},
        {u"12 ks", u"str:12 ks"},
        {u"+5", u"str:+5"},
        {u"", u"None"},
    };
    MemoryDataSource data({u"kod"_s, u"nazev"_s, u"castka"_s});
    int row = 0;
    // The codes run from 01 to 011, and their leading zero has to survive as text. The names
    // contain &, < and >, which have to be escaped in the workbook's XML.
    for (const auto& c : cases)
        data.addRow(
            {u"0%1"_s.arg(++row), u"Novák & syn <%1>"_s.arg(row), QString::fromUtf16(c.shown)});
    Report report;
    prepareList(report, data);
    // The expected text below has one title, one row of captions and one footer, so everything has
    // to fit on one page.
    ASSERT_EQ(report.pages().count(), 1);

    QTemporaryDir dir;
    const QString path = dir.filePath(u"sestava.xlsx"_s);
    exportXlsx(report.pages(), path);
    EXPECT_FALSE(QFile::exists(path + u".part"_s));

    QString expected = u"sheet Sheet1\n"
                       u"str:Přehled dodávek | None | None\n"
                       u"str:Kód | str:Název | str:Částka\n"_s;
    row = 0;
    for (const auto& c : cases) {
        ++row;
        // The first arg() fills both places marked %1, the second one %2.
        expected +=
            u"str:0%1 | str:Novák & syn <%1> | %2\n"_s.arg(row).arg(QString::fromUtf16(c.cell));
    }
    expected += u"str:Strana 1 | None | None\n"_s;
    EXPECT_EQ(readWorkbook(path).toStdString(), expected.toStdString());

    // Columns as wide as the way to the next memo column: 100, 300 and 100 pixels.
    const QStringList widths = columnWidths(path).split(u' ');
    // Only ratios are compared, as Excel measures widths in characters and not in pixels: 300 to
    // 100 must come out near 3 and 100 to 100 near 1.
    ASSERT_EQ(widths.size(), 3) << columnWidths(path).toStdString();
    EXPECT_NEAR(widths[1].toDouble() / widths[0].toDouble(), 3.0, 0.3);
    EXPECT_NEAR(widths[2].toDouble() / widths[0].toDouble(), 1.0, 0.1);
}

TEST(ExportXlsx, PagesFollowOneAnotherAndFullSheetsGoOnToTheNext) {
    MemoryDataSource data({u"kod"_s, u"nazev"_s, u"castka"_s});
    // The code is a bare number here, so "int:" at the start of a row marks it as a data row.
    for (int i = 1; i <= 80; ++i)
        data.addRow({i, u"Řádek %1"_s.arg(i), i * 1.5});
    Report report;
    prepareList(report, data);
    // Two pages are needed to show that a sheet's end does not depend on a page's end.
    ASSERT_EQ(report.pages().count(), 2);

    QTemporaryDir dir;
    const QString path = dir.filePath(u"dlouha.xlsx"_s);
    exportXlsx(report.pages(), path, {.sheetRows = 50, .formatOf = {}});
    const QStringList lines = readWorkbook(path).split(u'\n', Qt::SkipEmptyParts);

    // Every data row once, in order, between its page's captions and footer; 50 rows a sheet.
    QStringList sheets, firstCells;
    for (const QString& line : lines) {
        // Only sheet lines start this way, as cells are printed as None or with their type in
        // front. mid(6) cuts off "sheet " and leaves the name.
        if (line.startsWith(u"sheet "_s))
            sheets << line.mid(6);
        else
            firstCells << line.section(u" | "_s, 0, 0);
    }
    EXPECT_EQ(sheets, QStringList({u"Sheet1"_s, u"Sheet2"_s}));
    ASSERT_GT(firstCells.size(), 80);
    EXPECT_EQ(lines.size() - sheets.size(), firstCells.size());
    EXPECT_EQ(firstCells.count(u"str:Kód"_s), 2);
    EXPECT_EQ(firstCells.count(u"str:Strana 1"_s), 1);
    EXPECT_EQ(firstCells.count(u"str:Strana 2"_s), 1);
    // The first page's footer comes before the last data row, so footers stay with their pages and
    // are not gathered at the end.
    EXPECT_LT(firstCells.indexOf(u"str:Strana 1"_s), firstCells.indexOf(u"int:80"_s));
    int expectedNumber = 1;
    // Each data row must carry the next number, so a lost, repeated or swapped row fails at its
    // place. After 80 matches the counter stands at 81.
    for (const QString& cell : firstCells) {
        if (cell.startsWith(u"int:"_s)) {
            EXPECT_EQ(cell, u"int:%1"_s.arg(expectedNumber++));
        }
    }
    EXPECT_EQ(expectedNumber, 81);
    EXPECT_EQ(lines.indexOf(u"sheet Sheet2"_s), 51); // 50 rows on the first sheet
}

TEST(ExportXlsx, AFolderThatDoesNotExistThrowsAndLeavesNothing) {
    MemoryDataSource data({u"kod"_s, u"nazev"_s, u"castka"_s}, {{1, u"a"_s, 2}});
    Report report;
    prepareList(report, data);
    QTemporaryDir dir;
    // The subfolder is not created, so the file cannot be opened for writing there.
    const QString path = dir.filePath(u"chybi/sestava.xlsx"_s);
    EXPECT_THROW(exportXlsx(report.pages(), path), WriteError);
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_FALSE(QFile::exists(path + u".part"_s));

    // An empty report still makes a workbook with its sheet.
    Report empty;
    // This report was neither loaded nor prepared and has no pages. The sheet has no rows, so its
    // name is all that is printed.
    const QString emptyPath = dir.filePath(u"prazdna.xlsx"_s);
    exportXlsx(empty.pages(), emptyPath);
    EXPECT_EQ(readWorkbook(emptyPath), u"sheet Sheet1\n"_s);
}

} // namespace

// Captions aligned to the right of their column, a title centred over the list and memos with
// number and date formats: three columns, no spacer between them, and typed cells.
TEST(ExportXlsx, CaptionsJoinTheirColumnsAndFormattedValuesAreTyped) {
    const QString numeric = u"DisplayFormat.FormatStr=\"%2.2n\" DisplayFormat.Kind=\"fkNumeric\""_s;
    const QString date =
        u"DisplayFormat.FormatStr=\"dd.mm.yyyy\" DisplayFormat.Kind=\"fkDateTime\""_s;
    // The title covers 150 to 350, the middle of a list 500 wide, and starts inside the second
    // column (100 to 400). The captions start at 104 and 395 where the data starts at 100 and 400.
    // Taken literally, these edges would make narrow extra columns; the export has to merge them
    // into three.
    const QString bands =
        band(u"ReportTitle"_s, u"T"_s, 30, memo(u"Titul"_s, u"Přehled"_s, 0, 150, 200, 30)) +
        band(u"PageHeader"_s, u"PH"_s, 20,
             memo(u"H1"_s, u"Datum"_s, 0, 0, 100, 20) +
                 memo(u"H2"_s, u"Odběratel"_s, 0, 104, 290, 20) +
                 memo(u"H3"_s, u"Částka"_s, 0, 395, 105, 20),
             {}, 40) +
        band(u"MasterData"_s, u"MD"_s, 20,
             memo(u"Datum"_s, u"[ds.\"datum\"]"_s, 0, 0, 100, 20, date) +
                 memo(u"Nazev"_s, u"[ds.\"nazev\"]"_s, 0, 100, 300, 20) +
                 memo(u"Castka"_s, u"[ds.\"castka\"]"_s, 0, 400, 100, 20, numeric),
             u"DataSetName=\"ds\""_s, 80);
    MemoryDataSource data({u"datum"_s, u"nazev"_s, u"castka"_s});
    data.addRow({QDate(2026, 1, 1), u"Novák"_s, 157605.5});
    // openpyxl reads a whole number as int, so -12.0 is expected back as int:-12, still with its
    // two-decimal format.
    data.addRow({QDate(2026, 2, 28), u"Svoboda"_s, -12.0});
    Report report;
    report.loadFromData(templateXml(bands));
    report.setDataSource(u"ds"_s, &data);
    ASSERT_TRUE(report.prepare());
    // What the page shows, as the person sees it in the preview.
    QStringList shown;
    // Collects date and amount row by row, so shown[1] is the first row's amount. Looking for
    // "605" alone works whichever character separates the thousands.
    for (const PageItem& item : report.pages().page(0)->items)
        if (item.name == u"Castka"_s || item.name == u"Datum"_s)
            shown << item.text;
    ASSERT_EQ(shown.size(), 4);
    EXPECT_NE(shown[1].indexOf(u"605"_s), -1);

    QTemporaryDir dir;
    const QString path = dir.filePath(u"typy.xlsx"_s);
    XlsxOptions options;
    // The exporter asks by object name for the format; names the report does not know give no
    // format. The lambda refers to report, which outlives the export.
    options.formatOf = [&report](const QString& name) -> std::optional<DisplayFormat> {
        if (const ReportObject* o = report.findObject(name))
            return o->format;
        return std::nullopt;
    };
    exportXlsx(report.pages(), path, options);
    // Prints the number of columns first, so a spacer column would show at once, and adds the
    // number format after @ wherever it is not General.
    const QString cells =
        python(u"import sys, openpyxl\n"
               u"ws = openpyxl.load_workbook(sys.argv[1]).active\n"
               u"print(ws.max_column)\n"
               u"for row in ws.iter_rows():\n"
               u"  print(' | '.join('None' if c.value is None else type(c.value).__name__ + ':' + "
               u"str(c.value) + ('@' + c.number_format if c.number_format != 'General' else '') "
               u"for c in row))\n"_s,
               path);
    // The dates come back as real dates and the amounts as numbers, although the page shows them
    // as formatted text.
    EXPECT_EQ(cells.toStdString(),
              "3\n"
              "None | str:Přehled | None\n"
              "str:Datum | str:Odběratel | str:Částka\n"
              "datetime:2026-01-01 00:00:00@dd.mm.yyyy | str:Novák | float:157605.5@#,##0.00\n"
              "datetime:2026-02-28 00:00:00@dd.mm.yyyy | str:Svoboda | int:-12@#,##0.00\n");
}

TEST(ExportXlsx, TypedValuesOfTheDisplayFormats) {
    // value is empty where the text must stay text; excel is then not compared. Dates count in
    // days from Excel's epoch: 46023 is 1 January 2026, and noon on the next day is 46024.5.
    // Minutes are nn in the report's format but mm in Excel's. A Text format keeps even "12" from
    // becoming a number.
    const struct {
        FormatKind kind;
        const char16_t* format;
        const char16_t* text;
        std::optional<double> value;
        const char16_t* excel;
    } cases[] = {
        {FormatKind::Numeric, u"%2.2n", u"157 605,50", 157605.5, u"#,##0.00"},
        {FormatKind::Numeric, u"%2.2n", u"1\u00a0234,5", 1234.5, u"#,##0.00"},
        {FormatKind::Numeric, u"%2.0f", u"-7", -7, u"0"},
        {FormatKind::Numeric, u"#,##0.000", u"1,234.500", 1234.5, u"#,##0.000"},
        {FormatKind::Numeric, u"%2.2n", u"12 ks", std::nullopt, u""},
        {FormatKind::DateTime, u"dd.mm.yyyy", u"01.01.2026", 46023, u"dd.mm.yyyy"},
        {FormatKind::DateTime, u"dd.mm.yyyy hh:nn", u"02.01.2026 12:00", 46024.5,
         u"dd.mm.yyyy hh:mm"},
        {FormatKind::DateTime, u"dd.mm.yyyy", u"zítra", std::nullopt, u""},
        {FormatKind::Text, u"", u"12", std::nullopt, u""},
    };
    for (const auto& c : cases) {
        DisplayFormat f;
        f.kind = c.kind;
        f.formatStr = QString::fromUtf16(c.format);
        QString excel;
        const std::optional<double> v = typedValue(QString::fromUtf16(c.text), f, &excel);
        // Adds the row's text to any failure message below, as all rows share the same lines.
        SCOPED_TRACE(QString::fromUtf16(c.text).toStdString());
        // ASSERT and not EXPECT: with one side empty, the comparison below would read an optional
        // without a value.
        ASSERT_EQ(v.has_value(), c.value.has_value());
        if (v) {
            EXPECT_DOUBLE_EQ(*v, *c.value);
            EXPECT_EQ(excel, QString::fromUtf16(c.excel));
        }
    }
}
