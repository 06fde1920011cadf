// Zeroconf advertiser and server discovery over the zeroconf library's in-process backend: what
// is registered, which servers are reported added, updated and removed, and what is ignored.

#include "core/NetworkConfiguration.h"
#include "discovery/Advertiser.h"
#include "discovery/NetworkPermissionsChecker.h"
#include "discovery/ServerDiscovery.h"
#include "NetworkTestHelpers.h"
#include "servus/test/Servus.h"
#include "testing/MessagePump.h"
#include "transport/AddressInfo.h"

#include <gtest/gtest.h>

#include <atomic>

using namespace corvane::network;
using corvane::test::pumpFor;
using corvane::test::pumpUntil;
using corvane::network::test::registrationThreadName;
using corvane::network::test::threadsNamed;
using corvane::network::test::threadsNamedSince;
using corvane::test::waitWithoutPumping;

namespace
{
/** A server instance registered the way a device service registers itself. */
std::unique_ptr<servus::Servus> announceServer (const std::string& instance, const std::string& id,
                                                const std::string& type, const std::string& crDate,
                                                unsigned short port = 50000)
{
    auto server = std::make_unique<servus::Servus> (servus::TEST_DRIVER);
    if (!type.empty())
        server->set ("type", type);
    if (!id.empty())
        server->set ("id", id);
    server->set ("crDate", crDate);
    server->announce (port, instance);
    return server;
}

/** A running discovery whose reports are written into one log. */
struct DiscoveryFixture : ::testing::Test
{
    NetworkDiscovery::ServerDiscovery discovery{servus::TEST_DRIVER};
    std::vector<juce::String> reports;

    void SetUp() override
    {
        auto record = [this] (const char* what)
        {
            return [this, what] (const SocketAddress& address, juce::int64 id, NodeType type, const juce::String& name)
            {
                reports.push_back (juce::String (what) + " " + address.toString() + " " + juce::String (id) + " " +
                                   getNodeTypeName (type) + " " + name);
            };
        };
        discovery.serverAddedCallback = record ("added");
        discovery.serverUpdatedCallback = record ("updated");
        discovery.serverRemovedCallback = [this] (juce::int64 id)
        { reports.push_back ("removed " + juce::String (id)); };
    }

