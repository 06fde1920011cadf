#include "HoldingRendererListener.h"
#include "RecordingRendererListener.h"
#include "TestDolbyRenderer.h"
#include "testing/renderer/LayoutServer.h"
#include "testing/renderer/LoopbackAnnouncement.h"

#include "Renderer/RendererSet.h"

#include "testing/LogCapture.h"
#include "testing/MessagePump.h"
#include "testing/ZeroconfEnvironment.h"
#include "testing/dnssd/FakeDnsSd.h"

#include "logging/Configurator.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <dirent.h>
#include <fstream>
#include <future>
#include <mutex>
#include <unistd.h>

namespace
{
/** Runs the action on a thread of its own; answers whether it ended within a generous time. */
bool endsInTime (std::function<void()> action)
{
    auto done = std::async (std::launch::async, std::move (action));
    return done.wait_for (std::chrono::seconds (60)) == std::future_status::ready;
}

/** How many threads of this process carry the name, as the system keeps it (its first 15 bytes). */
int threadsNamed (const std::string& name)
{
    int count = 0;
    if (auto* tasks = ::opendir ("/proc/self/task"))
    {
        while (const auto* entry = ::readdir (tasks))
        {
            std::ifstream comm (std::string ("/proc/self/task/") + entry->d_name + "/comm");
            std::string threadName;
            if (std::getline (comm, threadName) && threadName == name.substr (0, 15))
                ++count;
        }
        ::closedir (tasks);
    }
    return count;
}

/** Counts the calls that arrive after it was told it had been removed. */
class RemovedListener : public RendererBase::Listener
{
public:
    void targetAdded (const juce::String&) override { called(); }
    void targetRemoved (const juce::String&) override { called(); }
    void monitoringFormatsChanged (juce::StringArray) override { called(); }
    void activeMonitoringFormatChanged (const juce::String&) override { called(); }

    std::atomic<int> calls{0};
    std::atomic<bool> removed{false};
    std::atomic<int> callsAfterRemoval{0};

private:
    void called()
    {
        ++calls;
        if (removed)
            ++callsAfterRemoval;
    }
};
} // namespace

TEST (DolbyRendererShutdown, DestroyingTheSetWhileConnectedAndDiscoveringEndsEveryThread)
{
    const auto reason = corvane::test::zeroconfUnavailableReason();
    if (reason.isNotEmpty())
        GTEST_SKIP() << reason;

    LayoutServer server (LayoutServer::layout ({"[1] 5.1", "[2] 7.1.4"}, 0, true));
    RecordingRendererListener listener (juce::String{});
    auto renderers = std::make_unique<RendererSet> (corvane::test::loopbackInterfaceIndex(), server.port());
    auto& dolby = renderers->getDolbyRenderer();
    dolby.setHandshakeLimit (corvane::test::generousHandshakeLimitMs);
    dolby.addListener (&listener);

    // Discovering: a server announced on the loopback interface has been found.
    LoopbackAnnouncement announcement (server.port(), "Corvane Renderer Shutdown " + std::to_string (::getpid()));
    ASSERT_TRUE (announcement.waitForOutcome());
    ASSERT_TRUE (corvane::test::pumpUntil (
        [&]
        {
            juce::StringArray targets;
            dolby.getAvailableTargets (targets);
            return !targets.isEmpty();
        }));
    dolby.connectToTarget ("127.0.0.1");
    ASSERT_TRUE (listener.waitFor ("active 5.1"));
    dolby.removeListener (&listener);

    EXPECT_TRUE (endsInTime ([&] { renderers.reset(); }));
    EXPECT_TRUE (server.waitForConnectedClients (0)) << "the renderer was told goodbye";
}

TEST (DolbyRendererShutdown, RendererDestroyedAtOnceEndsItsDiscoveryThread)
{
    // Destruction may come before the discovery loop has started: the stop must still reach it.
    EXPECT_TRUE (endsInTime (
        []
        {
            for (int round = 0; round < 20; ++round)
            {
                TestDolbyRenderer renderer;
                juce::Thread::sleep (round % 4);
            }
        }));

    TestDolbyRenderer renderer;
    auto& discovery = renderer.getDiscovery();
    EXPECT_EQ (discovery.getThreadName(), "DolblyARCDiscovery");
    ASSERT_TRUE (corvane::test::pumpUntil ([&] { return discovery.IsRunning(); }));
    EXPECT_TRUE (discovery.isThreadRunning());
    discovery.stopDiscovery();
    EXPECT_FALSE (discovery.IsRunning());
    // The stop waits only a bounded time: a thread still inside a zeroconf call then ends on its
    // own once the call returns, which a busy daemon may hold up to half a minute.
    EXPECT_TRUE (corvane::test::pumpUntil ([&] { return !discovery.isThreadRunning(); }, 60000));
}

