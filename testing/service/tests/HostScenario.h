#pragma once

#include "testing/service/HostTest.h"

#include <functional>
#include <memory>

namespace corvane::test
{
/** A scenario of one control client driving devices by their uid: the end-to-end fixture with
    one client, device lookups in its mirror, commands by device and the devices' journals. A
    failed scenario shows how the host ended and the end of its log. */
class HostScenario : public HostTest
{
protected:
    void TearDown() override;

    /** Starts the host again in the same sandbox (after it was killed); false when it did not
        come up. */
    bool restartHost();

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
    bool sendCommand (const juce::String& uid, int id, const juce::var& value);

    /** The journal entries of the device at `locationHex` that match `filter` ("key=value ..."). */
    juce::Array<juce::var> journal (const juce::String& locationHex, const juce::String& filter = {});

    /** Pumps the message loop until the condition holds (generously). */
    static bool waitFor (const std::function<bool()>& condition, int timeoutMs = generousWaitMs);

    /** Pumps until the host shows an alert and returns its description (void when none came). */
    juce::var awaitAlert();

    /** Pumps until the device's journal holds at least `count` entries matching `filter`. */
    bool waitForRequests (const juce::String& locationHex, const juce::String& filter, int count = 1);

    /** Pumps until the mirrored `param` found by `find` holds the value. */
    bool waitForValue (const std::function<juce::ValueTree()>& find, const juce::var& value);

    /** The first child of `parent` with that type whose `index` is `index`. */
    static juce::ValueTree childWithIndex (const juce::ValueTree& parent, const juce::Identifier& type, int index);

    /** The service's data folder in the sandbox's home (presets, profile exports). */
    juce::File serviceDataFolder() const;

    std::unique_ptr<ServiceClient> client;
};
} // namespace corvane::test
