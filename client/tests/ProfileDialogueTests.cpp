// The profile overwrite dialogue's details and the import workflow's guards.

#include "ProfilesFixture.h"
#include "model/IDs.h"
#include "panels/ProfileImportDialogueManager.h"
#include "panels/ProfileOverwriteDialogueComponent.h"
#include "testing/LogCapture.h"
#include "testing/MessagePump.h"
#include "testing/gui/WidgetTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using corvane::test::findChild;
namespace IDs = shared::IDs;
using corvane::test::ProfilesFixture;

TEST (ProfileOverwriteDialogue, FilledOnceANameIsTypedAndAProfileChosen)
{
    ProfilesFixture fixture;
    ProfileOverwriteDialogueComponent dialogue (fixture.profiles, fixture.service, "my room, 2nd take");
    auto* field = findChild<juce::TextEditor> (dialogue);
    auto* list = findChild<juce::ListBox> (dialogue);
    ASSERT_NE (field, nullptr);
    ASSERT_NE (list, nullptr);

    // As in a shown alert, the field's own deferred updates of its initial text are done before
    // the user types.
    corvane::test::pumpFor (100);

    std::vector<bool> changes;
    dialogue.onDetailsFilledChanged = [&] (bool filled) { changes.push_back (filled); };

    // The initial name is cleaned like typed text; only the named profiles with a position are listed.
    EXPECT_EQ (field->getText(), "MY ROOM 2ND");
    EXPECT_EQ (list->getModel()->getNumRows(), 2);

    int key = -5;
    juce::String chosen ("unchanged"), typed ("unchanged");
    EXPECT_FALSE (dialogue.areDetailsFilled());
    EXPECT_FALSE (dialogue.getDetails (key, chosen, typed));
    EXPECT_EQ (key, -5);
    EXPECT_EQ (chosen, "unchanged");

    list->selectRow (0);
    EXPECT_TRUE (dialogue.areDetailsFilled());
    ASSERT_TRUE (dialogue.getDetails (key, chosen, typed));
    EXPECT_EQ (key, 2);
    EXPECT_EQ (chosen, "ROOM B");
    EXPECT_EQ (typed, "MY ROOM 2ND");

    list->selectRow (1); // still filled: no callback
    ASSERT_TRUE (dialogue.getDetails (key, chosen, typed));
    EXPECT_EQ (key, 0);
    EXPECT_EQ (chosen, "ROOM A");

    field->selectAll(); // the user deletes the whole name
    field->insertTextAtCaret ({});
    ASSERT_TRUE (corvane::test::pumpUntil ([&] { return !dialogue.areDetailsFilled(); }));
    EXPECT_FALSE (dialogue.getDetails (key, chosen, typed));

    field->insertTextAtCaret ("x");
    ASSERT_TRUE (corvane::test::pumpUntil ([&] { return dialogue.areDetailsFilled(); }));
    ASSERT_TRUE (dialogue.getDetails (key, chosen, typed));
    EXPECT_EQ (typed, "X");

    list->deselectAllRows();
    EXPECT_FALSE (dialogue.areDetailsFilled());
    corvane::test::pumpFor (50);
    EXPECT_EQ (changes, (std::vector<bool>{true, false, true, false}));
}

TEST (ProfileImportDialogueManager, NeedsAWindowManagerAndADevice)
{
    corvane::network::NetworkController controller (corvane::network::NetworkConfiguration ("_servus._test"),
                                                    {9, corvane::network::NodeType::ControlClient, "client", false, 0});
    ProfileImportDialogueManager manager (controller);
    // The workflow only passes the window manager on; any non-null address stands for one here.
    int placeholder = 0;
    auto* windowManager = reinterpret_cast<WindowManager*> (&placeholder);
    const juce::File file ("/tmp/room.kvt");

    struct Case
    {
        const char* what;
        WindowManager* windowManager;
        juce::ValueTree device;
        const char* refusal;
    };

    const Case cases[] = {
        {"no window manager", nullptr, juce::ValueTree (IDs::Device), "no window manager"},
        {"no device", windowManager, juce::ValueTree(), "no device"},
        {"both", windowManager, juce::ValueTree (IDs::Device), nullptr},
    };

    for (auto c : cases)
    {
        SCOPED_TRACE (c.what);
        corvane::test::LogCapture log;
        manager.launchImportWorkflow (c.windowManager, c.device, nullptr, file);

        EXPECT_TRUE (log.hasLine ("ProfileImportDialogueManager::launchImportWorkflow /tmp/room.kvt")) << log.all();
        EXPECT_EQ (log.contains ("ignored"), c.refusal != nullptr) << log.all();

        if (c.refusal != nullptr)
        {
            EXPECT_TRUE (log.contains (c.refusal)) << log.all();
        }
    }
}
} // namespace
