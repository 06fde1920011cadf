// A marker passed through the test host's service over a client's own link is a known point:
// once its answer is in the client's mirror, the device holds the edit the client made just
// before it, and the mirror holds another client's edit that the service handled before it.

#include "FlagshipWithTwoClients.h"

namespace corvane::test
{
namespace
{
using namespace shared;
using Markers = FlagshipWithTwoClients;

TEST_F (Markers, AMarkerFollowsTheEditsBeforeItBothWays)
{
    // The answers themselves stay out of what the clients record of the service's changes.
    ASSERT_TRUE (a->passMarkerThroughService());
    ASSERT_TRUE (passMarkers ({a.get(), b.get()}));
    EXPECT_TRUE (a->receivedOfType (105).empty());
    EXPECT_TRUE (b->receivedOfType (105).empty());

    for (int round = 1; round <= 10; ++round)
    {
        SCOPED_TRACE (round);

        // A's edit and at once its marker: the device has the edit when the answer is in.
        volumeAtA.setProperty (IDs::value, -10.0 - round, nullptr);
        ASSERT_TRUE (a->passMarkerThroughService());
        auto requests = setCurRequests();
        ASSERT_EQ (requests.size(), 2 * round - 1) << juce::JSON::toString (requests, true);
        EXPECT_EQ (curValueOf (requests.getLast()), (-10 - round) * 256);

        // B's edit at the device, then A's marker: A's mirror has the edit when the answer is in.
        volumeAtB.setProperty (IDs::value, -50.0 - round, nullptr);
        ASSERT_TRUE (pumpUntil ([&] { return setCurRequests().size() == 2 * round; }, generousWaitMs));
        ASSERT_TRUE (a->passMarkerThroughService());
        EXPECT_EQ ((double) volumeAtA[IDs::value], -50.0 - round);
    }
}
} // namespace
} // namespace corvane::test
