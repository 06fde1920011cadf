#pragma once

#include <juce_core/juce_core.h>

namespace corvane::test
{
/** Microseconds of the system-wide monotonic clock (CLOCK_MONOTONIC). The test host stamps its
    journal with the same clock, so a client's receive stamps and the host's request stamps can be
    compared across processes. */
juce::int64 monotonicMicroseconds() noexcept;
} // namespace corvane::test
