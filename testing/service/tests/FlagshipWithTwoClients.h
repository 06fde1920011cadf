#pragma once

#include "testing/service/TwoClientScenario.h"

#include "model/IDs.h"
#include "testing/MessagePump.h"

#include <limits>

namespace corvane::test
{
/** A flagship plugged in at location 1100000 and two connected clients A and B, each holding its
    mirror's first output volume (a dB parameter of -128 to 0 dB, held by the device's unit 15,
    control 2, channel 0); the device's journal and the clients' records start empty. */
class FlagshipWithTwoClients : public TwoClientScenario
{
protected:
    void SetUp() override
    {
        TwoClientScenario::SetUp();

        if (IsSkipped() || HasFatalFailure())
            return;

        volumeAtA = volumeOf (*a);
        volumeAtB = volumeOf (*b);
        ASSERT_TRUE (volumeAtA.isValid() && volumeAtB.isValid());
        command ("journal-clear " + location);
        a->clearReceived();
        b->clearReceived();
    }

    juce::ValueTree volumeOf (ServiceClient& client) const
    {
        return ServiceClient::findParam (
            device (client).getChildWithName (shared::IDs::State).getChildWithName ("Outputs"), "Vol");
    }

    /** The SET CUR requests the device received since the journal was cleared. */
    juce::Array<juce::var> setCurRequests()
    {
        const auto list = command ("journal " + location + " get=0 request=1").json();
        return list.isArray() ? *list.getArray() : juce::Array<juce::var>();
    }

    /** The little-endian number (2 or 4 bytes) a CUR request carries, from the journal's hex. */
    static int curValueOf (const juce::var& entry)
    {
        juce::MemoryBlock bytes;
        bytes.loadFromHexString (entry["data"].toString());

        if (bytes.getSize() == 2)
            return (int) (juce::int16) juce::ByteOrder::littleEndianShort (bytes.getData());

        if (bytes.getSize() == 4)
            return (int) juce::ByteOrder::littleEndianInt (bytes.getData());

        return std::numeric_limits<int>::min();
    }

    /** The 105 messages a client received that set the volume's value. */
    static std::vector<ReceivedMessage> batchesWithVolume (const ServiceClient& client, const juce::ValueTree& volume)
    {
        std::vector<ReceivedMessage> found;

        for (const auto& message : client.receivedOfType (105))
            if (!message.propertyRecords (client.getServiceTree(), shared::IDs::value, volume).empty())
                found.push_back (message);

        return found;
    }

    /** Waits until both clients received a batch that sets the volume to `value`. */
    bool waitForVolumeAtBoth (double value)
    {
        const auto arrived = [value] (const ServiceClient& client, const juce::ValueTree& volume)
        {
            for (const auto& batch : batchesWithVolume (client, volume))
                for (const auto& record : batch.propertyRecords (client.getServiceTree(), shared::IDs::value, volume))
                    if ((double) record.value == value)
                        return true;

            return false;
        };

        return pumpUntil ([&] { return arrived (*a, volumeAtA) && arrived (*b, volumeAtB); }, generousWaitMs);
    }

    juce::ValueTree volumeAtA, volumeAtB;
};
} // namespace corvane::test