    bool waitForReports (size_t count)
    {
        return pumpUntil ([&] { return reports.size() >= count; });
    }
};

const std::string t1 = "2026-01-01T10:00:00.000+00:00";
const std::string t2 = "2026-01-01T11:00:00.000+00:00";

TEST (DiscoveryPermissions, OnlyThePolicyRefusalLacksEntitlements)
{
    EXPECT_FALSE (NetworkPermissionsChecker::hasNetworkingEntitlements (-65570));
    for (const int code : {0, -1, -65537, -65548, 13})
        EXPECT_TRUE (NetworkPermissionsChecker::hasNetworkingEntitlements (code)) << code;
}

TEST (DiscoveryAdvertiser, RegistersLocalNodeWithTxtRecordsAndWithdraws)
{
    NetworkConfiguration configuration (servus::TEST_DRIVER);
    NodeState local{4711, NodeType::Server, "XSV (studio)", false, 0};
    NetworkDiscovery::Advertiser advertiser (local, configuration);
    bool denied = false;

    const auto before = juce::Time::getCurrentTime();
    advertiser.start (1234, 45000, [&] { denied = true; });
    ASSERT_TRUE (pumpUntil ([&] { return advertiser.isAdvertising(); }));
    EXPECT_FALSE (denied);

    servus::Servus browser (servus::TEST_DRIVER);
    ASSERT_EQ (browser.discover (servus::Servus::IF_ALL, 10), (servus::Servus::Strings{"XSV (studio)"}));
    EXPECT_EQ (browser.getPort ("XSV (studio)"), 45000);
    EXPECT_EQ (browser.get ("XSV (studio)", "type"), "Server");
    EXPECT_EQ (browser.get ("XSV (studio)", "id"), "4711");
    const auto created = juce::Time::fromISO8601 (browser.get ("XSV (studio)", "crDate"));
    EXPECT_GE (created.toMilliseconds(), before.toMilliseconds() - 1);

    // The stop waits for the withdrawal a bounded time only: the registration goes once the
    // registration thread has withdrawn it.
    advertiser.stop();
    EXPECT_FALSE (advertiser.isAdvertising());
    EXPECT_TRUE (pumpUntil ([&] { return browser.discover (servus::Servus::IF_ALL, 10).empty(); }));
}

TEST (DiscoveryAdvertiser, PolicyRefusalCallsThePermissionFunctionOnce)
{
    NetworkConfiguration configuration (servus::TEST_DRIVER);
    NodeState local{4711, NodeType::Server, "XSV (studio)", false, 0};

    // The registration thread posts the call after it stored the result and logged it. Whether
    // a call comes is seen once every post of the attempt was made: when the thread has ended
    // (a refusal for the permission is not tried again), or when it makes its next attempt.
    for (const int code : {-65570, -65548})
    {
        SCOPED_TRACE (code);
        const auto threadsBefore = threadsNamed (registrationThreadName);
        NetworkDiscovery::Advertiser advertiser (local, configuration);
        std::atomic<int> attempts{0};
        advertiser.registerInstance = [code, &attempts] (servus::Servus&, unsigned short, const std::string&,
                                                         servus::Servus::Interface)
        {
            ++attempts;
            return code;
        };
        int denied = 0;
        advertiser.start (1234, 45000, [&] { ++denied; });

        if (code == -65570)
        {
            ASSERT_TRUE (pumpUntil ([&] { return denied > 0; }));
            ASSERT_TRUE (pumpUntil ([&] { return threadsNamedSince (registrationThreadName, threadsBefore).isEmpty(); }));
            EXPECT_EQ (attempts, 1);
        }
        else
        {
            ASSERT_TRUE (pumpUntil ([&] { return attempts >= 2; }));
        }

        ASSERT_TRUE (corvane::test::pumpPosted());
        EXPECT_EQ (denied, code == -65570 ? 1 : 0);
        EXPECT_EQ (advertiser.getLastResultCode(), code);
        EXPECT_FALSE (advertiser.isAdvertising());
    }
}

// A service that starts while the daemon still holds the name of the one before it is refused
// the name for a moment: it keeps trying, and a withdrawal ends the tries.
TEST (DiscoveryAdvertiser, ANameStillTakenIsRegisteredAgainUntilItIsFree)
{
    NetworkConfiguration configuration (servus::TEST_DRIVER);
    NodeState local{4711, NodeType::Server, "XSV (studio)", false, 0};
    const auto threadsBefore = threadsNamed (registrationThreadName);
    NetworkDiscovery::Advertiser advertiser (local, configuration);
    std::atomic<int> attempts{0};
    advertiser.registerInstance = [&attempts] (servus::Servus& zeroconf, unsigned short port,
                                               const std::string& instance, servus::Servus::Interface iface)
    {
        return ++attempts < 3 ? servus::Servus::Result::NAME_CONFLICT
                              : zeroconf.announce (port, instance, iface).getCode();
    };
    bool denied = false;

    advertiser.start (1234, 45000, [&] { denied = true; });
    EXPECT_FALSE (advertiser.isAdvertising());
    ASSERT_TRUE (pumpUntil ([&] { return advertiser.isAdvertising(); }));
    EXPECT_EQ (attempts, 3);
    EXPECT_FALSE (denied);

    servus::Servus browser (servus::TEST_DRIVER);
    ASSERT_EQ (browser.discover (servus::Servus::IF_ALL, 10), (servus::Servus::Strings{"XSV (studio)"}));
    EXPECT_EQ (browser.getPort ("XSV (studio)"), 45000);

    advertiser.stop();
    attempts = 0;
    advertiser.start (1234, 45000, {});
    ASSERT_TRUE (pumpUntil ([&] { return attempts == 1; }));
    advertiser.stop();

    // A try after the stop would come from a registration thread: once they have ended, none can.
    ASSERT_TRUE (pumpUntil ([&] { return threadsNamedSince (registrationThreadName, threadsBefore).isEmpty(); }));
    EXPECT_EQ (attempts, 1);
    EXPECT_FALSE (advertiser.isAdvertising());
}

TEST_F (DiscoveryFixture, ServerIsReportedOnceAndRemovedWithItsId)
{
    discovery.start();
    auto server = announceServer ("XSV (studio)", "12345", "Server", t1);

    ASSERT_TRUE (waitForReports (1));
    EXPECT_EQ (reports[0], "added 127.0.0.1:50000 12345 Server XSV (studio)");

    pumpFor (400); // several browse rounds with the same crDate
    EXPECT_EQ (reports.size(), 1u);

    server.reset();
    ASSERT_TRUE (waitForReports (2));
    EXPECT_EQ (reports[1], "removed 12345");
    EXPECT_TRUE (discovery.getServices().empty());

    discovery.stop();
    EXPECT_FALSE (discovery.isRunning());
}

TEST_F (DiscoveryFixture, AWithdrawnInstanceLeavesANodeThatAnotherInstanceStillCarries)
{
    // Every service of one machine has the machine's node id: a new service registers (under a
    // name of its own) while the old one is still withdrawing.
    discovery.start();
    auto old = announceServer ("XSV (studio)", "12345", "Server", t1);
    ASSERT_TRUE (waitForReports (1));
    auto replacement = announceServer ("XSV (studio) #2", "12345", "Server", t2, 50001);
    ASSERT_TRUE (pumpUntil ([&] { return discovery.getServices().size() == 2; }));

    old.reset();
    ASSERT_TRUE (waitForReports (2));
    EXPECT_EQ (reports[1], "updated 127.0.0.1:50001 12345 Server XSV (studio) #2");

    replacement.reset();
    ASSERT_TRUE (waitForReports (3));
    EXPECT_EQ (reports[2], "removed 12345");
    EXPECT_TRUE (discovery.getServices().empty());
}

TEST_F (DiscoveryFixture, UnknownTypeIsReportedButInvalidIdsAreIgnored)
{
    discovery.start();
    auto noId = announceServer ("no id", "", "Server", t1);
    auto badId = announceServer ("bad id", "12a", "Server", t1);
    auto mixer = announceServer ("mixer", "-7", "Mixer", t1, 40000);

    ASSERT_TRUE (waitForReports (1));
    pumpFor (300);
    EXPECT_EQ (reports, std::vector<juce::String>{"added 127.0.0.1:40000 -7 UnknownNode mixer"});
    EXPECT_EQ (discovery.getServices().size(), 1u);
}

TEST_F (DiscoveryFixture, LaterRegistrationUpdatesAndUnresolvedServerIsAddedOnRenewal)
{
    // A ".local" host name is asked of the zeroconf daemon: the lookup never runs on the
    // message thread.
    std::atomic<int> lookups{0};
    std::atomic<bool> lookedUpOnMessageThread{false};
    discovery.resolveAddresses = [&] (const std::string& host, int port)
    {
        lookedUpOnMessageThread = lookedUpOnMessageThread || juce::MessageManager::existsAndIsCurrentThread();

        // The first lookup fails, as for a host whose name is not yet known to the resolver.
        return ++lookups == 1 ? std::vector<std::string>() : getAddressInfo (false, host, port);
    };
    discovery.start();

    auto server = announceServer ("XSV (studio)", "12345", "Server", t1);
    ASSERT_TRUE (pumpUntil ([&] { return lookups == 1; }));
    pumpFor (300);
    EXPECT_TRUE (reports.empty());

    server = announceServer ("XSV (studio)", "12345", "Server", t2, 50001);
    ASSERT_TRUE (waitForReports (1));
    EXPECT_EQ (reports[0], "added 127.0.0.1:50001 12345 Server XSV (studio)");

    server = announceServer ("XSV (studio)", "12345", "Server", "2026-01-01T12:00:00.000+00:00", 50002);
    ASSERT_TRUE (waitForReports (2));
    EXPECT_EQ (reports[1], "updated 127.0.0.1:50002 12345 Server XSV (studio)");

    // An earlier date is no renewal.
    server = announceServer ("XSV (studio)", "12345", "Server", t1, 50003);
    pumpFor (300);
    EXPECT_EQ (reports.size(), 2u);
    EXPECT_FALSE (lookedUpOnMessageThread.load());
}

bool holdsPort (const NetworkDiscovery::ServerDiscovery& discovery, std::uint16_t port)
{
    const auto services = discovery.getServices();
    return std::any_of (services.begin(), services.end(),
                        [port] (const NetworkDiscovery::ServerDiscovery::ServiceDetails& d) { return d.port == port; });
}

TEST_F (DiscoveryFixture, AServiceWithdrawnAndRegisteredAgainIsReportedAddedAgain)
{
    // A service restarts under its name and its machine's id. Its removal is reported either
    // before it registers again, or, with the message thread busy, in the same update as that
    // registration: the client must end up with the server added either way.
    for (const bool busy : {false, true})
    {
        SCOPED_TRACE (busy ? "message thread busy" : "message thread idle");
        reports.clear();
        discovery.start();
        auto server = announceServer ("XSV (studio)", "12345", "Server", t1);
        ASSERT_TRUE (waitForReports (1));

        // The marker registers in the browse round that sees the withdrawal; the registration
        // again comes after it, so the discovery thread hears of the two in that order.
        server.reset();
        auto marker = announceServer ("marker", "999", "Server", t1, 40000);

        if (busy)
        {
            ASSERT_TRUE (waitWithoutPumping ([&] { return holdsPort (discovery, 40000); }));
        }
        else
        {
            ASSERT_TRUE (waitForReports (3));
        }

        server = announceServer ("XSV (studio)", "12345", "Server", t2, 50001);

        if (busy)
        {
            ASSERT_TRUE (waitWithoutPumping ([&] { return holdsPort (discovery, 50001); }));
        }

        ASSERT_TRUE (pumpUntil (
            [&] {
                return std::count (reports.begin(), reports.end(), "added 127.0.0.1:50001 12345 Server XSV (studio)") ==
                       1;
            }))
            << juce::StringArray (reports.data(), (int) reports.size()).joinIntoString (" | ");
        EXPECT_EQ (std::count (reports.begin(), reports.end(), "removed 12345"), 1);
        EXPECT_LT (std::find (reports.begin(), reports.end(), "removed 12345") - reports.begin(),
                   std::find (reports.begin(), reports.end(), "added 127.0.0.1:50001 12345 Server XSV (studio)") -
                       reports.begin());

        const auto services = discovery.getServices();
        ASSERT_EQ (services.size(), 2u);
        EXPECT_TRUE (holdsPort (discovery, 50001));
        discovery.stop();
    }
}

TEST_F (DiscoveryFixture, ARenewalTheBrowseFoldsIsFoundByResolvingAgain)
{
    // A daemon that missed a withdrawal folds the next registration under that name into the
    // entry it had: its browse reports nothing, and only resolving the instance again tells the
    // new port. Resolving a registration that did not change reports nothing.
    discovery.start();
    auto server = announceServer ("XSV (studio)", "12345", "Server", t1);
    ASSERT_TRUE (waitForReports (1));

    servus::test::ScopedFoldedRenewals folded;
    server = announceServer ("XSV (studio)", "12345", "Server", t2, 50001);
    pumpFor (300); // several browse rounds
    EXPECT_EQ (reports.size(), 1u);

    discovery.resolveAgain (12345);
    ASSERT_TRUE (waitForReports (2));
    EXPECT_EQ (reports[1], "updated 127.0.0.1:50001 12345 Server XSV (studio)");

    discovery.resolveAgain (12345);
    discovery.resolveAgain (4711); // never seen
    pumpFor (300);
    EXPECT_EQ (reports.size(), 2u);
}

// What the daemon answers when asked again is where the service is now. A restart may bring
// another node id under the same name (the old server removed, the new one added), and a clock
// stepped back between the two starts gives the new registration an earlier date.
TEST_F (DiscoveryFixture, AnAnswerToResolvingAgainTellsWhereTheServiceIsNowWhateverItsDate)
{
    const std::string earlier = "2026-01-01T09:00:00.000+00:00";
    const auto added = [] (int port, const char* id)
    { return "added 127.0.0.1:" + juce::String (port) + " " + id + " Server XSV (studio)"; };

    const struct
    {
        const char* what;
        const char* id;
        std::string crDate;
        unsigned short port;
        std::vector<juce::String> expected;
    } cases[] = {
        {"same id, later date, new port", "12345", t2, 50001, {"updated 127.0.0.1:50001 12345 Server XSV (studio)"}},
        {"same id, earlier date, new port",
         "12345",
         earlier,
         50001,
         {"updated 127.0.0.1:50001 12345 Server XSV (studio)"}},
        {"another id, later date", "777", t2, 50001, {"removed 12345", added (50001, "777")}},
        {"another id, earlier date, same port", "777", earlier, 50000, {"removed 12345", added (50000, "777")}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        reports.clear();
        discovery.start();
        auto server = announceServer ("XSV (studio)", "12345", "Server", t1);
        ASSERT_TRUE (waitForReports (1));
        EXPECT_EQ (reports[0], added (50000, "12345"));

        {
            servus::test::ScopedFoldedRenewals folded;
            server = announceServer ("XSV (studio)", c.id, "Server", c.crDate, c.port);
            discovery.resolveAgain (12345);
            ASSERT_TRUE (waitForReports (1 + c.expected.size()));
        }

        pumpFor (300);
        EXPECT_EQ (std::vector<juce::String> (reports.begin() + 1, reports.end()), c.expected);

        // The list holds the new registration only, under its own id.
        const auto services = discovery.getServices();
        ASSERT_EQ (services.size(), 1u);
        EXPECT_EQ (services[0].port, c.port);
        EXPECT_EQ (juce::String (services[0].nodeId), juce::String (c.id));
        server.reset();
        discovery.stop();
    }
}
} // namespace
