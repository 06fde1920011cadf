// A marker passed through the test host's service over a client's own link is a known point:
// once its answer is in the client's mirror, the device holds the edit the client made just
// before it, and the mirror holds another client's edit that the service handled before it.

#include "FlagshipWithTwoClients.h"

#include "testing/service/HostMarkerSender.h"

namespace corvane::test
{
namespace
{
using namespace shared;
using Markers = FlagshipWithTwoClients;

bool passMarker (ServiceClient& client)
{
    return HostMarkerSender::passThroughService (client.getController(), client.getDeviceClient(),
                                                 client.getServiceNodeId());
}

TEST_F (Markers, AMarkerFollowsTheEditsBeforeItBothWays)
{
    for (int round = 1; round <= 10; ++round)
    {
        SCOPED_TRACE (round);

        // A's edit and at once its marker: the device has the edit when the answer is in.
        volumeAtA.setProperty (IDs::value, -10.0 - round, nullptr);
        ASSERT_TRUE (passMarker (*a));
        auto requests = setCurRequests();
        ASSERT_EQ (requests.size(), 2 * round - 1) << juce::JSON::toString (requests, true);
        EXPECT_EQ (curValueOf (requests.getLast()), (-10 - round) * 256);

        // B's edit at the device, then A's marker: A's mirror has the edit when the answer is in.
        volumeAtB.setProperty (IDs::value, -50.0 - round, nullptr);
        ASSERT_TRUE (pumpUntil ([&] { return setCurRequests().size() == 2 * round; }, generousWaitMs));
        ASSERT_TRUE (passMarker (*a));
        EXPECT_EQ ((double) volumeAtA[IDs::value], -50.0 - round);
    }
}
} // namespace
} // namespace corvane::test
