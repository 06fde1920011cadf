// The application against the test host as the shown device's service changes under it: a second
// device beside the shown one, the service restarting while the application's message thread is
// busy, and the application's link ended while the service keeps running.

#include "ApplicationScenario.h"
#include "testing/gui/ScriptedAnnouncementSink.h"

#include "accessibility/AccessibilityModelAnnouncer.h"
#include "discovery/ServerDiscovery.h"
#include "testing/service/TcpSockets.h"

#include <gtest/gtest.h>
#include <optional>

namespace corvane::test
{
namespace
{
namespace IDs = shared::IDs;
namespace network = corvane::network;

/** The story of a reconnect, for a failure message: what the application's node table heard
    from its discovery and links, and what a zeroconf browse of the journal's own saw, each with
    the milliseconds since the journal began. */
class ReconnectJournal : private network::INodeStateManager::Listener
{
public:
    explicit ReconnectJournal (network::NodeStateManager& managerToFollow)
        : manager (managerToFollow)
    {
        manager.addListener (this);
        browse.serverAddedCallback =
            [this] (const network::SocketAddress& address, juce::int64 id, network::NodeType, const juce::String& name)
        {
            found = true;
            note ("zeroconf: added " + name + " id " + juce::String (id) + " at " + address.toString());
        };
        browse.serverUpdatedCallback =
            [this] (const network::SocketAddress& address, juce::int64 id, network::NodeType, const juce::String& name)
        { note ("zeroconf: registered again " + name + " id " + juce::String (id) + " at " + address.toString()); };
        browse.serverRemovedCallback = [this] (juce::int64 id) { note ("zeroconf: removed id " + juce::String (id)); };
        browse.start();
    }

    ~ReconnectJournal() override { manager.removeListener (this); }

    /** Whether the journal's own browse has found a service (its story starts there). */
    bool hasFoundAService() const noexcept { return found; }

    void note (const juce::String& what)
    {
        lines.add ("+" + juce::String (juce::Time::getMillisecondCounter() - began) + " ms " + what);
    }

    /** The journal and the browse's list as it stands. */
    juce::String describe() const
    {
        auto story = lines;

        for (const auto& service : browse.getServices())
            story.add ("zeroconf now: " + service.instanceName + " port " + juce::String (service.port) +
                       (service.withdrawn ? " withdrawn" : "") + (service.reported ? "" : " unreported"));

        return story.joinIntoString ("\n");
    }

private:
    void nodeAdded (network::INode* node) override { noteNode ("added", node); }
    void nodeRemoved (network::INode* node) override { noteNode ("removed", node); }
    void nodeAddressUpdated (network::INode* node) override { noteNode ("address updated", node); }
    void nodeConnected (network::INode* node) override { noteNode ("connected", node); }
    void nodeConnectionLost (network::INode* node) override { noteNode ("link lost", node); }

    void noteNode (const juce::String& what, network::INode* node)
    {
        const auto* known = manager.getNode (node->getNodeId());
        note ("node " + juce::String (node->getNodeId()) + " " + what + ", at " +
              (known != nullptr ? known->getTcpAddress().toString() : node->getAddress()));
    }

    network::NodeStateManager& manager;
    const juce::uint32 began = juce::Time::getMillisecondCounter();
    juce::StringArray lines;
    bool found = false;

    // Last, so that it stops before anything its callbacks write to goes.
    network::NetworkDiscovery::ServerDiscovery browse{
        "_vexa_xsv._tcp", network::NetworkConfiguration ("_vexa_xsv._tcp").getZeroconfInterfaceIndex()};
};

/** The uid the service gives the device plugged at `location`. */
juce::String uidAt (const juce::String& location)
{
    return juce::String (location.getHexValue32());
}

class ShownDeviceEndToEnd : public ApplicationScenario
{
protected:
    void beforeStart() override
    {
        AccessibilityModelAnnouncer::deviceUpdate ({}, {});
        sink.emplace (
            [this] (const juce::String& text, juce::AccessibilityHandler::AnnouncementPriority)
            {
                if (text.endsWith (" has been connected"))
                    connectedAnnouncements.add (text);
            });
    }

    void TearDown() override
    {
        ApplicationScenario::TearDown();
        sink.reset();
    }

    std::optional<corvane::test::ScriptedAnnouncementSink> sink;

    juce::String shownUid() { return fixture->getApplication().getDeviceTree()[IDs::uid].toString(); }

    /** Pumps until the application shows the flagship from a tree other than `before`: the
        device as a service that was not running then publishes it. */
    bool showsTheDeviceAgain (const juce::ValueTree& before)
    {
        return pumpUntil (
            [&]
            {
                const auto shown = fixture->getApplication().getDeviceTree();
                return shown.isValid() && shown != before && shownUid() == uidAt (location) && showsDevice();
            },
            generousWaitMs);
    }

    /** The story of a failed reconnect: the journal, the application's log and the service's
        registration lines from each of its logs. */
    juce::String reconnectStory (const ReconnectJournal& journal) const
    {
        juce::StringArray story{"Discovery and links:", journal.describe(), "Application log:"};
        story.addArray (fixture->logLines());

        for (const auto& file : sandbox.getLog().getFiles())
        {
            story.add ("Service log " + file.getFileName() + ":");

            for (const auto& line : ServiceLog::linesOf (file))
                if (line.containsIgnoreCase ("zeroconf") || line.containsIgnoreCase ("registering") ||
                    line.containsIgnoreCase ("advertis"))
                    story.add (line);
        }

        return story.joinIntoString ("\n");
    }

