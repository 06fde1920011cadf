// The meter feeder, the alert automation, the recording command sender and the stable picture.

#include "controller/NetworkController.h"
#include "meters/MeterClient.h"
#include "testing/MessagePump.h"
#include "testing/gui/AlertAutomation.h"
#include "testing/gui/MeterFeeder.h"
#include "testing/gui/RecordingCommandSender.h"
#include "testing/gui/ScopedTheme.h"
#include "testing/gui/StablePicture.h"

#include <gtest/gtest.h>

namespace
{
using corvane::test::AlertAutomation;
using corvane::test::MeterFeeder;

// Subscribes to one group of one device on one node through the listener's filter fields, which
// are set in the body because they belong to the base class.
struct GroupListener : shared::MeterClient::Listener
{
    GroupListener (juce::int64 uid, int key, int group)
    {
        nodeUid = uid;
        deviceKey = key;
        groupIndex = group;
    }

    // Each call adds one frame, so the count of frames is the count of deliveries.
    void meterGroupData (const juce::Array<juce::var>& values) override { frames.add (values); }

    juce::Array<juce::Array<juce::var>> frames;
};

struct MeterFeederTest : ::testing::Test
{
    corvane::network::NetworkController controller{corvane::network::NetworkConfiguration ("_servus._test"),
                                                   {9, corvane::network::NodeType::ControlClient, "client", false, 0}};
    shared::MeterClient meters{controller};
    MeterFeeder feeder{controller};
};

TEST_F (MeterFeederTest, FramesReachTheListenersOfTheirGroup)
{
    // The second listener differs only in device key, so it must receive nothing from a frame sent
    // to device 1.
    GroupListener post (7001, 1, 1), otherDevice (7001, 2, 1);
    meters.addListener (&post);
    meters.addListener (&otherDevice);

    // A frame for all four groups at full scale; the listener for group 1 must receive only that
    // group's 16 values.
    feeder.send (7001, 1, MeterFeeder::uniformFrame ({16, 16, 24, 6}, 65535));
    ASSERT_EQ (post.frames.size(), 1);
    EXPECT_EQ (post.frames[0].size(), 16);
    EXPECT_EQ ((int) post.frames[0][3], 65535);
    EXPECT_TRUE (otherDevice.frames.isEmpty());

    int level = 0;
    // The level grows by 100 per frame, so the fourth frame carries 400; a last value above 100
    // shows the generator was called for each frame.
    feeder.start (7001, 1, [&] { return MeterFeeder::uniformFrame ({16, 16}, level += 100); });
    EXPECT_TRUE (corvane::test::pumpUntil ([&] { return post.frames.size() >= 4; }));
    feeder.stop();
    EXPECT_GT ((int) post.frames.getLast()[0], 100);

    // Listeners are removed before the locals are destroyed, so the meter client never keeps a
    // pointer to a destroyed listener.
    meters.removeListener (&post);
    meters.removeListener (&otherDevice);
}

TEST (AlertAutomation, PressesButtonsTypesAndCloses)
{
    // Alerts are top-level windows: the client's theme brings the X error tolerance along.
    corvane::test::ScopedTheme theme (VEX::ThemeId::dark);

    struct Case
    {
        const char* name;
        std::function<bool()> act;
        int expectedResult;
    };
    // KEEP returns 1 and CANCEL 0; escape triggers CANCEL's key, and closing also ends with 0.
    const Case cases[] = {
        {"button by text", [] { return AlertAutomation::pressButton ("KEEP"); }, 1},
        {"button by result", [] { return AlertAutomation::pressButtonWithResult (0); }, 0},
        {"escape", [] { return AlertAutomation::pressEscape(); }, 0},
        {"close", [] { return AlertAutomation::close(); }, 0},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // -1 marks a result the modal callback has not yet set.
        int result = -1;
        juce::String typed;

        // The alert is shown modally and asynchronously, later, as the client's alert manager does.
        auto* alert = new juce::AlertWindow ("RENAME", "Give a name", juce::MessageBoxIconType::NoIcon);
        alert->addTextEditor ("txtEditor", "");
        alert->addButton ("KEEP", 1, juce::KeyPress (juce::KeyPress::returnKey));
        alert->addButton ("CANCEL", 0, juce::KeyPress (juce::KeyPress::escapeKey));
        // The last argument to enterModalState deletes the alert once it is dismissed, and the
        // SafePointer turns null then, which the wait below relies on.
        juce::Component::SafePointer<juce::AlertWindow> watched (alert);
        // The 100 ms delay means waitForAlert must actually wait for an alert that does not exist
        // yet.
        juce::Timer::callAfterDelay (100,
                                     [alert, &result, &typed]
                                     {
                                         alert->enterModalState (false,
                                                                 juce::ModalCallbackFunction::create (
                                                                     [alert, &result, &typed] (int r)
                                                                     {
                                                                         result = r;
                                                                         typed =
                                                                             alert->getTextEditorContents ("txtEditor");
                                                                     }),
                                                                 true);
                                     });

        ASSERT_NE (AlertAutomation::waitForAlert(), nullptr);
        EXPECT_TRUE (AlertAutomation::typeIntoField ("STUDIO"));
        EXPECT_TRUE (c.act());
        EXPECT_TRUE (AlertAutomation::waitUntilClosed());
        // Waits for both the callback and the deletion, so no alert from this case remains when
        // the next case starts.
        EXPECT_TRUE (corvane::test::pumpUntil ([&] { return result != -1 && watched == nullptr; }));
        EXPECT_EQ (result, c.expectedResult);
        EXPECT_EQ (typed, "STUDIO");
    }

    EXPECT_EQ (AlertAutomation::getCurrentAlert(), nullptr);
}

TEST (RecordingCommandSender, RecordsEveryCommand)
{
    corvane::test::RecordingCommandSender recorder;
    auto send = recorder.getSender();
    send (2, "NEW PROFILE");
    send (6, 3);
    ASSERT_EQ (recorder.getCommands().size(), 2u);
    EXPECT_EQ (recorder.getCommands()[0].id, 2);
    EXPECT_EQ (recorder.getCommands()[0].argument.toString(), "NEW PROFILE");
    EXPECT_EQ ((int) recorder.getCommands()[1].argument, 3);
    recorder.clear();
    EXPECT_TRUE (recorder.getCommands().empty());
}

TEST (StablePicture, AComponentDeletedBetweenPicturesGivesNone)
{
    // Deleted by a message after its first picture, as a menu closes when the program loses the
    // focus: no picture, and nothing paints the freed component.
    auto label = std::make_unique<juce::Label> ("shown", "shown");
    label->setSize (120, 24);
    auto& shown = *label;
    juce::MessageManager::callAsync ([&label] { label.reset(); });
    EXPECT_FALSE (corvane::test::StablePicture::render (shown).isValid());
    EXPECT_EQ (label, nullptr);

    juce::Label kept ("kept", "kept");
    kept.setSize (120, 24);
    // A label that stays alive gives a picture of exactly its 120 × 24 size.
    EXPECT_EQ (corvane::test::StablePicture::render (kept).getBounds(), juce::Rectangle<int> (120, 24));
}
} // namespace
