/*
 * Fixture steps and helpers for end-to-end host scenarios. SetUp starts a HostProcess in the
 * fixture's sandbox, the helpers drive it through control lines or ServiceClient connections, and
 * TearDown asks it to quit and checks its exit code. The helpers dereference host, so they belong
 * after a successful SetUp.
 */
#include "HostTest.h"

#include "host/HostMarker.h"
#include "testing/MessagePump.h"
#include "testing/ZeroconfEnvironment.h"

namespace corvane::test
{
void HostTest::SetUp()
{
    // Skipping before the host is made leaves host null, which TearDown takes as nothing to stop.
    if (const auto reason = zeroconfUnavailableReason(); reason.isNotEmpty())
        GTEST_SKIP() << reason;

    host = std::make_unique<HostProcess> (sandbox);
    // On failure the host object is kept, so TearDown still gets the chance to quit it.
    ASSERT_TRUE (host->isReady()) << host->describeStart();
}

void HostTest::TearDown()
{
    if (host == nullptr || host->getProcess().hasExited())
        return;

    host->send ("quit");
    // If the host does not exit, the assertion returns here and the exit-code check is skipped.
    ASSERT_TRUE (host->getProcess().waitForExit());

    // The host's standard error goes to its err file: shown when it did not end cleanly (a
    // sanitizer's report, for one).
    EXPECT_EQ (host->getProcess().getExitCode(), 0)
        << sandbox.getLog().getFolder().getChildFile ("XSV_Log_err.txt").loadFileAsString();
}

HostControl::Reply HostTest::command (const juce::String& line)
{
    auto reply = host->send (line);
    EXPECT_TRUE (reply.ok) << line << ": " << reply.describe();
    return reply;
}

int HostTest::publishedCount()
{
    int published = 0;

    // A reply whose JSON is not an array counts as zero published devices.
    if (const auto list = host->send ("devices").json(); list.isArray())
        for (const auto& device : *list.getArray())
            published += (bool) device["published"] ? 1 : 0;

    return published;
}

bool HostTest::plugAndWaitForPublication (const juce::String& plugLine)
{
    const auto before = publishedCount();
    // The count is taken before plugging, so already published devices cannot end the wait; with
    // before = 2 it waits for 3. A failed plug returns at once without waiting.
    return command (plugLine).ok && pumpUntil ([&] { return publishedCount() > before; }, generousWaitMs);
}

std::unique_ptr<ServiceClient> HostTest::connectClient (const juce::String& name)
{
    // The client finds the service through the host's pid.
    auto client = std::make_unique<ServiceClient> (name, host->getProcess().getPid());
    EXPECT_TRUE (client->waitForTree()) << name << " got no tree";
    return client;
}

bool HostTest::passMarkers (std::initializer_list<ServiceClient*> clients)
{
    if (clients.size() == 0)
        return true;

    for (auto* client : clients)
        if (!client->passMarkerThroughService())
            return false;

    // The last client's marker is the target; every earlier marker went through the service before
    // it.
    const auto last = (*std::prev (clients.end()))->getServiceTree()[HostMarker::property];

    return pumpUntil (
        [&]
        {
            for (auto* client : clients)
                if (client->getServiceTree()[HostMarker::property] != last)
                    return false;

            return true;
        },
        generousWaitMs);
}

bool HostTest::waitForDevices (std::initializer_list<ServiceClient*> clients, int count)
{
    bool all = true;

    // The call comes before && all so every client is still waited for after one has failed.
    for (auto* client : clients)
        all = client->waitForDevices (count) && all;

    return all;
}
} // namespace corvane::test
