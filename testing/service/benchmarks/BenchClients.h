#pragma once

#include "testing/service/ServiceClient.h"

#include <memory>
#include <vector>

namespace corvane::test
{
/** Control clients of one service, each found through zeroconf, with their mirrors filled.
    Message thread only. */
class BenchClients
{
public:
    /** Starts `count` clients of the service run by `servicePid`, a few at a time, and waits until
        each mirror holds `numDevices` devices; isReady() tells whether they all did. Without a zeroconf daemon on
        loopback none is started. */
    BenchClients (int count, pid_t servicePid, int numDevices);

    bool isReady() const noexcept { return ready; }

    /** Why the clients are not ready (for the benchmark's error). */
    const juce::String& getProblem() const noexcept { return problem; }

    ServiceClient& operator[] (size_t index) { return *clients[index]; }
    size_t size() const noexcept { return clients.size(); }

    std::vector<std::unique_ptr<ServiceClient>>::iterator begin() { return clients.begin(); }
    std::vector<std::unique_ptr<ServiceClient>>::iterator end() { return clients.end(); }

    /** The flagship's master output mute in a client's mirror: a control that the device writes
        and that its front panel changes (invalid when the mirror lacks it). */
    static juce::ValueTree masterMute (const ServiceClient& client, const juce::String& flagshipUid);

    /** Output control unit, selector, channel and width in bytes of that mute at the device. */
    static constexpr int muteUnit = 15;
    static constexpr int muteSelector = 1;
    static constexpr int muteChannel = 0;
    static constexpr int muteBytes = 4;

private:
    std::vector<std::unique_ptr<ServiceClient>> clients;
    bool ready = false;
    juce::String problem;
};
} // namespace corvane::test
