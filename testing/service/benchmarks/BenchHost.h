#pragma once

#include "testing/service/HostProcess.h"
#include "testing/service/ProgramSandbox.h"

#include <memory>

namespace corvane::test
{
/** The test host in a sandbox of its own with simulated devices plugged in and published: the
    flagship, a `Dax` and the compact device, or the flagship alone. Message thread only. */
class BenchHost
{
public:
    enum class Devices
    {
        allThree,
        flagshipOnly
    };

    /** Locations (and so published uids, in decimal) of the three devices. */
    static constexpr juce::uint32 flagshipLocation = 0x1100000;
    static constexpr juce::uint32 daxLocation = 0x1200000;
    static constexpr juce::uint32 compactLocation = 0x205;

    /** How often the service scans the bus for compact devices (its vendor layer's default). */
    static constexpr int serviceBusScanMs = 1000;

    /** Starts the host, scanning its bus as the service does, and plugs the devices in;
        isReady() tells whether all were published. */
    explicit BenchHost (Devices devices = Devices::allThree);

    /** Asks the host to quit and waits for it. */
    ~BenchHost();

    bool isReady() const noexcept { return ready; }

    /** Why the host is not ready (for the benchmark's error). */
    const juce::String& getProblem() const noexcept { return problem; }

    /** Sends one control line and returns the reply. */
    HostControl::Reply send (const juce::String& line);

    /** The host's process id. */
    pid_t getPid() { return host->getProcess().getPid(); }

    /** The uid a device at `location` is published under. */
    static juce::String uidAt (juce::uint32 location) { return juce::String (location); }

    /** The location as the control socket writes it. */
    static juce::String hex (juce::uint32 location) { return juce::String::toHexString ((juce::int64) location); }

private:
    bool plugAndPublish (Devices devices);

    ProgramSandbox sandbox{"bench"};
    std::unique_ptr<HostProcess> host;
    bool ready = false;
    juce::String problem;
};
} // namespace corvane::test
