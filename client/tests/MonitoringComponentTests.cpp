// The mixer's monitoring section: the eyes' layout and reports, the rows that shrink from the
// bottom, the bindings of the knob and the buttons (and what happens when their nodes are
// missing), and the recolouring on a theme switch.

#include "MixerPartFixture.h"

#include "lookandfeel/ColourContrast.h"
#include "mixer/MonitoringComponent.h"
#include "model/IDs.h"
#include "testing/MessagePump.h"
#include "testing/gui/OffscreenRenderer.h"
#include "testing/gui/PixelProbe.h"
#include "testing/gui/ScopedTheme.h"
#include "testing/gui/TestDevice.h"

#include <gtest/gtest.h>

namespace
{
namespace IDs = shared::IDs;
using corvane::test::clickNow;
using corvane::test::TestDevice;
using Rect = juce::Rectangle<int>;

struct MonitoringFixture : corvane::test::MixerPartFixture
{
    juce::ValueTree outputs = device.getSection (IDs::Outputs);
    juce::ValueTree masterInput = device.getSection (IDs::RoomCorrection).getChildWithName (IDs::MasterInput);
    // Members initialise in declaration order, so outputs is already built when this reads its
    // first Channel. Moving this line above outputs would read it before it exists.
    juce::ValueTree master = outputs.getChildWithName (IDs::Channel);
    MonitoringComponent section;

    // Both setters get the same device service. Tests call this again after a rebind to return the
    // original nodes.
    void bind()
    {
        section.setOutputs (outputs, device.getService());
        section.setMasterInput (masterInput, device.getService());
    }

