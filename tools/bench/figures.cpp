/*
 * Turns the timing samples of the three sides into printed tables, a tab-separated results file
 * and a pass/fail verdict. The two ratio methods of Figure pair its station, naive and floor
 * samples run by run. verdict compares the station samples and these ratios with the figure's
 * goal, and printFigures and appendResults both draw on the samples, ratios and verdict.
 * loadAverage records how busy the machine was.
 */
#include "figures.h"

#include <QFile>
#include <QStringList>

#include <cstdio>

namespace bench {

namespace {

// Divides sample i of top by sample i of bottom over the shorter length, skipping pairs whose
// bottom is not positive: top 10, 20, 30 and bottom 5, 0 give the single ratio 2.
Samples pairRatio(const Samples &top, const Samples &bottom)
{
    Samples out;
    for (int i = 0; i < qMin(top.count(), bottom.count()); ++i) {
        if (bottom.at(i) > 0)
            out.add(top.at(i) / bottom.at(i));
    }
    return out;
}

QString triple(const Samples &s, int precision)
{
    if (s.isEmpty())
        return QStringLiteral("-");
    return QStringLiteral("%1 / %2 / %3")
            .arg(s.min(), 0, 'f', precision)
            .arg(s.p50(), 0, 'f', precision)
            .arg(s.max(), 0, 'f', precision);
}

// Chooses decimals by the size of the median: 150 prints with none, 12.3 with one, 0.85 with two.
int precisionOf(const Samples &s)
{
    return s.isEmpty() || s.p50() >= 100 ? 0 : s.p50() >= 10 ? 1 : 2;
}

} // namespace

Samples Figure::naiveOverStation() const
{
    return pairRatio(naive, station);
}

Samples Figure::stationOverFloor() const
{
    return pairRatio(station, floor);
}

// A goal field of zero or false switches that check off, and with no check on the verdict is
// empty. Ratio checks are also skipped when no pair gave a ratio, and ratio goals are judged on
// the median ratio.
QString Figure::verdict() const
{
    QStringList missed;
    bool any = false;
    if (goal.p50Ms > 0) {
        any = true;
        if (station.p50() > goal.p50Ms)
            missed << QStringLiteral("median > %1 %2").arg(goal.p50Ms).arg(unit);
    }
    if (goal.p99Ms > 0) {
        any = true;
        if (station.p99() > goal.p99Ms)
            missed << QStringLiteral("p99 > %1 %2").arg(goal.p99Ms).arg(unit);
    }
    const Samples overFloor = stationOverFloor();
    if (goal.maxOverFloor > 0 && !overFloor.isEmpty()) {
        any = true;
        if (overFloor.p50() > goal.maxOverFloor)
            missed << QStringLiteral("station/floor > %1").arg(goal.maxOverFloor);
    }
    const Samples underNaive = naiveOverStation();
    if (goal.notBelowNaive && !underNaive.isEmpty()) {
        any = true;
        if (underNaive.p50() < 1.0)
            missed << QStringLiteral("worse than naive");
    }
    if (!any)
        return {};
    return missed.isEmpty() ? QStringLiteral("met") : QStringLiteral("MISSED: ") + missed.join(QStringLiteral(", "));
}

QString loadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    // Keeps the first three fields, the 1-, 5- and 15-minute load averages.
    return QString::fromLatin1(f.readAll()).section(u' ', 0, 2);
}

void printFigures(const QString &label, const QVector<Figure> &figures)
{
    std::printf("\n%s (min / median / max of each; ratios turn by turn)\n", qPrintable(label));
    for (const Figure &f : figures) {
        std::printf("%s [%s, %d runs, load %s]\n", qPrintable(f.name), qPrintable(f.unit), f.station.count(),
                    qPrintable(f.loadAverage));
        std::printf("    station %s (p99 %.2f) | naive %s | floor %s\n", qPrintable(triple(f.station, precisionOf(f.station))),
                    f.station.p99(), qPrintable(triple(f.naive, precisionOf(f.naive))),
                    qPrintable(triple(f.floor, precisionOf(f.floor))));
        std::printf("    naive/station %s | station/floor %s  %s%s\n", qPrintable(triple(f.naiveOverStation(), 2)),
                    qPrintable(triple(f.stationOverFloor(), 2)), qPrintable(f.verdict()),
                    f.note.isEmpty() ? "" : qPrintable(QStringLiteral("  (") + f.note + u')'));
    }
    std::fflush(stdout);
}

bool appendResults(const QString &path, const QString &label, const QVector<Figure> &figures, QString *error)
{
    QFile out(path);
    // The header is written only to a new or empty file, so repeated runs append their rows under
    // a single header.
    const bool fresh = !out.exists() || out.size() == 0;
    if (!out.open(QIODevice::Append | QIODevice::Text)) {
        *error = QStringLiteral("cannot write %1: %2").arg(path, out.errorString());
        return false;
    }
    // An empty sample set still fills five cells, a count of 0 and four blanks, so the columns
    // stay aligned.
    auto cells = [](const Samples &s) {
        if (s.isEmpty())
            return QStringList{QStringLiteral("0"), QString(), QString(), QString(), QString()};
        return QStringList{QString::number(s.count()), QString::number(s.min(), 'f', 3),
                           QString::number(s.p50(), 'f', 3), QString::number(s.max(), 'f', 3),
                           QString::number(s.p99(), 'f', 3)};
    };
    if (fresh) {
        QStringList head{QStringLiteral("backend"), QStringLiteral("figure"), QStringLiteral("unit")};
        // Five groups of five columns, in the same order as the cells of each row below; with the
        // three leading and three trailing columns that makes 31 in all.
        for (const char *side : {"station", "naive", "floor", "naive/station", "station/floor"})
            for (const char *c : {"n", "min", "median", "max", "p99"})
                head << QStringLiteral("%1 %2").arg(QLatin1String(side), QLatin1String(c));
        head << QStringLiteral("verdict") << QStringLiteral("load") << QStringLiteral("note");
        out.write(head.join(u'\t').toUtf8() + '\n');
    }
    for (const Figure &f : figures) {
        QStringList line{label, f.name, f.unit};
        line << cells(f.station) << cells(f.naive) << cells(f.floor) << cells(f.naiveOverStation())
             << cells(f.stationOverFloor()) << f.verdict() << f.loadAverage << f.note;
        out.write(line.join(u'\t').toUtf8() + '\n');
    }
    return true;
}

} // namespace bench