TEST (DolbyRendererShutdown, RemovedListenerIsNotCalledWhileOtherThreadsAnnounce)
{
    LayoutServer server (LayoutServer::layout ({"[1] 5.1", "[2] 7.1.4"}, 0, true));
    TestDolbyRenderer renderer (server.port());
    RemovedListener removed;
    RecordingRendererListener witness ("renderer-");
    renderer.addListener (&removed);
    renderer.addListener (&witness);
    renderer.connectToTarget ("127.0.0.1");

    std::atomic<bool> stop{false};
    // The receive thread announces every new layout list, the discovery thread every report.
    std::thread offering (
        [&]
        {
            for (int i = 0; !stop; ++i)
                server.offer (LayoutServer::layout ({"[1] 5.1", "[" + std::to_string (i) + "] 7.1.4"}, i % 2, true));
        });
    std::thread discovering (
        [&]
        {
            Dolby::Comms::Address address;
            address.host = "renderer-x.local";
            address.port = DolbyRenderer::defaultPort;
            while (!stop)
            {
                renderer.getDiscovery().ReceiveDiscoveredAddress (address);
                renderer.getDiscovery().ReceiveDisappearedAddress (address);
            }
        });

    EXPECT_TRUE (corvane::test::pumpUntil ([&] { return removed.calls > 100; }));
    renderer.removeListener (&removed);
    removed.removed = true;
    const auto seen = witness.events().size();
    EXPECT_TRUE (witness.waitForCount (seen + 200)) << "the other threads went on announcing";

    stop = true;
    offering.join();
    discovering.join();
    renderer.removeListener (&witness);
    EXPECT_EQ (removed.callsAfterRemoval, 0);
}

// A discovery thread held inside a report, which uses the object: the stop gives up after its limit
// with a log line, and the object still waits for the report before it is gone.
TEST (DolbyRendererShutdown, ADiscoveryStopThatOutlastsItsLimitIsLoggedAndTheObjectWaitsForItsThread)
{
    const auto reason = corvane::test::zeroconfUnavailableReason();
    if (reason.isNotEmpty())
        GTEST_SKIP() << reason;

    std::mutex mutex;
    std::condition_variable changed;
    bool holding = false;
    bool released = false;
    auto discovery = std::make_unique<DolbyArcServerDiscovery> (
        corvane::test::loopbackInterfaceIndex(),
        [&] (const Dolby::Comms::Address&)
        {
            std::unique_lock<std::mutex> lock (mutex);
            if (released)
                return;
            holding = true;
            changed.notify_all();
            changed.wait_for (lock, std::chrono::seconds (20), [&] { return released; });
            holding = false;
        },
        [] (const Dolby::Comms::Address&) {});
    discovery->startThread();

    LayoutServer server (LayoutServer::layout ({"[1] 5.1"}, 0, true));
    LoopbackAnnouncement announcement (server.port(), "Corvane Discovery Stop " + std::to_string (::getpid()));
    {
        std::unique_lock<std::mutex> lock (mutex);
        ASSERT_TRUE (changed.wait_for (lock, std::chrono::seconds (20), [&] { return holding; }));
    }

    corvane::test::LogCapture log;
    EXPECT_FALSE (discovery->stopDiscovery());
    {
        std::lock_guard<std::mutex> lock (mutex);
        EXPECT_TRUE (holding) << "the stop returned only once the report had ended";
        released = true;
    }
    changed.notify_all();
    EXPECT_TRUE (log.contains ("the discovery thread has not ended within " +
                               juce::String (DolbyArcServerDiscovery::stopLimitMs) + " ms"))
        << log.all();

    EXPECT_TRUE (endsInTime ([&] { discovery.reset(); }));
}

