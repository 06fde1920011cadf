#pragma once

#include <functional>

namespace corvane::test
{
/** The default wait of pumpUntil: generous, because tests wait for conditions, never for time. */
constexpr int defaultPumpTimeoutMs = 20000;

/** Runs the JUCE message loop on the calling (message) thread until condition() holds or the
    timeout passes. Returns whether the condition held. */
bool pumpUntil (const std::function<bool()>& condition, int timeoutMs = defaultPumpTimeoutMs);

/** Runs the JUCE message loop for the given time, delivering whatever is posted meanwhile. */
void pumpFor (int milliseconds);
} // namespace corvane::test
