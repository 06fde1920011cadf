// The SoundID link's server against the loopback avahi-daemon: the announcement under the
// computer's name with the bound port and no TXT records, and what stop and destruction take back.

#include "LinkFixture.h"

#include "SoundId/Server.h"
#include "servus/Servus.h"
#include "testing/LogCapture.h"
#include "testing/ZeroconfEnvironment.h"

#include <algorithm>
#include <cstdlib>
#include <set>

using namespace Corvane::VexaSoundId;
using namespace Corvane::VexaSoundId::test;
using corvane::test::LogCapture;

namespace
{
// The same type is used to announce and to browse, so the browser sees only instances of this
// link's service.
const std::string serviceType = "_vexa_sid._tcp";

/** Browses the loopback interface for the link's service and records what comes and goes. */
class Browser : private servus::Listener
{
public:
    // Browses only on the loopback interface, where SetUp's environment variable makes the server
    // announce; a code of 0 is taken as success.
    Browser()
    {
        browser.addListener (this);
        EXPECT_EQ (
            browser.beginBrowsing (static_cast<servus::Servus::Interface> (corvane::test::loopbackInterfaceIndex()))
                .getCode(),
            0);
    }

    // Runs before the browser member is destroyed, so the listener is removed while the Servus
    // object still exists.
    ~Browser() override { browser.removeListener (this); }

    /** Browses in short rounds until the condition holds or 15 s pass. */
    bool browseUntil (const std::function<bool()>& condition)
    {
        // instanceAdded and instanceRemoved fire only inside browse (50), so present changes
        // between checks; the last check reports the state the loop ended with.
        const auto deadline = juce::Time::getMillisecondCounter() + 15000;

        while (!condition() && juce::Time::getMillisecondCounter() < deadline)
            browser.browse (50);

        return condition();
    }

    bool isPresent (const std::string& instance) const { return present.count (instance) > 0; }

    servus::Servus browser{serviceType};

private:
    void instanceAdded (const std::string& instance) override { present.insert (instance); }
    void instanceRemoved (const std::string& instance) override { present.erase (instance); }

    std::set<std::string> present;
};

class ServerZeroconfTests : public ::testing::Test
{
protected:
    // setenv overwrites any existing value; a FAIL here returns from SetUp, and gtest then skips
    // the test body.
    void SetUp() override
    {
        // Whatever the environment says, these tests listen and announce on loopback only.
        ::setenv ("CORVANE_NETWORK_LOOPBACK", "1", 1);

        const auto reason = corvane::test::zeroconfUnavailableReason();

        if (reason.isNotEmpty())
            FAIL() << reason;
    }

