// followidle: what following the shop costs a station that nobody touches.
// Opens a shop as the station does, shows an order and a list, then lets the
// follower look at the shop on its own timer for a while and reports the
// statements sent and the processor time spent (this process, and on
// PostgreSQL the server process that answers it), per minute. A second
// phase changes one garment through another connection now and then and
// reports what following those changes costs.
#include "shopfollower.h"

#include "counterstation.h"
#include "db/shopconnection.h"
#include "db/shopstatements.h"
#include "shopclock.h"
#include "stationtext.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <cstdio>
#include <ctime>
#include <functional>
#include <unistd.h>

using namespace station;
using namespace station::follow;

namespace {

double processCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1000.0 + double(ts.tv_nsec) / 1e6;
}

// User and system time of another process on this machine, from /proc.
double otherProcessCpuMs(qint64 pid)
{
    if (pid <= 0)
        return 0;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray line = stat.readAll();
    // Fields after the command name (which may hold blanks) start at ") ".
    const QList<QByteArray> f = line.mid(line.lastIndexOf(')') + 2).split(' ');
    const double ticks = f.value(11).toDouble() + f.value(12).toDouble();
    return ticks * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

void runFor(int seconds)
{
    QEventLoop loop;
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    loop.exec();
}

struct Phase
{
    qint64 looks = 0, statements = 0;
    double cpuMs = 0, serverCpuMs = 0;
};

void report(const char *name, const Phase &p, int seconds)
{
    const double perMinute = 60.0 / seconds;
    std::printf("%-8s %3d s: %lld looks, %lld statements (%.0f/min); station CPU %.1f ms (%.2f ms/min, %.4f%% of a core)",
                name, seconds, static_cast<long long>(p.looks), static_cast<long long>(p.statements),
                double(p.statements) * perMinute, p.cpuMs, p.cpuMs * perMinute, p.cpuMs / (seconds * 10.0));
    if (p.serverCpuMs > 0)
        std::printf("; server CPU %.1f ms (%.2f ms/min)", p.serverCpuMs, p.serverCpuMs * perMinute);
    std::printf("\n");
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationVersion(QStringLiteral(SHOP_VERSION));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("The cost of following the shop while the station is idle."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOptions({
        {QStringLiteral("server"), QStringLiteral("Server line as in win.ini."), QStringLiteral("line")},
        {QStringLiteral("database"), QStringLiteral("Database (PostgreSQL)."), QStringLiteral("name")},
        {QStringLiteral("user"), QStringLiteral("User (PostgreSQL)."), QStringLiteral("name")},
        {QStringLiteral("year"), QStringLiteral("Accounting year of the order shown."), QStringLiteral("yy")},
        {QStringLiteral("order"), QStringLiteral("Order number shown."), QStringLiteral("number")},
        {QStringLiteral("filter"), QStringLiteral("List shown: 0 ready, 1 not ready, 2 all."), QStringLiteral("k"), QStringLiteral("1")},
        {QStringLiteral("seconds"), QStringLiteral("Length of each phase."), QStringLiteral("s"), QStringLiteral("60")},
        {QStringLiteral("change-every"), QStringLiteral("Second phase: a garment changed elsewhere every s seconds (0: no second phase)."),
         QStringLiteral("s"), QStringLiteral("5")},
    });
    parser.process(app);

    shopdb::WinIni ini;
    ini.server = parser.value(QStringLiteral("server"));
    ini.database = parser.value(QStringLiteral("database"));
    ini.user = parser.value(QStringLiteral("user"));
    const auto config = shopdb::ConnectionConfig::fromWinIni(ini, QDir::currentPath());
    shopdb::ShopConnection db(config), other(config);
    if (!db.open() || !other.open()) {
        std::fprintf(stderr, "followidle: %s\n", qPrintable(db.lastError() + other.lastError()));
        return 1;
    }

    CounterStation counter(db);
    counter.setYear(parser.value(QStringLiteral("year")));
    const int filter = parser.value(QStringLiteral("filter")).toInt();
    QElapsedTimer t;
    t.start();
    double cpu = processCpuMs();
    const auto list = counter.filterList(filter);
    if (!list) {
        std::fprintf(stderr, "followidle: the list could not be read\n");
        return 1;
    }
    std::printf("list %d: %lld numbers, read in %lld ms (%.0f ms CPU)\n", filter, static_cast<long long>(list->size()),
                t.elapsed(), processCpuMs() - cpu);
    const QString number = parser.value(QStringLiteral("order"));
    if (!counter.loadFactor(number)) {
        std::fprintf(stderr, "followidle: order %s not found\n", qPrintable(number));
        return 1;
    }
    std::printf("order %s: %d garments\n", qPrintable(factorId(counter.year(), number)), counter.garmentCount());

    ShopFollower follower(db, counter, shop::systemClock());
    follower.followOrder(factorId(counter.year(), number));
    follower.followList({CounterStation::filterTag(filter), std::nullopt}, *list);
    std::printf("probe: %s, every %d ms\n",
                follower.periodMs() == ShopFollower::kProbePeriodMs ? "yes" : "none (slower re-reads)", follower.periodMs());
    int rowsHanded = 0, listsHanded = 0;
    // The rows are not put on a screen here; only the reading counts.
    QObject::connect(&follower, &ShopFollower::rowsFollowed, [&](const QString &, const FollowedRows &) { ++rowsHanded; });
    QObject::connect(&follower, &ShopFollower::listFollowed, [&](const shopdb::TextColumn &) { ++listsHanded; });

    qint64 serverPid = 0;
    if (db.backend() == shopdb::Backend::PostgreSql) {
        const auto pid = db.select(QStringLiteral("SELECT pg_backend_pid()"));
        serverPid = pid.value(0, 0).toLongLong();
    }
    const int seconds = parser.value(QStringLiteral("seconds")).toInt();

    // Settle the first look, then measure a quiet shop.
    follower.tick();
    const auto measure = [&](const std::function<void()> &during) {
        Phase p;
        const qint64 looks = follower.looks(), statements = follower.statementsSent();
        const double c0 = processCpuMs(), s0 = otherProcessCpuMs(serverPid);
        follower.start();
        during();
        follower.stop();
        p.cpuMs = processCpuMs() - c0;
        p.serverCpuMs = otherProcessCpuMs(serverPid) - s0;
        p.looks = follower.looks() - looks;
        p.statements = follower.statementsSent() - statements;
        return p;
    };
    report("idle", measure([&] { runFor(seconds); }), seconds);

    const int every = parser.value(QStringLiteral("change-every")).toInt();
    if (every > 0) {
        // Another station flips the first garment's returned flag; the
        // writes are that connection's, not counted here.
        const QString key = counter.row(1).rowPK;
        bool flag = counter.row(1).returned;
        QTimer writer;
        writer.setInterval(every * 1000);
        QObject::connect(&writer, &QTimer::timeout, [&] {
            flag = !flag;
            shopdb::statements::updateGarmentFlags(other, key, counter.row(1).done, flag);
        });
        const Phase busy = measure([&] {
            writer.start();
            runFor(seconds);
            writer.stop();
        });
        report("changing", busy, seconds);
        std::printf("changes handed over: %d order, %d list\n", rowsHanded, listsHanded);
    }
    return 0;
}
