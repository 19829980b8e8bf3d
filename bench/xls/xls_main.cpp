// Writes the rows of bench_rows to a workbook, either as the XLS stage does (the db layer and
// the stage's workbook writer) or as a plain libxlsxwriter loop over a Connector/C result read
// row by row (the floor), and prints the time and the peak memory of the process.
//
//   bench_xls stage|floor HOST PORT USER PASSWORD DATABASE OUTPUT.xlsx
//
// Both leave out the first field, write the field titles in row 1 (frozen), dates as dates,
// numbers as numbers and NULL as an empty cell, on sheets of 1,048,576 rows.

#include "prehledy/export/workbook.h"

#include "db/connection.h"
#include "db/query.h"

#include <QElapsedTimer>
#include <QFile>

#include <mysql.h>
#include <xlsxwriter.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <sys/resource.h>

using namespace Qt::StringLiterals;

namespace {

// Used by both modes, so they read the same rows in the same order. The id stands first because it
// is the field left out.
const char* const selectRows =
    "select id, datum, odberatel, castka, pocet, poznamka from bench_rows order by id";

// main fills this by position, so the order of the members matters: the port comes last here
// although it is third on the command line.
struct Args {
    std::string mode, host, user, password, database, output;
    unsigned int port = 0;
};

long peakMemoryMb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // The peak covers the whole life of the process, which is why one run measures one mode only.
    // Linux counts it in kilobytes.
    return usage.ru_maxrss / 1024;
}

// Measures the query, the writing of the workbook and the closing of the query together. Errors
// thrown on the way are caught in main, unlike in plainLoop, which ends the process itself.
qint64 stage(const Args& a) {
    db::ConnectionSettings settings;
    settings.host = QString::fromStdString(a.host);
    settings.port = a.port;
    settings.user = QString::fromStdString(a.user);
    settings.password = QString::fromStdString(a.password);
    settings.database = QString::fromStdString(a.database);
    settings.compressed = false;
    db::Connection connection(settings);
    connection.execute(u"select 1"_s); // connected before the clock starts
    QElapsedTimer clock;
    clock.start();
    db::Query query(connection, QString::fromLatin1(selectRows));
    query.openForward();
    const prehledy::exports::WorkbookSummary summary =
        prehledy::exports::writeWorkbook(query, QString::fromStdString(a.output));
    query.close();
    std::printf("stage rows=%lld sheets=%d time_s=%.2f peak_mb=%ld\n",
                static_cast<long long>(summary.rows), summary.sheets, clock.elapsed() / 1000.0,
                peakMemoryMb());
    return summary.rows;
}

// "YYYY-MM-DD" as a date cell.
lxw_datetime dateOf(const char* text) {
    // atoi stops at the first character that is no digit, so "2024-03-15" read at offsets 0, 5 and
    // 8 gives 2024, 3 and 15. The time fields stay zero.
    lxw_datetime d{};
    d.year = std::atoi(text);
    d.month = std::atoi(text + 5);
    d.day = std::atoi(text + 8);
    return d;
}

