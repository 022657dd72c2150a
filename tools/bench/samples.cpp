/*
 * Keeps timing samples and reports nearest-rank percentiles over them, and measures elapsed wall
 * time and process CPU time with clock_gettime on the monotonic and process-CPU clocks.
 */
#include "samples.h"

#include <algorithm>
#include <cmath>
#include <ctime>

namespace bench {

// rank = ceil(p/100·n), clamped to 1..n. With ten samples, p50 picks the 5th smallest, p0 the
// smallest and p99 the largest. Empty input gives 0.
double Samples::percentile(double p) const
{
    if (m_ms.empty())
        return 0;
    std::vector<double> sorted = m_ms;
    std::sort(sorted.begin(), sorted.end());
    const auto rank = static_cast<size_t>(std::ceil(p / 100.0 * double(sorted.size())));
    return sorted[std::clamp<size_t>(rank, 1, sorted.size()) - 1];
}

static long long nowNs(clockid_t clock = CLOCK_MONOTONIC)
{
    timespec ts{};
    clock_gettime(clock, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

Stopwatch::Stopwatch()
    : m_startNs(nowNs())
    , m_startCpuNs(nowNs(CLOCK_PROCESS_CPUTIME_ID))
{
}

double Stopwatch::ms() const
{
    return double(nowNs() - m_startNs) / 1e6;
}

double Stopwatch::cpuMs() const
{
    return double(nowNs(CLOCK_PROCESS_CPUTIME_ID) - m_startCpuNs) / 1e6;
}

} // namespace bench
