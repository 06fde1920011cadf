#include "testing/dnssd/FakeDnsSd.h"

#include "comms/ServerDiscovery.h"
#include "comms/ServerPublish.h"
#include "dns/BrowseRequest.h"
#include "dns/ServiceDiscovery.h"
#include "dns/ServiceSocketPool.h"
#include "logging/Configurator.h"

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <netinet/in.h>
#include <sstream>
#include <sys/socket.h>
#include <system_error>
#include <thread>
#include <unistd.h>

using namespace Dolby;

namespace
{
/** Records lines of text and waits for them. */
class EventLog
{
public:
    void add (const std::string& event)
    {
        {
            std::lock_guard<std::mutex> lock (mutex);
            lines.push_back (event);
        }
        changed.notify_all();
    }

    /** Waits until at least count lines were recorded; answers them all. */
    std::vector<std::string> waitForCount (size_t count, std::chrono::milliseconds timeout = FakeDnsSd::defaultWait)
    {
        std::unique_lock<std::mutex> lock (mutex);
        changed.wait_for (lock, timeout, [&] { return lines.size() >= count; });
        return lines;
    }

    bool waitFor (const std::string& event, std::chrono::milliseconds timeout = FakeDnsSd::defaultWait)
    {
        std::unique_lock<std::mutex> lock (mutex);
        return changed.wait_for (lock, timeout,
                                 [&] { return std::find (lines.begin(), lines.end(), event) != lines.end(); });
    }

    std::vector<std::string> all()
    {
        std::lock_guard<std::mutex> lock (mutex);
        return lines;
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> lines;
};

/** A TCP listener on 127.0.0.1 that never accepts: connections complete in its backlog. */
class Listener
{
public:
    Listener()
    {
        descriptor = ::socket (AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
        socklen_t length = sizeof (address);
        ::bind (descriptor, reinterpret_cast<sockaddr*> (&address), length);
        ::listen (descriptor, 16);
        ::getsockname (descriptor, reinterpret_cast<sockaddr*> (&address), &length);
        boundPort = ntohs (address.sin_port);
    }
    ~Listener() { close(); }

    int port() const { return boundPort; }
    void close()
    {
        if (descriptor != -1)
            ::close (descriptor);
        descriptor = -1;
    }

private:
    int descriptor = -1;
    int boundPort = 0;
};

/** Stands in for the host-name lookup of the probe: every host name is 127.0.0.1, except that a
    lost one is not found, and a held one keeps its probe waiting until it is released. Counts the
    probes of each host. */
class Hosts
{
public:
    Comms::EndpointProber::Probe probe()
    {
        return [this] (const Comms::Address& address) { return lookUp (address); };
    }

    void lose (const std::string& host) { set (host, &Host::lost, true); }
    void find (const std::string& host) { set (host, &Host::lost, false); }
    void hold (const std::string& host) { set (host, &Host::held, true); }
    void release (const std::string& host) { set (host, &Host::held, false); }

    void reset()
    {
        std::lock_guard<std::mutex> lock (mutex);
        hosts.clear();
    }

    /** Waits until the host's probe has begun count times in all. */
    bool waitForProbes (const std::string& host, int count)
    {
        std::unique_lock<std::mutex> lock (mutex);
        return changed.wait_for (lock, FakeDnsSd::defaultWait, [&] { return hosts[host].probes >= count; });
    }

    /** Waits until the host's probe has ended count times in all. */
    bool waitForProbesDone (const std::string& host, int count)
    {
        std::unique_lock<std::mutex> lock (mutex);
        return changed.wait_for (lock, FakeDnsSd::defaultWait, [&] { return hosts[host].done >= count; });
    }

private:
    struct Host
    {
        bool lost = false;
        bool held = false;
        int probes = 0;
        int done = 0;
    };

    void set (const std::string& host, bool Host::*flag, bool value)
    {
        {
            std::lock_guard<std::mutex> lock (mutex);
            hosts[host].*flag = value;
        }
        changed.notify_all();
    }

    Comms::Reach lookUp (const Comms::Address& address)
    {
        bool lost = false;
        {
            std::unique_lock<std::mutex> lock (mutex);
            ++hosts[address.host].probes;
            changed.notify_all();
            // Held no longer than a test waits: a held probe then shows itself as holding others.
            changed.wait_for (lock, std::chrono::seconds (20), [&] { return !hosts[address.host].held; });
            lost = hosts[address.host].lost;
        }
        const auto reach =
            lost ? Comms::Reach::unknown : Comms::ConnectProbe (Comms::Address{"127.0.0.1", address.port});
        {
            std::lock_guard<std::mutex> lock (mutex);
            ++hosts[address.host].done;
        }
        changed.notify_all();
        return reach;
    }

    std::mutex mutex;
    std::condition_variable changed;
    std::map<std::string, Host> hosts;
};

/** Starts the probes' threads, or refuses to while told to, as std::thread does in a process at its
    thread limit. Counts the refusals. */
class ThreadStarts
{
public:
    Comms::EndpointProber::ThreadStart start()
    {
        return [this] (std::function<void()> work)
        {
            if (refusing)
            {
                ++refused;
                throw std::system_error (EAGAIN, std::generic_category(), "no thread for the probe");
            }
            return std::thread (std::move (work));
        };
    }

    std::atomic<bool> refusing{true};
    std::atomic<int> refused{0};
};

/** What a discovery is built with beyond the fake dns_sd. */
struct DiscoverySetup
{
    Comms::EndpointProber::Probe probe = Comms::ConnectProbe;
    std::chrono::milliseconds reannounceGrace = DNS::BrowseRequest::reannounceGrace;
    Comms::EndpointProber::ThreadStart startProbeThread = Comms::EndpointProber::NewThread;
};

class RecordingDiscovery : public Comms::ServerDiscovery
{
public:
    explicit RecordingDiscovery (std::uint32_t interfaceIndex = 0,
                                 const DNS::DnsSdFunctions& functions = FakeDnsSd::functions<DNS::DnsSdFunctions>(),
                                 const DiscoverySetup& setup = {})
        : ServerDiscovery (interfaceIndex, functions, setup.probe, setup.reannounceGrace, setup.startProbeThread)
    {
    }

    void ReceiveDiscoveredAddress (const Comms::Address& address) override
    {
        events.add ("discovered " + address.host + ":" + std::to_string (address.port));
    }
    void ReceiveDisappearedAddress (const Comms::Address& address) override
    {
        events.add ("disappeared " + address.host + ":" + std::to_string (address.port));
    }