qint64 plainLoop(const Args& a) {
    MYSQL* m = mysql_init(nullptr);
    mysql_options(m, MYSQL_SET_CHARSET_NAME, "utf8mb4"); // the server hands over UTF-8
    if (!mysql_real_connect(m, a.host.c_str(), a.user.c_str(), a.password.c_str(),
                            a.database.c_str(), a.port, nullptr, 0)) {
        std::fprintf(stderr, "%s\n", mysql_error(m));
        std::exit(1);
    }
    // Started after connecting, as in stage, so neither figure includes the connection.
    QElapsedTimer clock;
    clock.start();
    if (mysql_query(m, selectRows) != 0) {
        std::fprintf(stderr, "%s\n", mysql_error(m));
        std::exit(1);
    }
    // Rows come from the server as they are fetched instead of being stored in the client first,
    // so memory does not grow with their number. The connection can run no other query until the
    // result is read and freed.
    MYSQL_RES* res = mysql_use_result(m);
    const unsigned int fields = mysql_num_fields(res);
    const MYSQL_FIELD* f = mysql_fetch_fields(res);

    lxw_workbook_options options{};
    // In this mode the library keeps only the current row in memory and writes it out when a later
    // one begins. Cells must therefore be written in row order, with no return to an earlier row;
    // the loop below keeps to that.
    options.constant_memory = LXW_TRUE;
    // Lets the workbook and its parts grow beyond the 4 GB limit of a plain zip file.
    options.use_zip64 = LXW_TRUE;
    lxw_workbook* workbook = workbook_new_opt(a.output.c_str(), &options);
    lxw_format* dateFormat = workbook_add_format(workbook);
    format_set_num_format(dateFormat, "d.m.yyyy");
    lxw_worksheet* sheet = nullptr;
    int sheets = 0;
    lxw_row_t row = 0;
    // Starts the next sheet and leaves row at 1, below the titles. The titles come from f, which
    // belongs to res, so res must not be freed while sheets can still be added.
    auto newSheet = [&] {
        const std::string name = "Sheet" + std::to_string(++sheets);
        sheet = workbook_add_worksheet(workbook, name.c_str());
        worksheet_freeze_panes(sheet, 1, 0);
        for (unsigned int c = 1; c < fields; ++c)
            worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(c - 1), f[c].name, nullptr);
        row = 1;
    };
    // Called before the first fetch, so an empty result still gives a sheet with titles.
    newSheet();
    qint64 rows = 0;
    while (MYSQL_ROW r = mysql_fetch_row(res)) {
        // Row numbers start at 0, so LXW_ROW_MAX (1,048,576) is the first one that does not fit.
        // Besides its titles a sheet holds 1,048,575 rows; the next one becomes row 1 of a new
        // sheet.
        if (row == LXW_ROW_MAX)
            newSheet();
        for (unsigned int c = 1; c < fields; ++c) {
            // SQL NULL arrives as a null pointer; skipping it leaves the cell empty.
            if (!r[c])
                continue;
            const auto col = static_cast<lxw_col_t>(c - 1);
            // Values arrive as text, and the column type decides the kind of cell. Types not named
            // here, BIGINT or DATETIME for example, would be written as text.
            switch (f[c].type) {
            case MYSQL_TYPE_DATE: {
                lxw_datetime d = dateOf(r[c]);
                worksheet_write_datetime(sheet, row, col, &d, dateFormat);
                break;
            }
            case MYSQL_TYPE_LONG:
            case MYSQL_TYPE_NEWDECIMAL:
                worksheet_write_number(sheet, row, col, std::strtod(r[c], nullptr), nullptr);
                break;
            default:
                worksheet_write_string(sheet, row, col, r[c], nullptr);
            }
        }
        ++row;
        ++rows;
    }
    mysql_free_result(res);
    mysql_close(m);
    // Closing is what assembles the xlsx file, so it has to come before the time is read.
    if (workbook_close(workbook) != LXW_NO_ERROR) {
        std::fprintf(stderr, "workbook not written\n");
        std::exit(1);
    }
    std::printf("floor rows=%lld sheets=%d time_s=%.2f peak_mb=%ld\n", static_cast<long long>(rows),
                sheets, clock.elapsed() / 1000.0, peakMemoryMb());
    return rows;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 8 || (std::strcmp(argv[1], "stage") != 0 && std::strcmp(argv[1], "floor") != 0)) {
        std::fprintf(stderr, "usage: %s stage|floor HOST PORT USER PASSWORD DATABASE OUT.xlsx\n",
                     argv[0]);
        return 2;
    }
    // Fields in the order of Args, hence argv[3], the port, at the end.
    Args a{argv[1],
           argv[2],
           argv[4],
           argv[5],
           argv[6],
           argv[7],
           static_cast<unsigned int>(std::strtoul(argv[3], nullptr, 10))};
    try {
        if (a.mode == "stage")
            stage(a);
        else
            plainLoop(a);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
