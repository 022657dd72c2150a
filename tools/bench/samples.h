#pragma once
#include <QString>
#include <vector>

namespace bench {

/// The runs of one figure (milliseconds, or megabytes for memory), in run order.
class Samples
{
public:
    void add(double ms) { m_ms.push_back(ms); }
    int count() const { return int(m_ms.size()); }
    bool isEmpty() const { return m_ms.empty(); }
    /// Nearest-rank percentile (p in 0..100); with few runs p99 is the slowest.
    double percentile(double p) const;
    double p50() const { return percentile(50); }
    double p99() const { return percentile(99); }
    double min() const { return percentile(0); }
    double max() const { return percentile(100); }
    double at(int i) const { return m_ms.at(size_t(i)); }

private:
    std::vector<double> m_ms;
};

/// Milliseconds since a monotonic start point, with sub-microsecond
/// resolution, and the processor time this process spent meanwhile (on a
/// busy machine the wall time also counts the waits for a processor).
class Stopwatch
{
public:
    Stopwatch();
    double ms() const;
    double cpuMs() const;

private:
    long long m_startNs;
    long long m_startCpuNs;
};

} // namespace bench
