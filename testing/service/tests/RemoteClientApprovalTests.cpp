// A client from another computer (a raw socket from 127.0.0.2) is let in only when the user says
// so in the approval alert, answered here through the host's control socket. ACCEPT and BLOCK
// are remembered in the state file's `RemoteClients`; DENY, Escape and the close button refuse
// once and store nothing. Two clients knocking within the alert service's delay are both answered.

#include "testing/service/DeviceScenario.h"
#include "testing/service/RawClient.h"

#include "model/IDs.h"
#include "testing/MessagePump.h"
#include "testing/network/RawPeer.h"

namespace corvane::test
{
namespace
{
using namespace shared;

class RemoteClientApproval : public DeviceScenario
{
protected:
    void SetUp() override
    {
        if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
            GTEST_SKIP() << "the approval alert needs a display";

        DeviceScenario::SetUp();
    }

    /** A client from `address` opens a link to the service. */
    std::unique_ptr<RawClient> knock (const char* address = "127.0.0.2")
    {
        const auto port = host->getProcess().getPeerListenerPort();
        EXPECT_GT (port, 0) << "the service's peer listener";
        auto client = std::make_unique<RawClient> (address, port);
        EXPECT_TRUE (client->isConnected());
        return client;
    }

    /** Pumps until the approval alert for `address` shows. */
    bool waitForApprovalAlert (const juce::String& address = "127.0.0.2")
    {
        return pumpUntil (
            [&]
            {
                const auto alert = host->send ("alert").json();
                return alert["title"].toString() == "ACCEPT CONNECTION REQUEST" &&
                       alert["message"].toString().contains ("IP Address: " + address + "\n");
            },
            generousWaitMs);
    }

    /** Whether an alert shows now. */
    bool alertShows() { return host->send ("alert").ok; }

    /** The state file's record of a remote client (invalid when none is stored). */
    juce::ValueTree recordOf (const juce::String& address = "127.0.0.2") const
    {
        return sandbox.readStateFile()
            .getChildWithName (IDs::RemoteClients)
            .getChildWithProperty (IDs::ipAddress, address);
    }

    static bool waitUntilClosed (const RawClient& client)
    {
        return pumpUntil ([&] { return client.isClosedByServer(); }, generousWaitMs);
    }

    static void announce (RawClient& client, const juce::String& name)
    {
        const auto frame = RawPeer::announceFrame (juce::Random::getSystemRandom().nextInt64() & 0xffffffffffLL,
                                                   corvane::network::NodeType::ControlClient, name);
        EXPECT_TRUE (client.send (frame.getData(), frame.getSize()));
    }
};

TEST_F (RemoteClientApproval, AnAcceptedClientIsRememberedWithItsNameAndWhetherItIsConnected)
{
    auto client = knock();
    ASSERT_TRUE (waitForApprovalAlert());
    EXPECT_EQ (host->send ("alert").json()["buttons"], juce::var (juce::StringArray{"ACCEPT", "DENY", "BLOCK"}));

    // Its announce waits in the socket until the link is let in.
    announce (*client, "Studio laptop");
    command ("alert-press ACCEPT");

    ASSERT_TRUE (pumpUntil (
        [&]
        {
            const auto record = recordOf();
            return (bool) record[IDs::accepted] && record[IDs::name].toString() == "Studio laptop" &&
                   (bool) record[IDs::connected];
        },
        generousWaitMs))
        << sandbox.readStateFile().toXmlString();
    EXPECT_FALSE (client->isClosedByServer());

    client.reset();
    EXPECT_TRUE (pumpUntil ([&] { return !(bool) recordOf()[IDs::connected]; }, generousWaitMs));

    // Known now: let in without asking. The service decides when the link comes: a link it
    // asks the user about is not connected before the answer, so once this one is, no alert
    // was queued for it.
    auto again = knock();
    announce (*again, "Studio laptop");
    ASSERT_TRUE (pumpUntil ([&] { return (bool) recordOf()[IDs::connected]; }, generousWaitMs))
        << sandbox.readStateFile().toXmlString();
    EXPECT_FALSE (alertShows());
    EXPECT_FALSE (again->isClosedByServer());
}

TEST_F (RemoteClientApproval, DenyEscapeAndTheCloseButtonRefuseOnceAndBlockRefusesForGood)
{
    // Each answer but BLOCK leaves nothing stored, so the next knock asks again.
    const std::pair<const char*, const char*> answers[] = {{"DENY", "alert-press DENY"},
                                                           {"Escape", "alert-escape"},
                                                           {"close button", "alert-close"},
                                                           {"BLOCK", "alert-press BLOCK"}};

    for (const auto& [what, line] : answers)
    {
        SCOPED_TRACE (what);
        auto client = knock();
        ASSERT_TRUE (waitForApprovalAlert());
        command (line);
        EXPECT_TRUE (waitUntilClosed (*client));
    }

    const auto record = recordOf();
    ASSERT_TRUE (record.isValid());
    EXPECT_FALSE ((bool) record[IDs::accepted]);

    // Blocked: refused without an alert.
    auto blocked = knock();
    EXPECT_TRUE (waitUntilClosed (*blocked));
    EXPECT_FALSE (alertShows());
}

TEST_F (RemoteClientApproval, TwoClientsKnockingTogetherAreBothAnswered)
{
    auto first = knock ("127.0.0.2");
    auto second = knock ("127.0.0.3");

    // An accepted link must have spoken already: a silent one is closed all the same.
    announce (*first, "First");
    announce (*second, "Second");

    // The second alert waits behind the first, in the order they knocked.
    ASSERT_TRUE (waitForApprovalAlert ("127.0.0.2"));
    command ("alert-press ACCEPT");
    ASSERT_TRUE (waitForApprovalAlert ("127.0.0.3"));
    command ("alert-press DENY");

    EXPECT_TRUE (waitUntilClosed (*second));
    EXPECT_FALSE (first->isClosedByServer());
    EXPECT_TRUE ((bool) recordOf ("127.0.0.2")[IDs::accepted]);
    EXPECT_FALSE (recordOf ("127.0.0.3").isValid());
}
} // namespace

} // namespace corvane::test
