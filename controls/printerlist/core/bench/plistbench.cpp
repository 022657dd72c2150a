// Times listing the printers (enumeration alone, then the list with every
// capability) on the server CUPS_SERVER names:
//   plistbench [--queues N] [--rounds R] [--keep] [--cold]
// --queues adds bench queues until the server holds N (removed again at
// the end unless --keep); --cold empties the per-user cache of driver
// options first, so the first round reads every driver file.

#include "core/printercollection.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>
#include <QTextStream>

#include <algorithm>
#include <ctime>
#include <tuple>
#include <vector>

using namespace plist;

namespace {

double processCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

bool lpadmin(const QStringList &args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedOutputChannel);
    p.start(QStringLiteral("lpadmin"), args);
    return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    int wantQueues = 0;
    int rounds = 10;
    bool keep = false;
    bool cold = false;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--queues") && i + 1 < args.size())
            wantQueues = args[++i].toInt();
        else if (args[i] == QLatin1String("--rounds") && i + 1 < args.size())
            rounds = std::max(1, args[++i].toInt());
        else if (args[i] == QLatin1String("--keep"))
            keep = true;
        else if (args[i] == QLatin1String("--cold"))
            cold = true;
        else if (args[i] == QLatin1String("--help") || args[i] == QLatin1String("-h")) {
            out << "usage: plistbench [--queues N] [--rounds R] [--keep] [--cold]\n";
            return 0;
        } else if (args[i] == QLatin1String("--version")) {
            out << "plistbench " SHOP_VERSION "\n";
            return 0;
        } else {
            err << "usage: plistbench [--queues N] [--rounds R] [--keep] [--cold]\n";
            return 2;
        }
    }

    QStringList added;
    // Counted with lpstat: any enumeration of ours would already read and
    // keep the driver files the first round is meant to read.
    QProcess lpstat;
    lpstat.start(QStringLiteral("lpstat"), {QStringLiteral("-e")});
    if (!lpstat.waitForFinished(30000) || lpstat.exitCode() != 0) {
        err << "plistbench: lpstat -e failed\n";
        return 1;
    }
    const int present = int(QString::fromUtf8(lpstat.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts).size());
    static const char *const drivers[] = {"drv:///sample.drv/laserjet.ppd", "drv:///sample.drv/zebra.ppd",
                                          "drv:///sample.drv/deskjet.ppd", "drv:///sample.drv/generic.ppd"};
    for (int i = present; i < wantQueues; ++i) {
        // Names of every form a shop uses, so their encoding is in the figure.
        static const QString forms[] = {QStringLiteral("bench_%1"), QStringLiteral("چاپگر_%1"),
                                        QStringLiteral("bench+%1"), QStringLiteral("bench(%1)")};
        const QString name = forms[i % 4].arg(i, 2, 10, QLatin1Char('0'));
        if (!lpadmin({QStringLiteral("-p"), name, QStringLiteral("-E"), QStringLiteral("-v"),
                      QStringLiteral("file:///dev/null"), QStringLiteral("-m"),
                      QString::fromLatin1(drivers[i % 4])})) {
            err << "plistbench: could not add " << name << "\n";
            return 1;
        }
        added << name;
    }

    if (cold) {
        QDir(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
             + QStringLiteral("/drycleaning/plistctl-drivers"))
            .removeRecursively();
    }

    std::vector<double> enumTimes;
    std::vector<double> times;
    std::vector<double> cpu;
    std::vector<double> lpstatTimes;
    int count = 0;
    for (int r = 0; r < rounds; ++r) {
        // The yardstick, on the same server in the same moment: CUPS's own
        // listing of the printers (a process start included, as a user has it).
        QElapsedTimer l;
        l.start();
        QProcess listing;
        listing.start(QStringLiteral("lpstat"), {QStringLiteral("-p")});
        listing.waitForFinished(30000);
        lpstatTimes.push_back(double(l.nsecsElapsed()) / 1e6);

        QElapsedTimer t;
        t.start();
        const double cpuStart = processCpuMs();
        PrinterCollection printers;
        // What listing gives: names, the default, where they print.
        qsizetype listed = printers.defaultIndex();
        for (int i = 0; i < printers.count(); ++i)
            listed += printers.printer(i)->printerName().size() + printers.printer(i)->portName().size();
        enumTimes.push_back(double(t.nsecsElapsed()) / 1e6);
        // Everything a list row shows, read as the list window reads it.
        printers.loadAll();
        for (int i = 0; i < printers.count(); ++i) {
            CPrinter *p = printers.printer(i);
            p->binNames();
            p->paperNames();
            p->formNames();
            p->resolutions();
            p->paperName();
            p->resolutionText();
        }
        times.push_back(double(t.nsecsElapsed()) / 1e6);
        cpu.push_back(processCpuMs() - cpuStart);
        count = printers.count();
        if (listed < 0)
            err << "plistbench: nothing listed\n";
    }
    // Later rounds find every driver unchanged and read none.
    out << "queues " << count << (cold ? ", first round (every driver file read) " : ", first round ")
        << QString::number(times.front(), 'f', 1) << " ms (of it enumeration "
        << QString::number(enumTimes.front(), 'f', 1) << " ms)\n";
    auto figures = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return std::make_tuple(v.front(), v[v.size() / 2], v.back());
    };
    auto line = [&](const char *what, const std::vector<double> &v) {
        const auto [lo, mid, hi] = figures(v);
        out << what << ": min " << QString::number(lo, 'f', 1) << " ms, median " << QString::number(mid, 'f', 1)
            << " ms, max " << QString::number(hi, 'f', 1) << " ms\n";
        return mid;
    };
    // On a busy machine the wall time mostly measures waiting for a core;
    // the CPU time is this program's own share (the server's is not in it).
    out << "cpu time of the list, median " << QString::number(std::get<1>(figures(cpu)), 'f', 1) << " ms\n";
    out << "rounds " << rounds << "\n";
    const double enumeration = line("enumeration (names, default, status)", enumTimes);
    const double list = line("list with every capability", times);
    const double lpstatMedian = line("lpstat -p", lpstatTimes);
    out << "enumeration / lpstat -p, medians: " << QString::number(enumeration / lpstatMedian, 'f', 2) << "x\n";
    out << "list / lpstat -p, medians: " << QString::number(list / lpstatMedian, 'f', 2) << "x\n";

    if (!keep) {
        for (const QString &name : added)
            lpadmin({QStringLiteral("-x"), name});
    }
    return 0;
}
