#include "HoldingRendererListener.h"
#include "TestDolbyRenderer.h"

#include "comms/LoggingCallbackProxy.h"
#include "comms/LoggingDelegate.h"
#include "testing/LogCapture.h"
#include "testing/renderer/ScriptedRendererServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <stdexcept>

using corvane::test::HoldingRendererListener;
using corvane::test::ScriptedRendererServer;
using corvane::test::slowClosingRenderer;

namespace
{
/** Releases the listener when the link library says that a connect waits for the previous
    connection to end: the moment a switch depends on the old link's end. */
class ReleaseOnWait : public Dolby::Comms::LoggingDelegate
{
public:
    explicit ReleaseOnWait (HoldingRendererListener& holding)
        : listener (holding)
    {
        SetLoggerLevel (static_cast<Dolby::Comms::LogLevel> (2)); // INFO
    }

    ~ReleaseOnWait() override { Dolby::Comms::UnregisterLoggerCallback (this); }

    void LogMessage (Dolby::Comms::LogLevel, const char* text) override
    {
        if (enabled && std::strstr (text, "for the previous connection to end") != nullptr)
            listener.release();
    }

    std::atomic<bool> enabled{true};

private:
    HoldingRendererListener& listener;
};
} // namespace

// Two renderers on one port at two addresses; the one left closes slowly. A switch waits for the
// old link to end and connects, both ways; when the old link does not end in time nothing connects,
// which the log says and the renderer shows.
TEST (DolbyRenderer, SwitchingFromARendererThatClosesSlowlyConnectsTheOtherBothWays)
{
    ScriptedRendererServer first ("127.0.0.1", 0);
    ScriptedRendererServer second ("127.0.0.2", first.port());
    first.addScript (slowClosingRenderer ("first"));
    second.addScript (slowClosingRenderer ("second"));
    first.addScript (slowClosingRenderer ("first"));

    // The listener outlives the renderer, whose threads may call it until it is gone.
    HoldingRendererListener listener;
    ReleaseOnWait release (listener);
    TestDolbyRenderer renderer (first.port());
    corvane::test::LogCapture log;
    renderer.addListener (&listener);

    renderer.connectToTarget ("127.0.0.1");
    ASSERT_TRUE (listener.waitFor ("formats first"));

    struct Switch
    {
        const char* host;
        const char* name;
        ScriptedRendererServer& server;
        std::size_t connection;
    };
    for (const Switch& to : {Switch{"127.0.0.2", "second", second, 0}, Switch{"127.0.0.1", "first", first, 1}})
    {
        SCOPED_TRACE (to.name);
        ASSERT_TRUE (listener.waitUntilHeld()) << "the receive thread is busy with the old renderer";
        renderer.disconnectFromTarget();
        EXPECT_NO_THROW (renderer.connectToTarget (to.host));
        ASSERT_TRUE (to.server.waitForConnections (to.connection + 1)) << "the switch connected nothing";
        std::string subscribe;
        EXPECT_TRUE (to.server.waitForFrame (to.connection, "Subs", subscribe));
        EXPECT_TRUE (listener.waitFor (juce::String ("formats ") + to.name, to.connection + 1));
    }

    // The old link outlasts the wait (the link's own limit, which the listener's hold outlasts): no
    // connection starts, the log says so, no format is shown.
    ASSERT_TRUE (listener.waitUntilHeld());
    release.enabled = false;
    renderer.setHandshakeLimit (Dolby::Comms::Client::defaultHandshakeLimitMs);
    renderer.disconnectFromTarget();
    EXPECT_THROW (renderer.connectToTarget ("127.0.0.2"), std::runtime_error);
    EXPECT_TRUE (log.contains ("no connection to 127.0.0.2 started")) << log.all();
    EXPECT_EQ (second.connectionCount(), 1u);
    listener.release();
    juce::StringArray formats;
    renderer.getAvailableMonitoringFormats (formats);
    EXPECT_TRUE (formats.isEmpty());

    renderer.removeListener (&listener);
}
