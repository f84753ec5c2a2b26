#pragma once
// Helpers shared by the benchmark programs.

#include <QString>
#include <cstddef>

namespace zelvik::bench {

// Peak resident set size of this process so far, in bytes (VmHWM of /proc/self/status).
std::size_t peakRssBytes();
// Current resident set size in bytes (VmRSS).
std::size_t currentRssBytes();
// Resets the peak so that a later peakRssBytes() measures from now (writes /proc/self/clear_refs;
// returns false where the kernel refuses).
bool resetPeakRss();

} // namespace zelvik::bench
