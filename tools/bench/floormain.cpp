// station-bench-floor: the least a start-up can do: connect and read the
// first order list through the database's own C library, nothing else
// loaded. station-bench starts it as a whole process to time it. With ROWS,
// only the list's first rows are read (what a start-up that shows the first
// page of its list before the rest needs).
//
//   station-bench-floor sqlite FOLDER TAG [ROWS]
//   station-bench-floor postgresql CONNINFO TAG [ROWS]
#include "childrun.h"
#include "rawshop.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char **argv)
{
    if (argc == 2 && (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "--version"))) {
        std::printf(!std::strcmp(argv[1], "--version") ? "station-bench-floor " SHOP_VERSION "\n"
                                                       : "usage: station-bench-floor sqlite FOLDER TAG [ROWS] | "
                                                         "postgresql CONNINFO TAG [ROWS]\n");
        return 0;
    }
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: station-bench-floor sqlite FOLDER TAG [ROWS] | postgresql CONNINFO TAG [ROWS]\n");
        return 2;
    }
    const size_t limit = argc == 5 ? size_t(std::strtoull(argv[4], nullptr, 10)) : 0;
    std::string error;
    const bool sqlite = !std::strcmp(argv[1], "sqlite");
    auto shop = sqlite ? bench::raw::RawShop::openSqlite(argv[2], &error)
                       : bench::raw::RawShop::openPostgres(argv[2], &error);
    if (!shop) {
        std::fprintf(stderr, "station-bench-floor: %s\n", error.c_str());
        return 1;
    }
    std::vector<bench::raw::Row> rows;
    if (!shop->query(bench::raw::orderNumbersStatement(argv[3], false), bench::raw::orderNumbersValues(argv[3], {}),
                     &rows, limit)) {
        std::fprintf(stderr, "station-bench-floor: %s\n", shop->error().c_str());
        return 1;
    }
    std::printf("ready %zu %ld\n", rows.size(), bench::peakKb());
    std::fflush(stdout);
    return 0;
}
