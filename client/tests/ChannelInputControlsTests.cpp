// The input and source controls of an analogue input in a mixer strip: which controls a channel's
// parameters give, their layout, focus order and titles, and both colour tables in each theme.

#include "lookandfeel/VexPalette.h"
#include "meters/InputControlsComponent.h"
#include "meters/StripColourSchemes.h"
#include "meters/StripSourceControlComponent.h"
#include "model/IDs.h"
#include "model/ValueTreeHelpers.h"
#include "testing/gui/ScopedTheme.h"
#include "testing/gui/TestDevice.h"

#include <gtest/gtest.h>

namespace
{
namespace IDs = shared::IDs;
using corvane::test::ScopedTheme;
using corvane::test::TestDevice;

/** A copy of an input channel without the named parameters. */
juce::ValueTree withoutParams (const juce::ValueTree& channel, std::initializer_list<juce::String> names)
{
    auto copy = channel.createCopy();

    for (const auto& name : names)
        copy.removeChild (copy.getChildWithProperty (IDs::name, name), nullptr);

    return copy;
}

/** Input channel 0 of the flagship: gain, phantom power and instrument; the boost and polarity
    parameters are added, as on the inputs that carry them. */
struct InputControlsFixture : ::testing::Test
{
    ScopedTheme theme{VEX::ThemeId::dark};
    TestDevice device;
    juce::ValueTree channel =
        withSourceParams (TestDevice::findIndexed (device.getSection (IDs::Inputs), IDs::Channel, 0));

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
    EXPECT_FALSE (controls.getGainLabel().isAccessible());
    EXPECT_EQ (controls.getPhantomPowerButton()->getButtonText(), "48V");
    EXPECT_EQ (controls.getInstrumentButton()->getButtonText(), "INST");
    EXPECT_EQ ((double) controls.getPhantomPowerButton()->getProperties()["kerning"], 0.08);
}

TEST_F (InputControlsFixture, MissingParametersLeaveTheirControlsOut)
{
    struct Case
    {
        std::initializer_list<juce::String> removed;
        bool phantom, instrument, knob;
        int knobFocusOrder;
    };
    const Case cases[] = {
        {{}, true, true, true, 2},
        {{IDs::phantomPower, IDs::instrumentSelect}, false, false, true, 1},
        {{IDs::instrumentSelect}, true, false, true, 1},
        {{IDs::gain}, true, true, false, 0},
        {{IDs::gain, IDs::phantomPower, IDs::instrumentSelect}, false, false, false, 0},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::StringArray (c.removed).joinIntoString (","));
        auto input = withoutParams (channel, c.removed);
        InputControlsComponent controls (input, device.getService());
        controls.setSize (169, 130);

        EXPECT_EQ (controls.getPhantomPowerButton() != nullptr, c.phantom);
        EXPECT_EQ (controls.getInstrumentButton() != nullptr, c.instrument);
        EXPECT_EQ (controls.getGainKnob() != nullptr, c.knob);
        EXPECT_EQ (controls.getGainLabel().getParentComponent() == &controls, c.knob);

        if (auto* knob = controls.getGainKnob())
            EXPECT_EQ (knob->getExplicitFocusOrder(), c.knobFocusOrder);

        // Buttons keep their places whatever else is missing.
        if (auto* phantom = controls.getPhantomPowerButton())
            EXPECT_EQ (phantom->getBounds(), juce::Rectangle<int> (25, 14, 37, 37));
        if (auto* instrument = controls.getInstrumentButton())
            EXPECT_EQ (instrument->getBounds(), juce::Rectangle<int> (25, 59, 37, 37));
    }
}

TEST_F (InputControlsFixture, TitlePrefixGoesOnExistingControlsOnly)
{
    auto partial = withoutParams (channel, {IDs::instrumentSelect});
    InputControlsComponent controls (partial, device.getService());
    StripSourceControlComponent sources (partial, device.getService());
    controls.setTitlePrefix ("Left ");
    sources.setTitlePrefix ("Left ");

    EXPECT_EQ (controls.getPhantomPowerButton()->getTitle(), "Left Phantom Power");
    EXPECT_EQ (controls.getGainKnob()->getTitle(), "Left Gain");
    EXPECT_EQ (controls.getInstrumentButton(), nullptr);
    ASSERT_EQ (sources.getButtons().size(), 2u);
    EXPECT_EQ (sources.getButtons()[0]->getTitle(), "Left +10dB");
    EXPECT_EQ (sources.getButtons()[1]->getTitle(), "Left Polarity");
}