// The renderer's receive thread is held inside a listener, so the link cannot end after the
// goodbye: destruction stops waiting for it after its limit, says so, and ends once the thread is
// free.
TEST (DolbyRendererShutdown, DestructionWaitsForTheGoodbyeOnlySoLong)
{
    corvane::test::ScriptedRendererServer server;
    server.addScript (corvane::test::slowClosingRenderer ("only"));
    auto renderer = std::make_unique<TestDolbyRenderer> (server.port());
    corvane::test::HoldingRendererListener listener;
    renderer->addListener (&listener);
    renderer->connectToTarget ("127.0.0.1");
    ASSERT_TRUE (listener.waitUntilHeld());

    corvane::test::LogCapture log;
    auto destroyed = std::async (std::launch::async, [&] { renderer.reset(); });
    EXPECT_TRUE (corvane::test::pumpUntil ([&] { return log.contains ("did not end within 2000 ms"); })) << log.all();
    EXPECT_EQ (destroyed.wait_for (std::chrono::seconds (0)), std::future_status::timeout)
        << "the receive thread is still in use, so destruction goes on waiting for it";
    listener.release();
    EXPECT_EQ (destroyed.wait_for (std::chrono::seconds (60)), std::future_status::ready);
}

// The zeroconf daemon owns its bus name but answers nothing, so a dns_sd call of the discovery's
// thread waits inside the library: the stop and the destruction of the discovery do not wait for
// it. Left inside the call, the thread says so once, and when the call returns it releases every
// request, logging nothing more, and ends.
TEST (DolbyRendererShutdown, TheStopDoesNotWaitForAZeroconfCallThatHangs)
{
    using Held = FakeDnsSd::Held;
    auto& fake = FakeDnsSd::instance();
    struct Case
    {
        std::string name;
        Held call;
        // Brings the discovery's thread into the call; none: the stop does.
        std::function<void()> enter;
    };
    const std::vector<Case> cases{
        {"resolving an instance announced", Held::resolve, [&] { fake.browseReply ("Stage"); }},
        {"browsing again after the browse failed", Held::browse,
         [&] { fake.browseReply ("", "_dlb-comms-srv._tcp.", "local.", kDNSServiceErr_Unknown); }},
        {"ending the requests at the stop", Held::deallocate, nullptr},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        fake.reset();
        Dolby::Comms_Logging::Configurator::setOutput ("comms_mdns", "STRING");
        Dolby::Comms_Logging::Configurator::setLevel ("comms_mdns", Dolby::Comms_Logging::DEBUG_LEVEL);
        std::atomic<int> reports{0};
        const auto report = [&reports] (const Dolby::Comms::Address&) { ++reports; };
        auto discovery = std::make_unique<DolbyArcServerDiscovery> (0, report, report,
                                                                    FakeDnsSd::functions<Dolby::DNS::DnsSdFunctions>());
        discovery->startThread();
        // The loop makes the browse on its first pass, after it reports that it runs: a reply sent
        // before the browse exists would have nobody to reach.
        ASSERT_TRUE (fake.waitForBrowses (1));

        fake.hold (c.call);
        if (c.enter)
        {
            c.enter();
            ASSERT_TRUE (fake.waitUntilHeld (c.call));
        }
        corvane::test::LogCapture log;
        auto stopped = std::async (std::launch::async,
                                   [&]
                                   {
                                       discovery->stopDiscovery();
                                       discovery.reset();
                                   });
        EXPECT_TRUE (fake.waitUntilHeld (c.call));
        EXPECT_EQ (stopped.wait_for (FakeDnsSd::defaultWait), std::future_status::ready)
            << "stopped and destroyed while the call waits";
        EXPECT_EQ (fake.callsHeld (c.call), 1);
        EXPECT_EQ (log.lines().size(), 1) << log.all();
        EXPECT_TRUE (log.contains ("the discovery thread is still inside a zeroconf call")) << log.all();
        Dolby::Comms_Logging::outputString();

        // Answered now, the call fails: the thread, let go, logs that no more than anything else.
        fake.resolveError = kDNSServiceErr_Unknown;
        fake.browseError = kDNSServiceErr_Unknown;
        fake.release (c.call);
        stopped.wait();
        EXPECT_TRUE (fake.waitUntilNoLiveRequests());
        EXPECT_TRUE (corvane::test::pumpUntil ([] { return threadsNamed ("DolblyARCDiscovery") == 0; }));
        EXPECT_EQ (fake.faults(), 0);
        EXPECT_EQ (reports, 0);
        EXPECT_EQ (Dolby::Comms_Logging::outputString(), "");
        EXPECT_EQ (log.lines().size(), 1) << log.all();
        Dolby::Comms_Logging::Configurator::useDefaultLevel ("comms_mdns");
        Dolby::Comms_Logging::Configurator::useDefaultOutput ("comms_mdns");
    }
    fake.reset();
}
