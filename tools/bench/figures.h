#pragma once
#include "samples.h"

#include <QString>
#include <QVector>

// One figure of the benchmark: the station's runs next to the naive path's
// and the floor's, taken in turns (station, naive, floor, rotating which goes
// first), so the ratio of each turn's pair compares two runs that met the
// same load on the machine.
namespace bench {

struct Goal {
    double p50Ms = 0;       ///< the station's median must not pass it (in the figure's unit); 0: none
    double p99Ms = 0;       ///< the station's p99 must not pass it; 0: none
    double maxOverFloor = 0; ///< station / floor (median of the pairs) must not pass it; 0: none
    bool notBelowNaive = true; ///< naive / station (median of the pairs) must reach 1.0
};

struct Figure {
    explicit Figure(QString n = {}) : name(std::move(n)) {}
    QString name;
    QString unit = QStringLiteral("ms");
    Samples station, naive, floor;
    Goal goal;
    QString loadAverage;   ///< the 1, 5 and 15 minute load when the figure was done
    QString note;

    /// naive / station and station / floor, turn by turn (only turns where both ran).
    Samples naiveOverStation() const;
    Samples stationOverFloor() const;
    /// "met", "MISSED: ..." or "" when the figure has no goal.
    QString verdict() const;
};

QString loadAverage();

void printFigures(const QString &label, const QVector<Figure> &figures);
/// Appends one tab-separated line per figure (columns in the file's header).
bool appendResults(const QString &path, const QString &label, const QVector<Figure> &figures, QString *error);

} // namespace bench
