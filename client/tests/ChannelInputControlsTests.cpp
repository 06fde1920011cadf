// The input and source controls of an analogue input in a mixer strip: which controls a channel's
// parameters give, their layout, focus order and titles, and both colour tables in each theme.

#include "lookandfeel/ColourContrast.h"
#include "lookandfeel/VexPalette.h"
#include "mixer/InputControlsComponent.h"
#include "mixer/StripColourSchemes.h"
#include "mixer/StripSourceControlComponent.h"
#include "model/IDs.h"
#include "model/ValueTreeHelpers.h"
#include "testing/gui/ScopedTheme.h"
#include "testing/gui/TestDevice.h"

#include <gtest/gtest.h>

#include <tuple>

namespace
{
namespace IDs = shared::IDs;
using corvane::test::ScopedTheme;
using corvane::test::TestDevice;

/** A copy of an input channel without the named parameters. */
juce::ValueTree withoutParams (const juce::ValueTree& channel, std::initializer_list<juce::String> names)
{
    // A deep copy, so removing children never touches the fixture's channel that later cases
    // reuse.
    auto copy = channel.createCopy();

    for (const auto& name : names)
        copy.removeChild (copy.getChildWithProperty (IDs::name, name), nullptr);

    return copy;
}

/** Input channel 0 of the flagship: gain, phantom power and instrument; the boost and polarity
    parameters are added, as on the inputs that carry them. */
struct InputControlsFixture : ::testing::Test
{
    // Members initialise in declaration order: the dark theme is in place and the device exists
    // before the channel is read from it.
    ScopedTheme theme{VEX::ThemeId::dark};
    TestDevice device;
    juce::ValueTree channel =
        withSourceParams (TestDevice::findIndexed (device.getSection (IDs::Inputs), IDs::Channel, 0));