    EventLog events;
};

/** A discovery running on its own thread; stopped and joined on destruction. */
class RunningDiscovery
{
public:
    explicit RunningDiscovery (std::uint32_t interfaceIndex = 0,
                               const DNS::DnsSdFunctions& functions = FakeDnsSd::functions<DNS::DnsSdFunctions>(),
                               const DiscoverySetup& setup = {})
        : discovery (interfaceIndex, functions, setup)
    {
        thread = std::thread ([this] { discovery.Run(); });
        while (!discovery.IsRunning())
            std::this_thread::yield();

        // The loop makes the first browse call (which may be refused): replies come after it.
        if (&functions == &FakeDnsSd::functions<DNS::DnsSdFunctions>())
        {
            EXPECT_TRUE (FakeDnsSd::instance().waitForBrowses (1));
        }
    }
    ~RunningDiscovery() { stop(); }

    void stop()
    {
        if (!thread.joinable())
            return;
        discovery.Stop();
        thread.join();
    }

    RecordingDiscovery discovery;

private:
    std::thread thread;
};

/** Records every service reported by a browse. */
class RecordingServiceDelegate : public DNS::IServiceDiscoveryDelegate
{
public:
    void Discovered (DNS::Service service) override
    {
        events.add (service.GetName() + "|" + service.GetType() + "|" + service.GetDomain() + "|" + service.GetHost() +
                    "|" + std::to_string (service.GetPort()));
    }
    void Unannounced (DNS::Service service) override { events.add ("unannounced " + service.GetName()); }
    EventLog events;
};

/** Waits generously until the pool's loop runs: the pool's own wait gives up after 500 ms, which a
    busy machine may exceed before the loop's thread has begun. */
bool waitUntilRunning (DNS::ServiceSocketPool& pool)
{
    const auto deadline = std::chrono::steady_clock::now() + FakeDnsSd::defaultWait;
    while (!pool.WaitUntilRunning())
        if (std::chrono::steady_clock::now() > deadline)
            return false;
    return true;
}

std::string fullNameOf (const std::string& escapedInstance)
{
    return escapedInstance + "._dlb-comms-srv._tcp.local.";
}

/** Browse and resolve of one instance to the host and the port. */
void announceAt (const std::string& instance, const std::string& escaped, const std::string& host, int port,
                 int resolveCount)
{
    // The browse is started on the discovery's own thread, once its loop runs.
    ASSERT_TRUE (FakeDnsSd::instance().waitForBrowses (1));
    FakeDnsSd::instance().browseReply (instance);
    ASSERT_TRUE (FakeDnsSd::instance().waitForResolves (instance, resolveCount));
    ASSERT_TRUE (FakeDnsSd::instance().resolveReply (instance, fullNameOf (escaped), host + ".", port));
}

/** Browse and resolve of one instance to 127.0.0.1 and the port. */
void announce (const std::string& instance, const std::string& escaped, int port, int resolveCount)
{
    announceAt (instance, escaped, "127.0.0.1", port, resolveCount);
}

/** A case run on a fresh discovery with two listeners: what it does, and the reports it expects. */
struct DiscoveryCase
{
    std::string name;
    std::function<void (RecordingDiscovery&, Listener&, Listener&)> run;
    std::function<std::vector<std::string> (Listener&, Listener&)> expected;
};

/** Runs each case on a fresh fake and discovery: exactly the reports expected, and each log line. */
void runDiscoveryCases (const std::vector<DiscoveryCase>& cases, const std::vector<std::string>& logLines,
                        const DiscoverySetup& setup = {})
{
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        FakeDnsSd::instance().reset();
        Comms_Logging::Configurator::setOutput ("comms_mdns", "STRING");
        Comms_Logging::outputString();
        Listener live;
        Listener later;
        const auto expected = c.expected (live, later);
        {
            RunningDiscovery running (0, FakeDnsSd::functions<DNS::DnsSdFunctions>(), setup);
            c.run (running.discovery, live, later);
            EXPECT_EQ (running.discovery.events.waitForCount (expected.size()), expected);
            ASSERT_TRUE (FakeDnsSd::instance().waitUntilIdle());
            EXPECT_EQ (running.discovery.events.all(), expected);
        }
        const std::string log = Comms_Logging::outputString();
        Comms_Logging::Configurator::useDefaultOutput ("comms_mdns");
        for (const auto& line : logLines)
            EXPECT_NE (log.find (line), std::string::npos) << line << "\n" << log;
    }
}

class Discovery : public ::testing::Test
{
protected:
    void SetUp() override { FakeDnsSd::instance().reset(); }
    void TearDown() override { EXPECT_EQ (FakeDnsSd::instance().faults(), 0); }
};

TEST_F (Discovery, ReachabilityDecidesWhatIsReported)
{
    Listener live;
    const std::string at = "discovered 127.0.0.1:" + std::to_string (live.port());
    const std::string gone = "disappeared 127.0.0.1:" + std::to_string (live.port());
    Hosts hosts;
    RunningDiscovery running (0, FakeDnsSd::functions<DNS::DnsSdFunctions>(), DiscoverySetup{hosts.probe()});
    // A name with an escape other than "\032" and "\.": its departure must still be noticed.
    const std::string stage = "Stage (A)";
    const std::string stageEscaped = "Stage\\032\\040A\\041";

    // Reachable and new; reachable and known (nothing: a listed endpoint that still answers is
    // never reported gone); unreachable and known; unreachable and unknown (nothing).
    announce (stage, stageEscaped, live.port(), 1);
    EXPECT_EQ (running.discovery.events.waitForCount (1), (std::vector<std::string>{at}));
    announce (stage, stageEscaped, live.port(), 2);
    ASSERT_TRUE (FakeDnsSd::instance().waitUntilIdle());
    // Each resolve's probe runs off the discovery's loop. Closed before the second one answers, the
    // endpoint would be reported gone by that probe, and the fourth announcement could then come
    // while the third resolve is still unanswered, which the browse rightly skips.
    ASSERT_TRUE (hosts.waitForProbesDone ("127.0.0.1", 2));
    live.close();
    announce (stage, stageEscaped, live.port(), 3);
    EXPECT_EQ (running.discovery.events.waitForCount (2), (std::vector<std::string>{at, gone}));
    announce (stage, stageEscaped, live.port(), 4);

    // Nothing for the last one: the next report is the other renderer's.
    Listener other;
    announce ("Other", "Other", other.port(), 1);
    const auto events = running.discovery.events.waitForCount (3);
    ASSERT_EQ (events.size(), 3u) << "reports: " << events.size();
    EXPECT_EQ (events.back(), "discovered 127.0.0.1:" + std::to_string (other.port()));
}

TEST_F (Discovery, AServerLeavesTheListWhenItsServiceGoesAndOnlyThen)
{
    Listener first;
    Listener second;
    const auto found = [] (const Listener& at) { return "discovered 127.0.0.1:" + std::to_string (at.port()); };
    const auto gone = [] (const Listener& at) { return "disappeared 127.0.0.1:" + std::to_string (at.port()); };
    RunningDiscovery running;
    auto& fake = FakeDnsSd::instance();
    auto& events = running.discovery.events;

    // Announced twice (two interfaces or protocols): one withdrawal leaves it announced, the
    // second removes it, without a resolve (a withdrawn instance may never answer one).
    announce ("Twice", "Twice", first.port(), 1);
    ASSERT_EQ (events.waitForCount (1).size(), 1u);
    announce ("Twice", "Twice", first.port(), 2);
    ASSERT_TRUE (fake.waitUntilIdle());
    fake.browseRemoval ("Twice");
    announce ("Marker", "Marker", second.port(), 1);
    EXPECT_EQ (events.waitForCount (2), (std::vector<std::string>{found (first), found (second)}));
    fake.browseRemoval ("Twice");
    EXPECT_EQ (events.waitForCount (3), (std::vector<std::string>{found (first), found (second), gone (first)}));
    EXPECT_EQ (fake.resolvesOf ("Twice"), 2);

    // A resolve that fails while the endpoint answers: it stays listed and nothing is reported, and
    // the next announcement resolves the instance again instead of skipping it as still being
    // resolved.
    fake.browseReply ("Marker");
    ASSERT_TRUE (fake.waitForResolves ("Marker", 2));
    ASSERT_TRUE (
        fake.resolveReply ("Marker", fullNameOf ("Marker"), "127.0.0.1.", second.port(), kDNSServiceErr_Unknown));
    announce ("Marker", "Marker", second.port(), 3);
    ASSERT_TRUE (fake.waitUntilIdle());
    EXPECT_EQ (events.all(), (std::vector<std::string>{found (first), found (second), gone (first)}));

    // An instance that resolves to another endpoint leaves the one it resolved to before.
    Listener third;
    announce ("Moving", "Moving", first.port(), 1);
    EXPECT_EQ (events.waitForCount (4).back(), found (first));
    announce ("Moving", "Moving", third.port(), 2);
    const auto moved = events.waitForCount (6);
    ASSERT_EQ (moved.size(), 6u);
    EXPECT_EQ (moved[4], gone (first));
    EXPECT_EQ (moved[5], found (third));

    // Withdrawn while its resolve is pending: the resolve ends unanswered and nothing is listed.
    fake.browseReply ("Brief");
    ASSERT_TRUE (fake.waitForResolves ("Brief", 1));
    fake.browseRemoval ("Brief");
    announce ("Last", "Last", first.port(), 1);
    EXPECT_EQ (events.waitForCount (7).back(), found (first));
    EXPECT_FALSE (fake.resolveReply ("Brief", fullNameOf ("Brief"), "127.0.0.1.", second.port()));
    EXPECT_EQ (events.all().size(), 7u);
}

TEST_F (Discovery, AFailedResolveLetsTheEndpointDecideAndTheInstanceIsResolvedAgain)
{
    // A failed resolve is how the daemon reports a resolve that timed out, or its own restart: the
    // instance's last endpoint is probed, and the instance is resolved again with growing pauses
    // until a resolve answers or the instance is withdrawn. Each case runs on a fresh discovery.
    const auto found = [] (const Listener& at) { return "discovered 127.0.0.1:" + std::to_string (at.port()); };
    const auto gone = [] (const Listener& at) { return "disappeared 127.0.0.1:" + std::to_string (at.port()); };
    const auto fail = [] (const std::string& instance, int resolves)
    {
        ASSERT_TRUE (FakeDnsSd::instance().waitForResolves (instance, resolves));
        ASSERT_TRUE (FakeDnsSd::instance().resolveReply (instance, fullNameOf (instance), "127.0.0.1.", 1,
                                                         kDNSServiceErr_Unknown));
    };
    // The resolve that the discovery started by itself: no announcement came since the failure.
    const auto answer = [] (const std::string& instance, int resolves, const Listener& at)
    {
        ASSERT_TRUE (FakeDnsSd::instance().waitForResolves (instance, resolves));
        ASSERT_TRUE (FakeDnsSd::instance().resolveReply (instance, fullNameOf (instance), "127.0.0.1.", at.port()));
    };

    const std::vector<DiscoveryCase> cases = {
        {"answering: stays listed unreported, and is resolved again, after each failure, until it answers",
         [&] (RecordingDiscovery&, Listener& live, Listener&)
         {
             announce ("Stage", "Stage", live.port(), 1);
             ASSERT_TRUE (FakeDnsSd::instance().waitUntilIdle());
             FakeDnsSd::instance().browseReply ("Stage");
             fail ("Stage", 2);
             fail ("Stage", 3);
             answer ("Stage", 4, live);
         },
         [&] (Listener& live, Listener&) { return std::vector<std::string>{found (live)}; }},
        {"not answering: reported gone, and still resolved again",
         [&] (RecordingDiscovery& discovery, Listener& live, Listener& later)
         {
             announce ("Stage", "Stage", live.port(), 1);
             ASSERT_TRUE (discovery.events.waitFor (found (live)));
             live.close();
             FakeDnsSd::instance().browseReply ("Stage");
             fail ("Stage", 2);
             ASSERT_TRUE (discovery.events.waitFor (gone (live)));
             answer ("Stage", 3, later);
         },
         [&] (Listener& live, Listener& later) {
             return std::vector<std::string>{found (live), gone (live), found (later)};
         }},
        {"never resolved: nothing to check, and resolved again until it answers",
         [&] (RecordingDiscovery&, Listener& live, Listener&)
         {
             FakeDnsSd::instance().browseReply ("Stage");
             fail ("Stage", 1);
             answer ("Stage", 2, live);
         },
         [&] (Listener& live, Listener&) { return std::vector<std::string>{found (live)}; }},
        {"withdrawn while it waits: gone with its announcement, and never resolved again",
         [&] (RecordingDiscovery&, Listener& live, Listener& later)
         {
             announce ("Stage", "Stage", live.port(), 1);
             ASSERT_TRUE (FakeDnsSd::instance().waitUntilIdle());
             FakeDnsSd::instance().browseReply ("Stage");
             fail ("Stage", 2);
             // Both announcements withdrawn.
             FakeDnsSd::instance().browseRemoval ("Stage");
             FakeDnsSd::instance().browseRemoval ("Stage");
             // Another instance fails after the withdrawal: once it is resolved again, the
             // withdrawn one's pause, which began earlier, is over too.
             FakeDnsSd::instance().browseReply ("Other");
             fail ("Other", 1);
             answer ("Other", 2, later);
             ASSERT_TRUE (FakeDnsSd::instance().waitUntilIdle());
             EXPECT_EQ (FakeDnsSd::instance().resolvesOf ("Stage"), 2);
         },
         [&] (Listener& live, Listener& later) {
             return std::vector<std::string>{found (live), gone (live), found (later)};
         }},
    };

    runDiscoveryCases (cases, {"comms_mdns - DNSServiceResolve of Stage._dlb-comms-srv._tcp.local. failed with "
                               "error: -65537; resolving it again in 1000 ms"});

    // The pause doubles with each failure in a row, up to the longest.
    const std::vector<long> pauses = {1000, 2000, 4000, 8000, 16000, 30000, 30000};
    for (size_t failures = 1; failures <= pauses.size(); ++failures)
        EXPECT_EQ (DNS::BrowseRequest::RetryPause (static_cast<int> (failures)).count(), pauses[failures - 1])
            << failures << " failures";
}

TEST_F (Discovery, AFailedBrowseIsStartedAgainAndWhatItFindsJoinsTheList)
{
    // A daemon's restart ends the browse with an error reply, and the daemon refuses a browse while
    // it is away. The browse is started again with growing pauses until it runs; meanwhile each
    // listed endpoint stays listed while it answers, and what the browse that runs again announces
    // is merged with the list. Each case runs on a fresh discovery.
    const auto found = [] (const Listener& at) { return "discovered 127.0.0.1:" + std::to_string (at.port()); };
    const auto gone = [] (const Listener& at) { return "disappeared 127.0.0.1:" + std::to_string (at.port()); };
    // The browse fails, its first start again is refused, and the second runs.
    const auto restartDaemon = []
    {
        auto& fake = FakeDnsSd::instance();
        fake.browseError = kDNSServiceErr_Unknown;
        fake.browseReply ("", "_dlb-comms-srv._tcp.", "local.", kDNSServiceErr_Unknown);
        ASSERT_TRUE (fake.waitForBrowses (2));
        fake.browseError = 0;
        ASSERT_TRUE (fake.waitForBrowses (3));
    };

    const std::vector<DiscoveryCase> cases = {
        {"answering: stays listed unreported, found once again, and its announcements count afresh",
         [&] (RecordingDiscovery& discovery, Listener& live, Listener& later)
         {
             announce ("Stage", "Stage", live.port(), 1);
             ASSERT_TRUE (discovery.events.waitFor (found (live)));
             restartDaemon();
             // Resolved again after its pause, or by the new announcement: once, either way.
             announce ("Stage", "Stage", live.port(), 2);
             announce ("New", "New", later.port(), 1);
             ASSERT_TRUE (discovery.events.waitFor (found (later)));
             // Its one announcement since the restart withdrawn: gone.
             FakeDnsSd::instance().browseRemoval ("Stage");
         },
         [&] (Listener& live, Listener& later) {
             return std::vector<std::string>{found (live), found (later), gone (live)};
         }},
        {"not answering: reported gone, and found where the browse that runs again finds it",
         [&] (RecordingDiscovery& discovery, Listener& live, Listener& later)
         {
             announce ("Stage", "Stage", live.port(), 1);
             ASSERT_TRUE (discovery.events.waitFor (found (live)));
             live.close();
             restartDaemon();
             ASSERT_TRUE (discovery.events.waitFor (gone (live)));
             announce ("Stage", "Stage", later.port(), 2);
         },
         [&] (Listener& live, Listener& later) {
             return std::vector<std::string>{found (live), gone (live), found (later)};
         }},
        {"being resolved: the resolve the failed browse left is made again",
         [&] (RecordingDiscovery&, Listener& live, Listener&)
         {
             FakeDnsSd::instance().browseReply ("Stage");
             ASSERT_TRUE (FakeDnsSd::instance().waitForResolves ("Stage", 1));
             restartDaemon();
             announce ("Stage", "Stage", live.port(), 2);
         },
         [&] (Listener& live, Listener&) { return std::vector<std::string>{found (live)}; }},
    };

    runDiscoveryCases (
        cases,
        {"comms_mdns - DNS-SD browse of _dlb-comms-srv._tcp failed with error: -65537; browsing again in 1000 ms",
         "comms_mdns - DNS-SD browse of _dlb-comms-srv._tcp failed to start with error: -65537; browsing again in "
         "2000 ms",
         "comms_mdns - DNS-SD browse of _dlb-comms-srv._tcp runs again"});

    // A browse refused from the start (the daemon is not up yet) is started again too.
    FakeDnsSd::instance().reset();
    FakeDnsSd::instance().browseError = kDNSServiceErr_Unknown;
    Listener live;
    RunningDiscovery running;
    ASSERT_TRUE (FakeDnsSd::instance().waitForBrowses (2));
    FakeDnsSd::instance().browseError = 0;
    ASSERT_TRUE (FakeDnsSd::instance().waitForBrowses (3));
    announce ("Stage", "Stage", live.port(), 1);
    EXPECT_EQ (running.discovery.events.waitForCount (1), (std::vector<std::string>{found (live)}));
}

TEST_F (Discovery, WhatTheBrowseNoLongerAnnouncesIsCheckedAndNoProbeHoldsUpAnotherReport)
{
    // The daemon restarts: the browse fails and runs again after its pause. An instance that the
    // browse running again has not announced within the grace can be withdrawn by nothing: its
    // endpoint decides, and one that does not answer or whose host is no longer found leaves the
    // list and is resolved no more. Every host here is found at 127.0.0.1 until a case loses it;
    // "Other" stands throughout. Each case runs on a fresh discovery.
    Hosts hosts;
    const auto found = [] (const std::string& host, const Listener& at)
    { return "discovered " + host + ":" + std::to_string (at.port()); };
    const auto gone = [] (const std::string& host, const Listener& at)
    { return "disappeared " + host + ":" + std::to_string (at.port()); };
    const auto restartDaemon = []
    {
        FakeDnsSd::instance().browseReply ("", "_dlb-comms-srv._tcp.", "local.", kDNSServiceErr_Unknown);
        ASSERT_TRUE (FakeDnsSd::instance().waitForBrowses (2));
    };
    // Each endpoint is probed on its own: the second is announced once the first is found.
    const auto listBoth = [&] (RecordingDiscovery& discovery, Listener& live, Listener& later)
    {
        announceAt ("Stage", "Stage", "stage.test", live.port(), 1);
        ASSERT_TRUE (discovery.events.waitFor (found ("stage.test", live)));
        announceAt ("Other", "Other", "other.test", later.port(), 1);
        ASSERT_TRUE (discovery.events.waitFor (found ("other.test", later)));
    };
    // The daemon restarts and announces Other again, not Stage. Both are resolved again after their
    // pause, which ends before the browse starts again: Other is announced while that resolve is
    // pending, and then it answers.
    const auto restartWithoutStage = [&] (Listener& later)
    {
        auto& fake = FakeDnsSd::instance();
        restartDaemon();
        ASSERT_TRUE (fake.waitForResolves ("Other", 2));
        fake.browseReply ("Other");
        ASSERT_TRUE (fake.waitUntilIdle());
        ASSERT_TRUE (fake.resolveReply ("Other", fullNameOf ("Other"), "other.test.", later.port()));
    };
    // Other is announced, fails that many resolves in a row and then answers: once it has, every
    // pause that Stage had begun before is over too, so no resolve of Stage can follow.
    const auto outlastStage = [] (int failures, const Listener& later)
    {
        auto& fake = FakeDnsSd::instance();
        int resolves = fake.resolvesOf ("Other");
        fake.browseReply ("Other");
        for (int i = 0; i <= failures; ++i)
        {
            ASSERT_TRUE (fake.waitForResolves ("Other", ++resolves, std::chrono::seconds (30)));
            ASSERT_TRUE (fake.resolveReply ("Other", fullNameOf ("Other"), "other.test.", later.port(),
                                            i < failures ? kDNSServiceErr_Unknown : 0));
        }
    };
    const auto failStage = [] (int resolves, const Listener& live)
    {
        ASSERT_TRUE (FakeDnsSd::instance().waitForResolves ("Stage", resolves));
        ASSERT_TRUE (FakeDnsSd::instance().resolveReply ("Stage", fullNameOf ("Stage"), "stage.test.", live.port(),
                                                         kDNSServiceErr_Unknown));
    };

    // Stage is reported gone, and no resolve of it follows whatever pause it had begun.
    const auto goneForGood =
        [&] (RecordingDiscovery& discovery, const Listener& live, const Listener& later, int otherFailures)
    {
        ASSERT_TRUE (discovery.events.waitFor (gone ("stage.test", live)));
        const int resolves = FakeDnsSd::instance().resolvesOf ("Stage");
        outlastStage (otherFailures, later);
        EXPECT_EQ (FakeDnsSd::instance().resolvesOf ("Stage"), resolves);
    };
    const auto stageLeft = [&] (Listener& live, Listener& later)
    {
        return std::vector<std::string>{found ("stage.test", live), found ("other.test", later),
                                        gone ("stage.test", live)};
    };

    const std::vector<DiscoveryCase> cases = {
        {"host lost while the daemon restarted: stays through the failure, leaves at the grace, resolved no more",
         [&] (RecordingDiscovery& discovery, Listener& live, Listener& later)
         {
             hosts.reset();
             listBoth (discovery, live, later);
             hosts.lose ("stage.test");
             restartWithoutStage (later);
             goneForGood (discovery, live, later, 1);
         },
         stageLeft},
        {"answering when the browse failed, silent by the grace: leaves at the grace, resolved no more",
         [&] (RecordingDiscovery& discovery, Listener& live, Listener& later)
         {
             hosts.reset();
             listBoth (discovery, live, later);
             restartWithoutStage (later);
             // The check at the failure found it answering; the one at the grace comes after it.
             ASSERT_TRUE (hosts.waitForProbesDone ("stage.test", 2));
             live.close();
             goneForGood (discovery, live, later, 1);
         },
         stageLeft},
        {"answering after the grace: stays, checked at each failed resolve until its host is lost, then resolved "
         "no more",
         [&] (RecordingDiscovery& discovery, Listener& live, Listener& later)
         {
             hosts.reset();
             listBoth (discovery, live, later);
             restartWithoutStage (later);
             // Checked at the failure, at the grace, and after its next failed resolve.
             ASSERT_TRUE (hosts.waitForProbes ("stage.test", 3));
             failStage (2, live);
             ASSERT_TRUE (hosts.waitForProbes ("stage.test", 4));
             hosts.lose ("stage.test");
             failStage (3, live);
             // Its pause after its third failure in a row: 4 s
             goneForGood (discovery, live, later, 3);
         },
         stageLeft},
        {"announced again, its host not found at a failed resolve: stays, a failed lookup proves nothing",
         [&] (RecordingDiscovery& discovery, Listener& live, Listener& later)
         {
             hosts.reset();
             listBoth (discovery, live, later);
             restartWithoutStage (later);
             announceAt ("Stage", "Stage", "stage.test", live.port(), 2);
             ASSERT_TRUE (hosts.waitForProbes ("stage.test", 3));
             hosts.lose ("stage.test");
             FakeDnsSd::instance().browseReply ("Stage");
             failStage (3, live);
             ASSERT_TRUE (hosts.waitForProbes ("stage.test", 4));
             // The endpoint's reports are handled in order: once the next one is probed, the failed
             // lookup has been handled.
             hosts.find ("stage.test");
             announceAt ("Twin", "Twin", "stage.test", live.port(), 1);
             ASSERT_TRUE (hosts.waitForProbes ("stage.test", 5));
             EXPECT_EQ (discovery.events.all(),
                        (std::vector<std::string>{found ("stage.test", live), found ("other.test", later)}));
         },
         [&] (Listener& live, Listener& later) {
             return std::vector<std::string>{found ("stage.test", live), found ("other.test", later)};
         }},
        {"a probe held up by a slow host-name lookup: other renderers are found meanwhile",
         [&] (RecordingDiscovery& discovery, Listener& live, Listener& later)
         {
             hosts.reset();
             hosts.hold ("stage.test");
             announceAt ("Stage", "Stage", "stage.test", live.port(), 1);
             ASSERT_TRUE (hosts.waitForProbes ("stage.test", 1));
             announceAt ("Other", "Other", "other.test", later.port(), 1);
             EXPECT_TRUE (discovery.events.waitFor (found ("other.test", later)));
             hosts.release ("stage.test");
         },
         [&] (Listener& live, Listener& later) {
             return std::vector<std::string>{found ("other.test", later), found ("stage.test", live)};
         }},
        {"a probe held up at the browse's failure: another renderer's withdrawal is handled meanwhile",
         [&] (RecordingDiscovery& discovery, Listener& live, Listener& later)
         {
             hosts.reset();
             listBoth (discovery, live, later);
             hosts.hold ("stage.test");
             restartDaemon();
             ASSERT_TRUE (hosts.waitForProbes ("stage.test", 2));
             announceAt ("Other", "Other", "other.test", later.port(), 2);
             FakeDnsSd::instance().browseRemoval ("Other");
             EXPECT_TRUE (discovery.events.waitFor (gone ("other.test", later)));
             hosts.release ("stage.test");
         },
         [&] (Listener& live, Listener& later)
         {
             return std::vector<std::string>{found ("stage.test", live), found ("other.test", later),
                                             gone ("other.test", later)};
         }},
        {"resolved again after its latest announcement was withdrawn: on the interface of one that stands",
         [&] (RecordingDiscovery& discovery, Listener& live, Listener&)
         {
             auto& fake = FakeDnsSd::instance();
             fake.browseReply ("Stage", "_dlb-comms-srv._tcp.", "local.", 0, 1);
             ASSERT_TRUE (fake.waitForResolves ("Stage", 1));
             fake.browseReply ("Stage", "_dlb-comms-srv._tcp.", "local.", 0, 2);
             fake.browseRemoval ("Stage", 2);
             failStage (1, live);
             ASSERT_TRUE (fake.waitForResolves ("Stage", 2));
             EXPECT_EQ (fake.lastResolveInterface ("Stage"), 1u);
             ASSERT_TRUE (fake.resolveReply ("Stage", fullNameOf ("Stage"), "stage.test.", live.port()));
             ASSERT_TRUE (discovery.events.waitFor (found ("stage.test", live)));
         },
         [&] (Listener& live, Listener&) { return std::vector<std::string>{found ("stage.test", live)}; }},
    };

    runDiscoveryCases (cases, {}, DiscoverySetup{hosts.probe(), std::chrono::milliseconds (2000)});
}

TEST_F (Discovery, ABrowseThatFailsAtOnceWaitsLongerEachTime)
{
    // A daemon that accepts every browse and fails it at once: the pauses grow as for a browse it
    // refuses, since none of these browses lasted.
    Comms_Logging::Configurator::setOutput ("comms_mdns", "STRING");
    Comms_Logging::outputString();
    {
        RunningDiscovery running;
        auto& fake = FakeDnsSd::instance();
        for (int browses = 1; browses <= 3; ++browses)
        {
            ASSERT_TRUE (fake.waitForBrowses (browses));
            fake.browseReply ("", "_dlb-comms-srv._tcp.", "local.", kDNSServiceErr_Unknown);
        }
        ASSERT_TRUE (fake.waitForBrowses (4, std::chrono::seconds (30)));
    }
    const std::string log = Comms_Logging::outputString();
    Comms_Logging::Configurator::useDefaultOutput ("comms_mdns");
    for (const char* pause : {"1000", "2000", "4000"})
        EXPECT_NE (log.find (std::string ("failed with error: -65537; browsing again in ") + pause + " ms"),
                   std::string::npos)
            << pause << "\n"
            << log;
}

TEST_F (Discovery, ABrowseThatHasLastedWaitsTheFirstPauseAgainAfterItFails)
{
    // Only browses that fail soon after they start make the pauses grow: one that has lasted counts
    // as running, and the pause after its failure is the first again. Here a browse lasts as long
    // as its grace, whose end shows: the instance it has not announced again is checked.
    Comms_Logging::Configurator::setOutput ("comms_mdns", "STRING");
    Comms_Logging::outputString();
    {
        DNS::ServiceSocketPool pool;
        RecordingServiceDelegate recorder;
        DNS::IServiceDiscoveryDelegate* delegate = &recorder;
        const std::chrono::milliseconds grace{1000};
        DNS::BrowseRequest browse (pool, FakeDnsSd::functions<DNS::DnsSdFunctions>(), delegate, grace, grace);
        browse.Start ("_dlb-comms-srv._tcp", 0);
        std::thread loop ([&] { pool.Run(); });
        ASSERT_TRUE (waitUntilRunning (pool));

        auto& fake = FakeDnsSd::instance();
        ASSERT_TRUE (fake.waitForBrowses (1));
        announce ("Stage", "Stage", 4826, 1);
        EXPECT_EQ (recorder.events.waitForCount (1).size(), 1u);
        fake.browseReply ("", "_dlb-comms-srv._tcp.", "local.", kDNSServiceErr_Unknown);
        ASSERT_TRUE (fake.waitForBrowses (2));
        EXPECT_TRUE (recorder.events.waitFor ("unannounced Stage"));
        fake.browseReply ("", "_dlb-comms-srv._tcp.", "local.", kDNSServiceErr_Unknown);
        ASSERT_TRUE (fake.waitForBrowses (3));

        pool.Stop();
        loop.join();
    }
    const std::string log = Comms_Logging::outputString();
    Comms_Logging::Configurator::useDefaultOutput ("comms_mdns");
    std::vector<std::string> pauses;
    const std::string failed = "failed with error: -65537; browsing again in ";
    for (auto at = log.find (failed); at != std::string::npos; at = log.find (failed, at + 1))
        pauses.push_back (log.substr (at + failed.size(), log.find (" ms", at) - at - failed.size()));
    EXPECT_EQ (pauses, (std::vector<std::string>{"1000", "1000"})) << log;
}

TEST_F (Discovery, TheBrowseIsStartedOnTheLoopsThreadNotOnTheOneThatAsks)
{
    // The daemon may hold the call that starts a browse for as long as its bus time-out: the
    // thread that builds the discovery (the service's message thread) must not be the one held.
    auto& fake = FakeDnsSd::instance();
    fake.hold (FakeDnsSd::Held::browse);
    DNS::ServiceSocketPool pool;
    RecordingServiceDelegate recorder;
    DNS::IServiceDiscoveryDelegate* delegate = &recorder;
    DNS::BrowseRequest browse (pool, FakeDnsSd::functions<DNS::DnsSdFunctions>(), delegate,
                               std::chrono::milliseconds (1000));
    browse.Start ("_dlb-comms-srv._tcp", 0);
    EXPECT_EQ (fake.callsHeld (FakeDnsSd::Held::browse), 0) << "the browse was started on the asking thread";

    std::thread loop ([&] { pool.Run(); });
    EXPECT_TRUE (fake.waitUntilHeld (FakeDnsSd::Held::browse));
    fake.release (FakeDnsSd::Held::browse);
    ASSERT_TRUE (fake.waitForBrowses (1));
    announce ("Stage", "Stage", 4826, 1);
    EXPECT_EQ (recorder.events.waitForCount (1).size(), 1u);

    pool.Stop();
    loop.join();
}

TEST_F (Discovery, AnEndpointWhoseProbeThreadCannotStartIsProbedAllTheSame)
{
    // A process at its thread limit cannot start a probe's thread: the endpoint is probed all the
    // same, so it is listed, and the reports of it that follow are handled; the discovery then
    // ends as usual.
    Comms_Logging::Configurator::setOutput ("comms_mdns", "STRING");
    Comms_Logging::outputString();
    Listener stage;
    Listener other;
    const auto found = [] (const Listener& at) { return "discovered 127.0.0.1:" + std::to_string (at.port()); };
    const auto gone = [] (const Listener& at) { return "disappeared 127.0.0.1:" + std::to_string (at.port()); };
    ThreadStarts threads;
    {
        DiscoverySetup setup;
        setup.startProbeThread = threads.start();
        RunningDiscovery running (0, FakeDnsSd::functions<DNS::DnsSdFunctions>(), setup);
        auto& events = running.discovery.events;

        announce ("Stage", "Stage", stage.port(), 1);
        ASSERT_TRUE (events.waitFor (found (stage)));
        ASSERT_TRUE (FakeDnsSd::instance().waitUntilIdle());
        stage.close();
        announce ("Stage", "Stage", stage.port(), 2);
        ASSERT_TRUE (events.waitFor (gone (stage)));

        // Threads start again.
        threads.refusing = false;
        announce ("Other", "Other", other.port(), 1);
        EXPECT_EQ (events.waitForCount (3), (std::vector<std::string>{found (stage), gone (stage), found (other)}));
    }
    EXPECT_EQ (threads.refused, 2);
    const std::string log = Comms_Logging::outputString();
    Comms_Logging::Configurator::useDefaultOutput ("comms_mdns");
    EXPECT_NE (log.find ("comms_mdns - cannot start a thread to probe 127.0.0.1:" + std::to_string (stage.port()) +
                         " (no thread for the probe: Resource temporarily unavailable): probing it on the "
                         "discovery loop's thread"),
               std::string::npos)
        << log;
}

TEST_F (Discovery, AProbeTellsANameNotFoundFromAnEndpointThatDoesNotAnswer)
{
    Listener live;
    Listener closed;
    closed.close();
    struct Case
    {
        std::string host;
        int port;
        Comms::Reach expected;
    };
    // ".invalid" is never found (RFC 6761), and fails at once without a network.
    const Case cases[] = {
        {"127.0.0.1", live.port(), Comms::Reach::answers},
        {"127.0.0.1", closed.port(), Comms::Reach::silent},
        {"renderer.invalid", live.port(), Comms::Reach::unknown},
    };
    for (const auto& c : cases)
        EXPECT_EQ (Comms::ConnectProbe (Comms::Address{c.host, c.port}), c.expected) << c.host << ":" << c.port;
}

TEST_F (Discovery, AnEndpointIsGoneOnlyWithTheLastInstanceThere)
{
    // Two instances announce one endpoint (a renderer under two names); a third is elsewhere and
    // marks, by its own report, that what came before it was handled.
    Listener shared;
    Listener elsewhere;
    Listener moved;
    const auto at = [] (const Listener& listener) { return "127.0.0.1:" + std::to_string (listener.port()); };
    RunningDiscovery running;
    auto& fake = FakeDnsSd::instance();
    auto& events = running.discovery.events;

    announce ("One", "One", shared.port(), 1);
    announce ("Two", "Two", shared.port(), 1);
    announce ("Three", "Three", shared.port(), 1);
    ASSERT_TRUE (fake.waitUntilIdle());
    EXPECT_EQ (events.waitForCount (1), (std::vector<std::string>{"discovered " + at (shared)}));

    // One withdrawn, one moved elsewhere: the endpoint stays while the third stands there. Each
    // endpoint is probed on its own, so the marker comes once the move is reported.
    fake.browseRemoval ("One");
    announce ("Two", "Two", moved.port(), 2);
    ASSERT_TRUE (events.waitFor ("discovered " + at (moved)));
    announce ("Marker", "Marker", elsewhere.port(), 1);
    EXPECT_EQ (events.waitForCount (3),
               (std::vector<std::string>{"discovered " + at (shared), "discovered " + at (moved),
                                         "discovered " + at (elsewhere)}));

    // The last one withdrawn: gone.
    fake.browseRemoval ("Three");
    EXPECT_EQ (events.waitForCount (4).back(), "disappeared " + at (shared));

    // Found there again by one instance, then found unreachable by a resolve of another: gone at
    // once, whatever instances stood there.
    announce ("One", "One", shared.port(), 2);
    announce ("Three", "Three", shared.port(), 2);
    EXPECT_EQ (events.waitForCount (5).back(), "discovered " + at (shared));
    ASSERT_TRUE (fake.waitUntilIdle());
    shared.close();
    announce ("Three", "Three", shared.port(), 3);
    EXPECT_EQ (events.waitForCount (6).back(), "disappeared " + at (shared));
    ASSERT_TRUE (fake.waitUntilIdle());
    EXPECT_EQ (events.all().size(), 6u);
}

TEST_F (Discovery, NamesAreUnescapedAndSplitFromTheEnd)
{
    DNS::ServiceSocketPool pool;
    DNS::ServiceDiscovery discovery (pool, 0, FakeDnsSd::functions<DNS::DnsSdFunctions>());
    RecordingServiceDelegate delegate;
    discovery.SetDelegate (&delegate);
    auto browse = discovery.Discover (DNS::Service::SERVER, DNS::Service::TCP);
    ASSERT_NE (browse, nullptr);
    std::thread loop ([&] { pool.Run(); });
    ASSERT_TRUE (waitUntilRunning (pool));

    struct Case
    {
        std::string instance;
        std::string escaped;
    };
    const Case cases[] = {
        {"Studio A.Room", "Studio\\032A\\.Room"},
        {"Mix (B)", "Mix\\032\\040B\\041"},
        {"back\\slash", "back\\\\slash"},
        {"plain", "plain"},
    };
    int expected = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.instance);
        announce (c.instance, c.escaped, 4826, 1);
        const auto events = delegate.events.waitForCount (static_cast<size_t> (++expected));
        ASSERT_EQ (events.size(), static_cast<size_t> (expected));
        EXPECT_EQ (events.back(), c.instance + "|_dlb-comms-srv|local|127.0.0.1|4826");

