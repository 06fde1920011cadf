#pragma once

#include <juce_core/juce_core.h>

namespace corvane::test
{
/** The host's environment settings. */
struct HostSettings
{
    /** The control socket's path (required). */
    static constexpr const char* controlVariable = "CORVANE_HOST_CONTROL";

    /** The device manager's delay after an arrival once running, in milliseconds. */
    static constexpr const char* arrivalDelayVariable = "CORVANE_HOST_ARRIVAL_DELAY_MS";

    /** The delay before a device that could not be opened is tried again, in milliseconds. */
    static constexpr const char* retryDelayVariable = "CORVANE_HOST_RETRY_DELAY_MS";

    juce::File controlSocket;
    int arrivalDelayMs = 100;
    int retryDelayMs = 200;

    /** Startup arrivals and the compact bus's scan interval: short and fixed. */
    int startupArrivalDelayMs = 10;
    int busScanIntervalMs = 50;

    /** The settings from the environment; a missing or malformed delay keeps its default (and
        is logged). */
    static HostSettings fromEnvironment();
};
} // namespace corvane::test
