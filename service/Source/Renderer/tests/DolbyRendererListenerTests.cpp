#include "RecordingRendererListener.h"
#include "TestDolbyRenderer.h"

#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <memory>
#include <thread>
#include <utility>

namespace
{
/** Runs its action once, inside the announcement of "renderer-a.local", on a thread of its own
    that it waits for, or on the announcing thread itself; notes whether the action ended within a
    generous time. */
class ActingListener : public RecordingRendererListener
{
public:
    ActingListener (std::function<void (ActingListener&)> toRun, bool onOwnThread)
        : RecordingRendererListener (juce::String ("renderer-"))
        , action (std::move (toRun))
        , elsewhere (onOwnThread)
    {
    }

    void targetAdded (const juce::String& target) override
    {
        RecordingRendererListener::targetAdded (target);
        // Servers that other tests announce reach the discovery thread too.
        if (target != "renderer-a.local" || std::exchange (acted, true))
            return;
        if (!elsewhere)
        {
            action (*this);
            endedInTime = true;
            return;
        }
        // Not std::async: its future would wait for the action inside this call, so a renderer
        // that holds a lock across it would hang the test instead of failing it.
        auto ended = std::make_shared<std::promise<void>>();
        done = ended->get_future();
        std::thread (
            [this, ended]
            {
                action (*this);
                ended->set_value();
            })
            .detach();
        endedInTime = done.wait_for (std::chrono::seconds (20)) == std::future_status::ready;
    }

    /** Waits for the action, which ends once the announcement has. */
    void finish()
    {
        if (done.valid())
            done.wait();
    }

    bool endedInTime = false;

private:
    const std::function<void (ActingListener&)> action;
    const bool elsewhere;
    bool acted = false;
    std::future<void> done;
};

Dolby::Comms::Address host (const char* name)
{
    Dolby::Comms::Address address;
    address.host = name;
    address.port = DolbyRenderer::defaultPort;
    return address;
}
} // namespace

// Listeners are called outside every lock: one may wait for a thread that changes the listener
// list or announces, and one may remove itself; the others still hear every announcement.
TEST (DolbyRenderer, AListenerMayWaitForOtherThreadsThatUseTheRendererAndMayRemoveItself)
{
    RecordingRendererListener other ("renderer-");
    RecordingRendererListener added ("renderer-");
    TestDolbyRenderer renderer;
    struct Case
    {
        const char* name;
        std::function<void (ActingListener&)> action;
        bool onOwnThread;
    };
    const std::vector<Case> cases{
        {"waits for a thread that removes another listener",
         [&] (ActingListener&) { renderer.removeListener (&other); }, true},
        {"waits for a thread that adds a listener", [&] (ActingListener&) { renderer.addListener (&added); }, true},
        {"waits for a thread that announces",
         [&] (ActingListener&) { renderer.getDiscovery().ReceiveDisappearedAddress (host ("renderer-b.local")); },
         true},
        {"removes itself", [&] (ActingListener& self) { renderer.removeListener (&self); }, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        renderer.addListener (&other);
        ActingListener acting (c.action, c.onOwnThread);
        renderer.addListener (&acting);

        renderer.getDiscovery().ReceiveDiscoveredAddress (host ("renderer-a.local"));
        acting.finish();
        EXPECT_TRUE (acting.endedInTime);
        renderer.getDiscovery().ReceiveDiscoveredAddress (host ("renderer-c.local"));
        EXPECT_EQ (acting.count ("added renderer-c.local"), c.name == std::string ("removes itself") ? 0u : 1u);

        renderer.removeListener (&acting);
        renderer.removeListener (&other);
        renderer.removeListener (&added);
    }
}
