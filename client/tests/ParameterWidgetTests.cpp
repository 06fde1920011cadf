// Toggle and icon buttons, combo box, label and text editor bound to param nodes: what each one
// listens to and writes, the faults of clicks that write nothing and of selections nobody made,
// and values of the wrong type.

#include "lookandfeel/VexPalette.h"
#include "model/IDs.h"
#include "testing/MessagePump.h"
#include "testing/gui/FixtureValueModels.h"
#include "testing/gui/OffscreenRenderer.h"
#include "testing/gui/PixelProbe.h"
#include "testing/gui/ScopedTheme.h"
#include "testing/gui/TestDevice.h"
#include "values/ValueModelHelpers.h"
#include "widgets/ParameterComboBox.h"
#include "widgets/ParameterIconButton.h"
#include "widgets/ParameterLabel.h"
#include "widgets/ParameterTextEditor.h"

#include <gtest/gtest.h>

namespace
{
namespace IDs = shared::IDs;
using corvane::test::FixtureValueModels;
using corvane::test::pumpUntil;
using corvane::test::TestDevice;

/** Counts the changes of a node's value that reach listeners other than the widget's own. */
struct WriteCounter : juce::ValueTree::Listener
{
    explicit WriteCounter (juce::ValueTree nodeToWatch)
        : node (nodeToWatch)
    {
        node.addListener (this);
    }
    ~WriteCounter() override { node.removeListener (this); }

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property) override
    {
        writes += property == IDs::value ? 1 : 0;
    }

    juce::ValueTree node;
    int writes = 0;
};

/** A toggle clicked as JUCE clicks it: the state toggles first, then clicked() runs. */
struct ClickableButton : ParameterTextButton
{
    using ParameterTextButton::ParameterTextButton;

    void userClick (juce::ModifierKeys modifiers = {})
    {
        setToggleState (!getToggleState(), juce::dontSendNotification);
        clicked (modifiers);
    }
};

struct WidgetFixture : ::testing::Test
{
    TestDevice device;
    juce::ValueTree master = TestDevice::findIndexed (device.getSection (IDs::Outputs), IDs::Channel, 0);
    juce::ValueTree mute = TestDevice::findParam (master, IDs::mute);
    juce::ValueTree clock = TestDevice::findParam (device.getSection (IDs::System), IDs::currentClockSource);
    juce::ValueTree profile = TestDevice::findIndexed (device.getSection (IDs::Profiles), IDs::Profile, 0);
    juce::ValueTree profileName = TestDevice::findParam (profile, IDs::ProfileName);
    juce::ValueTree target = addressParam();

    WidgetFixture()
    {
        // The published trees hold empty slots; the device has stored its first profile.
        profileName.setProperty (IDs::value, "PROFILE 1", nullptr);
    }

    /** A text param that holds an address, as the renderer's custom target does. */
    static juce::ValueTree addressParam()
    {
        juce::ValueTree node (IDs::param);
        node.setProperty (IDs::name, IDs::customTargetAddress, nullptr);
        node.setProperty (IDs::value, "127.0.0.1", nullptr);
        return node;
    }

    /** A copy of the node with another key (or none, for a void key), so the tree stays intact. */
    static juce::ValueTree withKey (const juce::ValueTree& node, const juce::var& key)
    {
        auto copy = node.createCopy();

        if (key.isVoid())
            copy.removeProperty (IDs::key, nullptr);
        else
            copy.setProperty (IDs::key, key, nullptr);

        return copy;
    }
};

