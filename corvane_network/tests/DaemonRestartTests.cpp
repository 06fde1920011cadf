// The advertiser and the server discovery against an in-process dns_sd that refuses requests,
// fails a running browse and loses a registration, as a zeroconf daemon does that is not up yet,
// restarts or goes away: each request is made again after its pause, the advertisement with the
// records of its start, and what the browse begun again reports is merged with what was known.

#include "core/DetachedThread.h"
#include "core/NetworkConfiguration.h"
#include "corvane_text/ExternalText.h"
#include "discovery/Advertiser.h"
#include "discovery/ServerDiscovery.h"
#include "servus/dnssd/DnsSdFunctions.h"
#include "testing/LogCapture.h"
#include "testing/MessagePump.h"
#include "testing/dnssd/FakeDnsSd.h"
#include "testing/network/ControllerPair.h"

#include "NetworkTestHelpers.h"
#include "PlayedDaemon.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <iostream>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>

using namespace corvane::network;
namespace played = corvane::network::test;
using corvane::test::pumpPastDelay;
using corvane::test::pumpPosted;
using corvane::test::pumpUntil;
using corvane::test::waitWithoutPumping;

namespace
{
constexpr int daemonGone = kDNSServiceErr_Unknown;

/** Takes what is written to standard error while it lives. Read it only once every thread that
    may write there has ended. */
struct StandardErrorCapture
{
    std::ostringstream text;
    std::streambuf* const before = std::cerr.rdbuf (text.rdbuf());
    ~StandardErrorCapture() { std::cerr.rdbuf (before); }
};

/** A call that waits where a stalled daemon would hold it, until opened (or FakeDnsSd::defaultWait
    has passed, so a failing test ends). */
class Gate
{
public:
    /** Waits at the gate until it opens; called on the thread held. */
    void pass()
    {
        std::unique_lock<std::mutex> hold (lock);
        waiting = true;
        changed.notify_all();
        changed.wait_for (hold, FakeDnsSd::defaultWait, [this] { return open; });
    }

    bool waitUntilHeld()
    {
        std::unique_lock<std::mutex> hold (lock);
        return changed.wait_for (hold, FakeDnsSd::defaultWait, [this] { return waiting; });
    }

    void release()
    {
        const std::lock_guard<std::mutex> hold (lock);
        open = true;
        changed.notify_all();
    }

private:
    std::mutex lock;
    std::condition_variable changed;
    bool waiting = false, open = false;
};

struct DaemonRestart : ::testing::Test
{
    FakeDnsSd& fake = FakeDnsSd::instance();
    corvane::test::LogCapture log;