        // The finished resolve left the map under the decoded name, so the next announcement
        // resolves the instance again instead of being skipped as already found.
        FakeDnsSd::instance().browseReply (c.instance);
        EXPECT_TRUE (FakeDnsSd::instance().waitForResolves (c.instance, 2));
    }

    std::ostringstream text;
    text << DNS::Service ("Studio A.Room", "_dlb-comms-srv", "host", "local", 4826, "a=b");
    EXPECT_EQ (text.str(), "service discovered: \n name: Studio A.Room\n type: _dlb-comms-srv\n host: host\n domain: "
                           "local\n port: 4826\n txtRecord: a=b");

    pool.Stop();
    loop.join();
}

TEST_F (Discovery, OddRepliesAreLoggedAndDiscoveryGoesOn)
{
    Comms_Logging::Configurator::setOutput ("comms_mdns", "STRING");
    Comms_Logging::outputString();
    Listener live;
    {
        RunningDiscovery running;
        auto& fake = FakeDnsSd::instance();

        // Fewer than three dots: one ERROR line, and the instance may be resolved again later.
        fake.browseReply ("Short");
        ASSERT_TRUE (fake.waitForResolves ("Short", 1));
        ASSERT_TRUE (fake.resolveReply ("Short", "Short.local.", "127.0.0.1.", live.port()));
        ASSERT_TRUE (fake.waitUntilIdle());
        fake.browseReply ("Short");
        EXPECT_TRUE (fake.waitForResolves ("Short", 2));

        // A browse reply with an error, a resolve that fails to start, a resolve reply with an error.
        fake.browseReply ("Broken", "_dlb-comms-srv._tcp.", "local.", kDNSServiceErr_Unknown);
        ASSERT_TRUE (fake.waitForBrowses (2));
        fake.resolveError = kDNSServiceErr_NoMemory;
        fake.browseReply ("Refused");
        ASSERT_TRUE (fake.waitUntilIdle());
        fake.resolveError = 0;
        fake.browseReply ("Refused");
        ASSERT_TRUE (fake.waitForResolves ("Refused", 1));
        ASSERT_TRUE (
            fake.resolveReply ("Refused", fullNameOf ("Refused"), "127.0.0.1.", live.port(), kDNSServiceErr_Unknown));

        // A second browse reply while the resolve is pending starts no second resolve.
        fake.browseReply ("Pending");
        fake.browseReply ("Pending");
        ASSERT_TRUE (fake.waitUntilIdle());
        EXPECT_EQ (fake.resolvesOf ("Pending"), 1);

        // Discovery still works.
        announce ("Good", "Good", live.port(), 1);
        EXPECT_TRUE (running.discovery.events.waitFor ("discovered 127.0.0.1:" + std::to_string (live.port())));
        EXPECT_EQ (running.discovery.events.all().size(), 1u);
    }
    const std::string log = Comms_Logging::outputString();
    Comms_Logging::Configurator::useDefaultOutput ("comms_mdns");
    EXPECT_NE (log.find ("ERROR comms_mdns - ignoring DNS-SD reply: Invalid reg key"), std::string::npos) << log;
    EXPECT_NE (log.find ("comms_mdns - DNS-SD browse of _dlb-comms-srv._tcp failed with error: -65537"),
               std::string::npos)
        << log;
    EXPECT_NE (log.find ("ERROR comms_mdns - DnsServiceResolve request returned error: -65539"), std::string::npos)
        << log;
    EXPECT_EQ (FakeDnsSd::instance().liveRequests(), 0) << "every request ends with the discovery";
}

