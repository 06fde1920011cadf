// The profile overwrite dialogue's details and the import workflow's guards.

#include "ProfilesFixture.h"
#include "lookandfeel/VexPalette.h"
#include "model/IDs.h"
#include "speakerprofiles/ProfileImportDialogueManager.h"
#include "speakerprofiles/ProfileOverwriteDialogueComponent.h"
#include "testing/LogCapture.h"
#include "testing/MessagePump.h"
#include "testing/gui/PixelProbe.h"
#include "testing/gui/ScopedTheme.h"
#include "testing/gui/WidgetTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using corvane::test::findChild;
namespace IDs = shared::IDs;
using corvane::test::ProfilesFixture;

juce::Label* labelNamed (juce::Component& parent, const juce::String& name)
{
    for (auto* child : parent.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child); label != nullptr && label->getName() == name)
            return label;

    return nullptr;
}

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
    ASSERT_TRUE (corvane::test::pumpPosted (2));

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
    ASSERT_TRUE (corvane::test::pumpPosted (2));
    EXPECT_EQ (changes, (std::vector<bool>{true, false, true, false}));
}

TEST (ProfilesListModel, OneRowPerNamedProfileInOrderOfPositionWithItsOwnKey)
{
    // Positions with gaps and a repeated one, an unnamed slot, a slot without a position and a
    // child that is no profile: every named profile with a position is listed once, by position
    // (ties in tree order), and a row's name and key come from the same profile.
    ProfilesFixture fixture;
    juce::ValueTree profiles (IDs::Profiles);
    const auto addSlot = [&] (int key, const juce::String& name, const juce::var& row)
    {
        fixture.profiles = profiles;
        fixture.addSlot (key, name, row, 0);
    };
    addSlot (0, "FIVE", 5);
    addSlot (1, "TWO FIRST", 2);
    addSlot (2, "TWO SECOND", 2);
    addSlot (3, "NINE", 9);
    addSlot (4, "", 0);
    addSlot (5, "NO ROW", {});
    profiles.appendChild (juce::ValueTree (IDs::param).setProperty (IDs::name, "profileMgrDone", nullptr), nullptr);

    ProfilesListModel model (profiles);
    std::vector<int> rowsSelected;
    model.onSelectionChanged = [&] (int row) { rowsSelected.push_back (row); };

    struct Row
    {
        const char* name;
        int key;
    };

    const Row expected[] = {{"TWO FIRST", 1}, {"TWO SECOND", 2}, {"FIVE", 0}, {"NINE", 3}};
    ASSERT_EQ (model.getNumRows(), (int) std::size (expected));
    EXPECT_EQ (model.getSelectedProfileKey(), -1);

    for (int row = 0; row < model.getNumRows(); ++row)
    {
        SCOPED_TRACE (row);
        EXPECT_EQ (model.getNameForRow (row), expected[row].name);
        model.selectedRowsChanged (row);
        EXPECT_EQ (model.getSelectedProfileKey(), expected[row].key);
    }

    // No row, or one past the list: the key stays, the callback still runs.
    model.selectedRowsChanged (-1);
    model.selectedRowsChanged (4);
    EXPECT_EQ (model.getSelectedProfileKey(), 3);
    EXPECT_EQ (model.getNameForRow (4), "");
    EXPECT_EQ (rowsSelected, (std::vector<int>{0, 1, 2, 3, -1, 4}));

    // Unnamed slots only: nothing listed.
    juce::ValueTree unnamed (IDs::Profiles);
    fixture.profiles = unnamed;
    fixture.addSlot (0, "", 0, 0);
    EXPECT_EQ (ProfilesListModel (unnamed).getNumRows(), 0);

    model.clearProfileDetails();
    EXPECT_EQ (model.getNumRows(), 0);
}

