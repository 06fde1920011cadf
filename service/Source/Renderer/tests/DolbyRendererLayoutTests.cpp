/*
 * Tests how DolbyRenderer handles monitoring speaker layouts from a LayoutServer. Names are
 * shortened by dropping the first bracketed prefix. The list and the active name are announced
 * only when they change, and a requested format is written back with the other fields intact. A
 * lost or unswitchable layout leaves no formats. ConnectedRenderer builds the connection most
 * tests start from.
 */
#include "RecordingRendererListener.h"
#include "TestDolbyRenderer.h"
#include "testing/renderer/LayoutServer.h"

#include <gtest/gtest.h>

using Dolby::Comms::MonitoringSpeakerLayout;

namespace
{
// The third name has no "] ", so it shortens to "", which is also the name a request uses to
// select it.
const std::vector<std::string> exampleNames{"[1] 5.1", "[2] 7.1.4", "x"};

juce::StringArray formatsOf (const DolbyRenderer& renderer)
{
    // Seeded with "stale" so each comparison shows that getAvailableMonitoringFormats replaces the
    // caller's contents.
    juce::StringArray formats ("stale");
    renderer.getAvailableMonitoringFormats (formats);
    return formats;
}

/** A renderer connected to a layout server that offers the example layouts, active 1, switchable. */
struct ConnectedRenderer
{
    ConnectedRenderer()
    {
        // Registered before the connect so the first layout's announcements are recorded.
        renderer.addListener (&listener);
        renderer.connectToTarget ("127.0.0.1");
    }

    ~ConnectedRenderer() { renderer.removeListener (&listener); }

    // Declared before renderer, so the server is listening and its port known when the renderer is
    // constructed.
    LayoutServer server{LayoutServer::layout (exampleNames, 1, true)};
    TestDolbyRenderer renderer{server.port()};
    RecordingRendererListener listener;
};
} // namespace

TEST (DolbyRenderer, ConnectSubscribesToTheLayoutsAndAnnouncesThemShortened)
{
    ConnectedRenderer connected;
    auto& listener = connected.listener;
    ASSERT_TRUE (listener.waitFor ("active 7.1.4"));
    // Active index 1 selects "[2] 7.1.4"; the list event joins the three shortened names with "|",
    // the last of them empty.
    EXPECT_EQ (listener.events(), (std::vector<juce::String>{"formats 5.1|7.1.4|", "active 7.1.4"}));
    EXPECT_EQ (formatsOf (connected.renderer), juce::StringArray ("5.1", "7.1.4", ""));
    EXPECT_EQ (connected.renderer.getActiveMonitoringFormat(), "7.1.4");
}

TEST (DolbyRenderer, LayoutChangesAreAnnouncedWhenTheListChanges)
{
    struct Case
    {
        const char* name;
        // offered is what the server sends next; announced lists only the new events it should
        // cause; formats is what getAvailableMonitoringFormats returns afterwards.
        MonitoringSpeakerLayout offered;
        // An active index of -1, or one past the list's end, yields no active event, only the
        // change of formats.
        std::vector<juce::String> announced;
        // Empty whenever the layout is not switchable, though the active name is still announced,
        // as the not-switchable rows show.
        juce::StringArray formats;
    };
    // One connection, each row offered after the one before it.
    const std::vector<Case> cases{
        {"same list, other active", LayoutServer::layout (exampleNames, 0, true), {"active 5.1"}, {"5.1", "7.1.4", ""}},
        {"same names in another order",
         LayoutServer::layout ({"[2] 7.1.4", "[1] 5.1", "x"}, 0, true),
         {"formats 7.1.4|5.1|", "active 7.1.4"},
         {"7.1.4", "5.1", ""}},
        {"two prefixes lose only the first",
         LayoutServer::layout ({"[a] [b] 9.1.6", "[3]  2.0"}, 1, true),
         {"formats [b] 9.1.6| 2.0", "active  2.0"},
         {"[b] 9.1.6", " 2.0"}},
        {"active index outside the list", LayoutServer::layout ({"[1] 5.1"}, 4, true), {"formats 5.1"}, {"5.1"}},
        {"no active layout",
         LayoutServer::layout ({"[1] 5.1", "[2] 7.1"}, -1, true),
         {"formats 5.1|7.1"},
         {"5.1", "7.1"}},
        {"not switchable empties the list",
         LayoutServer::layout ({"[1] 5.1", "[2] 7.1"}, 1, false),
         {"formats ", "active 7.1"},
         {}},
        {"not switchable again", LayoutServer::layout ({"[1] 5.1", "[2] 7.1"}, 0, false), {"active 5.1"}, {}},
        {"switchable again",
         LayoutServer::layout ({"[1] 5.1", "[2] 7.1"}, 0, true),
         {"formats 5.1|7.1", "active 5.1"},
         {"5.1", "7.1"}},
    };

    ConnectedRenderer connected;
    auto& listener = connected.listener;
    // The pair announced on connecting; each row's expected events are appended to this running
    // log.
    std::vector<juce::String> expected{"formats 5.1|7.1.4|", "active 7.1.4"};
    ASSERT_TRUE (listener.waitForCount (expected.size()));

    // A row's events all come from one received layout, the active format last, so the whole log
    // compared at the end shows any announcement too many.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        expected.insert (expected.end(), c.announced.begin(), c.announced.end());
        ASSERT_TRUE (connected.server.offer (c.offered));
        // Waits for the running total, so a row that announces fewer events than listed fails
        // here.
        ASSERT_TRUE (listener.waitForCount (expected.size()));
        EXPECT_EQ (formatsOf (connected.renderer), c.formats);
    }
    EXPECT_EQ (listener.events(), expected);
}