TEST_F (Discovery, BrowseFailureAndStop)
{
    FakeDnsSd::instance().browseError = kDNSServiceErr_Unknown;
    {
        RecordingDiscovery idle;
        idle.Stop(); // not running: returns at once
        EXPECT_FALSE (idle.IsRunning());
    }
    FakeDnsSd::instance().browseError = 0;

    RecordingDiscovery discovery (7);
    std::thread loop ([&] { discovery.Run(); });
    ASSERT_TRUE (FakeDnsSd::instance().waitForBrowses (1));
    EXPECT_EQ (FakeDnsSd::instance().lastBrowseInterface(), 7u);
    while (!discovery.IsRunning())
        std::this_thread::yield();
    discovery.Stop(); // waits at most 500 ms for the loop to end, which a busy machine may exceed
    loop.join();
    EXPECT_FALSE (discovery.IsRunning());

    discovery.RunTimeBounded (0);
    EXPECT_FALSE (discovery.IsRunning());
}

// Released while its thread waits inside a dns_sd call, discovery leaves that thread behind: once
// the call returns, whatever the thread still does (a request that the call granted, a reply read
// after the release, the requests it ends) reaches no process-wide state, such as the logging
// registry, which a process that exits destroys under it. A registry made afresh while the thread
// waits must still be empty when the thread has ended.
TEST_F (Discovery, AThreadLeftInsideAZeroconfCallTouchesNoProcessWideStateOnceItReturns)
{
    using Held = FakeDnsSd::Held;
    auto& fake = FakeDnsSd::instance();
    Listener live;
    struct Case
    {
        std::string name;
        Held call;
        // Brings the discovery's thread into the held call, or has the release do it.
        std::function<void()> enter;
    };
    const std::vector<Case> cases{
        {"a resolve granted after the release", Held::resolve,
         [&]
         {
             fake.hold (Held::resolve);
             fake.browseReply ("Stage");
             ASSERT_TRUE (fake.waitUntilHeld (Held::resolve));
         }},
        {"a browse started again and granted after the release", Held::browse,
         [&]
         {
             fake.hold (Held::browse);
             fake.browseReply ("", "_dlb-comms-srv._tcp.", "local.", kDNSServiceErr_Unknown);
             ASSERT_TRUE (fake.waitUntilHeld (Held::browse));
         }},
        // The answer to the first instance's resolve is read on the pass after the release.
        {"a resolve answered after the release", Held::resolve,
         [&]
         {
             fake.browseReply ("Stage");
             ASSERT_TRUE (fake.waitForResolves ("Stage", 1));
             fake.holdNext (Held::resolve);
             fake.browseReply ("Side");
             ASSERT_TRUE (fake.waitUntilHeld (Held::resolve));
             ASSERT_TRUE (fake.resolveReply ("Stage", fullNameOf ("Stage"), "127.0.0.1.", live.port()));
         }},
        {"the requests ended at the release", Held::deallocate, [&] { fake.hold (Held::deallocate); }},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        fake.reset();
        RecordingDiscovery discovery;
        std::thread loop (discovery.Loop());
        [&]
        {
            ASSERT_TRUE (fake.waitForBrowses (1));
            c.enter();
            EXPECT_TRUE (discovery.Release (std::chrono::milliseconds (300)));
            ASSERT_TRUE (fake.waitUntilHeld (c.call));
            Comms_Logging::resetManager();
        }();
        // However the case went, the thread is let go and ends.
        discovery.Release();
        fake.release (c.call);
        loop.join();
        EXPECT_EQ (Comms_Logging::Configurator::getLoggerNames(), std::vector<std::string>{});
        EXPECT_TRUE (fake.waitUntilNoLiveRequests());
        EXPECT_EQ (discovery.events.all(), std::vector<std::string>{});
    }
    fake.reset();
}