    // After the theme switch, sendLookAndFeelChange makes the section and, by JUCE's rules, its
    // children run lookAndFeelChanged so they can pick up the new colours.
    void switchTheme (VEX::ThemeId id)
    {
        useTheme (id);
        section.sendLookAndFeelChange();
    }
};

TEST_F (MonitoringFixture, EyesSitAtTheTopAndTheRowsShrinkFromTheBottom)
{
    section.setSize (385, 800);
    // At 800 high the top margin is round(0.11 * 800) = 88. The eyes sit 25 below it and 74 apart.
    EXPECT_EQ (section.getMicEye().getBounds(), Rect (93, 88 + 25, 50, 50));
    EXPECT_EQ (section.getOptEye().getX(), 93 + 74);
    EXPECT_EQ (section.getDawEye().getX(), 93 + 148);
    // The content is 347 wide from x 19, and the 225-wide button row is centred in it: 19 + 61 =
    // 80 across and 88 + 514 = 602 down.
    EXPECT_EQ (section.getMuteButton().getBounds(), Rect (19 + (347 - 225) / 2, 88 + 514, 45, 45));
    // The 215 knob is centred the same way, 19 + 66 = 85. Its band starts 263 below the margin,
    // the sum 75 + 100 + 58 + 30 used below.
    EXPECT_EQ (section.getSpeakerVolume().getBounds(), Rect (19 + (347 - 215) / 2, 88 + 263, 215, 215));

    // Inner height h - 2 * round(0.11 h): every row full at 559, then the buttons, the gap
    // above them and the knob band give way, in that order, and nothing is ever negative.
    struct Case
    {
        // These are the expected mono-button height and knob-band height at that section height.
        int height, buttons, knobBand;
    };

    // At 720, inner is 720 - 2 * 79 = 562, room for all 559. At 695 it is 543, 16 short, so the
    // buttons drop from 45 to 29. At 650 it is 506, 53 short: the 45 of the buttons and 8 of the
    // 36 gap. At 600 it is 468, 91 short, so the buttons, the whole gap and 10 of the knob band
    // go, leaving 205.
    for (const auto& c :
         {Case{720, 45, 215}, Case{695, 29, 215}, Case{650, 0, 215}, Case{600, 0, 205}, Case{300, 0, 0}, Case{0, 0, 0}})
    {
        SCOPED_TRACE (c.height);
        section.setSize (385, c.height);
        // jmax only matters at tiny heights. At 0 both margins are 0, and so is inner.
        const int inner = juce::jmax (0, c.height - 2 * juce::roundToInt (c.height * 0.11));
        EXPECT_EQ (section.getMonoButton().getHeight(), c.buttons) << inner;
        const auto knob = section.getSpeakerVolume().getBounds();
        // The knob keeps its 215 width whatever the height.
        EXPECT_EQ (knob.getWidth(), 215);
        // The knob stays centred on its band, however short the band is.
        const int bandTop = juce::roundToInt (c.height * 0.11) + juce::jmin (inner, 75 + 100 + 58 + 30);
        // The knob stays 215 tall, so it overhangs a short band evenly. At 600 the band starts at
        // 66 + 263 = 329, and the knob at 329 - (215 - 205) / 2 = 324.
        EXPECT_EQ (knob.getY(), bandTop - (215 - c.knobBand) / 2);

        // Every child, not just the checked ones, must keep non-negative sizes at every height.
        for (auto* child : section.getChildren())
            EXPECT_TRUE (child->getWidth() >= 0 && child->getHeight() >= 0) << child->getName();
    }
}

TEST_F (MonitoringFixture, EyesReportTheirGroupAndNewStateAndToggleWithoutACallback)
{
    // Without a callback an eye only toggles.
    clickNow (section.getMicEye());
    // The mic eye starts on, so the first click turns it off and the second turns it back on.
    EXPECT_FALSE (section.getMicEye().getToggleState());
    clickNow (section.getMicEye());
    EXPECT_TRUE (section.getMicEye().getToggleState());

    std::vector<std::pair<int, bool>> reports;
    // Each report carries the eye's group and its state after the click.
    section.onGroupVisibilityChanged = [&] (int group, bool visible) { reports.emplace_back (group, visible); };

    // Mic is clicked twice so both directions are reported. Opt and daw start shown, so they
    // report false.
    for (auto* eye : {&section.getMicEye(), &section.getMicEye(), &section.getOptEye(), &section.getDawEye()})
        clickNow (*eye);

    // The groups come out as mic 1, opt 2 and daw 0.
    EXPECT_EQ (reports, (std::vector<std::pair<int, bool>>{{1, false}, {1, true}, {2, false}, {0, false}}));
}

TEST_F (MonitoringFixture, ControlsWriteTheirNodesWithoutUndoAndMissingNodesLeaveThemDisabled)
{
    bind();
    EXPECT_TRUE (section.getSpeakerVolume().isBound());
    auto mute = TestDevice::findParam (master, IDs::mute);
    auto mono = TestDevice::findParam (masterInput, IDs::mono);
    // Both are reset to 0 first, so a reading of 1 below can only come from the clicks.
    mute.setProperty (IDs::value, 0, nullptr);
    mono.setProperty (IDs::value, 0, nullptr);

    clickNow (section.getMuteButton());
    clickNow (section.getMonoButton());
    EXPECT_EQ ((int) mute[IDs::value], 1);
    EXPECT_EQ ((int) mono[IDs::value], 1);
    // Mute carries the text M; the mono button carries none.
    EXPECT_EQ (section.getMuteButton().getButtonText(), "M");
    EXPECT_EQ (section.getMonoButton().getButtonText(), "");

    // From the device: the button follows.
    TestDevice::findParam (master, IDs::dim).setProperty (IDs::value, 1, nullptr);
    // Writing dim at the device side updates the button's toggle state with no click.
    EXPECT_TRUE (section.getDimButton().getToggleState());

    // Outputs without a Channel and a MasterInput without "mono": those controls let go of the
    // old nodes and are disabled; the polarity button stays bound.
    juce::ValueTree emptyOutputs (IDs::Outputs);
    // A copy is trimmed, so the device's MasterInput keeps its mono node, the same node that is
    // read after the rebind.
    auto trimmedInput = masterInput.createCopy();
    trimmedInput.removeChild (TestDevice::findParam (trimmedInput, IDs::mono), nullptr);
    section.setOutputs (emptyOutputs, device.getService());
    section.setMasterInput (trimmedInput, device.getService());

    EXPECT_FALSE (section.getSpeakerVolume().isBound());
    EXPECT_FALSE (section.getSpeakerVolume().isEnabled());
    EXPECT_FALSE (section.getMuteButton().isEnabled());
    EXPECT_FALSE (section.getDimButton().isEnabled());
    EXPECT_FALSE (section.getMonoButton().isEnabled());
    // Only mono was removed from the copy, and the polarity button stays enabled.
    EXPECT_TRUE (section.getPolarityButton().isEnabled());

    clickNow (section.getMuteButton());
    clickNow (section.getMonoButton());
    // The old nodes still hold 1: after the rebind the clicks no longer reach them.
    EXPECT_EQ ((int) mute[IDs::value], 1);
    EXPECT_EQ ((int) mono[IDs::value], 1);

    // Bound again, they are enabled again.
    bind();
    // A second bind enables them again, so being disabled does not last past a rebind.
    EXPECT_TRUE (section.getMuteButton().isEnabled());
    EXPECT_TRUE (section.getMonoButton().isEnabled());
}

TEST_F (MonitoringFixture, ThemeSwitchRecoloursLogoEyesKnobAndButtons)
{
    bind();
    // The dark theme gives a white logo and a near-black button fill.
    EXPECT_EQ (section.getLogoColour(), juce::Colour (0xFFFFFFFF));
    EXPECT_EQ (section.getMuteButton().findColour (juce::TextButton::buttonColourId), juce::Colour (0xFF0E0E0E));
    // Copied now, so later changes to the eye's image cannot alter what is sampled below.
    const auto darkEye = section.getMicEye().getNormalImage()->createCopy();
    const auto darkKnob = section.getSpeakerVolume().findColour (juce::Slider::backgroundColourId);

    switchTheme (VEX::ThemeId::light);
    // The light theme's grey logo, shaded until it reads on the section's background.
    const auto lightLogo = section.getLogoColour();
    // Equal channels make it a grey, and at most 0x75 makes it a dark one.
    EXPECT_TRUE (lightLogo.getRed() == lightLogo.getGreen() && lightLogo.getGreen() == lightLogo.getBlue());
    EXPECT_LE (lightLogo.getRed(), 0x75);
    // legible is the contrast threshold the logo must reach on the header background.
    EXPECT_GE (ColourContrast::ratio (lightLogo, section.findColour (VEX::mixHeaderBackgroundColourId)),
               ColourContrast::legible);
    {
        // As painted, by a section of its own: a picture of this one would repaint its eyes.
        MonitoringComponent painted;
        // Sized like the layout test, so the logo area has real bounds to count in.
        painted.setSize (385, 800);
        // More than 50 pixels in the logo area must be within 8 of the light logo colour, so the
        // colour is actually painted and not only reported.
        EXPECT_GT (corvane::test::PixelProbe (corvane::test::OffscreenRenderer::render (painted))
                       .count (painted.getLogoArea().toNearestInt(), lightLogo, 8),
                   50);
    }
    EXPECT_EQ (section.getSpeakerVolume().findColour (juce::Slider::backgroundColourId), juce::Colour (0xFFFFFFFF));
    // The dark knob background differs, so the white above comes from the switch.
    EXPECT_NE (darkKnob, juce::Colour (0xFFFFFFFF));

    for (auto* button : std::initializer_list<juce::TextButton*>{
             &section.getMuteButton(), &section.getDimButton(), &section.getPolarityButton(), &section.getMonoButton()})
    {
        // In the light theme every button is white, with a dark grey on-state and black text.
        EXPECT_EQ (button->findColour (juce::TextButton::buttonColourId), juce::Colour (0xFFFFFFFF));
        EXPECT_EQ (button->findColour (juce::TextButton::buttonOnColourId), juce::Colour (0xFF343434));
        EXPECT_EQ (button->findColour (juce::TextButton::textColourOffId), VEX::black);
    }

    // Draws the drawable centred into a transparent 24 x 24 image and reads the single pixel at
    // (6, 12), left of centre on the middle row.
    auto colourOf = [] (const juce::Drawable* drawable)
    {
        juce::Image image (juce::Image::ARGB, 24, 24, true);
        juce::Graphics g (image);
        drawable->drawWithin (g, {0.0f, 0.0f, 24.0f, 24.0f}, juce::RectanglePlacement::centred, 1.0f);
        return image.getPixelAt (6, 12);
    };
    // The eyes start shown: their image is the "on" one.
    EXPECT_EQ (colourOf (darkEye.get()), juce::Colour (0xFFF7F7F7));
    // The light theme's grey eye is shaded until it reads on the section's background.
    const auto lightEye = colourOf (section.getMicEye().getNormalImage());
    // The eye follows the same rules as the logo, with 4.5 as the contrast floor against the
    // header background.
    EXPECT_TRUE (lightEye.getRed() == lightEye.getGreen() && lightEye.getGreen() == lightEye.getBlue());
    EXPECT_LE (lightEye.getRed(), 0x75);
    EXPECT_GE (ColourContrast::ratio (lightEye, section.findColour (VEX::mixHeaderBackgroundColourId)), 4.5);

    switchTheme (VEX::ThemeId::dark);
    // Switching back restores the white logo and a light on-state for the buttons.
    EXPECT_EQ (section.getLogoColour(), juce::Colour (0xFFFFFFFF));
    EXPECT_EQ (section.getMuteButton().findColour (juce::TextButton::buttonOnColourId), juce::Colour (0xFFEAEAEA));
    // The shown eye returns to its colour from before the light pass.
    EXPECT_EQ (colourOf (section.getMicEye().getNormalImage()), juce::Colour (0xFFF7F7F7));
    // Hiding the eye gives the grey between the header background and the shown colour.
    clickNow (section.getMicEye());
    EXPECT_EQ (
        colourOf (section.getMicEye().getNormalImage()),
        ColourContrast::greyBetween (section.findColour (VEX::mixHeaderBackgroundColourId), juce::Colour (0xFFF7F7F7)));
}

TEST_F (MonitoringFixture, AHiddenEyeStandsOutFromTheSectionAndFromAShownEye)
{
    auto colourOf = [] (const juce::Drawable* drawable)
    {
        juce::Image image (juce::Image::ARGB, 24, 24, true);
        juce::Graphics g (image);
        drawable->drawWithin (g, {0.0f, 0.0f, 24.0f, 24.0f}, juce::RectanglePlacement::centred, 1.0f);
        return image.getPixelAt (6, 12);
    };

    // Dark comes again after light, so recolouring must also hold on a switch back, not only from
    // the starting theme.
    for (const auto themeId : {VEX::ThemeId::dark, VEX::ThemeId::light, VEX::ThemeId::dark})
    {
        SCOPED_TRACE (corvane::test::ScopedTheme::getName (themeId));
        switchTheme (themeId);
        const auto face = section.findColour (VEX::mixHeaderBackgroundColourId);
        auto& eye = section.getOptEye();
        // Asserted because the comparison needs the shown image first.
        ASSERT_TRUE (eye.getToggleState());
        const auto shown = colourOf (eye.getNormalImage());
        clickNow (eye);
        const auto hidden = colourOf (eye.getNormalImage());
        // The second click shows the eye again, so the next theme pass starts from the same state.
        clickNow (eye);

        // The hidden eye must reach visible contrast against both the background and the shown
        // eye.
        EXPECT_GE (ColourContrast::ratio (hidden, face), ColourContrast::visible) << hidden.toString();
        EXPECT_GE (ColourContrast::ratio (hidden, shown), ColourContrast::visible)
            << hidden.toString() << " against " << shown.toString();
    }
}

TEST_F (MonitoringFixture, ButtonsWhoseFillIsLostOnTheSectionAreRinged)
{
    for (const auto themeId : {VEX::ThemeId::light, VEX::ThemeId::dark})
    {
        SCOPED_TRACE (corvane::test::ScopedTheme::getName (themeId));
        switchTheme (themeId);
        const auto face = section.findColour (VEX::mixHeaderBackgroundColourId);

        for (auto* button :
             std::initializer_list<juce::TextButton*>{&section.getMuteButton(), &section.getDimButton(),
                                                      &section.getPolarityButton(), &section.getMonoButton()})
        {
            const auto fill = button->findColour (juce::TextButton::buttonColourId);

            // A fill that already reaches visible contrast on the background needs no ring.
            if (ColourContrast::ratio (fill, face) >= ColourContrast::visible)
                continue;

            // Asserted because findColour would otherwise fall back to a colour the button never
            // set.
            ASSERT_TRUE (button->isColourSpecified (VEX::outlineColourId));
            EXPECT_GE (ColourContrast::ratio (button->findColour (VEX::outlineColourId), face),
                       ColourContrast::legible);
        }
    }
}
} // namespace
