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

    /** How often the vendor layer scans the simulated bus for compact devices, in milliseconds
        (the service scans the real bus every second). */
    static constexpr const char* busScanVariable = "CORVANE_HOST_BUS_SCAN_MS";

    /** The service version that the `Devices` node announces in place of the service's own
        (tests of a client's handling of an older service). */
    static constexpr const char* serviceVersionVariable = "CORVANE_HOST_SERVICE_VERSION";

    juce::File controlSocket;
    juce::String announcedServiceVersion; ///< empty: the service's own
    int arrivalDelayMs = 100;
    int retryDelayMs = 200;
    int busScanIntervalMs = 50;

    /** The delay after arrivals found at start: short and fixed. */
    int startupArrivalDelayMs = 10;

    /** The settings from the environment; a missing or malformed delay keeps its default (and
        is logged). */
    static HostSettings fromEnvironment();
};
} // namespace corvane::test