TEST_F (InputControlsFixture, SourceButtonsSplitTheWidthAndExistWithoutParameters)
{
    for (auto input : {channel, withoutParams (channel, {IDs::gainBoost, IDs::polarity})})
    {
        StripSourceControlComponent sources (input, device.getService());
        sources.setSize (169, 47);

        ASSERT_EQ (sources.getButtons().size(), 2u);
        EXPECT_EQ (sources.getButtons()[0]->getButtonText(), "10dB");
        EXPECT_EQ (sources.getButtons()[0]->getBounds(), juce::Rectangle<int> (0, 0, 84, 47));
        EXPECT_EQ (sources.getButtons()[1]->getBounds(), juce::Rectangle<int> (84, 0, 84, 47));
        EXPECT_EQ (sources.getButtons()[1]->getConnectedEdgeFlags(),
                   juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnBottom);
    }
}

TEST (StripColourSchemes, BothTablesPerThemeAndAgainAfterASwitch)
{
    struct Expected
    {
        juce::uint32 button, textOff, on, textOn;
    };
    const Expected buttons[] = {{0xFF141414, 0xFFF1F1F1, 0xFFF1F1F1, 0xFF575756},
                                {0xFFECECEC, 0xFF757575, 0xFF757575, 0xFFECECEC}};
    const Expected sources[] = {{0, 0xFF757575, 0xFFF1F1F1, 0xFF262626}, {0, 0xFF757575, 0xFF757575, 0xFFF1F1F1}};

    TestDevice device;
    auto channel = InputControlsFixture::withSourceParams (
        TestDevice::findIndexed (device.getSection (IDs::Inputs), IDs::Channel, 0));
    std::unique_ptr<InputControlsComponent> controls;
    std::unique_ptr<StripSourceControlComponent> sourceControls;

    auto check = [&] (int theme, juce::LookAndFeel& lookAndFeel)
    {
        SCOPED_TRACE (theme);
        for (auto* button : {(juce::TextButton*) controls->getPhantomPowerButton(),
                             (juce::TextButton*) controls->getInstrumentButton()})
        {
            EXPECT_EQ (button->findColour (juce::TextButton::buttonColourId).getARGB(), buttons[theme].button);
            EXPECT_EQ (button->findColour (juce::TextButton::textColourOffId).getARGB(), buttons[theme].textOff);
            EXPECT_EQ (button->findColour (juce::TextButton::buttonOnColourId).getARGB(), buttons[theme].on);
            EXPECT_EQ (button->findColour (juce::TextButton::textColourOnId).getARGB(), buttons[theme].textOn);
        }
        for (auto& button : sourceControls->getButtons())
        {
            EXPECT_EQ (button->findColour (juce::TextButton::buttonColourId),
                       lookAndFeel.findColour (VEX::mixerBackgroundColourId));
            EXPECT_EQ (button->findColour (VEX::outlineColourId), lookAndFeel.findColour (VEX::mixerLineColourId));
            EXPECT_EQ (button->findColour (juce::TextButton::textColourOffId).getARGB(), sources[theme].textOff);
            EXPECT_EQ (button->findColour (juce::TextButton::buttonOnColourId).getARGB(), sources[theme].on);
            EXPECT_EQ (button->findColour (juce::TextButton::textColourOnId).getARGB(), sources[theme].textOn);
        }
    };

    {
        ScopedTheme dark (VEX::ThemeId::dark);
        controls = std::make_unique<InputControlsComponent> (channel, device.getService());
        sourceControls = std::make_unique<StripSourceControlComponent> (channel, device.getService());
        check (0, dark.getLookAndFeel());
    }

    ScopedTheme light (VEX::ThemeId::light);
    controls->sendLookAndFeelChange();
    sourceControls->sendLookAndFeelChange();
    check (1, light.getLookAndFeel());
    controls.reset();
    sourceControls.reset();
}

TEST (StripColourSchemes, WithoutAClientThemeColoursAsDark)
{
    juce::TextButton button;
    StripColourSchemes::updateButtonsColourScheme (button);
    EXPECT_EQ (button.findColour (juce::TextButton::buttonColourId).getARGB(), 0xFF141414u);
    StripColourSchemes::updateGainBoostPolarityColourScheme (button);
    EXPECT_EQ (button.findColour (juce::TextButton::textColourOnId).getARGB(), 0xFF262626u);
}
} // namespace
