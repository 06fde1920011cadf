#include "RecordingRendererListener.h"
#include "TestDolbyRenderer.h"
#include "testing/renderer/LayoutServer.h"
#include "testing/renderer/LoopbackAnnouncement.h"

#include "Renderer/RendererSet.h"

#include "testing/MessagePump.h"
#include "testing/ZeroconfEnvironment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <unistd.h>

namespace
{
/** Runs the action on a thread of its own; answers whether it ended within a generous time. */
bool endsInTime (std::function<void()> action)
{
    auto done = std::async (std::launch::async, std::move (action));
    return done.wait_for (std::chrono::seconds (60)) == std::future_status::ready;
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
    auto renderers = std::make_unique<RendererSet> (corvane::test::loopbackInterfaceIndex(), server.port());
    auto& dolby = renderers->getDolbyRenderer();
    RecordingRendererListener listener (juce::String{});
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
    EXPECT_FALSE (discovery.isThreadRunning());
    EXPECT_FALSE (discovery.IsRunning());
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
