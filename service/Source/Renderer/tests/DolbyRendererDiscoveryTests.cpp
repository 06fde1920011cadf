/*
 * Tests how DolbyRenderer turns discovery reports into targets. One case announces a real server
 * through zeroconf on loopback and waits for it to appear among the targets. The other feeds
 * reports straight into the renderer's discovery object and checks both the listener events and
 * the resulting target list.
 */
#include "RecordingRendererListener.h"
#include "TestDolbyRenderer.h"
#include "testing/renderer/LayoutServer.h"
#include "testing/renderer/LoopbackAnnouncement.h"

#include "testing/MessagePump.h"
#include "testing/ZeroconfEnvironment.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace
{
// Builds an address from host and port only; every other field keeps its default.
Dolby::Comms::Address address (const std::string& host, int port)
{
    Dolby::Comms::Address result;
    result.host = host;
    result.port = port;
    return result;
}

/** The renderer's targets that this file's tests reported. */
juce::StringArray testTargets (const DolbyRenderer& renderer)
{
    juce::StringArray targets;
    renderer.getAvailableTargets (targets);
    juce::StringArray ours;
    for (const auto& target : targets)
        if (target.startsWith ("renderer-"))
            ours.add (target);
    return ours;
}
} // namespace

TEST (DolbyRendererDiscovery, ServerAnnouncedOnLoopbackBecomesATarget)
{
    // A non-empty reason means zeroconf cannot be used here, and the test is skipped with that
    // text.
    const auto reason = corvane::test::zeroconfUnavailableReason();
    if (reason.isNotEmpty())
        GTEST_SKIP() << reason;

    LayoutServer server (LayoutServer::layout ({"[1] 5.1"}, 0, true));
    RecordingRendererListener listener (juce::String{});
    TestDolbyRenderer renderer (server.port());
    renderer.addListener (&listener);

    // The process id in the service name keeps concurrent runs from announcing the same instance.
    LoopbackAnnouncement announcement (server.port(), "Corvane Renderer Test " + std::to_string (::getpid()));
    ASSERT_TRUE (announcement.waitForOutcome());
    // Other tests may announce servers on this machine meanwhile; all of them carry its host name.
    juce::String added;
    ASSERT_TRUE (corvane::test::pumpUntil (
        [&]
        {
            // Rescans the whole log on each pump and keeps the last added event seen; the wait
            // ends at the first pump that finds one.
            for (const auto& event : listener.events())
                if (event.startsWith ("added "))
                    added = event;
            return added.isNotEmpty();
        }));
    // The event text is "added " followed by the host, so stripping the prefix leaves the host
    // name.
    const auto host = added.fromFirstOccurrenceOf ("added ", false, false);
    EXPECT_TRUE (host.endsWith (".local")) << host;

    // Starting with "kept" shows that getAvailableTargets appends to the caller's array instead of
    // clearing it.
    juce::StringArray targets ("kept");
    renderer.getAvailableTargets (targets);
    EXPECT_EQ (targets[0], "kept");
    EXPECT_TRUE (targets.contains (host)) << targets.joinIntoString (", ");
    renderer.removeListener (&listener);
}

TEST (DolbyRendererDiscovery, ReportsKeepOneEntryPerServerAndEveryLossIsAnnounced)
{
    RecordingRendererListener listener ("renderer-");
    TestDolbyRenderer renderer;
    renderer.addListener (&listener);
    auto& discovery = renderer.getDiscovery();

    // Found, then found again: the library reports the second as gone and found.
    discovery.ReceiveDiscoveredAddress (address ("renderer-a.local", 4826));
    discovery.ReceiveDisappearedAddress (address ("renderer-a.local", 4826));
    discovery.ReceiveDiscoveredAddress (address ("renderer-a.local", 4826));
    discovery.ReceiveDiscoveredAddress (address ("renderer-b.local", 4826));
    // Gone without having been found, and gone on another port: announced, the list unchanged.
    discovery.ReceiveDisappearedAddress (address ("renderer-c.local", 4826));
    discovery.ReceiveDisappearedAddress (address ("renderer-b.local", 4000));

    // Six reports give six events in report order, whether or not each one changed the list.
    EXPECT_EQ (listener.events(), (std::vector<juce::String>{"added renderer-a.local", "removed renderer-a.local",
                                                             "added renderer-a.local", "added renderer-b.local",
                                                             "removed renderer-c.local", "removed renderer-b.local"}));
    // a and b remain: c was never listed, and b's loss on port 4000 does not match its entry on
    // 4826.
    EXPECT_EQ (testTargets (renderer), juce::StringArray ("renderer-a.local", "renderer-b.local"));

    // A loss on the matching host and port does remove the entry.
    discovery.ReceiveDisappearedAddress (address ("renderer-a.local", 4826));
    EXPECT_EQ (testTargets (renderer), juce::StringArray ("renderer-b.local"));
    renderer.removeListener (&listener);
}
