// Two clients on one flagship: an edit from one goes to the device once and comes back to both in
// one batch; edits made within one coalescing period travel as one record with the later value;
// a value out of the parameter's range is constrained before it reaches the device, and both
// mirrors show the constrained value.

#include "FlagshipWithTwoClients.h"

namespace corvane::test
{
using namespace shared;
using TwoClients = FlagshipWithTwoClients;

TEST_F (TwoClients, AnEditReachesTheDeviceOnceAndComesBackToBothInOneBatch)
{
    volumeAtA.setProperty (IDs::value, -20.0, nullptr);

    ASSERT_TRUE (waitForVolumeAtBoth (-20.0));
    ASSERT_TRUE (pumpUntil ([&] { return setCurRequests().size() >= 1; }, generousWaitMs));
    // A second request or record would come from a client's echo of the batch: none is on its
    // way once a marker from each client has come back.
    ASSERT_TRUE (passMarkers ({a.get(), b.get()}));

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
    ASSERT_TRUE (passMarkers ({a.get(), b.get()}));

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
