#pragma once

#include "testing/service/HostProcess.h"
#include "testing/service/ProgramSandbox.h"
#include "testing/service/ServiceClient.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace corvane::test
{
/** A scenario through real processes: the test host in a sandbox of its own, simulated devices
    plugged in through its control socket, and one control client that finds the host through
    zeroconf and mirrors its tree. */
class HostScenario : public ::testing::Test
{
protected:
    void SetUp() override;

    /** Asks a host that still runs to quit, and waits for it. */
    void TearDown() override;

    /** Starts the host (again) in the sandbox; false when it did not come up. */
    bool startHost();

    /** Plugs a simulated device in and waits until the service has published it; returns its uid
        (empty when it never was). */
    juce::String plug (const juce::String& family, const juce::String& productIdHex, const juce::String& releaseHex,
                       const juce::String& locationHex);

    /** Connects the client (once) and waits until its mirror holds `devices` devices. */
    bool connectClient (int devices);

    /** The mirrored `Device` with that uid. */
    juce::ValueTree device (const juce::String& uid) const;

    /** The process-wide key the service gave the device. */
    int keyOf (const juce::String& uid) const;

    /** Sends a command (106) to the device through the client. */
    bool command (const juce::String& uid, int id, const juce::var& value);

    /** A host request that must succeed; its payload. */
    juce::String request (const juce::String& line);

    /** The journal entries of the device at `locationHex` that match `filter` ("key=value ..."). */
    juce::Array<juce::var> journal (const juce::String& locationHex, const juce::String& filter = {});

    /** Pumps the message loop until the condition holds (generously). */
    static bool waitFor (const std::function<bool()>& condition, int timeoutMs = generousWaitMs);

    /** Pumps until the device's journal holds at least `count` entries matching `filter`. */
    bool waitForRequests (const juce::String& locationHex, const juce::String& filter, int count = 1);

    /** Pumps until the mirrored `param` found by `find` holds the value. */
    bool waitForValue (const std::function<juce::ValueTree()>& find, const juce::var& value);

    /** The first child of `parent` with that type whose `index` is `index`. */
    static juce::ValueTree childWithIndex (const juce::ValueTree& parent, const juce::Identifier& type, int index);

    /** The `param` child named `name`. */
    static juce::ValueTree param (const juce::ValueTree& parent, const juce::String& name);

    /** The service's data folder in the sandbox's home (presets, profile exports). */
    juce::File serviceDataFolder() const;

    ProgramSandbox sandbox{"scenario"};
    std::unique_ptr<HostProcess> host;
    std::unique_ptr<ServiceClient> client;
};
} // namespace corvane::test
