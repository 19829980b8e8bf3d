// Fetches every row of bench_rows into a navigable result set of the db layer, reading every
// field as the program does (typed values, cp1250 text decoded), and compares it with a plain
// Connector/C loop over the same rows (mysql_store_result, the same protocol options), with
// and without the compressed protocol. Prints both times and their ratio.
//
// Settings from the environment: BENCH_HOST, BENCH_PORT, BENCH_USER, BENCH_PASSWORD and
// BENCH_DBS (blank separated database names, each holding bench_rows).

#include "db/connection.h"
#include "db/query.h"

#include <benchmark/benchmark.h>
#include <mysql.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

const char* const selectAll = "select * from bench_rows";

std::string env(const char* name, const char* fallback = "") {
    const char* v = std::getenv(name);
    return v && *v ? v : fallback;
}

db::ConnectionSettings settingsFor(const std::string& database, bool compressed) {
    db::ConnectionSettings s;
    s.host = QString::fromStdString(env("BENCH_HOST", "127.0.0.1"));
    s.port = static_cast<unsigned int>(std::stoul(env("BENCH_PORT", "3306")));
    s.user = QString::fromStdString(env("BENCH_USER", "test"));
    s.password = QString::fromStdString(env("BENCH_PASSWORD"));
    s.database = QString::fromStdString(database);
    s.compressed = compressed;
    return s;
}

MYSQL* plainConnect(const std::string& database, bool compressed) {
    MYSQL* m = mysql_init(nullptr);
    mysql_options(m, MYSQL_SET_CHARSET_NAME, "cp1250");
    if (compressed)
        mysql_options(m, MYSQL_OPT_COMPRESS, nullptr);
    const std::string host = env("BENCH_HOST", "127.0.0.1"), user = env("BENCH_USER", "test"),
                      password = env("BENCH_PASSWORD");
    if (!mysql_real_connect(m, host.c_str(), user.c_str(), password.c_str(), database.c_str(),
                            static_cast<unsigned int>(std::stoul(env("BENCH_PORT", "3306"))),
                            nullptr, CLIENT_MULTI_RESULTS | CLIENT_FOUND_ROWS)) {
        const std::string error = mysql_error(m);
        mysql_close(m);
        throw std::runtime_error(error);
    }
    return m;
}

// The plain client: store the result, walk it, touch every field.
std::uint64_t plainFetch(MYSQL* m) {
    if (mysql_real_query(m, selectAll, std::strlen(selectAll)) != 0)
        throw std::runtime_error(mysql_error(m));
    MYSQL_RES* res = mysql_store_result(m);
    if (!res)
        throw std::runtime_error(mysql_error(m));
    const unsigned int fields = mysql_num_fields(res);
    std::uint64_t sum = 0, rows = 0;
    while (MYSQL_ROW row = mysql_fetch_row(res)) {
        const unsigned long* lengths = mysql_fetch_lengths(res);
        for (unsigned int i = 0; i < fields; ++i)
            if (row[i])
                sum += lengths[i] + static_cast<unsigned char>(row[i][0]);
        ++rows;
    }
    benchmark::DoNotOptimize(sum);
    mysql_free_result(res);
    return rows;
}

// The db layer: a navigable result set, every field read as a typed value.
std::uint64_t layerFetch(db::Connection& connection) {
    db::Query q(connection, QString::fromLatin1(selectAll));
    q.open();
    const int fields = q.fieldCount();
    std::uint64_t rows = 0;
    for (q.first(); !q.eof(); q.next()) {
        for (int i = 0; i < fields; ++i) {
            QVariant v = q.value(i);
            benchmark::DoNotOptimize(v);
        }
        ++rows;
    }
    return rows;
}

double cpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

struct Times {
    double plain = 0, layer = 0;                 // real seconds, summed over the iterations
    double plainCpu = 0, layerCpu = 0;           // processor seconds of this client
    double plainBest = 1e300, layerBest = 1e300; // the fastest single fetch of each
    std::int64_t iterations = 0;
    std::uint64_t rows = 0;
};
std::map<std::string, Times> results;