TEST (DolbyRenderer, RequestedFormatIsWrittenWithTheOtherFieldsUnchanged)
{
    ConnectedRenderer connected;
    ASSERT_TRUE (connected.listener.waitFor ("active 7.1.4"));

    // Asking for 5.1 should write the offered layout back with only the active index changed from
    // 1 to 0.
    connected.renderer.requestMonitoringFormat ("5.1");
    const auto writes = connected.server.waitForWrites (1);
    ASSERT_EQ (writes.size(), 1u);
    EXPECT_EQ (writes.front(), LayoutServer::layout (exampleNames, 0, true));
    EXPECT_TRUE (connected.listener.waitFor ("active 5.1")) << "the server's update comes back";

    // Unknown names write nothing; a marker request written after them is the next write.
    for (const auto* unknown : {"9.1.6", "5.1 ", "[1] 5.1", "x"})
        connected.renderer.requestMonitoringFormat (unknown);
    connected.renderer.requestMonitoringFormat ("");
    // Two writes in total: the first is the 5.1 request, so the second must come from the
    // empty-name request.
    const auto next = connected.server.waitForWrites (2);
    ASSERT_EQ (next.size(), 2u);
    EXPECT_EQ (next.back(), LayoutServer::layout (exampleNames, 2, true)) << "\"x\" shortens to \"\"";
}

TEST (DolbyRenderer, RendererGoingAwayAnnouncesAnEmptyList)
{
    ConnectedRenderer connected;
    ASSERT_TRUE (connected.listener.waitFor ("active 7.1.4"));

    // Stopping the server ends the connection from its side, which the renderer reports as an
    // empty list with no active event.
    connected.server.stop();
    EXPECT_TRUE (connected.listener.waitFor ("formats "));
    EXPECT_TRUE (formatsOf (connected.renderer).isEmpty());
    EXPECT_EQ (connected.listener.events(),
               (std::vector<juce::String>{"formats 5.1|7.1.4|", "active 7.1.4", "formats "}));
}

TEST (DolbyRenderer, RequestWithoutFormatsWritesNothing)
{
    LayoutServer server (LayoutServer::layout (exampleNames, 1, false));
    RecordingRendererListener listener;
    TestDolbyRenderer renderer (server.port());
    renderer.addListener (&listener);
    renderer.connectToTarget ("127.0.0.1");
    ASSERT_TRUE (listener.waitFor ("active 7.1.4"));
    EXPECT_TRUE (formatsOf (renderer).isEmpty()) << "a layout that may not be switched offers no formats";

    // Neither the known name nor the empty one is written, since there are no formats to match
    // against.
    renderer.requestMonitoringFormat ("7.1.4");
    renderer.requestMonitoringFormat ("");
    renderer.disconnectFromTarget();
    // Waiting until the server sees no clients lets any write sent before the disconnect arrive
    // before writes() is checked.
    EXPECT_TRUE (server.waitForConnectedClients (0));
    EXPECT_TRUE (server.writes().empty());
    renderer.removeListener (&listener);
}
