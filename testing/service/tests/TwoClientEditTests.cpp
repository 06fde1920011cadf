// Two clients on one flagship: an edit from one goes to the device once and comes back to both in
// one batch; edits made within one coalescing period travel as one record with the later value;
// a value out of the parameter's range is constrained before it reaches the device, and both
// mirrors show the constrained value.

#include "testing/service/HostTest.h"

#include "model/IDs.h"
#include "testing/MessagePump.h"

namespace corvane::test
{
namespace
{
using namespace shared;

const juce::String location = "1100000";

/** The little-endian number (2 or 4 bytes) a CUR request carries, from the journal's hex text. */
int curValueOf (const juce::var& entry)
{
    juce::MemoryBlock bytes;
    bytes.loadFromHexString (entry["data"].toString());

    if (bytes.getSize() == 2)
        return (int) (juce::int16) juce::ByteOrder::littleEndianShort (bytes.getData());

    if (bytes.getSize() == 4)
        return (int) juce::ByteOrder::littleEndianInt (bytes.getData());

    return std::numeric_limits<int>::min();
}

class TwoClients : public HostTest
{
protected:
    void SetUp() override
    {
        HostTest::SetUp();

        if (IsSkipped() || HasFatalFailure())
            return;

        ASSERT_TRUE (plugAndWaitForPublication ("plug flagship e 114 " + location));
        a = connectClient ("A");
        b = connectClient ("B");
        ASSERT_TRUE (waitForDevices ({a.get(), b.get()}, 1));

        // The first output's volume: a dB parameter of -128 to 0 dB, written as SET CUR.
        volumeAtA = volumeOf (*a);
        volumeAtB = volumeOf (*b);
        ASSERT_TRUE (volumeAtA.isValid() && volumeAtB.isValid());
        command ("journal-clear " + location);
        a->clearReceived();
        b->clearReceived();
    }

    void TearDown() override
    {
        a.reset();
        b.reset();
        HostTest::TearDown();
    }

    static juce::ValueTree volumeOf (ServiceClient& client)
    {
        const auto state = client.getDevice (juce::String (location.getHexValue32())).getChildWithName (IDs::State);
        return ServiceClient::findParam (state.getChildWithName ("Outputs"), "Vol");
    }

    /** The SET CUR requests the device received since the journal was cleared. */
    juce::Array<juce::var> setCurRequests()
    {
        const auto list = command ("journal " + location + " get=0 request=1").json();
        return list.isArray() ? *list.getArray() : juce::Array<juce::var>();
    }

    /** The 105 messages a client received that set the volume's value, with those records. */
    static std::vector<ReceivedMessage> batchesWithVolume (const ServiceClient& client, const juce::ValueTree& volume)
    {
        std::vector<ReceivedMessage> found;

        for (const auto& message : client.receivedOfType (105))
            if (!message.propertyRecords (client.getServiceTree(), IDs::value, volume).empty())
                found.push_back (message);

        return found;
    }

    /** Waits until both clients received a batch that sets the volume to `value`. */
    bool waitForVolumeAtBoth (double value)
    {
        const auto arrived = [&] (const ServiceClient& client, const juce::ValueTree& volume)
        {
            for (const auto& batch : batchesWithVolume (client, volume))
                for (const auto& record : batch.propertyRecords (client.getServiceTree(), IDs::value, volume))
                    if ((double) record.value == value)
                        return true;

            return false;
        };

        return pumpUntil ([&] { return arrived (*a, volumeAtA) && arrived (*b, volumeAtB); }, generousWaitMs);
    }

    std::unique_ptr<ServiceClient> a, b;
    juce::ValueTree volumeAtA, volumeAtB;
};
} // namespace

TEST_F (TwoClients, AnEditReachesTheDeviceOnceAndComesBackToBothInOneBatch)
{
    volumeAtA.setProperty (IDs::value, -20.0, nullptr);

    ASSERT_TRUE (waitForVolumeAtBoth (-20.0));
    ASSERT_TRUE (pumpUntil ([&] { return setCurRequests().size() >= 1; }, generousWaitMs));
    pumpFor (500); // room for a second request or record, which must not come

    const auto requests = setCurRequests();
    ASSERT_EQ (requests.size(), 1) << juce::JSON::toString (requests, true);
    EXPECT_EQ (curValueOf (requests[0]), -20 * 256) << juce::JSON::toString (requests, true);

    // One batch carries the change back, the same batch to the sender and to the other client.
    const auto atA = batchesWithVolume (*a, volumeAtA);
    const auto atB = batchesWithVolume (*b, volumeAtB);
    ASSERT_EQ (atA.size(), 1u);
    ASSERT_EQ (atB.size(), 1u);
    ASSERT_EQ (atA[0].records.size(), atB[0].records.size());

    for (size_t i = 0; i < atA[0].records.size(); ++i)
    {
        EXPECT_EQ (atA[0].records[i].path, atB[0].records[i].path);
        EXPECT_EQ (atA[0].records[i].property, atB[0].records[i].property);
        EXPECT_EQ (atA[0].records[i].value, atB[0].records[i].value);
    }

    EXPECT_EQ ((double) volumeAtB[IDs::value], -20.0);
}

TEST_F (TwoClients, TwoEditsWithinOneBatchTravelAsOneRecordWithTheLaterValue)
{
    // Both in one turn of the message loop: well within the 50 ms coalescing period.
    volumeAtA.setProperty (IDs::value, -10.0, nullptr);
    volumeAtA.setProperty (IDs::value, -12.0, nullptr);

    ASSERT_TRUE (waitForVolumeAtBoth (-12.0));
    pumpFor (500);

    const auto requests = setCurRequests();
    ASSERT_EQ (requests.size(), 1) << juce::JSON::toString (requests, true);
    EXPECT_EQ (curValueOf (requests[0]), -12 * 256);

    for (const auto* client : {a.get(), b.get()})
    {
        const auto& volume = client == a.get() ? volumeAtA : volumeAtB;
        const auto batches = batchesWithVolume (*client, volume);
        ASSERT_EQ (batches.size(), 1u);
        const auto records = batches[0].propertyRecords (client->getServiceTree(), IDs::value, volume);
        ASSERT_EQ (records.size(), 1u);
        EXPECT_EQ ((double) records[0].value, -12.0);
    }
}

TEST_F (TwoClients, AnOutOfRangeValueIsConstrainedAtTheDeviceAndInBothMirrors)
{
    volumeAtA.setProperty (IDs::value, 10.0, nullptr);

    ASSERT_TRUE (pumpUntil ([&] { return setCurRequests().size() >= 1; }, generousWaitMs));
    EXPECT_TRUE (pumpUntil (
        [&] { return (double) volumeAtA[IDs::value] == 0.0 && (double) volumeAtB[IDs::value] == 0.0; }, generousWaitMs))
        << "A: " << volumeAtA[IDs::value].toString() << ", B: " << volumeAtB[IDs::value].toString();

    const auto requests = setCurRequests();
    ASSERT_EQ (requests.size(), 1) << juce::JSON::toString (requests, true);
    EXPECT_EQ (curValueOf (requests[0]), 0);
}
} // namespace corvane::test
