// station-bench-floor: the least a start-up can do: connect and read the
// first order list through the database's own C library, nothing else
// loaded. station-bench starts it as a whole process to time it.
//
//   station-bench-floor sqlite FOLDER TAG
//   station-bench-floor postgresql CONNINFO TAG
#include "childrun.h"
#include "rawshop.h"

#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
    if (argc == 2 && (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "--version"))) {
        std::printf(!std::strcmp(argv[1], "--version") ? "station-bench-floor " SHOP_VERSION "\n"
                                                       : "usage: station-bench-floor sqlite FOLDER TAG | "
                                                         "postgresql CONNINFO TAG\n");
        return 0;
    }
    if (argc != 4) {
        std::fprintf(stderr, "usage: station-bench-floor sqlite FOLDER TAG | postgresql CONNINFO TAG\n");
        return 2;
    }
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
                     &rows)) {
        std::fprintf(stderr, "station-bench-floor: %s\n", shop->error().c_str());
        return 1;
    }
    std::printf("ready %zu %ld\n", rows.size(), bench::peakKb());
    std::fflush(stdout);
    return 0;
}