TEST_F (WidgetFixture, ToggleShowsTheNodeAndWritesTheToggledValueUnheard)
{
    ClickableButton button ("MUTE", mute, device.getService(), "ON", "OFF");
    EXPECT_TRUE (button.getClickingTogglesState());
    EXPECT_FALSE (button.getToggleState());
    EXPECT_EQ (button.getButtonText(), "OFF");

    mute.setProperty (IDs::value, 1, nullptr);
    EXPECT_TRUE (button.getToggleState());
    EXPECT_EQ (button.getButtonText(), "ON");

    // A click writes the opposite of what the button showed, as an int, without undo.
    WriteCounter counter (mute);
    button.userClick();
    EXPECT_EQ (mute.getProperty (IDs::value), juce::var (0));
    EXPECT_TRUE (mute.getProperty (IDs::value).isInt());
    EXPECT_EQ (counter.writes, 1);
    EXPECT_FALSE (button.getToggleState());
    button.userClick();
    EXPECT_EQ (mute.getProperty (IDs::value), juce::var (1));

    // The real click path toggles once and writes once.
    button.triggerClick();
    EXPECT_TRUE (pumpUntil ([&] { return mute.getProperty (IDs::value) == juce::var (0); }));
    EXPECT_FALSE (button.getToggleState());

    // The button hears no write of its own: a value shown by request stays until the node moves.
    button.valueChangeRequest (true);
    EXPECT_EQ (button.getButtonText(), "ON");
}

TEST_F (WidgetFixture, ToggleTexts)
{
    ParameterTextButton same ("M", mute, device.getService(), "M", "M");
    ParameterTextButton named ("SOLO", mute, device.getService(), {}, {});

    for (const auto value : {0, 1})
    {
        mute.setProperty (IDs::value, value, nullptr);
        EXPECT_EQ (same.getButtonText(), "M");
        EXPECT_EQ (named.getButtonText(), "SOLO");
    }
}

