#pragma once
// Shared parts of the two benchmark programs: arguments, the query, the cell layout, timing.

#include "db/connection.h"
#include "db/query.h"

#include <QString>

#include <memory>

namespace bench {

struct Args {
    db::ConnectionSettings settings;
    QString output;
};

// bench_engine_xxx HOST PORT USER PASSWORD DATABASE OUTPUT.pdf
bool parseArgs(int argc, char** argv, Args& args);

// The list's columns: field, left, width (pixels at 96 dpi), right-aligned.
struct Column {
    const char16_t* field;
    double left, width;
    bool right;
};
extern const Column columns[6];
constexpr double rowHeight = 18;
constexpr double headerHeight = 22;
constexpr double footerHeight = 22;

double seconds();    // monotonic clock
long peakMemoryMb(); // peak resident set size of this process
void report(const char* program, qint64 rows, int pages, double queryTime, double printTime);

} // namespace bench