    // The server announces under this name, so it is the instance name the tests browse for.
    const std::string computerName = juce::SystemStats::getComputerName().toStdString();
};

TEST_F (ServerZeroconfTests, AnnouncesTheBoundPortUnderTheComputersNameWithoutRecords)
{
    LogCapture log;
    NetworkController controller ("SoundIdNetController", 1048576, true);
    Server server (controller, serviceType);
    ASSERT_TRUE (server.start());
    EXPECT_TRUE (server.start()) << "a second start changes nothing";

    const auto port = server.getBoundPort();
    EXPECT_GE (port, 1);
    // The port must stay positive whatever the system picks from its ephemeral range.
    EXPECT_LE (port, 65535) << "ephemeral ports above 32767 stay positive";
    EXPECT_EQ (port, controller.getBoundPort());
    RawSoundIdClient client (port);
    EXPECT_TRUE (client.isConnected()) << "the listener takes connections on loopback";

    EXPECT_TRUE (log.hasLine ("VexaSoundId::Server started")) << log.all();
    ASSERT_TRUE (pumpUntil ([&] { return log.hasLine ("DNS Announce rtn: success"); })) << log.all();
    EXPECT_TRUE (log.hasLine ("Zeroconf registration of " + juce::String (computerName) + " on port " +
                              juce::String (port) + " done"))
        << log.all();
    // Exactly the three lines checked above, so the second start logged nothing.
    EXPECT_EQ (log.lines().size(), 3) << "a second start logs nothing:\n" << log.all();

    Browser browser;
    // The port becomes non-zero only once the instance has been resolved.
    ASSERT_TRUE (browser.browseUntil ([&] { return browser.browser.getPort (computerName) != 0; }))
        << "announced as " << computerName;
    EXPECT_EQ (browser.browser.getPort (computerName), port);
    // The empty TXT record that DNS-SD requires comes back as one empty key.
    auto keys = browser.browser.getKeys (computerName);
    // The erase-remove idiom drops every empty key, not just the first one.
    keys.erase (std::remove (keys.begin(), keys.end(), std::string()), keys.end());
    EXPECT_EQ (keys, (servus::Servus::Strings{"servus_host", "servus_port"})) << "no TXT records";
}

TEST_F (ServerZeroconfTests, StopWithdrawsTheAnnouncementAndClosesEveryConnection)
{
    LogCapture log;
    NetworkController controller ("SoundIdNetController", 1048576, true);
    std::vector<int> accepted;
    controller.onConnectionAccepted = [&] (int id) { accepted.push_back (id); };
    Server server (controller, serviceType);
    ASSERT_TRUE (server.start());

    RawSoundIdClient first (server.getBoundPort()), second (server.getBoundPort());
    // Both connections must be accepted before stop, so that stop has two live connections to
    // close.
    ASSERT_TRUE (pumpUntil ([&] { return accepted.size() == 2; }));

    Browser browser;
    ASSERT_TRUE (browser.browseUntil ([&] { return browser.isPresent (computerName); }));

    server.stop();
    EXPECT_FALSE (server.isStarted());
    EXPECT_FALSE (controller.isStarted());
    // The count is zero as soon as stop returns, with no pumping, while the clients notice the
    // close only after pumping.
    EXPECT_EQ (controller.getNumConnections(), 0);
    EXPECT_TRUE (log.hasLine ("VexaSoundId::Server stopping")) << log.all();
    EXPECT_TRUE (pumpUntil ([&] { return first.isClosedByServer() && second.isClosedByServer(); }));
    EXPECT_TRUE (browser.browseUntil ([&] { return !browser.isPresent (computerName); })) << "withdrawn";

    // The log line count is taken before the second stop, to compare against afterwards.
    const auto lines = log.lines().size();
    server.stop();
    EXPECT_EQ (log.lines().size(), lines) << "stopping a stopped server does nothing";

    // A restart re-announces the service, so the browser must see the instance appear again.
    ASSERT_TRUE (server.start()) << "a stopped server starts again";
    EXPECT_TRUE (browser.browseUntil ([&] { return browser.isPresent (computerName); }));
}

TEST_F (ServerZeroconfTests, DestroyingTheServerTerminatesConnectionsAndWithdraws)
{
    NetworkController controller ("SoundIdNetController", 1048576, true);
    std::vector<int> accepted, closed;
    controller.onConnectionAccepted = [&] (int id) { accepted.push_back (id); };
    controller.onConnectionClosed = [&] (int id) { closed.push_back (id); };
    auto server = std::make_unique<Server> (controller, serviceType);
    ASSERT_TRUE (server->start());

    RawSoundIdClient client (server->getBoundPort());
    ASSERT_TRUE (pumpUntil ([&] { return accepted.size() == 1; }));
    Browser browser;
    ASSERT_TRUE (browser.browseUntil ([&] { return browser.isPresent (computerName); }));

    // Destroys the server while the controller it wraps outlives it, so the controller's state can
    // still be checked.
    server.reset();
    EXPECT_EQ (controller.getNumConnections(), 0);
    EXPECT_FALSE (controller.isStarted());
    EXPECT_TRUE (pumpUntil ([&] { return client.isClosedByServer(); }));
    EXPECT_TRUE (browser.browseUntil ([&] { return !browser.isPresent (computerName); }));
    // The terminated connection's thread ended within the destruction: whatever it posted arrives
    // in one round of posted messages.
    ASSERT_TRUE (corvane::test::pumpPosted());
    // Connections ended by destruction must not fire onConnectionClosed, even after the posted
    // messages are delivered.
    EXPECT_TRUE (closed.empty()) << "terminated connections report no loss";
}
} // namespace
