#pragma once
#include <string>
#include <vector>

// Start-up and memory are whole-process figures: the clock starts before the
// program is started, so loading libraries and connecting count, and the
// peak memory is the kernel's own accounting of the finished process.
namespace bench {

struct ChildRun {
    bool ok = false;
    double readyMs = 0;   ///< from the start request to the child's "ready" line
    double peakMb = 0;    ///< the child's peak resident memory, as it reports it on its "ready" line
    std::string line;     ///< the "ready" line (what the child reports with it)
    std::string error;
};

/// Starts argv[0] with the arguments, waits for a line "ready ROWS PEAK_KB"
/// on its standard output (or for its end), then for its end. The peak comes
/// from the child itself: the kernel's figure for a finished child also
/// counts the memory of the parent it was started from.
ChildRun runChild(const std::vector<std::string> &argv);

/// This process's peak resident memory so far, in kilobytes (VmHWM).
long peakKb();

} // namespace bench
