#include "shopclock.h"

#include <QElapsedTimer>

namespace shop {

qint64 SystemClock::elapsedMs() const
{
    // Monotonic: a clock set back by the time service must not make two
    // keys look a scanner's few milliseconds apart.
    static const QElapsedTimer started = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return started.elapsed();
}

const Clock &systemClock()
{
    static const SystemClock clock;
    return clock;
}

} // namespace shop
