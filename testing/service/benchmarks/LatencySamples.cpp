/*
 * Turns recorded latencies into benchmark counters: p50, p95, p99, max and the sample count, read
 * by nearest rank from a sorted copy.
 */
#include "LatencySamples.h"

#include <algorithm>
#include <cmath>

namespace corvane::test
{
double LatencySamples::percentile (double percent) const
{
    if (samples.empty())
        return 0;

    auto sorted = samples;
    std::sort (sorted.begin(), sorted.end());
    // Nearest rank: with 200 samples, p95 gives rank ceil(190) = 190, so sorted[189], and p100
    // gives the last sample.
    const auto rank = (size_t) std::ceil (percent / 100.0 * (double) sorted.size());
    // The clamp keeps a rank of 0 on the first sample.
    return sorted[std::clamp (rank, (size_t) 1, sorted.size()) - 1];
}

void LatencySamples::report (benchmark::State& state, const std::string& prefix) const
{
    state.counters[prefix + "p50_ms"] = percentile (50);
    state.counters[prefix + "p95_ms"] = percentile (95);
    state.counters[prefix + "p99_ms"] = percentile (99);
    state.counters[prefix + "max_ms"] = percentile (100);
    state.counters[prefix + "samples"] = (double) samples.size();
}
} // namespace corvane::test
