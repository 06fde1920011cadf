/*
 * Implements the shared device-scenario steps on top of HostTest. Journal queries are text
 * requests to the host whose replies are read as a count or a JSON list. The meter helpers filter
 * a client's received messages by message type 107 and device key. The waiting helpers count or
 * look for frames first and then pump the message loop with pumpUntil, up to generousWaitMs, until
 * the wanted frames arrive.
 */
#include "DeviceScenario.h"

#include "controller/NetworkController.h"
#include "messages/MeterDataMessage.h"
#include "model/IDs.h"
#include "testing/MessagePump.h"

#include <algorithm>

namespace corvane::test
{
void DeviceScenario::plugAndWait (const juce::StringArray& plugLines)
{
    for (const auto& line : plugLines)
        ASSERT_TRUE (plugAndWaitForPublication (line)) << "the service did not publish: " << line;
}

int DeviceScenario::journalCount (const juce::String& location, const juce::String& filter)
{
    // trimEnd drops the trailing space left by an empty filter; a failed reply reads as -1.
    const auto reply = host->send (("journal-count " + location + " " + filter).trimEnd());
    return reply.ok ? reply.payload.getIntValue() : -1;
}

juce::Array<juce::var> DeviceScenario::journalEntries (const juce::String& location, const juce::String& filter)
{
    const auto reply = host->send (("journal " + location + " " + filter).trimEnd());
    // A failed reply, or a payload that is not a JSON array, gives an empty list.
    const auto list = reply.ok ? reply.json() : juce::var();
    return list.isArray() ? *list.getArray() : juce::Array<juce::var>();
}

int DeviceScenario::writtenValue (const juce::var& journalEntry)
{
    juce::MemoryBlock bytes;
    bytes.loadFromHexString (journalEntry["data"].toString());

    // More than 8 bytes cannot fit the 64-bit accumulator, so such data reads as 0, as empty data
    // does.
    if (bytes.getSize() == 0 || bytes.getSize() > 8)
        return 0;

    juce::int64 value = 0;

    // Bytes are folded from the last to the first, so the first byte ends lowest: hex "3412" gives
    // 0x1234.
    for (size_t i = bytes.getSize(); i-- > 0;)
        value = (value << 8) | (juce::uint8) bytes[i];

    // Sign-extend from the control's width.
    const auto bits = 8 * (int) bytes.getSize();

    // The top bit of the width is flipped and then subtracted, which sign-extends: one byte 0xFF
    // gives (0x7F) - 0x80 = -1, and 0x7F gives 0xFF - 0x80 = 127.
    if (bits < 64)
        value = (value ^ ((juce::int64) 1 << (bits - 1))) - ((juce::int64) 1 << (bits - 1));

    return (int) value;
}

int DeviceScenario::deviceKey (const ServiceClient& client, const juce::String& uid)
{
    const auto device = client.getDevice (uid);
    return device.hasProperty (shared::IDs::key) ? (int) device[shared::IDs::key] : -1;
}

std::vector<ReceivedMessage> DeviceScenario::meterFrames (const ServiceClient& client, int key)
{
    std::vector<ReceivedMessage> frames;

    for (const auto& message : client.getReceived())
        if (message.type == 107 && message.deviceKey == key)
            frames.push_back (message);

    return frames;
}

size_t DeviceScenario::meterFrameCount (const ServiceClient& client, int key)
{
    const auto& received = client.getReceived();
    return (size_t) std::count_if (received.begin(), received.end(),
                                   [key] (const ReceivedMessage& message)
                                   { return message.type == 107 && message.deviceKey == key; });
}

bool DeviceScenario::waitForMeterFrames (const ServiceClient& client, int key, size_t count)
{
    const auto wanted = meterFrameCount (client, key) + count;
    return pumpUntil ([&] { return meterFrameCount (client, key) >= wanted; }, generousWaitMs);
}

bool DeviceScenario::waitForFreshLevels (const ServiceClient& client, const juce::String& uid,
                                         const juce::String& memory)
{
    // The counter changes the levels on every call in the process, so a frame left over from an
    // earlier call cannot match. Levels stay within 1..60000: in round 1, entry 0 is 62 and entry
    // 1 is 63.
    static int round = 0;
    ++round;

    // The group whose key is 0 sets how many levels are written, one per meter in its count.
    const auto firstGroup =
        client.getDevice (uid).getChildWithName (shared::IDs::Meters).getChildWithProperty (shared::IDs::key, 0);
    juce::Array<juce::var> levels;

    for (int i = 0; i < (int) firstGroup[shared::IDs::count]; ++i)
        levels.add (1 + (round * 61 + i) % 60000);

    // With no such group, or a count of 0, no levels exist and the call fails without sending the
    // command.
    if (levels.isEmpty() || !command ("meters " + memory + " " + juce::JSON::toString (juce::var (levels), true)).ok)
        return false;

    const auto key = deviceKey (client, uid);
    const juce::var expected (levels);

    return pumpUntil (
        [&]
        {
            const auto frames = meterFrames (client, key);
            // Every frame received so far is searched, newest first, for one whose first group
            // equals the written levels exactly.
            return std::any_of (frames.rbegin(), frames.rend(),
                                [&] (const ReceivedMessage& frame)
                                { return !frame.meterGroups.empty() && frame.meterGroups[0] == expected; });
        },
        generousWaitMs);
}

bool DeviceScenario::passOwnFrame (ServiceClient& client)
{
    auto& controller = client.getController();
    // The count is taken before sending, so frames already received cannot satisfy the wait.
    const auto before = meterFrameCount (client, ownFrameKey);

    shared::messages::MeterDataMessage<107> frame;
    frame.nodeUid = client.getServiceNodeId();
    frame.deviceKey = ownFrameKey;
    frame.peerAddress = "127.0.0.1";
    // The frame goes from the client's own controller as a datagram to its own discovery port, so
    // it travels the same path as the service's frames.
    controller.sendMessage (frame, corvane::network::NetworkController::DatagramToAddress,
                            controller.getDiscoveryPort());

    return pumpUntil ([&] { return meterFrameCount (client, ownFrameKey) > before; }, generousWaitMs);
}
} // namespace corvane::test