    void SetUp() override { fake.reset(); }
};

TEST_F (DaemonRestart, TheRetryPausesDoubleUpToTheLongest)
{
    const std::vector<std::pair<int, int>> cases{{1, 1000},  {2, 2000},  {3, 4000},  {4, 8000},
                                                 {5, 16000}, {6, 30000}, {40, 30000}};
    for (const auto& [failures, pause] : cases)
        EXPECT_EQ (NetworkDiscovery::ServerDiscovery::retryPauseMs (failures), pause) << failures;

    for (const int code : {-65537, -65563, -65548})
        EXPECT_TRUE (NetworkDiscovery::StandingAnnouncement::isRetried (code)) << code;
    for (const int code : {0, -65570, -65540})
        EXPECT_FALSE (NetworkDiscovery::StandingAnnouncement::isRetried (code)) << code;
}

// A service started before the daemon, or whose daemon restarted, is registered again after each
// pause, with the "crDate" of its start, so a client linked to it sees the same server. None of
// this needs the message thread, which may be busy meanwhile.
TEST_F (DaemonRestart, AnAdvertisementRefusedOrLostIsMadeAgainWithItsFirstRecords)
{
    NetworkConfiguration configuration (played::serviceType);
    NodeState local{4711, NodeType::Server, "XSV (studio)", false, 0};

    struct Case
    {
        const char* name;
        bool refusedAtStart;
        std::vector<juce::String> lines;
    };
    const std::vector<Case> cases{
        {"refused twice at the start",
         true,
         {"Zeroconf registration of XSV (studio) failed: unknown error (-65537); registering it again in 1000 ms",
          "Zeroconf registration of XSV (studio) failed: unknown error (-65537); registering it again in 2000 ms"}},
        {"lost while registered",
         false,
         {"Zeroconf registration of XSV (studio) lost: unknown error (-65537); registering it again in 1000 ms"}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        fake.reset();
        NetworkDiscovery::Advertiser advertiser (local, configuration, played::fakeDnsSd());
        bool denied = false;
        fake.answerRegistrations = true;
        fake.registerError = c.refusedAtStart ? daemonGone : 0;

        advertiser.start (0, 45000, [&] { denied = true; });

        if (c.refusedAtStart)
        {
            EXPECT_FALSE (advertiser.isAdvertising());
            ASSERT_TRUE (waitWithoutPumping ([&] { return fake.registrations() == 2; }));
            fake.registerError = 0;
        }
        else
        {
            ASSERT_TRUE (waitWithoutPumping ([&] { return advertiser.isAdvertising(); }));
            fake.registerReply (daemonGone, "XSV (studio)");
            ASSERT_TRUE (waitWithoutPumping ([&] { return !advertiser.isAdvertising(); }));
        }

        ASSERT_TRUE (waitWithoutPumping ([&] { return advertiser.isAdvertising(); }));
        const auto texts = fake.registrationTexts();
        ASSERT_FALSE (texts.empty());
        EXPECT_NE (texts.front().find ("crDate="), std::string::npos);
        for (const auto& text : texts)
            EXPECT_EQ (text, texts.front()) << "every registration carries the records of the start";

        // The thread marks the registration made before it logs it.
        EXPECT_TRUE (waitWithoutPumping (
            [&] { return log.hasLine ("Zeroconf registration of XSV (studio) on port 45000 done"); }))
            << log.all();
        for (const auto& line : c.lines)
            EXPECT_TRUE (log.hasLine (line)) << line << "\n" << log.all();
        EXPECT_EQ (fake.liveRegistrations(), 1);
        EXPECT_FALSE (denied);

        // The stop waits a bounded time only; the thread withdraws the registration as it ends.
        advertiser.stop();
        EXPECT_TRUE (waitWithoutPumping ([&] { return fake.liveRegistrations() == 0; }));
    }
    EXPECT_EQ (fake.faults(), 0);
}

TEST_F (DaemonRestart, ARegistrationRefusedForThePermissionIsNotMadeAgain)
{
    NetworkConfiguration configuration (played::serviceType);
    NodeState local{4711, NodeType::Server, "XSV (studio)", false, 0};
    NetworkDiscovery::Advertiser advertiser (local, configuration, played::fakeDnsSd());
    fake.registerError = servus::Servus::Result::POLICY_DENIED;
    int denied = 0;

    const auto threadsBefore = played::threadsNamed (played::registrationThreadName);
    advertiser.start (0, 45000, [&] { ++denied; });
    ASSERT_TRUE (pumpUntil ([&] { return denied > 0; }));

    // Another attempt would come from the registration thread: once it has ended, none can.
    ASSERT_TRUE (
        pumpUntil ([&] { return played::threadsNamedSince (played::registrationThreadName, threadsBefore).isEmpty(); }));
    ASSERT_TRUE (pumpPosted());
    EXPECT_EQ (denied, 1);
    EXPECT_EQ (fake.registrations(), 1);
    EXPECT_FALSE (advertiser.isAdvertising());
}

// A daemon that restarted and answers nothing blocks the library's Register call: the service's
// message thread runs on meanwhile, and a quit (a stop or the destruction) does not wait for the
// daemon; the thread left inside the call withdraws the registration once the daemon answers,
// registers nothing more and logs nothing.
TEST_F (DaemonRestart, AStalledDaemonHoldsNeitherTheMessageThreadNorTheQuit)
{
    NetworkConfiguration configuration (played::serviceType);
    NodeState local{4711, NodeType::Server, "XSV (studio)", false, 0};

    for (const bool destroyed : {false, true})
    {
        SCOPED_TRACE (destroyed ? "destroyed" : "stopped");
        fake.reset();
        fake.answerRegistrations = true;
        fake.hold (FakeDnsSd::Held::registration);
        auto advertiser = std::make_unique<NetworkDiscovery::Advertiser> (local, configuration, played::fakeDnsSd());

        advertiser->start (0, 45000, {});
        ASSERT_TRUE (waitWithoutPumping ([&] { return fake.callsHeld (FakeDnsSd::Held::registration) == 1; }))
            << "start returned while the daemon has not answered";
        EXPECT_TRUE (pumpPosted()) << "the message thread runs meanwhile";

        if (destroyed)
            advertiser.reset();
        else
            advertiser->stop();

        EXPECT_EQ (fake.callsHeld (FakeDnsSd::Held::registration), 1) << "the quit did not wait for the daemon";
        EXPECT_TRUE (log.hasLine ("Zeroconf registration of XSV (studio) stopped without waiting for the zeroconf "
                                  "daemon, which has not answered; it is withdrawn once the daemon answers"))
            << log.all();
        const auto lines = log.lines().size();

        fake.release (FakeDnsSd::Held::registration);
        ASSERT_TRUE (
            waitWithoutPumping ([&] { return fake.registrationTexts().size() == 1 && fake.liveRegistrations() == 0; }))
            << "withdrawn once the daemon answered";
        EXPECT_EQ (fake.registrations(), 1);
        EXPECT_EQ (log.lines().size(), lines) << log.all();
        EXPECT_EQ (fake.faults(), 0);
    }
}

// The daemon renames a registration whose name another computer holds: the log names it so.
TEST_F (DaemonRestart, TheLogNamesTheInstanceAsTheDaemonRegisteredIt)
{
    NetworkConfiguration configuration (played::serviceType);
    NodeState local{4711, NodeType::Server, "XSV (studio)", false, 0};
    NetworkDiscovery::Advertiser advertiser (local, configuration, played::fakeDnsSd());
    fake.answerRegistrationsAs ("XSV (studio) #2");

    advertiser.start (0, 45000, {});
    ASSERT_TRUE (waitWithoutPumping ([&] { return log.contains (" on port 45000 done"); })) << log.all();
    EXPECT_TRUE (log.hasLine ("Zeroconf registration of XSV (studio) #2 on port 45000 done")) << log.all();

    // The registration the daemon then loses is the one it named.
    fake.registerReply (daemonGone, "XSV (studio) #2");
    ASSERT_TRUE (waitWithoutPumping ([&] { return log.contains (" lost: "); })) << log.all();
    EXPECT_TRUE (log.contains ("Zeroconf registration of XSV (studio) #2 lost: ")) << log.all();
}

// The daemon renames a registration whose name another computer on the network holds, and the
// library tells only by its next answer to the registration, under the new name: the first one
// when the name was taken while this computer's daemon was away (it comes two seconds or so
// after the request, once the library has taken the daemon's silence for success), a later one
// when the other computer turns up while the registration stands. The log says so once and
// names the registration so from then on; an answer under the same name again is no news.
TEST_F (DaemonRestart, TheLogFollowsTheDaemonsRenameOfAStandingRegistration)
{
    NetworkConfiguration configuration (played::serviceType);
    NodeState local{4711, NodeType::Server, "XSV (studio)", false, 0};

    for (const bool answeredFirst : {false, true})
    {
        SCOPED_TRACE (answeredFirst ? "answered under its name first" : "answered first under the new name");
        fake.reset();
        corvane::test::LogCapture lines;
        NetworkDiscovery::Advertiser advertiser (local, configuration, played::fakeDnsSd());
        fake.answerRegistrations = answeredFirst;

        advertiser.start (0, 45000, {});
        ASSERT_TRUE (waitWithoutPumping ([&] { return lines.contains (" on port 45000 done"); })) << lines.all();
        EXPECT_TRUE (lines.hasLine ("Zeroconf registration of XSV (studio) on port 45000 done")) << lines.all();

        for (int answer = 0; answer < 2; ++answer)
        {
            fake.registerReply (0, "XSV (studio) #2");
            ASSERT_TRUE (fake.waitUntilIdle());
        }
        fake.registerReply (daemonGone, "XSV (studio) #2");
        ASSERT_TRUE (waitWithoutPumping ([&] { return lines.contains (" lost: "); })) << lines.all();

        const auto logged = lines.lines();
        const auto renamed = logged.indexOf ("Zeroconf registration of XSV (studio) renamed by the zeroconf daemon: "
                                             "listed as XSV (studio) #2 now");
        ASSERT_GE (renamed, 0) << lines.all();
        EXPECT_TRUE (logged[renamed + 1].startsWith ("Zeroconf registration of XSV (studio) #2 lost: "))
            << "the same name again is no news\n"
            << lines.all();
        EXPECT_EQ (fake.faults(), 0);
    }
}

// The system may start no thread for a while (too many threads, too little memory): the
// registration is made all the same once a later start succeeds, after the pause; a stop before
// then ends the tries.
TEST_F (DaemonRestart, ARegistrationWhoseThreadCannotStartIsMadeAfterThePause)
{
    NetworkDiscovery::StandingAnnouncement::Details details;
    details.serviceType = played::serviceType;
    details.instance = "XSV (studio)";
    details.port = 45000;

    for (const bool stoppedMeanwhile : {false, true})
    {
        SCOPED_TRACE (stoppedMeanwhile ? "stopped during the pause" : "left running");
        fake.reset();
        fake.answerRegistrations = true;
        int refusals = 1;
        NetworkDiscovery::StandingAnnouncement announcement (played::fakeDnsSd());
        announcement.startThread = [&refusals] (const juce::String& name, std::function<void()> work)
        {
            return refusals-- > 0 ? juce::Result::fail ("Resource temporarily unavailable")
                                  : DetachedThread::start (name, std::move (work));
        };

        announcement.start (details, {});
        EXPECT_TRUE (log.hasLine ("Zeroconf registration of XSV (studio) cannot start its thread: Resource "
                                  "temporarily unavailable; trying again in 1000 ms"))
            << log.all();

        if (stoppedMeanwhile)
        {
            announcement.stop();
            ASSERT_TRUE (pumpPastDelay (NetworkDiscovery::Advertiser::firstRetryDelayMs));
            EXPECT_EQ (refusals, 0) << "no thread is started after the stop";
            EXPECT_EQ (fake.registrations(), 0);
            continue;
        }

        ASSERT_TRUE (pumpUntil ([&] { return announcement.isAnnounced(); })) << log.all();
        EXPECT_EQ (fake.liveRegistrations(), 1);
        announcement.stop();
        EXPECT_TRUE (waitWithoutPumping ([&] { return fake.liveRegistrations() == 0; }));
    }
}

/** A running discovery over the in-process dns_sd whose reports are written into one log; the
    test answers its resolves. */
struct DiscoveryAgainstTheDaemon : DaemonRestart
{
    /** Long enough for the test to report a server again on a busy machine before it ends. */
    static constexpr int graceMs = 10000;
    NetworkDiscovery::ServerDiscovery discovery{played::serviceType, 0, played::fakeDnsSd(), graceMs};
    std::vector<juce::String> reports;
    std::map<juce::int64, bool> linked;

    void SetUp() override
    {
        DaemonRestart::SetUp();
        discovery.resolveAddresses = [] (const std::string&, int) { return std::vector<std::string>{"127.0.0.1"}; };
        discovery.isLinkUp = [this] (juce::int64 id) { return linked[id]; };
        discovery.serverAddedCallback =
            [this] (const SocketAddress& address, juce::int64 id, NodeType, const juce::String& name)
        { reports.push_back ("added " + address.toString() + " " + juce::String (id) + " " + name); };
        discovery.serverUpdatedCallback =
            [this] (const SocketAddress& address, juce::int64 id, NodeType, const juce::String&)
        { reports.push_back ("updated " + address.toString() + " " + juce::String (id)); };
        discovery.serverRemovedCallback = [this] (juce::int64 id)
        { reports.push_back ("removed " + juce::String (id)); };
    }

    void TearDown() override { stop(); }

    /** Stops the discovery and waits until its thread has let go of every request (a thread the
        stop left behind may still hold one): a test that resets the fake then frees nothing in use. */
    void stop()
    {
        discovery.stop();
        EXPECT_TRUE (waitWithoutPumping ([&] { return fake.liveRequests() == 0; }));
    }

    std::optional<NetworkDiscovery::ServerDiscovery::ServiceDetails> find (const juce::String& name) const
    {
        for (const auto& details : discovery.getServices())
            if (details.instanceName == name && !details.withdrawn)
                return details;
        return std::nullopt;
    }

    /** A server of this id registered at `port` of localhost, as announce above. */
    bool announce (const std::string& instance, const std::string& id, int port, const std::function<bool()>& done,
                   const std::string& crDate = played::firstStart)
    {
        return played::announce (fake, instance, "localhost.", port, played::serverRecords (id, crDate), done);
    }

    bool reported (const juce::String& line) const
    {
        return std::find (reports.begin(), reports.end(), line) != reports.end();
    }
};

TEST_F (DiscoveryAgainstTheDaemon, ABrowseRefusedAtTheStartIsBegunAgainAfterItsPause)
{
    fake.browseError = daemonGone;
    discovery.start();
    ASSERT_TRUE (fake.waitForBrowses (1));
    fake.browseError = 0;
    ASSERT_TRUE (fake.waitForBrowses (2));

    ASSERT_TRUE (announce ("XSV (studio)", "12345", 50000, [&] { return !reports.empty(); }));
    EXPECT_EQ (reports, std::vector<juce::String>{"added 127.0.0.1:50000 12345 XSV (studio)"});
    EXPECT_TRUE (
        log.hasLine ("Server discovery cannot browse _vexa_xsv._tcp: unknown error; browsing again in 1000 ms"))
        << log.all();
    EXPECT_TRUE (log.hasLine ("Server discovery browses _vexa_xsv._tcp again")) << log.all();
}

// The daemon restarts under a running client: the browse begun again reports what still stands
// (nothing new for a server known with the same "crDate") and what came meanwhile; a server it
// does not report within the grace is held only while a link to it is up.
TEST_F (DiscoveryAgainstTheDaemon, ABrowseTheDaemonFailsIsBegunAgainAndMergedWithWhatWasKnown)
{
    discovery.start();
    ASSERT_TRUE (fake.waitForBrowses (1));
    ASSERT_TRUE (announce ("XSV (a)", "1", 50001, [&] { return reports.size() == 1; }));
    ASSERT_TRUE (announce ("XSV (b)", "2", 50002, [&] { return reports.size() == 2; }));
    ASSERT_TRUE (announce ("XSV (c)", "3", 50003, [&] { return reports.size() == 3; }));
    linked[2] = true;

    fake.browseReply ("", played::serviceType + ".", "local.", daemonGone);
    ASSERT_TRUE (pumpUntil ([&] { return log.contains ("Server discovery lost its browse of _vexa_xsv._tcp"); }));
    EXPECT_TRUE (
        log.hasLine ("Server discovery lost its browse of _vexa_xsv._tcp: unknown error; browsing again in 1000 ms"))
        << log.all();
    ASSERT_TRUE (fake.waitForBrowses (2));

    ASSERT_TRUE (announce ("XSV (a)", "1", 50001,
                           [&]
                           {
                               const auto a = find ("XSV (a)");
                               return a && !a->awaited && !a->unannounced;
                           }));
    ASSERT_TRUE (announce ("XSV (other)", "4", 50004, [&] { return reports.size() == 4; }));
    EXPECT_EQ (reports[3], "added 127.0.0.1:50004 4 XSV (other)");

    // The grace ends: the server without a link goes, the linked one stays until its link ends.
    ASSERT_TRUE (pumpUntil ([&] { return reports.size() == 5; }));
    EXPECT_EQ (reports[4], "removed 3");
    ASSERT_TRUE (find ("XSV (b)").has_value());
    EXPECT_TRUE (find ("XSV (b)")->unannounced);

    linked[2] = false;
    discovery.linkEnded (1);
    discovery.linkEnded (2);
    ASSERT_TRUE (pumpUntil ([&] { return reports.size() == 6; }));
    EXPECT_EQ (reports[5], "removed 2");
    EXPECT_TRUE (find ("XSV (a)").has_value()) << "a server reported again stays whatever its link does";
    EXPECT_EQ (fake.faults(), 0);
}
// A server the browse reports withdrawn while the client's link to it is up stays until the link
// ends: a daemon that restarts withdraws what it knew, and a service that really quits ends its
// links itself. One without a link goes at once. What the browse reports next under its name
// counts as ever: the same registration stands again, another one is a new server.
TEST_F (DiscoveryAgainstTheDaemon, AServerTheBrowseWithdrawsIsHeldWhileItsLinkIsUp)
{
    const std::string later = "2026-01-01T11:00:00.000+00:00";
    const struct
    {
        const char* what;
        std::string id, crDate; ///< registered again under its name (id empty: not)
        int port;
        bool linkEnds;
        std::vector<juce::String> expected;
        bool stays;
    } cases[] = {
        {"its link ends", "", "", 0, true, {"removed 2"}, false},
        {"the same registration again, then its link ends", "2", played::firstStart, 50002, true, {}, true},
        {"a later registration under its name",
         "2",
         later,
         50004,
         false,
         {"removed 2", "added 127.0.0.1:50004 2 XSV (b)"},
         true},
        {"another node under its name",
         "5",
         played::firstStart,
         50002,
         false,
         {"removed 2", "added 127.0.0.1:50002 5 XSV (b)"},
         true},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        stop();
        fake.reset();
        reports.clear();
        linked.clear();

        discovery.start();
        ASSERT_TRUE (fake.waitForBrowses (1));
        ASSERT_TRUE (announce ("XSV (b)", "2", 50002, [&] { return reports.size() == 1; }));
        ASSERT_TRUE (announce ("XSV (c)", "3", 50003, [&] { return reports.size() == 2; }));
        linked[2] = true;

        fake.browseRemoval ("XSV (b)");
        fake.browseRemoval ("XSV (c)");
        ASSERT_TRUE (pumpUntil ([&] { return reports.size() >= 3; }));
        ASSERT_TRUE (pumpPosted());
        ASSERT_TRUE (find ("XSV (b)").has_value()) << "a linked server went with its withdrawal";
        EXPECT_EQ (reports.size(), 3u);
        EXPECT_EQ (reports.back(), "removed 3");
        reports.clear();

        if (!c.id.empty())
        {
            const auto resolves = fake.resolvesOf ("XSV (b)");
            ASSERT_TRUE (announce (
                "XSV (b)", c.id, c.port, [&] { return fake.resolvesOf ("XSV (b)") > resolves; }, c.crDate));
            ASSERT_TRUE (fake.waitUntilIdle());
        }

        if (c.linkEnds)
        {
            linked[2] = false;
            discovery.linkEnded (2);
        }

        ASSERT_TRUE (pumpUntil ([&] { return reports.size() >= c.expected.size(); }));
        ASSERT_TRUE (pumpPosted());
        EXPECT_EQ (reports, c.expected);
        EXPECT_EQ (find ("XSV (b)").has_value(), c.stays);
    }
    EXPECT_EQ (fake.faults(), 0);
}

// A stalled daemon holds a call into it for up to its client library's time-out (25 s): the
// stop does not wait for it, the thread left behind ends by itself once the call returns,
// reporting and writing nothing, and a start meanwhile browses afresh.
TEST_F (DiscoveryAgainstTheDaemon, StoppingDoesNotWaitForACallTheDaemonHolds)
{
    fake.holdNext (FakeDnsSd::Held::browse);
    discovery.start();
    ASSERT_TRUE (fake.waitUntilHeld (FakeDnsSd::Held::browse));

    discovery.stop();
    EXPECT_EQ (fake.callsHeld (FakeDnsSd::Held::browse), 1) << "the stop waited for the daemon";
    EXPECT_FALSE (discovery.isRunning());
    EXPECT_TRUE (log.hasLine ("Server discovery: the zeroconf daemon has not answered within 500 ms; browsing "
                              "stops without waiting for it"))
        << log.all();

    discovery.start();
    ASSERT_TRUE (fake.waitForBrowses (1));
    ASSERT_TRUE (announce ("XSV (a)", "1", 50001, [&] { return reports.size() == 1; }));

    const auto lines = log.lines().size();
    // The browse held is let go; once the discovery begun again is stopped too, every request
    // is released only when the thread left behind has ended its browse as well.
    fake.release (FakeDnsSd::Held::browse);
    discovery.stop();
    ASSERT_TRUE (fake.waitUntilNoLiveRequests());
    ASSERT_TRUE (pumpPosted());
    EXPECT_EQ (reports, std::vector<juce::String>{"added 127.0.0.1:50001 1 XSV (a)"});
    EXPECT_EQ (log.lines().size(), lines) << log.all();
    EXPECT_EQ (fake.faults(), 0);
}

// A thread that a stop leaves inside a call into the daemon writes nothing once the call
// returns, neither to the log nor to standard error: the quit may be destroying the log
// meanwhile, and the stop's line was the last word. Held in the lookup of a host name (asked of
// the daemon), it had heard of a server whose "type" record is not UTF-8; held in a resolve, the
// resolve then fails, as the library's does at its time-out.
TEST_F (DiscoveryAgainstTheDaemon, AThreadLeftBehindWritesNothingOnceItsCallReturns)
{
    const auto badType = played::txtOf ({"crDate=" + played::firstStart, "id=1", "type=Serv\xff\xfe"});

    for (const bool lookupHeld : {true, false})
    {
        SCOPED_TRACE (lookupHeld ? "the host-name lookup held" : "a resolve held");
        fake.reset();
        ::shared::ExternalTextLog::forgetSources();
        StandardErrorCapture errors;
        Gate lookup;

        discovery.resolveAddresses = [&lookup, lookupHeld] (const std::string&, int)
        {
            if (lookupHeld)
                lookup.pass();
            return std::vector<std::string>{"127.0.0.1"};
        };
        if (!lookupHeld)
            fake.hold (FakeDnsSd::Held::resolve);

        discovery.start();
        ASSERT_TRUE (fake.waitForBrowses (1));
        fake.browseReply ("XSV (a)", played::serviceType + ".", "local.");

        if (lookupHeld)
        {
            ASSERT_TRUE (fake.waitForResolves ("XSV (a)", 1));
            ASSERT_TRUE (fake.resolveReply ("XSV (a)", "XSV (a)." + played::serviceType + ".local.", "studio.local.",
                                            50001, 0, badType));
            ASSERT_TRUE (lookup.waitUntilHeld());
        }
        else
        {
            ASSERT_TRUE (fake.waitUntilHeld (FakeDnsSd::Held::resolve));
        }

        discovery.stop();
        ASSERT_TRUE (log.contains ("browsing stops without waiting for it")) << log.all();
        const auto lines = log.lines().size();

        fake.resolveError = daemonGone;
        lookup.release();
        fake.release (FakeDnsSd::Held::resolve);
        ASSERT_TRUE (waitWithoutPumping ([&] { return fake.liveRequests() == 0; })) << "the thread ended";
        ASSERT_TRUE (pumpPosted());

        EXPECT_EQ (log.lines().size(), lines) << log.all();
        EXPECT_EQ (errors.text.str(), "");
        EXPECT_TRUE (reports.empty());
        EXPECT_EQ (fake.faults(), 0);
    }
}

// The client's link to a server outlives what the client's daemon says of it: a server the
// browse begun again after a restart does not report, or that the browse reports withdrawn,
// keeps its node and link (a server without a link goes); once the link ends, the node goes.
TEST_F (DaemonRestart, ALinkedServerTheDaemonNoLongerListsKeepsItsNodeUntilTheLinkEnds)
{
    enum Daemon
    {
        restartsWithoutIt,
        withdrawsIt
    };

    for (const auto daemon : {restartsWithoutIt, withdrawsIt})
    {
        SCOPED_TRACE (daemon == restartsWithoutIt ? "restarts without it" : "withdraws it");
        fake.reset();

        {
            corvane::test::ControllerPair::Options options;
            options.clientDnsSd = &played::fakeDnsSd();
            options.clientDiscoveryGraceMs = 1000;
            corvane::test::ControllerPair pair (options);
            auto& nodes = pair.getClient().getNodeManager();
            const auto serverId = pair.getServerId();
            const auto farId = serverId ^ 0x77;
            pair.start();
            ASSERT_TRUE (fake.waitForBrowses (1));

            // The pair's server, on this machine, and a server elsewhere that the client has no
            // link to.
            ASSERT_TRUE (played::announce (fake, "XSV (here)", "127.0.0.1.", pair.getServer().getTcpPort(),
                                           played::serverRecords (std::to_string (serverId)),
                                           [&] { return nodes.getNode (serverId) != nullptr; }));
            ASSERT_TRUE (pair.waitUntilConnected());
            ASSERT_TRUE (played::announce (fake, "XSV (far)", "192.0.2.1.", 50009,
                                           played::serverRecords (std::to_string (farId)),
                                           [&] { return nodes.getNode (farId) != nullptr; }));

            if (daemon == restartsWithoutIt)
            {
                fake.browseReply ("", played::serviceType + ".", "local.", daemonGone);
            }
            else
            {
                fake.browseRemoval ("XSV (here)");
                fake.browseRemoval ("XSV (far)");
            }

            // The server without a link goes (at the end of the grace, or at once), in the same
            // update as the linked one would.
            ASSERT_TRUE (pumpUntil ([&] { return nodes.getNode (farId) == nullptr; }));
            ASSERT_TRUE (pumpPosted());
            ASSERT_NE (pair.serverNodeOnClient(), nullptr) << "a linked server went with the daemon's word";
            EXPECT_TRUE (pair.serverNodeOnClient()->isConnected());
            ASSERT_NE (pair.clientNodeOnServer(), nullptr);
            EXPECT_TRUE (pair.clientNodeOnServer()->isConnected());

            // The server ends the link without a goodbye, as one that stopped answering is cut.
            pair.getServer().disconnect (pair.clientNodeOnServer()->getConnectionId());
            ASSERT_TRUE (pumpUntil ([&] { return pair.serverNodeOnClient() == nullptr; }));
            EXPECT_EQ (pair.clientEvents.events.back(), "removed " + juce::String (serverId));
            EXPECT_TRUE (pumpUntil ([&] { return pair.getClient().getNumConnections() == 0; }));
        }

        EXPECT_TRUE (waitWithoutPumping ([&] { return fake.liveRequests() == 0; }));
        EXPECT_EQ (fake.faults(), 0);
    }
}
} // namespace
