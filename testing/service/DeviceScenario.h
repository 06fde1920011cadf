#pragma once

#include "HostTest.h"

#include <vector>

namespace corvane::test
{
/** The end-to-end fixture with the steps the device scenarios share: plugging simulated devices
    and waiting until the service has published them, a device's key in a client's mirror, a
    client's meter frames of one device, and counts of what a simulated device received. */
class DeviceScenario : public HostTest
{
protected:
    /** Plugs the devices one after the other, each published before the next is plugged. */
    void plugAndWait (const juce::StringArray& plugLines);

    /** The number of requests the device at `location` received that match the filter words
        ("request=3 get=1"); -1 when the host cannot tell. */
    int journalCount (const juce::String& location, const juce::String& filter = {});

    /** The requests the device at `location` received that match the filter words, oldest first
        (empty when the host cannot tell). */
    juce::Array<juce::var> journalEntries (const juce::String& location, const juce::String& filter = {});

    /** The signed little-endian number held in the data of a journal entry (0 when it has none). */
    static int writtenValue (const juce::var& journalEntry);

    /** The `key` of the device with that uid in the client's mirror (-1 when it has none). */
    static int deviceKey (const ServiceClient& client, const juce::String& uid);

    /** The meter frames (107) the client received for the device with that key, in order. */
    static std::vector<ReceivedMessage> meterFrames (const ServiceClient& client, int key);

    /** How many meter frames the client received for the device with that key. */
    static size_t meterFrameCount (const ServiceClient& client, int key);

    /** Pumps until the client has received `count` more meter frames of the device with that key
        than now. */
    static bool waitForMeterFrames (const ServiceClient& client, int key, size_t count);

    /** Sets levels that no frame carried before in the memory the first meter group of a USB
        Audio Class device is read from (`memory`: "<locationHex> <unit> <memoryOffset>" as the
        host's `meters` takes it), then pumps until a frame of that device at the client carries
        them. That frame was read and sent after the call began, and the service sends every
        frame from one datagram socket in order: every frame it sent before has arrived by then.
        False when none came within the generous bound. */
    bool waitForFreshLevels (const ServiceClient& client, const juce::String& uid, const juce::String& memory);

    /** The device key of the frames a client sends itself (passOwnFrame); no device has it. */
    static constexpr int ownFrameKey = -1000;

    /** Sends the client a meter frame from its own datagram socket to its datagram port and
        pumps until it has arrived: a known point for the frames the service sent the client
        before the call, which loopback delivers in the order they were sent. False when it did
        not arrive within the generous bound. */
    static bool passOwnFrame (ServiceClient& client);
};
} // namespace corvane::test
