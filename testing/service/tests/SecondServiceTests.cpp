// A second service of the same instance name runs on this machine beside the test host's, as
// another user's service would: a home of its own, so a node id of its own, and the same zeroconf
// name, which it holds first. The client links to its own service only: it takes nothing of the
// other service's for its own, its edits reach its own service's device, and its one link stays.

#include "HostScenario.h"

#include "controller/NetworkController.h"
#include "model/IDs.h"
#include "testing/MessagePump.h"
#include "testing/ZeroconfEnvironment.h"

#include <algorithm>
#include <cstdlib>

namespace corvane::test
{
namespace
{
using namespace shared;

constexpr auto registrationLine = "Zeroconf registration of XSV (";

/** The node id the program of the sandbox logged at its start (0 when it logged none). */
juce::int64 loggedNodeId (const ProgramSandbox& sandbox)
{
    const auto lines = sandbox.getLog().linesContaining ("Using local node ID: ");
    return lines.isEmpty() ? 0
                           : lines[0].fromFirstOccurrenceOf ("Using local node ID: ", false, false).getLargeIntValue();
}

/** Pumps until the sandbox's service logs a line about its peer registration that contains
    `outcome`. */
bool waitForRegistration (const ProgramSandbox& sandbox, const juce::String& outcome)
{
    return pumpUntil (
        [&]
        {
            const auto lines = sandbox.getLog().linesContaining (registrationLine);
            return std::any_of (lines.begin(), lines.end(),
                                [&] (const juce::String& line) { return line.contains (outcome); });
        },
        generousWaitMs);
}

class BesideAnotherService : public HostScenario
{
protected:
    void SetUp() override
    {
        if (const auto reason = zeroconfUnavailableReason(); reason.isNotEmpty())
            GTEST_SKIP() << reason;

        // The other service registers the name first; the test host's, started after it, is
        // refused the name while the other holds it and asks again after a pause.
        other = std::make_unique<HostProcess> (otherSandbox);
        ASSERT_TRUE (other->isReady()) << other->describeStart();
        ASSERT_TRUE (waitForRegistration (otherSandbox, " done"));

        HostScenario::SetUp();

        if (IsSkipped() || HasFatalFailure())
            return;

        ASSERT_TRUE (waitForRegistration (sandbox, "name conflict")) << "the two services' names differ";
        ownId = loggedNodeId (sandbox);
        otherId = loggedNodeId (otherSandbox);

        // Without a network interface with a MAC address every program's node id is 0, and there
        // is nothing to tell the two services apart by. The confined test run lays such a link:
        // there a 0 is a fault.
        if (ownId == 0 && otherId == 0)
        {
            ASSERT_EQ (std::getenv ("CORVANE_CONFINED"), nullptr) << "the confined run gives a link with a MAC address";
            GTEST_SKIP() << "no network interface with a MAC address here: the two services would share node id 0";
        }

        ASSERT_NE (ownId, otherId) << "the two services have one node id here";
    }

    void TearDown() override
    {
        HostScenario::TearDown();

        if (other != nullptr && !other->getProcess().hasExited())
        {
            other->send ("quit");
            EXPECT_TRUE (other->getProcess().waitForExit());
        }
    }

    /** The mirrored flagship's first output volume. */
    juce::ValueTree volume() const
    {
        return ServiceClient::findParam (device (uid).getChildWithName (IDs::State).getChildWithName ("Outputs"),
                                         "Vol");
    }

    ProgramSandbox otherSandbox{"other"};
    std::unique_ptr<HostProcess> other;
    juce::int64 ownId = 0, otherId = 0;
    const juce::String location{"1100000"};
    juce::String uid;
};

TEST_F (BesideAnotherService, TheClientLinksOnlyToItsOwnServiceAndItsEditsReachIt)
{
    // Both services hold a flagship at the same place: a mirror of either looks the same.
    ASSERT_TRUE (other->send ("plug flagship e 114 " + location).ok);
    uid = plug ("flagship", "e", "114", location);

    // The client hears of the other service's registration, under the name its own service asked
    // for: it takes nothing of it for its own service.
    client = std::make_unique<ServiceClient> ("Scenario client", host->getProcess().getPid());
    ASSERT_TRUE (pumpUntil ([&] { return client->getController().getNodeManager().getNode (otherId) != nullptr; },
                            generousWaitMs));
    EXPECT_NE (client->getServiceNodeId(), otherId) << "the client took the other service's node for its own";

    // The other service quits; the test host's takes the name, and the client links to it. The
    // host asks for the name again only after its pause, which grew while the other held the name
    // (up to 30 s), and the client looks for its service after pauses of its own: on a busy
    // machine that takes longer than a link to a service that is already registered.
    EXPECT_TRUE (other->send ("quit").ok);
    ASSERT_TRUE (other->getProcess().waitForExit());
    ASSERT_TRUE (client->waitForDevices (1, startUpWaitMs));
    EXPECT_EQ (client->getServiceNodeId(), ownId);

    // An edit written into the mirror reaches the test host's device.
    const auto value = (double) volume()[IDs::value] == -20.0 ? -30.0 : -20.0;
    command ("journal-clear " + location);
    volume().setProperty (IDs::value, value, nullptr);
    EXPECT_TRUE (waitForRequests (location, "get=0 request=1"));
    ASSERT_TRUE (passMarkers ({client.get()}));

    // One link, up from its start to here: it neither closed nor opened again.
    const auto& events = client->getEvents().events;
    const auto connected = std::count (events.begin(), events.end(), "connected " + juce::String (ownId));
    const auto lost = std::count (events.begin(), events.end(), "lost " + juce::String (ownId));
    EXPECT_TRUE (client->isConnected());
    EXPECT_EQ (connected, 1) << juce::StringArray (events.data(), (int) events.size()).joinIntoString (", ");
    EXPECT_EQ (lost, 0) << juce::StringArray (events.data(), (int) events.size()).joinIntoString (", ");
}
} // namespace
} // namespace corvane::test