    // Adds the boost and polarity parameters with value 0 only when the channel lacks them, so
    // they are never duplicated; it is static so the colour test can build the same channel
    // without the fixture.
    static juce::ValueTree withSourceParams (juce::ValueTree input)
    {
        for (const auto& name : {IDs::gainBoost, IDs::polarity})
            if (!input.getChildWithProperty (IDs::name, name).isValid())
                input.appendChild (juce::ValueTree (IDs::param)
                                       .setProperty (IDs::name, name, nullptr)
                                       .setProperty (IDs::value, 0, nullptr),
                                   nullptr);
        return input;
    }
};

TEST_F (InputControlsFixture, LaysOutAt169By130)
{
    // At 169 by 130 the 48V and INST buttons stack at x = 25 as 37-pixel squares 45 pixels apart
    // (y 14 and 59), the 78-pixel knob sits at 71,16, and the label starts at y 83, inside the
    // knob's lower edge at 94.
    InputControlsComponent controls (channel, device.getService());
    controls.setSize (169, 130);

    ASSERT_NE (controls.getGainKnob(), nullptr);
    ASSERT_NE (controls.getPhantomPowerButton(), nullptr);
    ASSERT_NE (controls.getInstrumentButton(), nullptr);
    EXPECT_EQ (controls.getPhantomPowerButton()->getBounds(), juce::Rectangle<int> (25, 14, 37, 37));
    EXPECT_EQ (controls.getInstrumentButton()->getBounds(), juce::Rectangle<int> (25, 59, 37, 37));
    EXPECT_EQ (controls.getGainKnob()->getBounds(), juce::Rectangle<int> (71, 16, 78, 78));
    EXPECT_EQ (controls.getGainLabel().getBounds(), juce::Rectangle<int> (71, 83, 78, 18));

    EXPECT_EQ (controls.getGainLabel().getText(), "GAIN (dB)");
    // The gain label is left out of the accessibility tree.
    EXPECT_FALSE (controls.getGainLabel().isAccessible());
    EXPECT_EQ (controls.getPhantomPowerButton()->getButtonText(), "48V");
    EXPECT_EQ (controls.getInstrumentButton()->getButtonText(), "INST");
    // The phantom button's kerning is read from its component properties, where it is stored as
    // 0.08.
    EXPECT_EQ ((double) controls.getPhantomPowerButton()->getProperties()["kerning"], 0.08);
}

TEST_F (InputControlsFixture, MissingParametersLeaveTheirControlsOut)
{
    // Each case lists the parameter names to remove, which controls should then exist, and the
    // explicit focus order the knob should have.
    struct Case
    {
        std::initializer_list<juce::String> removed;
        bool phantom, instrument, knob;
        int knobFocusOrder;
    };
    // The knob's focus order is 2 with both buttons and 1 whenever the instrument button is
    // missing, even if the phantom button is there too; rows without a knob have their order
    // unchecked.
    const Case cases[] = {
        {{}, true, true, true, 2},
        {{IDs::phantomPower, IDs::instrumentSelect}, false, false, true, 1},
        {{IDs::instrumentSelect}, true, false, true, 1},
        {{IDs::gain}, true, true, false, 0},
        {{IDs::gain, IDs::phantomPower, IDs::instrumentSelect}, false, false, false, 0},
    };

    for (const auto& c : cases)
    {
        // The trace shows the removed names joined by commas, which is empty for the full channel.
        SCOPED_TRACE (juce::StringArray (c.removed).joinIntoString (","));
        auto input = withoutParams (channel, c.removed);
        InputControlsComponent controls (input, device.getService());
        controls.setSize (169, 130);

        EXPECT_EQ (controls.getPhantomPowerButton() != nullptr, c.phantom);
        EXPECT_EQ (controls.getInstrumentButton() != nullptr, c.instrument);
        EXPECT_EQ (controls.getGainKnob() != nullptr, c.knob);
        // The gain label is added as a child of the controls only when there is a knob for it.
        EXPECT_EQ (controls.getGainLabel().getParentComponent() == &controls, c.knob);

        if (auto* knob = controls.getGainKnob())
        {
            EXPECT_EQ (knob->getExplicitFocusOrder(), c.knobFocusOrder);
        }

        // Buttons keep their places whatever else is missing.
        if (auto* phantom = controls.getPhantomPowerButton())
        {
            EXPECT_EQ (phantom->getBounds(), juce::Rectangle<int> (25, 14, 37, 37));
        }
        if (auto* instrument = controls.getInstrumentButton())
        {
            EXPECT_EQ (instrument->getBounds(), juce::Rectangle<int> (25, 59, 37, 37));
        }
    }
}

TEST_F (InputControlsFixture, TitlePrefixGoesOnExistingControlsOnly)
{
    // Without the instrument parameter, the prefix goes only on the controls that were built, and
    // the instrument button stays null.
    auto partial = withoutParams (channel, {IDs::instrumentSelect});
    InputControlsComponent controls (partial, device.getService());
    StripSourceControlComponent sources (partial, device.getService());
    controls.setTitlePrefix ("Left ");
    sources.setTitlePrefix ("Left ");

    EXPECT_EQ (controls.getPhantomPowerButton()->getTitle(), "Left Phantom Power");
    EXPECT_EQ (controls.getGainKnob()->getTitle(), "Left Gain");
    EXPECT_EQ (controls.getInstrumentButton(), nullptr);
    ASSERT_EQ (sources.getButtons().size(), 2u);
    // The title reads "+10dB" while the button text is "10dB".
    EXPECT_EQ (sources.getButtons()[0]->getTitle(), "Left +10dB");
    EXPECT_EQ (sources.getButtons()[1]->getTitle(), "Left Polarity");
}

TEST_F (InputControlsFixture, SourceButtonsSplitTheWidthAndExistWithoutParameters)
{
    // Both the full channel and one stripped of boost and polarity give the same two source
    // buttons, so the buttons do not depend on those parameters.
    for (auto input : {channel, withoutParams (channel, {IDs::gainBoost, IDs::polarity})})
    {
        StripSourceControlComponent sources (input, device.getService());
        sources.setSize (169, 47);

        ASSERT_EQ (sources.getButtons().size(), 2u);
        EXPECT_EQ (sources.getButtons()[0]->getButtonText(), "10dB");
        // The width 169 is split into two 84-pixel halves at x 0 and 84, which leaves the last
        // column unused.
        EXPECT_EQ (sources.getButtons()[0]->getBounds(), juce::Rectangle<int> (0, 0, 84, 47));
        EXPECT_EQ (sources.getButtons()[1]->getBounds(), juce::Rectangle<int> (84, 0, 84, 47));
        // Only the right-hand button is marked as joined to its neighbour on the left and to what
        // lies below.
        EXPECT_EQ (sources.getButtons()[1]->getConnectedEdgeFlags(),
                   juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnBottom);
    }
}

/** A button's fills by theme, and its texts as the table has them; a text the table gives too
    little contrast on its fill is shaded until it is readable. */
struct ColourRow
{
    // The fill when off, the text when off, the fill when on and the text when on, as ARGB; a fill
    // of 0 means the off fill is not checked here.
    juce::uint32 button, textOff, on, textOn;
};

// Both fills are compared exactly and both texts must reach a contrast of 4.5 on their fills; then
// each text must equal the table's value if that value already reaches 4.5, and otherwise must
// contrast more than the table's value would.
void expectColours (const juce::TextButton& button, const ColourRow& row)
{
    using ColourContrast::ratio;
    const auto fill = button.findColour (juce::TextButton::buttonColourId);
    const auto onFill = button.findColour (juce::TextButton::buttonOnColourId);
    const auto off = button.findColour (juce::TextButton::textColourOffId);
    const auto on = button.findColour (juce::TextButton::textColourOnId);

    if (row.button != 0)
    {
        EXPECT_EQ (fill.getARGB(), row.button);
    }
    EXPECT_EQ (onFill.getARGB(), row.on);
    EXPECT_GE (ratio (off, fill), 4.5);
    EXPECT_GE (ratio (on, onFill), 4.5);

    // Each tuple pairs the colour the button shows, the colour the table asks for, and the fill it
    // sits on.
    for (const auto& [shown, table, under] : {std::tuple (off, row.textOff, fill), std::tuple (on, row.textOn, onFill)})
    {
        if (ratio (juce::Colour (table), under) >= 4.5)
        {
            EXPECT_EQ (shown.getARGB(), table);
        }
        else
        {
            // Shaded away from the fill, so the caption keeps its place in the theme.
            EXPECT_GT (ratio (shown, under), ratio (juce::Colour (table), under));
        }
    }
}

// Row 0 of each table is the dark theme and row 1 the light one; the source rows leave the off
// fill at 0 because that fill is checked against the mixer background instead.
TEST (StripColourSchemes, BothTablesPerThemeAndAgainAfterASwitch)
{
    // The light theme's "on" fill and caption of a button that are off are the theme's own.
    const ColourRow buttons[] = {{0xFF141414, 0xFFF1F1F1, 0xFFF1F1F1, 0xFF0C0C0C},
                                 {0xFFECECEC, 0xFF0C0C0C, 0xFF3C3C3B, 0xFFECECEC}};
    const ColourRow sources[] = {{0, 0xFFF1F1F1, 0xFFF1F1F1, 0xFF262626}, {0, 0xFF0C0C0C, 0xFF3C3C3B, 0xFFF1F1F1}};

    TestDevice device;
    auto channel = InputControlsFixture::withSourceParams (
        TestDevice::findIndexed (device.getSection (IDs::Inputs), IDs::Channel, 0));
    std::unique_ptr<InputControlsComponent> controls;
    std::unique_ptr<StripSourceControlComponent> sourceControls;

    auto check = [&] (int theme, juce::LookAndFeel& lookAndFeel)
    {
        SCOPED_TRACE (theme);
        expectColours (*controls->getPhantomPowerButton(), buttons[theme]);
        expectColours (*controls->getInstrumentButton(), buttons[theme]);
        EXPECT_GE (ColourContrast::ratio (controls->getGainLabel().findColour (juce::Label::textColourId),
                                          lookAndFeel.findColour (VEX::mixerBackgroundColourId)),
                   4.5);

        for (auto& button : sourceControls->getButtons())
        {
            EXPECT_EQ (button->findColour (juce::TextButton::buttonColourId),
                       lookAndFeel.findColour (VEX::mixerBackgroundColourId));
            EXPECT_EQ (button->findColour (VEX::outlineColourId), lookAndFeel.findColour (VEX::mixerLineColourId));
            expectColours (*button, sources[theme]);
        }
    };

    {
        // The components are built under the dark theme, which is destroyed at the end of this
        // block before the light theme takes over.
        ScopedTheme dark (VEX::ThemeId::dark);
        controls = std::make_unique<InputControlsComponent> (channel, device.getService());
        sourceControls = std::make_unique<StripSourceControlComponent> (channel, device.getService());
        check (0, dark.getLookAndFeel());
    }

    ScopedTheme light (VEX::ThemeId::light);
    // The existing components are told the look-and-feel changed, so they recolour for the light
    // theme without being rebuilt.
    controls->sendLookAndFeelChange();
    sourceControls->sendLookAndFeelChange();
    check (1, light.getLookAndFeel());
    // Resetting here destroys the components while the light theme is still in scope, so they do
    // not outlive it.
    controls.reset();
    sourceControls.reset();
}

TEST (StripColourSchemes, WithoutAClientThemeColoursAsDark)
{
    juce::TextButton button;
    // With no theme set up, a plain button gets the dark values: the off fill of dark row 0 and,
    // after the source scheme, the "on" text of the dark source row.
    StripColourSchemes::updateButtonsColourScheme (button);
    EXPECT_EQ (button.findColour (juce::TextButton::buttonColourId).getARGB(), 0xFF141414u);
    StripColourSchemes::updateGainBoostPolarityColourScheme (button);
    EXPECT_EQ (button.findColour (juce::TextButton::textColourOnId).getARGB(), 0xFF262626u);
}
} // namespace
