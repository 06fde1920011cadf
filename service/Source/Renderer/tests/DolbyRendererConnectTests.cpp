/*
 * Drives DolbyRenderer::connectToTarget against a ScriptedRendererServer that answers each
 * accepted connection with its next script, or with a completed handshake when none is left. The
 * failure cases check the thrown text, the printed step, a bounded wait and that the same renderer
 * connects afterwards. The other cases check which layouts reach a RecordingRendererListener and
 * what a disconnect sends.
 */
#include "RecordingRendererListener.h"
#include "TestDolbyRenderer.h"

#include "testing/renderer/RendererBytes.h"
#include "testing/renderer/ScriptedRendererServer.h"

#include <gtest/gtest.h>

#include <stdexcept>

using corvane::test::ScriptedRendererServer;
namespace bytes = corvane::test::RendererBytes;

namespace
{
/** Runs connectToTarget and answers the exception's text ("" when none) and what it printed. */
std::pair<std::string, std::string> connectCapturingOutput (DolbyRenderer& renderer, const juce::String& host)
{
    // Stays empty unless a std::runtime_error is caught, so a clean connect reports ""; exceptions
    // of other types propagate out of the helper.
    std::string error;
    // Capture starts before the call and is read only after the try, so whatever the failure path
    // prints is collected even when it throws.
    testing::internal::CaptureStdout();
    try
    {
        renderer.connectToTarget (host);
    }
    catch (const std::runtime_error& e)
    {
        error = e.what();
    }
    return {error, testing::internal::GetCapturedStdout()};
}
} // namespace

TEST (DolbyRenderer, FailedConnectsReportTheStepAndThrowAndTheNextConnectSucceeds)
{
    struct Case
    {
        const char* name;
        const char* host;
        ScriptedRendererServer::Script script;
        // Whether the link's own handshake limit ends the connect.
        bool endedByTheLimit;
    };
    // The server listens on 127.0.0.1 only, so the same port on 127.0.0.2 is closed.
    const std::vector<Case> cases{
        {"closed port", "127.0.0.2", {}, false},
        {"no answer to HELLO", "127.0.0.1", {ScriptedRendererServer::awaitFrame ("Cmms")}, true},
        {"protocol too new",
         "127.0.0.1",
         {ScriptedRendererServer::awaitFrame ("Cmms"),
          ScriptedRendererServer::send (bytes::frame ("ProE", bytes::u32 (7)))},
         false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ScriptedRendererServer server;
        if (!c.script.empty())
            server.addScript (c.script);
        // A fresh renderer for each case, aimed at that case's server port; the host passed to
        // connectToTarget chooses between the listening address and the closed one.
        TestDolbyRenderer renderer (server.port());
        // Only the case whose server never answers sets the link's default handshake limit, and
        // that limit is what ends that connect.
        if (c.endedByTheLimit)
            renderer.setHandshakeLimit (Dolby::Comms::Client::defaultHandshakeLimitMs);

        const auto started = std::chrono::steady_clock::now();
        const auto [error, output] = connectCapturingOutput (renderer, c.host);
        EXPECT_EQ (error, "Dolby Renderer Failed to connect.");
        EXPECT_EQ (output, "Exiting with error on step: Checking Connect response\n");
        EXPECT_LT (std::chrono::steady_clock::now() - started, std::chrono::seconds (30)) << "bounded wait";
        // Connection 0 exists only when a script was added. In the closed-port case nothing
        // reached the server; otherwise there is a single frame, the one the script awaited, so no
        // subscription was sent.
        EXPECT_EQ (server.frameTypes (0).size(), c.script.empty() ? 0u : 1u) << "nothing subscribed";

        // The next connection gets the default script: a completed handshake.
        renderer.setHandshakeLimit (corvane::test::generousHandshakeLimitMs);
        const auto next = connectCapturingOutput (renderer, "127.0.0.1");
        EXPECT_EQ (next.first, "");
        EXPECT_EQ (next.second, "");
        // The retry is the server's first connection in the closed-port case and its second
        // otherwise, because the failed attempt took index 0.
        const auto connection = c.script.empty() ? 0u : 1u;
        std::string subscribe;
        // A subscribe frame on that connection shows that the handshake completed and the renderer
        // went on to subscribe.
        EXPECT_TRUE (server.waitForFrame (connection, "Subs", subscribe));
    }
}

TEST (DolbyRenderer, LayoutsWithAnyStatusButOkAreIgnored)
{
    // Each layout frame carries a zero word, then the status word, then a one-entry list holding
    // the example layout blob.
    const auto layoutFrame = [] (const char* type, std::uint32_t status)
    {
        return bytes::frame (type,
                             bytes::u32 (0) + bytes::u32 (status) + bytes::singleEntryList (8, 0, bytes::layoutBlob()));
    };
    ScriptedRendererServer server;
    auto script = ScriptedRendererServer::handshake();
    script.push_back (ScriptedRendererServer::awaitFrame ("Subs"));
    // A Subd with status 1 and an Updd with status 2 are both expected to be dropped; only the
    // final Updd with status 0 should reach the listener.
    script.push_back (ScriptedRendererServer::send (layoutFrame ("Subd", 1)));
    script.push_back (ScriptedRendererServer::send (layoutFrame ("Updd", 2)));
    script.push_back (ScriptedRendererServer::send (layoutFrame ("Updd", 0)));
    server.addScript (script);

    RecordingRendererListener listener;
    TestDolbyRenderer renderer (server.port());
    renderer.addListener (&listener);
    renderer.connectToTarget ("127.0.0.1");

    // The example blob's names carry no "] ", so both shorten to "".
    ASSERT_TRUE (listener.waitFor ("active ")) << "the active name comes last, after the list";
    // The expected log is exactly one formats event followed by one active event, in that order.
    EXPECT_EQ (listener.events(), (std::vector<juce::String>{"formats |", "active "}))
        << "the refused and the superfluous layout before it were not announced";
    renderer.removeListener (&listener);
}

TEST (DolbyRenderer, DisconnectFromTargetAnnouncesAnEmptyListAndSaysGoodbye)
{
    ScriptedRendererServer server;
    RecordingRendererListener listener;
    TestDolbyRenderer renderer (server.port());
    renderer.addListener (&listener);

    // This server has no script, so the connect completes the default handshake before the
    // disconnect sends its goodbye.
    renderer.connectToTarget ("127.0.0.1");
    renderer.disconnectFromTarget();
    std::string bye;
    EXPECT_TRUE (server.waitForFrame (0, "Bye!", bye));
    // The server must see the client close its socket after the goodbye, and not merely receive
    // the frame.
    EXPECT_TRUE (server.waitForClientClose (0));
    // No active-format event is expected, because the default handshake script sends no layout.
    EXPECT_EQ (listener.events(), (std::vector<juce::String>{"formats "})) << "announced though it was empty";
    renderer.removeListener (&listener);
}