    juce::StringArray connectedAnnouncements;

    /** Where a second service runs beside the first (its own lock and control socket); it
        outlives the host, which the test may move there. */
    ProgramSandbox nextSandbox{"host-next"};
};

TEST_F (ShownDeviceEndToEnd, ACompactBesideTheFlagshipIsShownOnlyOnceTheFlagshipHasGone)
{
    ASSERT_EQ (shownUid(), uidAt (location));
    ASSERT_TRUE (plugAndWaitForPublication ("plug compact 13 100 205"));
    ASSERT_TRUE (passMarkerThroughService());
    ASSERT_TRUE (pumpPosted());

    EXPECT_EQ (shownUid(), uidAt (location));
    EXPECT_EQ (connectedAnnouncements.size(), 1) << connectedAnnouncements.joinIntoString (" | ");
    EXPECT_TRUE (showsDevice());

    command ("unplug " + location);
    ASSERT_TRUE (pumpUntil ([&] { return shownUid() == uidAt ("205"); }, generousWaitMs));
    ASSERT_TRUE (pumpPosted());
    EXPECT_EQ (connectedAnnouncements.size(), 2) << connectedAnnouncements.joinIntoString (" | ");
    EXPECT_FALSE (ApplicationFixture::hasQuit());
}

TEST_F (ShownDeviceEndToEnd, AServiceRestartedWhileTheApplicationIsBusyIsFoundAgain)
{
    // The service quits and a new one starts with the device while the message thread does not
    // run: discovery sees the withdrawal and the new registration before the application hears of
    // either, or, when the zeroconf daemon folds the two into the entry it had, neither. Then only
    // asking the daemon again where the service is finds its new port.
    ReconnectJournal journal (fixture->getApplication().getNetworkController().getNodeManager());
    ASSERT_TRUE (pumpUntil ([&] { return journal.hasFoundAService(); }, generousWaitMs));
    const auto before = fixture->getApplication().getDeviceTree();
    journal.note ("quit");
    host->send ("quit");
    ASSERT_TRUE (waitWithoutPumping ([&] { return host->getProcess().hasExited(); }, generousWaitMs));
    journal.note ("old service gone");
    host = std::make_unique<HostProcess> (sandbox);
    ASSERT_TRUE (host->isReady()) << host->describeStart();
    journal.note ("new service ready");
    ASSERT_TRUE (command ("plug flagship e 114 " + location).ok);
    ASSERT_TRUE (waitWithoutPumping ([&] { return publishedCount() == 1; }, generousWaitMs));
    journal.note ("device published");

    ASSERT_TRUE (showsTheDeviceAgain (before)) << reconnectStory (journal);
    EXPECT_TRUE (passMarkerThroughService());
    EXPECT_FALSE (ApplicationFixture::hasQuit());
}

TEST_F (ShownDeviceEndToEnd, ALinkEndedWhileTheServiceRunsIsConnectedAgain)
{
    // The service's end of the application's link is shut down as the service shuts down the link
    // of a client that does not take what is sent. The service keeps running where it was, so its
    // registration stays as it was and discovery reports nothing new about it.
    ReconnectJournal journal (fixture->getApplication().getNetworkController().getNodeManager());
    const auto port = host->getProcess().getPeerListenerPort();
    ASSERT_GT (port, 0);
    ASSERT_EQ (endLinksAtFarEnd (host->getProcess().getPid(), port), 1);
    journal.note ("the application's link ended at the service");

    ASSERT_TRUE (pumpUntil ([&] { return !fixture->getApplication().getDeviceTree().isValid(); }, generousWaitMs))
        << reconnectStory (journal);
    ASSERT_TRUE (pumpUntil (
        [&] {
            return fixture->getApplication().getDeviceTree().isValid() && shownUid() == uidAt (location) &&
                   showsDevice();
        },
        generousWaitMs))
        << reconnectStory (journal);
    EXPECT_TRUE (passMarkerThroughService());
    EXPECT_FALSE (ApplicationFixture::hasQuit());
}

TEST_F (ShownDeviceEndToEnd, AServiceStartedWhileTheOldOneStillHoldsItsNameIsFoundOnceTheOldOneGoes)
{
    // A new service of this computer registers while the old one still runs, as when the old
    // one's withdrawal reaches the zeroconf daemon late: the daemon refuses it the name until the
    // old one has gone.
    ReconnectJournal journal (fixture->getApplication().getNetworkController().getNodeManager());
    const auto before = fixture->getApplication().getDeviceTree();
    auto next = std::make_unique<HostProcess> (nextSandbox);
    ASSERT_TRUE (next->isReady()) << next->describeStart();
    ASSERT_TRUE (next->send ("plug flagship e 114 " + location).ok);

    host->send ("quit");
    ASSERT_TRUE (pumpUntil ([&] { return host->getProcess().hasExited(); }, generousWaitMs));
    host = std::move (next);

    ASSERT_TRUE (showsTheDeviceAgain (before)) << reconnectStory (journal);
    EXPECT_TRUE (passMarkerThroughService());
}
} // namespace
} // namespace corvane::test