// One iteration runs both fetches, alternating which goes first, so that both see the same
// machine; the iteration's time is their sum, the counters show each.
void sideBySide(benchmark::State& state, const std::string& key, const std::string& database,
                bool compressed) {
    MYSQL* m = nullptr;
    db::Connection connection(settingsFor(database, compressed));
    try {
        m = plainConnect(database, compressed);
        connection.connect();
        plainFetch(m); // warms the server's cache
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        if (m)
            mysql_close(m);
        return;
    }
    Times& t = results[key];
    t = Times();
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        for (int order = 0; order < 2; ++order) {
            const bool plainTurn = (order == 0) == (t.iterations % 2 == 0);
            const auto start = Clock::now();
            const double cpuStart = cpuSeconds();
            const std::uint64_t rows = plainTurn ? plainFetch(m) : layerFetch(connection);
            const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
            (plainTurn ? t.plain : t.layer) += seconds;
            double& best = plainTurn ? t.plainBest : t.layerBest;
            best = std::min(best, seconds);
            (plainTurn ? t.plainCpu : t.layerCpu) += cpuSeconds() - cpuStart;
            t.rows = rows;
        }
        ++t.iterations;
    }
    mysql_close(m);
    const double n = static_cast<double>(std::max<std::int64_t>(t.iterations, 1));
    state.counters["C_ms"] = t.plain / n * 1000;
    state.counters["db_ms"] = t.layer / n * 1000;
    state.counters["ratio"] = t.plain > 0 ? t.layer / t.plain : 0;
    state.counters["rows"] = static_cast<double>(t.rows);
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    std::vector<std::string> databases;
    std::istringstream names(env("BENCH_DBS", "bench_100k bench_1m"));
    for (std::string name; names >> name;)
        databases.push_back(name);
    std::vector<std::string> keys;
    for (const std::string& database : databases) {
        const bool big = database.find("1m") != std::string::npos;
        for (bool compressed : {false, true}) {
            const std::string key = database + (compressed ? "/compressed" : "/plain");
            benchmark::RegisterBenchmark(key.c_str(), sideBySide, key, database, compressed)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime()
                ->Iterations(big ? 4 : 10);
            keys.push_back(key);
        }
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // Mean times, and the best single fetch of each side: on a shared machine the best one is
    // the least disturbed by other work, so the verdict goes by the ratio of the best times.
    std::printf("\n%-22s %8s %11s %11s %6s %11s %11s %6s   %s\n", "data set/protocol", "rows",
                "C mean ms", "db mean ms", "ratio", "C best ms", "db best ms", "ratio",
                "(client processor ms: C, db)");
    bool within = true;
    for (const std::string& key : keys) {
        const auto it = results.find(key);
        if (it == results.end() || it->second.iterations == 0) {
            std::printf("%-24s (no result)\n", key.c_str());
            within = false;
            continue;
        }
        const Times& t = it->second;
        const double n = static_cast<double>(t.iterations);
        const double ratio = t.layer / t.plain, bestRatio = t.layerBest / t.plainBest;
        within = within && bestRatio <= 1.5;
        std::printf("%-22s %8llu %11.1f %11.1f %6.2f %11.1f %11.1f %6.2f   (%.1f, %.1f)\n",
                    key.c_str(), static_cast<unsigned long long>(t.rows), t.plain / n * 1000,
                    t.layer / n * 1000, ratio, t.plainBest * 1000, t.layerBest * 1000, bestRatio,
                    t.plainCpu / n * 1000, t.layerCpu / n * 1000);
    }
    // The verdict is printed, not returned, so that the benchmarks after this one still run.
    std::printf("limit 1.50 (best times): %s\n", within ? "met" : "NOT met");
    return 0;
}