TEST (ProfilesListModel, RowsAreDrawnFromTwentyPixelsAndInvertedWhenSelected)
{
    corvane::test::ScopedTheme theme (VEX::ThemeId::dark);
    ProfilesFixture fixture;
    ProfilesListModel model (fixture.profiles);
    const juce::Colour background (0xff1c1c1c), text = VEX::white;

    const auto paint = [&] (bool selected)
    {
        juce::Image image (juce::Image::ARGB, 276, 30, true);
        juce::Graphics g (image);
        g.fillAll (background);
        model.paintListBoxItem (0, g, 276, 30, selected);
        return corvane::test::PixelProbe (image);
    };

    const auto plain = paint (false), selected = paint (true);

    EXPECT_EQ (plain.count ({0, 0, 20, 30}, background), 20 * 30);
    EXPECT_GT (plain.count ({20, 0, 256, 30}, background), 0);
    EXPECT_LT (plain.count ({20, 0, 256, 30}, background), 256 * 30);
    EXPECT_GT (plain.count ({20, 0, 256, 30}, text), 0) << "the name in the list's text colour";

    // The profile to be overwritten: the row in the list's text colour, its name in the list's
    // background colour, at the same contrast as the others' names.
    constexpr auto inset = ProfilesListModel::chosenInset;
    EXPECT_EQ (selected.count ({inset, 0, 20 - inset, 30}, text), (20 - inset) * 30);
    EXPECT_EQ (selected.count ({0, 0, inset, 30}, background), inset * 30) << "the list's edge stands";
    EXPECT_GT (selected.count ({20, 0, 256, 30}, text), 0);
    EXPECT_GT (selected.count ({20, 0, 256, 30}, background), 0) << "the name";
}

TEST (ProfileOverwriteDialogue, LaysOutTheFieldTheArrowAndTheList)
{
    ProfilesFixture fixture;
    ProfileOverwriteDialogueComponent dialogue (fixture.profiles, fixture.service, "");
    dialogue.setSize (750, 500);
    auto* field = findChild<juce::TextEditor> (dialogue);
    auto* list = findChild<juce::ListBox> (dialogue);
    auto* arrow = findChild<juce::Drawable> (dialogue);
    ASSERT_TRUE (field != nullptr && list != nullptr && arrow != nullptr);

    EXPECT_EQ (list->getBounds(), juce::Rectangle<int> (444, 20, 276, 460));
    EXPECT_EQ (field->getBounds(), juce::Rectangle<int> (30, 230, 276, 40));

    // The arrow's centre lies midway between the field and the list, at the field's height.
    const auto centre = arrow->getBoundsInParent().getCentre();
    EXPECT_NEAR (centre.x, (field->getRight() + list->getX()) / 2, 1);
    EXPECT_NEAR (centre.y, field->getBounds().getCentreY(), 1);

    // The headings keep their names and sit above their components.
    auto* nameHeading = labelNamed (dialogue, "newProfileNameLabel");
    auto* listHeading = labelNamed (dialogue, "profileSelectorLabel");
    ASSERT_TRUE (nameHeading != nullptr && listHeading != nullptr);
    EXPECT_EQ (nameHeading->getText(), "NAME NEW PROFILE");
    EXPECT_EQ (listHeading->getText(), "SELECT PROFILE TO OVERWRITE");
    EXPECT_LE (nameHeading->getBottom(), field->getY());
    EXPECT_LE (listHeading->getBottom(), list->getY());
}

TEST (ProfileImportDialogueManager, NeedsAWindowManagerAndADevice)
{
    corvane::network::NetworkController controller (corvane::network::NetworkConfiguration ("_servus._test"),
                                                    {9, corvane::network::NodeType::ControlClient, "client", false, 0});
    shared::NetworkDeviceClient client (controller, nullptr, nullptr);
    ProfileImportDialogueManager manager (controller, client);
    // Refused before the window manager is used: any non-null address stands for one here.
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
        {"no window manager", nullptr, juce::ValueTree (IDs::Device), "Profile import ignored: no window"},
        {"no device", windowManager, juce::ValueTree(), "Profile import ignored: no device"},
    };

    for (auto c : cases)
    {
        SCOPED_TRACE (c.what);
        corvane::test::LogCapture log;
        manager.launchImportWorkflow (c.windowManager, c.device, nullptr, file);
        EXPECT_TRUE (log.hasLine (c.refusal)) << log.all();
    }
}
} // namespace