class RecordingPublish : public Comms::ServerPublish
{
public:
    explicit RecordingPublish (std::uint32_t interfaceIndex = 0,
                               const DNS::DnsSdFunctions& functions = FakeDnsSd::functions<DNS::DnsSdFunctions>())
        : ServerPublish (interfaceIndex, functions)
    {
    }
    void ReceivePublished (std::string name, std::string type, std::string domain) override
    {
        events.add ("published " + name + " " + type + " " + domain);
    }
    void ReceivePublishFailed (int code) override { events.add ("failed " + std::to_string (code)); }

    EventLog events;
};

TEST_F (Discovery, PublishReportsItsOutcome)
{
    RecordingPublish publish;
    std::thread loop ([&] { publish.Run(); });
    publish.Publish (4826, "Stage");
    FakeDnsSd::instance().registerReply (kDNSServiceErr_NoError, "Stage");
    EXPECT_TRUE (publish.events.waitFor ("published Stage _dlb-comms-srv._tcp. local."));
    publish.Publish (4826, "Stage");
    EXPECT_TRUE (publish.events.waitFor ("failed 1"));
    FakeDnsSd::instance().registerReply (kDNSServiceErr_NameConflict, "Stage");
    EXPECT_TRUE (publish.events.waitFor ("failed 0"));
    FakeDnsSd::instance().registerReply (kDNSServiceErr_Unknown, "Stage");
    EXPECT_EQ (publish.events.waitForCount (4).back(), "failed 1");

    publish.Stop();
    loop.join();
    EXPECT_EQ (FakeDnsSd::instance().liveRequests(), 0) << "Stop withdraws the registration";
}
} // namespace
