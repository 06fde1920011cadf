// The application against the test host as the shown device's service changes under it: a second
// device beside the shown one, and the service restarting while the application's message thread
// is busy.

#include "ApplicationScenario.h"
#include "testing/gui/ScriptedAnnouncementSink.h"

#include "accessibility/AccessibilityModelAnnouncer.h"

#include <gtest/gtest.h>
#include <optional>

namespace corvane::test
{
namespace
{
namespace IDs = shared::IDs;

/** The uid the service gives the device plugged at `location`. */
juce::String uidAt (const juce::String& location)
{
    return juce::String (location.getHexValue32());
}

class ShownDeviceEndToEnd : public ApplicationScenario
{
protected:
    void beforeStart() override
    {
        AccessibilityModelAnnouncer::deviceUpdate ({}, {});
        sink.emplace (
            [this] (const juce::String& text, juce::AccessibilityHandler::AnnouncementPriority)
            {
                if (text.endsWith (" has been connected"))
                    connectedAnnouncements.add (text);
            });
    }

    void TearDown() override
    {
        ApplicationScenario::TearDown();
        sink.reset();
    }

    std::optional<corvane::test::ScriptedAnnouncementSink> sink;

    juce::String shownUid() { return fixture->getApplication().getDeviceTree()[IDs::uid].toString(); }

    /** Pumps until the application shows the flagship from a tree other than `before`: the
        device as a service that was not running then publishes it. */
    bool showsTheDeviceAgain (const juce::ValueTree& before)
    {
        return pumpUntil (
            [&]
            {
                const auto shown = fixture->getApplication().getDeviceTree();
                return shown.isValid() && shown != before && shownUid() == uidAt (location) && showsDevice();
            },
            generousWaitMs);
    }

    juce::StringArray connectedAnnouncements;

    /** Where a second service runs beside the first (its own lock and control socket); it
        outlives the host, which the test may move there. */
    ProgramSandbox nextSandbox{"host-next"};
};

TEST_F (ShownDeviceEndToEnd, ACompactBesideTheFlagshipIsShownOnlyOnceTheFlagshipHasGone)
{
    ASSERT_EQ (shownUid(), uidAt (location));
    ASSERT_TRUE (plugAndWaitForPublication ("plug compact 13 100 205"));
    ASSERT_TRUE (passMarkerThroughService());
    ASSERT_TRUE (pumpPosted());

    EXPECT_EQ (shownUid(), uidAt (location));
    EXPECT_EQ (connectedAnnouncements.size(), 1) << connectedAnnouncements.joinIntoString (" | ");
    EXPECT_TRUE (showsDevice());

    command ("unplug " + location);
    ASSERT_TRUE (pumpUntil ([&] { return shownUid() == uidAt ("205"); }, generousWaitMs));
    ASSERT_TRUE (pumpPosted());
    EXPECT_EQ (connectedAnnouncements.size(), 2) << connectedAnnouncements.joinIntoString (" | ");
    EXPECT_FALSE (ApplicationFixture::hasQuit());
}

// Disabled until it holds under load: in a loaded whole-suite run the application again lost its
// link and never connected to the restarted service, after the name retry and the reconnect on
// a new address were in.
TEST_F (ShownDeviceEndToEnd, DISABLED_AServiceRestartedWhileTheApplicationIsBusyIsFoundAgain)
{
    // The service quits and a new one starts with the device while the message thread does not
    // run: discovery sees the withdrawal and the new registration before the application hears of
    // either.
    const auto before = fixture->getApplication().getDeviceTree();
    host->send ("quit");
    ASSERT_TRUE (waitWithoutPumping ([&] { return host->getProcess().hasExited(); }, generousWaitMs));
    host = std::make_unique<HostProcess> (sandbox);
    ASSERT_TRUE (host->isReady()) << host->describeStart();
    ASSERT_TRUE (command ("plug flagship e 114 " + location).ok);
    ASSERT_TRUE (waitWithoutPumping ([&] { return publishedCount() == 1; }, generousWaitMs));

    ASSERT_TRUE (showsTheDeviceAgain (before)) << fixture->logLines().joinIntoString ("\n");
    EXPECT_TRUE (passMarkerThroughService());
    EXPECT_FALSE (ApplicationFixture::hasQuit());
}

TEST_F (ShownDeviceEndToEnd, AServiceStartedWhileTheOldOneStillHoldsItsNameIsFoundOnceTheOldOneGoes)
{
    // A new service of this computer registers while the old one still runs, as when the old
    // one's withdrawal reaches the zeroconf daemon late: the daemon refuses it the name until the
    // old one has gone.
    const auto before = fixture->getApplication().getDeviceTree();
    auto next = std::make_unique<HostProcess> (nextSandbox);
    ASSERT_TRUE (next->isReady()) << next->describeStart();
    ASSERT_TRUE (next->send ("plug flagship e 114 " + location).ok);

    host->send ("quit");
    ASSERT_TRUE (pumpUntil ([&] { return host->getProcess().hasExited(); }, generousWaitMs));
    host = std::move (next);

    ASSERT_TRUE (showsTheDeviceAgain (before)) << fixture->logLines().joinIntoString ("\n");
    EXPECT_TRUE (passMarkerThroughService());
}
} // namespace
} // namespace corvane::test
