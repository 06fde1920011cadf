#include "MonotonicClock.h"

#include <ctime>

namespace corvane::test
{
juce::int64 monotonicMicroseconds() noexcept
{
    timespec now{};
    clock_gettime (CLOCK_MONOTONIC, &now);
    return (juce::int64) now.tv_sec * 1000000 + now.tv_nsec / 1000;
}
} // namespace corvane::test