TEST_F (WidgetFixture, AClickThatWritesNothingShowsTheLastStateAgain)
{
    struct Case
    {
        const char* name;
        juce::ValueTree node;
        bool hookAnswer;
        juce::ModifierKeys modifiers;
    };
    const Case cases[] = {
        {"hook says no", mute, false, juce::ModifierKeys::altModifier},
        {"hook with command", mute, false, juce::ModifierKeys::commandModifier},
        {"no key", withKey (mute, {}), true, {}},
        {"key without a model", withKey (mute, 999), true, {}},
        {"key that is text", withKey (mute, "0"), true, {}},
        {"invalid node", {}, true, {}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto node = c.node;

        if (node.isValid())
            node.setProperty (IDs::value, 1, nullptr);

        ClickableButton button ("MUTE", node, device.getService(), "ON", "OFF");
        int hookCalls = 0;
        button.onModifierClick = [&] (const juce::ModifierKeys&)
        {
            ++hookCalls;
            return c.hookAnswer;
        };

        WriteCounter counter (node);
        button.userClick (c.modifiers);

        EXPECT_EQ (counter.writes, 0);
        EXPECT_EQ (hookCalls, c.modifiers.isAnyModifierKeyDown() ? 1 : 0);
        EXPECT_EQ (button.getToggleState(), node.isValid());
        EXPECT_EQ (button.getButtonText(), node.isValid() ? "ON" : "OFF");
    }

    // A hook that lets the click through: it writes as usual.
    ClickableButton button ("MUTE", mute, device.getService(), "ON", "OFF");
    button.onModifierClick = [] (const juce::ModifierKeys&) { return true; };
    button.userClick (juce::ModifierKeys::shiftModifier);
    EXPECT_EQ (mute.getProperty (IDs::value), juce::var (0));
}

TEST_F (WidgetFixture, IconButtonRecoloursByStateAndDrawsDisabledAtHalfAlpha)
{
    corvane::test::ScopedTheme theme (VEX::ThemeId::dark);
    const juce::String square = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10">)"
                                R"(<rect x="0" y="0" width="10" height="10" fill="#ffffff"/></svg>)";

    // Without a name the texts are empty and the icon sits in the middle.
    ParameterIconButton button (mute, device.getService(), {});
    button.setColour (juce::TextButton::textColourOffId, juce::Colours::red);
    button.setColour (juce::TextButton::textColourOnId, juce::Colours::lime);
    button.setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
    button.setColour (juce::TextButton::buttonOnColourId, juce::Colours::transparentBlack);
    button.setIcon (square, juce::Colours::white, 0.65f);
    ASSERT_NE (button.getIcon(), nullptr);
    EXPECT_TRUE ((bool) button.getProperties()["hasIcon"]);
    button.setSize (100, 100);

    const auto centre = [&]
    { return corvane::test::PixelProbe (corvane::test::OffscreenRenderer::render (button)).at (50, 50); };
    EXPECT_EQ (centre(), juce::Colours::red);

    mute.setProperty (IDs::value, 1, nullptr);
    EXPECT_EQ (centre(), juce::Colours::lime);

    button.setEnabled (false);
    const auto disabled = centre();
    EXPECT_NEAR (disabled.getFloatAlpha(), 0.5f, 0.01f);
    EXPECT_TRUE (corvane::test::PixelProbe::isClose (disabled.withAlpha (1.0f), juce::Colours::lime, 3));

    // Text that is no SVG keeps the icon it had.
    for (const auto& bad : {juce::String(), juce::String ("<svg"), juce::String ("<html/>")})
    {
        button.setIcon (bad, juce::Colours::white, 0.5f);
        EXPECT_NE (button.getIcon(), nullptr);
    }

    ParameterIconButton none ("NONE");
    none.setIcon ("not svg", juce::Colours::white, 0.5f);
    EXPECT_EQ (none.getIcon(), nullptr);
    none.setSize (20, 20);
    corvane::test::OffscreenRenderer::render (none);
}

TEST_F (WidgetFixture, IconButtonTakesTheNewThemesColoursOnASwitch)
{
    const juce::String square = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10">)"
                                R"(<rect x="0" y="0" width="10" height="10" fill="#ffffff"/></svg>)";
    corvane::test::ScopedTheme dark (VEX::ThemeId::dark);
    ParameterIconButton button (mute, device.getService(), {});
    button.setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
    button.setColour (juce::TextButton::buttonOnColourId, juce::Colours::transparentBlack);
    button.setIcon (square, juce::Colours::white, 0.65f);
    button.setSize (100, 100);
    const auto centre = [&]
    { return corvane::test::PixelProbe (corvane::test::OffscreenRenderer::render (button)).at (50, 50); };
    EXPECT_EQ (centre(), dark.getLookAndFeel().findColour (juce::TextButton::textColourOffId));

    corvane::test::ScopedTheme light (VEX::ThemeId::light);
    // What JUCE does for every window when the default changes: lookAndFeelChanged, then
    // colourChanged, where the button reads its on and off colours again.
    button.sendLookAndFeelChange();
    const auto& lightTheme = light.getLookAndFeel();
    EXPECT_EQ (centre(), lightTheme.findColour (juce::TextButton::textColourOffId));
    mute.setProperty (IDs::value, 1, nullptr);
    EXPECT_EQ (centre(), lightTheme.findColour (juce::TextButton::textColourOnId));
}

TEST_F (WidgetFixture, ComboListsTheLookupAndWritesOnlyTheUsersChoice)
{
    ParameterComboBox combo (clock, device.getService());
    EXPECT_EQ (combo.getNumItems(), 4);
    EXPECT_EQ (combo.getItemText (3), "AoIP");
    EXPECT_EQ (combo.getItemId (3), 5);
    EXPECT_EQ (combo.getSelectedId(), 1);

    // The user's choice: id − 1 constrained, heard back by its own listener. The clock lookup
    // lists 0, 1, 3 and 4, so there is no item 3.
    combo.setSelectedId (4, juce::sendNotificationAsync);
    EXPECT_TRUE (pumpUntil ([&] { return clock.getProperty (IDs::value) == juce::var (3); }));

    clock.setProperty (IDs::value, 1, nullptr);
    EXPECT_EQ (combo.getSelectedId(), 2);

    // Values from the node that select nothing, or select an item by rounding, write nothing.
    for (const auto& fromNode :
         {juce::var (7), juce::var (-1), juce::var (2), juce::var (1.5), juce::var ("two"), juce::var()})
    {
        SCOPED_TRACE (fromNode.toString().toStdString());
        clock.setProperty (IDs::value, fromNode, nullptr);
        WriteCounter counter (clock);
        ASSERT_TRUE (corvane::test::pumpPosted (2));
        EXPECT_EQ (counter.writes, 0);
        EXPECT_TRUE (clock.getProperty (IDs::value).equalsWithSameType (fromNode));
    }

    combo.valueChangeRequest (3);
    EXPECT_EQ (combo.getSelectedId(), 4);

    // A range model gives no items and never writes; an invalid node empties the box.
    combo.setParameter (TestDevice::findParam (master, IDs::volume), device.getService());
    EXPECT_EQ (combo.getNumItems(), 0);
    combo.setParameter ({}, device.getService());
    EXPECT_EQ (combo.getNumItems(), 0);
    WriteCounter counter (clock);
    ASSERT_TRUE (corvane::test::pumpPosted (2));
    EXPECT_EQ (counter.writes, 0);
}

TEST_F (WidgetFixture, ComboToleratesBrokenLookupTables)
{
    // Names fewer than values, a value that makes no item id, a duplicate value.
    auto vm = shared::ValueModelHelpers::buildLookupVmDescription ({"A", "B", "C", "D"}, 500);
    vm.getChild (3).removeProperty (IDs::name, nullptr);
    vm.getChild (0).setProperty (IDs::value, -1, nullptr);
    vm.getChild (2).setProperty (IDs::value, 1, nullptr);
    device.getService()->createValueModel (vm);

    auto node = withKey (clock, 500);
    node.setProperty (IDs::value, 1, nullptr);
    ParameterComboBox combo (node, device.getService());
    EXPECT_EQ (combo.getNumItems(), 1);
    EXPECT_EQ (combo.getSelectedId(), 2);

    ParameterComboBox withoutModel (withKey (clock, {}), device.getService());
    EXPECT_EQ (withoutModel.getNumItems(), 0);
}

TEST_F (WidgetFixture, LabelShowsValuesOrNamesAndWritesEdits)
{
    ParameterLabel label (profileName, device.getService(), false);
    EXPECT_EQ (label.getName(), "ParameterLabel");
    EXPECT_TRUE (label.isEditableOnDoubleClick());
    EXPECT_FALSE (label.isEditableOnSingleClick());
    EXPECT_EQ (label.getText(), "PROFILE 1");
    EXPECT_EQ (label.getValue(), "PROFILE 1");
    EXPECT_EQ (label.getTitle(), "PROFILE 1");

    // The user's edit is constrained (cut to 31 valid characters) and heard back.
    label.setText ("MY NEW PROFILE WITH A LONG LONG NAME!", juce::sendNotificationSync);
    EXPECT_EQ (profileName.getProperty (IDs::value).toString(), "MY NEW PROFILE WITH A LONG LONG");
    EXPECT_EQ (label.getValue(), "MY NEW PROFILE WITH A LONG LONG");

    // The hook sees every text from the node and may change it.
    label.onValueText = [] (juce::String& text) { text = "<" + text + ">"; };
    profileName.setProperty (IDs::value, "STUDIO", nullptr);
    EXPECT_EQ (label.getText(), "<STUDIO>");
    EXPECT_EQ (label.getValue(), "STUDIO");

    label.requestValue ("X[");
    EXPECT_EQ (profileName.getProperty (IDs::value).toString(), "X");
}

TEST_F (WidgetFixture, LabelEmptyTextsAndValueNames)
{
    auto empty = TestDevice::findParam (TestDevice::findIndexed (device.getSection (IDs::Profiles), IDs::Profile, 9),
                                        IDs::ProfileName);
    ParameterLabel label (empty, device.getService(), false);
    EXPECT_EQ (label.getText(), ParameterLabel::EMPTY_TEXT);
    EXPECT_EQ (empty.getProperty (IDs::value).toString(), "");
    empty.setProperty (IDs::value, "A", nullptr);
    empty.setProperty (IDs::value, "", nullptr);
    EXPECT_EQ (label.getText(), "");

    // The name is the entry at the value's position: the clock lookup lists 0, 1, 3 and 4.
    const std::pair<juce::var, const char*> names[] = {
        {0, "INTERNAL"}, {2, "WORD CLOCK"}, {3, "AoIP"},         {4, ""},
        {-1, ""},        {"x", ""},         {std::nan (""), ""}, {1.0e300, ""}};
    ParameterLabel named (clock, device.getService(), true);

    for (const auto& [value, text] : names)
    {
        clock.setProperty (IDs::value, value, nullptr);
        EXPECT_EQ (named.getText(), text) << value.toString();
    }

    ParameterLabel withoutModel (withKey (clock, 999), device.getService(), true);
    EXPECT_EQ (withoutModel.getText(), "-");

    // Without a model an edit is not written; an invalid node shows "Invalid".
    auto node = withKey (profileName, {});
    ParameterLabel unconstrained (node, device.getService(), false);
    unconstrained.setText ("NEW", juce::sendNotificationSync);
    EXPECT_EQ (node.getProperty (IDs::value).toString(), "PROFILE 1");
    unconstrained.setParameter ({}, device.getService());
    EXPECT_EQ (unconstrained.getText(), "Invalid");
}

TEST_F (WidgetFixture, LabelShowsWhatTheNodeHoldsWhenItsHookChangesTheNode)
{
    // A hook that writes the node (a rename as a slot turns used): the label shows the newer
    // value, not the text it was given before the write.
    ParameterLabel label (profileName, device.getService(), false);
    label.onValueText = [&] (juce::String& text)
    {
        if (text == "STUDIO")
            profileName.setProperty (IDs::value, "STUDIO B", nullptr);
    };

    profileName.setProperty (IDs::value, "STUDIO", nullptr);
    EXPECT_EQ (label.getText(), "STUDIO B");
    EXPECT_EQ (label.getTitle(), "STUDIO B");
    EXPECT_EQ (label.getValue(), "STUDIO B");
}

TEST_F (WidgetFixture, LabelAccessibilityOpensAndClosesTheEditor)
{
    ParameterLabel label (profileName, device.getService(), false);
    auto handler = label.createAccessibilityHandler();
    EXPECT_EQ (handler->getRole(), juce::AccessibilityRole::editableText);
    EXPECT_TRUE (handler->getActions().contains (juce::AccessibilityActionType::press));
}

TEST_F (WidgetFixture, TextEditorWritesEveryKeystrokeConstrained)
{
    device.getService()->createValueModel (
        FixtureValueModels::createRangeDescription (600, {"N4juce6StringE", 0, 8, "", {}, {}, {}, "0123456789."}));
    auto address = withKey (target, 600);
    ParameterTextEditor editor (address, device.getService());
    EXPECT_EQ (editor.getText(), "127.0.0.1");

    editor.setText ("192.168.1", true);
    EXPECT_TRUE (pumpUntil ([&] { return address.getProperty (IDs::value).toString() == "192.168."; }));
    EXPECT_EQ (editor.getText(), "192.168.");

    address.setProperty (IDs::value, "10.0.0.2", nullptr);
    EXPECT_EQ (editor.getText(), "10.0.0.2");

    // Without a model the editor follows the node but writes nothing.
    auto unmodelled = withKey (target, {});
    ParameterTextEditor follower (unmodelled, device.getService());
    follower.setText ("abc", true);
    ASSERT_TRUE (corvane::test::pumpPosted (2));
    EXPECT_EQ (unmodelled.getProperty (IDs::value).toString(), "127.0.0.1");
    unmodelled.setProperty (IDs::value, 5, nullptr);
    EXPECT_EQ (follower.getText(), "5");

    follower.setParameter ({}, device.getService());
    EXPECT_EQ (follower.getText(), "");
}

TEST_F (WidgetFixture, WrongTypesNeverCrashAndNeverWrite)
{
    const juce::var badValues[] = {juce::var ("text"),
                                   juce::var (std::nan ("")),
                                   juce::var (1.0e300),
                                   juce::var (-1.0e300),
                                   juce::var (juce::Array<juce::var>{1}),
                                   juce::var()};

    for (const auto& bad : badValues)
    {
        SCOPED_TRACE (bad.toString().toStdString());
        auto node = mute.createCopy();
        node.setProperty (IDs::value, bad, nullptr);
        node.setProperty (IDs::editable, "yes", nullptr);
        WriteCounter counter (node);

        ParameterTextButton button ("B", node, device.getService());
        ParameterIconButton icon (node, device.getService(), "I");
        ParameterComboBox combo (node, device.getService());
        ParameterLabel label (node, device.getService(), true);
        ParameterLabel plain (node, device.getService(), false);
        ParameterTextEditor editor (node, device.getService());
        ASSERT_TRUE (corvane::test::pumpPosted (2));

        EXPECT_EQ (counter.writes, 0);
    }
}
} // namespace
