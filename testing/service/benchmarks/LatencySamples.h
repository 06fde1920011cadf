#pragma once

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace corvane::test
{
/** Latencies in milliseconds, one per trial, reported as percentiles. */
class LatencySamples
{
public:
    void add (double milliseconds) { samples.push_back (milliseconds); }

    size_t size() const noexcept { return samples.size(); }

    /** The sample below which `percent` of the samples lie (nearest rank); 0 without samples. */
    double percentile (double percent) const;

    /** Writes p50, p95, p99, the largest sample and the count as counters named
        "<prefix>p50_ms" and so on. */
    void report (benchmark::State& state, const std::string& prefix = {}) const;

private:
    std::vector<double> samples;
};
} // namespace corvane::test
