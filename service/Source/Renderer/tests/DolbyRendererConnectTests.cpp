#include "Renderer/DolbyRenderer.h"
#include "Renderer/RendererDictionary.h"

#include "testing/renderer/RendererBytes.h"
#include "testing/renderer/ScriptedRendererServer.h"

#include <gtest/gtest.h>

#include <stdexcept>

using corvane::test::ScriptedRendererServer;
namespace bytes = corvane::test::RendererBytes;

namespace
{
/** A Dolby renderer outside the registry, for tests that need only the adapter. */
struct UnregisteredDolbyRenderer
{
    explicit UnregisteredDolbyRenderer (int port)
        : renderer (0, port)
    {
        RendererDictionary::getInstance()->removeRenderer (&renderer);
    }

    DolbyRenderer renderer;
};

/** Runs connectToTarget and answers the exception's text ("" when none) and what it printed. */
std::pair<std::string, std::string> connectCapturingOutput (DolbyRenderer& renderer, const juce::String& host)
{
    std::string error;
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
    };
    // The server listens on 127.0.0.1 only, so the same port on 127.0.0.2 is closed.
    const std::vector<Case> cases{
        {"closed port", "127.0.0.2", {}},
        {"no answer to HELLO", "127.0.0.1", {ScriptedRendererServer::awaitFrame ("Cmms")}},
        {"protocol too new",
         "127.0.0.1",
         {ScriptedRendererServer::awaitFrame ("Cmms"),
          ScriptedRendererServer::send (bytes::frame ("ProE", bytes::u32 (7)))}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ScriptedRendererServer server;
        if (!c.script.empty())
            server.addScript (c.script);
        UnregisteredDolbyRenderer dolby (server.port());

        const auto started = std::chrono::steady_clock::now();
        const auto [error, output] = connectCapturingOutput (dolby.renderer, c.host);
        EXPECT_EQ (error, "Dolby Renderer Failed to connect.");
        EXPECT_EQ (output, "Exiting with error on step: Checking Connect response\n");
        EXPECT_LT (std::chrono::steady_clock::now() - started, std::chrono::seconds (30)) << "bounded wait";
        EXPECT_EQ (server.frameTypes (0).size(), c.script.empty() ? 0u : 1u) << "nothing subscribed";

        // The next connection gets the default script: a completed handshake.
        const auto next = connectCapturingOutput (dolby.renderer, "127.0.0.1");
        EXPECT_EQ (next.first, "");
        EXPECT_EQ (next.second, "");
        const auto connection = c.script.empty() ? 0u : 1u;
        std::string subscribe;
        EXPECT_TRUE (server.waitForFrame (connection, "Subs", subscribe));
    }
}
