// shopdb-bench: times the station's statements on an existing shop.
//   shopdb-bench --server LINE [--database D --user U --password P] [--runs N]
#include "db/shopconnection.h"
#include "db/shopstatements.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <algorithm>
#include <cstdio>

using namespace shopdb;
namespace st = shopdb::statements;

namespace {

// Durations in milliseconds.
struct Timing {
    double median = 0, max = 0;
};

// Calls work runs times and passes the run index so callers can pick per-run inputs. Each run is
// timed in milliseconds and the list is sorted. The median is the element at size/2, the upper
// middle for even counts: 20 runs give index 10. Needs runs >= 1, which main guarantees.
Timing measure(int runs, const std::function<void(int)> &work)
{
    QVector<double> ms;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        work(i);
        ms << double(t.nsecsElapsed()) / 1e6;
    }
    std::sort(ms.begin(), ms.end());
    return {ms.at(ms.size() / 2), ms.last()};
}

void report(const char *what, const Timing &t, const QString &extra = {})
{
    std::printf("%-34s median %9.2f ms   max %9.2f ms  %s\n", what, t.median, t.max, qPrintable(extra));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationVersion(QStringLiteral(SHOP_VERSION));
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption serverOpt(QStringLiteral("server"), QStringLiteral("Server line."), QStringLiteral("line"));
    const QCommandLineOption databaseOpt(QStringLiteral("database"), QStringLiteral("Database."), QStringLiteral("name"),
                                         QStringLiteral("TeyraDryCleaningSystem"));
    const QCommandLineOption userOpt(QStringLiteral("user"), QStringLiteral("User."), QStringLiteral("user"));
    const QCommandLineOption passwordOpt(QStringLiteral("password"), QStringLiteral("Password."), QStringLiteral("pw"));
    const QCommandLineOption runsOpt(QStringLiteral("runs"), QStringLiteral("Runs per statement."), QStringLiteral("N"),
                                     QStringLiteral("20"));
    parser.addOptions({serverOpt, databaseOpt, userOpt, passwordOpt, runsOpt});
    parser.process(app);

    // The win.ini fields come from the flags; --database defaults to the shop's usual name.
    const WinIni ini{parser.value(serverOpt), parser.value(databaseOpt), parser.value(userOpt),
                     parser.value(passwordOpt)};
    // A relative SQLite folder in the server line is resolved against the current directory.
    ShopConnection db(ConnectionConfig::fromWinIni(ini, QDir::currentPath()));
    if (!db.open()) {
        std::fprintf(stderr, "shopdb-bench: %s\n", qPrintable(db.lastError()));
        return 1;
    }
    // A non-numeric or zero --runs gives 0 from toInt and is raised to 1.
    const int runs = qMax(1, parser.value(runsOpt).toInt());

    // The "-" tag lists every order number; the result is both the pool for random picks and the
    // check that the shop is not empty.
    const ShopRows all = st::selectOrderNumbersByStatus(db, QStringLiteral("-"));
    if (!all.ok() || all.isEmpty()) {
        std::fprintf(stderr, "shopdb-bench: the shop has no orders\n");
        return 1;
    }
    const ShopRows header = st::selectOrderHeader(db, QString());
    // Order ids are this year text, a dash, then the order number.
    const QString year = db.select(QStringLiteral("select FactorYear from FTR.FactorSell")).text(0, 0);
    std::printf("%s shop, %d order numbers, year %s\n", qPrintable(backendName(db.backend())), all.size(),
                qPrintable(year));

    for (const char *tag : {"0", "1", "-"}) {
        int count = 0;
        // The list queries run at most 5 times each, because each one returns whole lists.
        const Timing t = measure(qMin(runs, 5), [&](int) {
            count = st::selectOrderNumbersByStatus(db, QString::fromLatin1(tag)).size();
        });
        report(qPrintable(QStringLiteral("filter list, tag \"%1\"").arg(QLatin1String(tag))), t,
               QStringLiteral("%1 numbers").arg(count));
    }

    // A fixed seed picks the same orders on every run, so timings of separate runs compare the
    // same work.
    QRandomGenerator rng(7);
    QStringList ids;
    for (int i = 0; i < runs; ++i)
        ids << year + u'-' + all.text(int(rng.bounded(all.size())), 0);
    QStringList keys;
    int garments = 0;
    // Loads each sampled order as the station does: header, garment rows, then the services of
    // every row. Column 13 of each row is collected as a key for the barcode lookup below.
    const Timing load = measure(runs, [&](int i) {
        const ShopRows h = st::selectOrderHeader(db, ids.at(i));
        const ShopRows rows = st::selectGarmentRows(db, ids.at(i));
        garments += rows.size();
        for (int r = 0; r < rows.size(); ++r) {
            st::selectGarmentServices(db, ids.at(i), rows.value(r, 4));
            keys << rows.text(r, 13);
        }
        Q_UNUSED(h);
    });
    report("order load (header+rows+services)", load,
           QStringLiteral("%1 garments in %2 orders").arg(garments).arg(runs));

    int found = 0;
    const Timing scan = measure(runs, [&](int i) {
        // Keys are reused in a cycle by index modulo their count; qMax keeps the modulo off zero
        // when no garments were found, and value() then returns an empty key.
        found += st::selectGarmentByRowKey(db, keys.value(i % qMax<qsizetype>(1, keys.size()))).size();
    });
    report("barcode lookup", scan, QStringLiteral("%1 of %2 found").arg(found).arg(runs));

    // Uses the intake date (column 3) of the first sampled order, so the date list has at least
    // that order to find.
    const QString date = st::selectOrderHeader(db, ids.first()).text(0, 3);
    int dayCount = 0;
    const Timing byDate = measure(runs, [&](int) {
        dayCount = st::selectOrderNumbersByDate(db, QStringLiteral("-"), date).size();
    });
    report("date list", byDate, QStringLiteral("%1 numbers on %2").arg(dayCount).arg(date));
    return 0;
}
