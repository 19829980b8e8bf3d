/*
 * Holds what the two list benchmarks share: the geometry of the printed list, the reading of the
 * command line, and the measuring of time and memory. A program fills its Args first, takes
 * differences of seconds() around its steps and hands them to report, which adds the peak memory
 * itself and prints one line. The start of the clock is the state kept between calls.
 */
#include "common.h"

#include <QElapsedTimer>

#include <cstdio>
#include <sys/resource.h>

namespace bench {

// Left plus width gives the left of the next column, and the last one ends at 500 + 218 = 718. The
// order must match the select list, because values are also read by index.
const Column columns[6] = {
    {u"id", 0, 60, true},       {u"datum", 60, 80, false}, {u"odberatel", 140, 220, false},
    {u"castka", 360, 90, true}, {u"pocet", 450, 50, true}, {u"poznamka", 500, 218, false},
};

bool parseArgs(int argc, char** argv, Args& a) {
    if (argc != 7) {
        std::fprintf(stderr, "usage: %s HOST PORT USER PASSWORD DATABASE OUTPUT.pdf\n", argv[0]);
        return false;
    }
    a.settings.host = QString::fromLocal8Bit(argv[1]);
    a.settings.port = QString::fromLocal8Bit(argv[2]).toUInt();
    a.settings.user = QString::fromLocal8Bit(argv[3]);
    a.settings.password = QString::fromLocal8Bit(argv[4]);
    a.settings.database = QString::fromLocal8Bit(argv[5]);
    a.settings.compressed = false;
    a.output = QString::fromLocal8Bit(argv[6]);
    return true;
}

double seconds() {
    static QElapsedTimer t;
    // The first call starts the clock and returns almost 0, so only the difference of two calls
    // means anything.
    if (!t.isValid())
        t.start();
    return t.nsecsElapsed() / 1e9;
}

long peakMemoryMb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    // Linux gives ru_maxrss in kilobytes: 204800 becomes 200.
    return u.ru_maxrss / 1024;
}

void report(const char* program, qint64 rows, int pages, double queryTime, double printTime) {
    std::printf("%s rows=%lld pages=%d query_s=%.2f print_s=%.2f peak_mb=%ld\n", program,
                static_cast<long long>(rows), pages, queryTime, printTime, peakMemoryMb());
    std::fflush(stdout);
}

} // namespace bench
